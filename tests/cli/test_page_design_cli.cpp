// The picture's design from the command line: the quick set-up, scale and shift
// refused by name, a loaded scene fitted to the page.

#include "app/Render.h"
#include "app/SceneFile.h"
#include "app/pdf_support.h"
#include "app/scene_fixture.h"
#include "support/cli.h"

#include <QFile>

namespace {

using catoptric::test::CliRun;
using catoptric::test::RunRender;

// Printable width and height of A4 with 10 mm margins.
constexpr double kA4PrintableW = 190, kA4PrintableH = 277;

using PageDesign = SceneFixture;

// The art teacher's can on A4, from the command line: one page, the print filling much
// of it, the footprint 66 mm across; its saved scene prints the same page again.
TEST_F(PageDesign, CommandLineQuickSetUpOfACanOnA4)
{
  const QString picture = WritePhoto(QStringLiteral("photo.png"), 300, 400);
  const QString pdf = Path(QStringLiteral("can.pdf")), scene = Path(QStringLiteral("can.json"));
  // The quick set-up builds the scene from options alone: a cylinder of radius 3.3 and height 12,
  // seen from the given eye. --save-scene keeps the scene for the reopened run below, and -o
  // writes the PNG that run must reproduce byte for byte.
  const CliRun r = RunRender({QStringLiteral("--quick"),
                              QStringLiteral("cylinder"),
                              QStringLiteral("--radius"),
                              QStringLiteral("3.3"),
                              QStringLiteral("--height"),
                              QStringLiteral("12"),
                              QStringLiteral("--eye-distance"),
                              QStringLiteral("35"),
                              QStringLiteral("--eye-height"),
                              QStringLiteral("30"),
                              QStringLiteral("--picture"),
                              picture,
                              QStringLiteral("--page"),
                              QStringLiteral("A4"),
                              QStringLiteral("--pdf"),
                              pdf,
                              QStringLiteral("--save-scene"),
                              scene,
                              QStringLiteral("-o"),
                              Path(QStringLiteral("can.png"))});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QLatin1String("Fitted to one A4"))) << r.out.toStdString();
  EXPECT_EQ(pdf::PageCount(pdf), 1);

  // The checks below read the saved file back into the fixture's view, so they test what
  // --save-scene wrote, not anything the run kept in memory.
  OpenScene(*view, scene);
  auto& a = static_cast<tAnamorph&>(*view->Anamorph);
  EXPECT_EQ(Ext(a.MirrorHeight), 12);
  // Calculate comes before PaintPrint, here and in the painter test, so the print is painted from
  // a freshly calculated scene.
  a.Calculate();
  // Painter 0 at 300 DPI; the painter test maps index 0 to --painter plasma.
  const auto painter = PaintPrint(a, 0, 300);
  // 300 DPI is 300 / 25.4 ≈ 11.811 pixels per mm, so a bitmap 2362 pixels wide measures 200 mm.
  const QSizeF mm(painter->Bitmap->Width() / 11.811, painter->Bitmap->Height() / 11.811);
  // Either side is enough, since the print's shape need not match the page's: at least 114 mm of
  // the 190 mm width, or 166.2 mm of the 277 mm height.
  EXPECT_TRUE(mm.width() >= 0.6 * kA4PrintableW || mm.height() >= 0.6 * kA4PrintableH)
    << mm.width() << " x " << mm.height() << " mm";
  const PrintSheet sheet = MakePrintSheet(painter->Bitmap->Image(), PrintPlacement::Of(*painter), &a, SheetInfo{});
  // The footprint is 66 mm across both ways, twice the 3.3 cm radius, within 0.2 mm.
  EXPECT_NEAR(sheet.Footprint.boundingRect().width(), 66, 0.2);
  EXPECT_NEAR(sheet.Footprint.boundingRect().height(), 66, 0.2);

  // Reopened, the scene prints the same page and the same bitmap.
  const QString again = Path(QStringLiteral("again.pdf"));
  // Only the saved scene and the outputs are given, so the page, picture and mirror all have to
  // come back from the file.
  const CliRun r2 =
    RunRender({scene, QStringLiteral("--pdf"), again, QStringLiteral("-o"), Path(QStringLiteral("again.png"))});
  ASSERT_EQ(r2.code, 0) << r2.err.toStdString();
  QFile first(Path(QStringLiteral("can.png"))), second(Path(QStringLiteral("again.png")));
  ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
  EXPECT_TRUE(first.readAll() == second.readAll());
  // Page 1 of both PDFs, rendered with the same arguments, must give equal images.
  EXPECT_TRUE(pdf::Render(pdf, 1, 100) == pdf::Render(again, 1, 100));
}

// Each refusal exits with code 2, and its error names the offending value or an option that
// clashes or is missing.
TEST_F(PageDesign, CommandLineRefusesBadDesignValuesByName)
{
  const QString picture = WritePicture(QStringLiteral("p.bmp"), 24, 16);
  CylinderScene(picture);
  const QString scene = Path(QStringLiteral("s.json"));
  // The cases that load a scene share this saved cylinder scene.
  SaveScene(*view, scene);
  const QString out = Path(QStringLiteral("o.png"));
  struct Case {
    QStringList args;
    const char* names;
  };
  // Values are quoted as the program reads them: scale 0 as "0 %", the shift 30,0 as "30, 0". The
  // single value 0.5 is refused, where the next test accepts "0.1,0". The other cases name an
  // option or word instead: --fit-page beside a scale, the unknown torus, a radius of -3 cm, a
  // missing --radius, a cone's --height, --refraction beside --index, --quick for --radius on a
  // loaded scene, and --picture.
  const Case cases[] = {
    {{scene, "-o", out, "--picture-scale", "0"}, "0 %"},
    {{scene, "-o", out, "--picture-scale", "big"}, "big"},
    {{scene, "-o", out, "--picture-shift", "0.5"}, "0.5"},
    {{scene, "-o", out, "--picture-shift", "30,0"}, "30, 0"},
    {{scene, "-o", out, "--picture-scale", "50", "--fit-page"}, "--fit-page"},
    {{"--quick", "torus", "--radius", "3", "--picture", picture, "-o", out}, "torus"},
    {{"--quick", "cylinder", "--radius", "-3", "--picture", picture, "-o", out}, "-3 cm"},
    {{"--quick", "cylinder", "--picture", picture, "-o", out}, "--radius"},
    {{"--quick", "cone", "--radius", "3", "--picture", picture, "-o", out}, "--height"},
    {{"--quick", "sphere", "--radius", "3", "--index", "1.5", "--picture", picture, "-o", out}, "--refraction"},
    {{scene, "-o", out, "--radius", "3"}, "--quick"},
    {{"--quick", "cylinder", "--radius", "3", "-o", out}, "--picture"},
  };
  for (const Case& c : cases) {
    const CliRun r = RunRender(c.args);
    EXPECT_EQ(r.code, 2) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String(c.names)))
      << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
  }
}

// --fit-page on a loaded scene: the chosen scale is said and used; a given shift is kept.
TEST_F(PageDesign, CommandLineFitsALoadedSceneToThePage)
{
  // The static cast below requires the scene's mirror to be a tCyl.
  CylinderScene(WritePhoto(QStringLiteral("photo.png"), 120, 90));
  // Radius 3 is set before saving, so the scene file carries it.
  static_cast<tCyl*>(static_cast<tAnamorph&>(*view->Anamorph).Mirror)->Radius = 3;
  const QString scene = Path(QStringLiteral("s.json"));
  SaveScene(*view, scene);
  const QString pdf = Path(QStringLiteral("a5.pdf"));
  // No --picture-scale is given, since the test above refuses one next to --fit-page.
  const CliRun r =
    RunRender({scene, QStringLiteral("--fit-page"), QStringLiteral("--page"), QStringLiteral("A5"),
               QStringLiteral("--picture-shift"), QStringLiteral("0.1,0"), QStringLiteral("--pdf"), pdf});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // Stdout reports the fit, and the PDF must then hold exactly one page.
  EXPECT_TRUE(r.out.contains(QLatin1String("Fitted to one A5"))) << r.out.toStdString();
  EXPECT_EQ(pdf::PageCount(pdf), 1);
}

}  // namespace
