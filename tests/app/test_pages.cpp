#include "app/QuickSetup.h"
#include "app/Render.h"
#include "app/SceneFile.h"
#include "painters/PainterTable.h"
#include "pdf_support.h"
#include "scene_fixture.h"
#include "sheet/PageLayout.h"
#include "support/paths.h"

#include "platform/Errors.h"

#include <QDir>
#include <QPainter>

#include <cmath>
#include <functional>

namespace {

constexpr double kDpi = 100;
constexpr double kMmPerInch = 25.4;

// The cylinder example (radius 1.5 cm, about 15 x 10 cm), painted at 100 DPI.
class Pages : public SceneFixture {
protected:
  void SetUp() override
  {
    OpenScene(*view, catoptric::test::SourcePath("examples/cylinder-mirror.json"));
    anamorph = static_cast<tAnamorph*>(view->Anamorph);
    anamorph->Calculate();
    painter = PaintPrint(*anamorph, 0, kDpi);
    sheet = MakePrintSheet(painter->Bitmap->Image(), PrintPlacement::Of(*painter), anamorph,
                           SheetInfo{QStringLiteral("cylinder-mirror.json"), anamorph->PictureFile,
                                     QStringLiteral("plasma")});
  }

  QString Pdf(const PageSetup& setup, const QString& name = QStringLiteral("sheet.pdf"))
  {
    const QString file = Path(name);
    WritePdf(file, sheet, setup);
    return file;
  }

  static int Px(double mm, double dpi) { return int(std::lround(mm / kMmPerInch * dpi)); }

  // The print's pixels at page position at (mm) in a page rendered at the print's DPI.
  static int CountDifferent(const QImage& page, QPointF atMm, const QImage& print)
  {
    const int ox = Px(atMm.x(), kDpi), oy = Px(atMm.y(), kDpi);
    int different = 0;
    for (int y = 0; y < print.height(); ++y)
      for (int x = 0; x < print.width(); ++x)
        different += (page.pixel(ox + x, oy + y) & 0xffffff) != (print.pixel(x, y) & 0xffffff);
    return different;
  }

  tAnamorph* anamorph = nullptr;
  std::unique_ptr<tPainter> painter;
  PrintSheet sheet;
};

TEST_F(Pages, PageBoxesAreThePaperSizeExactly)
{
  struct Case {
    const char* paper;
    PageOrientation orientation;
    double width, height;
  };
  const Case cases[] = {
    {"A4", PageOrientation::Portrait, 210, 297},
    {"A3", PageOrientation::Landscape, 420, 297},
    {"A5", PageOrientation::Portrait, 148, 210},
    {"Letter", PageOrientation::Portrait, 215.9, 279.4},
    {"legal", PageOrientation::Landscape, 355.6, 215.9},
    {"123.4x277.7mm", PageOrientation::Portrait, 123.4, 277.7},
    {"277.7x123.4mm", PageOrientation::Portrait, 123.4, 277.7},
    {"1999x1000mm", PageOrientation::Landscape, 1999, 1000},
  };
  for (const Case& c : cases) {
    PageSetup setup;
    ParsePaper(QString::fromLatin1(c.paper), setup);
    setup.Orientation = c.orientation;
    const QString file = Pdf(setup);
    const std::vector<QSizeF> sizes = pdf::PageSizesMm(file);
    ASSERT_FALSE(sizes.empty()) << c.paper;
    for (const QSizeF& s : sizes) {
      EXPECT_NEAR(s.width(), c.width, 0.1) << c.paper;
      EXPECT_NEAR(s.height(), c.height, 0.1) << c.paper;
    }
    EXPECT_EQ(int(sizes.size()), pdf::PageCount(file)) << c.paper;
  }
}

// The bars measure 5 cm and 2 in on the rendered page; the print's pixels are the
// bitmap's, drawn where the layout puts them and embedded unresampled.
TEST_F(Pages, ScaleBarsAndPrintAreTrueSize)
{
  PageSetup setup;
  const QString file = Pdf(setup);
  const PageLayout layout = PlanPages(sheet, setup);
  ASSERT_EQ(layout.Pages.size(), 1u);
  constexpr double dpi = 600;
  const std::pair<QRectF, double> bars[] = {{layout.CmBar, 50.0}, {layout.InchBar, 50.8}};
  for (const auto& [bar, mm] : bars) {
    ASSERT_FALSE(bar.isEmpty());
    const QRect crop(Px(bar.left() - 5, dpi), Px(bar.top() - 2, dpi), Px(bar.width() + 10, dpi), Px(6, dpi));
    const QImage page = pdf::Render(file, 1, dpi, crop);
    ASSERT_FALSE(page.isNull());
    const int run = pdf::DarkRun(page, Px(bar.center().y(), dpi) - crop.y(), 0, page.width() - 1);
    EXPECT_NEAR(run / dpi * kMmPerInch, mm, 0.2) << "bar of " << mm << " mm";
  }

  const PageSetup bare = [] {
    PageSetup s;
    s.Marks = MarkSwitches::None();
    return s;
  }();
  const QString plain = Pdf(bare, QStringLiteral("plain.pdf"));
  const QImage atPrintDpi = pdf::Render(plain, 1, kDpi);
  const QImage& print = painter->Bitmap->Image();
  EXPECT_EQ(CountDifferent(atPrintDpi, PlanPages(sheet, bare).Pages[0].ContentAt, print), 0);
  const std::vector<QImage> images = pdf::Images(plain);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_TRUE(images[0] == print.convertToFormat(QImage::Format_RGB32)) << "embedded at its own resolution";
}

// The footprint circle (the marks with and without it differ only there) has the
// cylinder's diameter, 3 cm, and its centre where the mapping's paper origin lands.
TEST_F(Pages, FootprintCircleStandsAtThePaperOrigin)
{
  PageSetup with, without;
  with.Marks = MarkSwitches::None();
  with.Marks.Footprint = true;
  without.Marks = MarkSwitches::None();
  constexpr double dpi = 300;
  const PageLayout layout = PlanPages(sheet, with);
  const QRectF w = layout.Pages[0].Window;
  const QRect crop(Px(w.left(), dpi), Px(w.top(), dpi), Px(w.width(), dpi), Px(w.height(), dpi));
  const QImage a = pdf::Render(Pdf(with, QStringLiteral("a.pdf")), 1, dpi, crop);
  const QImage b = pdf::Render(Pdf(without, QStringLiteral("b.pdf")), 1, dpi, crop);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(PlanPages(sheet, without).Pages[0].ContentAt, layout.Pages[0].ContentAt);
  // Paper (0, 0) lands in the pixel the painters give it, at that pixel's centre.
  const double res = double(Ext(painter->ResU));
  const double px = double(-Round(Ext(painter->MinU) * painter->ResU)) + 0.5;
  const double py = double(Round(Ext(painter->MaxV) * painter->ResV)) + 0.5;
  const QPointF origin = layout.Pages[0].ContentAt + QPointF(px, py) * (10 / res);
  std::vector<QPointF> ring;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 60)
        ring.emplace_back((x + crop.x() + 0.5) / dpi * kMmPerInch, (y + crop.y() + 0.5) / dpi * kMmPerInch);
    }
  ASSERT_GT(ring.size(), 200u);
  QPointF centre;
  double radius = 0;
  pdf::FitCircle(ring, centre, radius);
  EXPECT_NEAR(2 * radius, 30.0, 0.2);
  EXPECT_NEAR(centre.x(), origin.x(), 0.2);
  EXPECT_NEAR(centre.y(), origin.y(), 0.2);
  for (const QPointF& p : ring)
    ASSERT_NEAR(std::hypot(p.x() - centre.x(), p.y() - centre.y()), 15.0, 0.6) << "only the circle differs";
}

// The example on a 100 x 100 mm page is tiled; cut at the crop marks and laid side
// by side, the pieces give back the bitmap print.
TEST_F(Pages, TilesCutAtTheirCropMarksGiveBackThePrint)
{
  PageSetup setup;
  ParsePaper(QStringLiteral("100x100mm"), setup);
  setup.Marks = MarkSwitches::None();
  const QString file = Pdf(setup);
  const PageLayout layout = PlanPages(sheet, setup);
  ASSERT_GT(layout.Pages.size(), 1u);
  ASSERT_EQ(pdf::PageCount(file), int(layout.Pages.size()));
  const QImage& print = painter->Bitmap->Image();
  QImage pasted(print.size(), QImage::Format_RGB32);
  pasted.fill(Qt::magenta);
  QPainter paste(&pasted);
  for (int i = 0; i < int(layout.Pages.size()); ++i) {
    const PagePlan& plan = layout.Pages[std::size_t(i)];
    const QImage page = pdf::Render(file, i + 1, kDpi);
    const QRect trim(QPoint(Px(plan.Trim.left(), kDpi), Px(plan.Trim.top(), kDpi)),
                     QPoint(Px(plan.Trim.right(), kDpi) - 1, Px(plan.Trim.bottom(), kDpi) - 1));
    // The crop marks stand on the cut lines' extensions, outside the piece.
    for (const QPoint corner : {trim.topLeft(), trim.bottomRight() + QPoint(1, 1)}) {
      const int sy = corner == trim.topLeft() ? -1 : 1;
      int dark = 0;
      for (int d = Px(1.5, kDpi); d <= Px(5.5, kDpi); ++d)
        for (int x = corner.x() - 1; x <= corner.x(); ++x)
          dark += pdf::Dark(page.pixel(x, corner.y() + sy * d));
      EXPECT_GT(dark, 0) << "crop mark on page " << i + 1;
    }
    const QPoint at(Px(plan.Trim.left() - plan.ContentAt.x(), kDpi), Px(plan.Trim.top() - plan.ContentAt.y(), kDpi));
    paste.drawImage(at, page.copy(trim));
    EXPECT_TRUE(pdf::Text(file, i + 1).contains(layout.PageLabel(i))) << layout.PageLabel(i).toStdString();
  }
  paste.end();
  // The pieces cover the print's extent (the content is the print here) and nothing else.
  int different = 0;
  for (int y = 0; y < print.height(); ++y)
    for (int x = 0; x < print.width(); ++x)
      if ((pasted.pixel(x, y) & 0xffffff) != (print.pixel(x, y) & 0xffffff) && ++different < 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " " << std::hex << pasted.pixel(x, y) << " " << print.pixel(x, y);
  EXPECT_EQ(different, 0);
  EXPECT_EQ(layout.PageLabel(1), QStringLiteral("page 2 of %1 (row 1, column 2)").arg(layout.Pages.size()));
}

TEST_F(Pages, AutomaticOrientationTakesFewerPagesOrTheLargerScale)
{
  for (const char* paper : {"A5", "100x100mm", "60x150mm", "150x60mm", "A4"})
    for (const PageFit fit : {PageFit::Tile, PageFit::Scale}) {
      PageSetup setup;
      ParsePaper(QString::fromLatin1(paper), setup);
      setup.Fit = fit;
      setup.Orientation = PageOrientation::Portrait;
      const PageLayout portrait = PlanPages(sheet, setup);
      setup.Orientation = PageOrientation::Landscape;
      const PageLayout landscape = PlanPages(sheet, setup);
      setup.Orientation = PageOrientation::Auto;
      const PageLayout chosen = PlanPages(sheet, setup);
      EXPECT_EQ(chosen.Pages.size(), std::min(portrait.Pages.size(), landscape.Pages.size())) << paper;
      EXPECT_EQ(chosen.Scale, std::max(portrait.Scale, landscape.Scale)) << paper;
      EXPECT_EQ(chosen.PaperMm.width() > chosen.PaperMm.height(), chosen.Landscape) << paper;
    }
}

// Scaled to fit, the page says the scale and the mirror that goes with it; the bars stay true.
TEST_F(Pages, ScaledToFitStatesTheScaleAndTheMirror)
{
  PageSetup setup;
  ParsePaper(QStringLiteral("100x100mm"), setup);
  setup.Fit = PageFit::Scale;
  const QString file = Pdf(setup);
  const PageLayout layout = PlanPages(sheet, setup);
  ASSERT_EQ(layout.Pages.size(), 1u);
  ASSERT_LT(layout.Scale, 1.0);
  const QString radius = QString::number(1.5 * layout.Scale, 'f', 2);
  const QString text = pdf::Text(file, 1).simplified();
  const QString expected = QStringLiteral("scaled to %1 %: use a cylinder of radius %2 cm")
                             .arg(QString::number(layout.Scale * 100, 'g', 3), radius);
  EXPECT_TRUE(text.contains(expected)) << text.toStdString() << "\nwanted " << expected.toStdString();
  ASSERT_FALSE(layout.CmBar.isEmpty());
  const QRectF bar = layout.CmBar;
  const QRect crop(Px(bar.left() - 5, 600), Px(bar.top() - 2, 600), Px(bar.width() + 10, 600), Px(6, 600));
  const QImage page = pdf::Render(file, 1, 600, crop);
  const int run = pdf::DarkRun(page, Px(bar.center().y(), 600) - crop.y(), 0, page.width() - 1);
  EXPECT_NEAR(run / 600.0 * kMmPerInch, 50.0, 0.2);
  // The whole content fits the printable area.
  EXPECT_TRUE(layout.Area.adjusted(-0.01, -0.01, 0.01, 0.01).contains(layout.Pages[0].Window));
}

TEST_F(Pages, TheMarksSayWhereToLookFrom)
{
  EXPECT_EQ(sheet.EyeText(), QStringLiteral("eye: 9.0 cm from the mirror's centre (+), 7.0 cm above the paper"));
  ASSERT_TRUE(sheet.MirrorAt && sheet.Origin);
  EXPECT_NEAR(sheet.MirrorAt->x(), sheet.Origin->x(), 1e-9);
  // The eye stands in front (scene -y), which the print shows downwards.
  EXPECT_NEAR(sheet.EyeDirection.x(), 0, 1e-9);
  EXPECT_NEAR(sheet.EyeDirection.y(), 1, 1e-9);
  EXPECT_TRUE(sheet.Caption.contains(QStringLiteral("cylinder-mirror.json")));
  EXPECT_TRUE(sheet.Caption.contains(QStringLiteral("plasma")));
  EXPECT_TRUE(sheet.Caption.contains(QStringLiteral("100 DPI")));
  EXPECT_TRUE(pdf::Text(Pdf(PageSetup{}), 1).contains(sheet.EyeText()));
}

// The sheet's caption names the painter that made the print, the fine one too.
TEST_F(Pages, TheCaptionNamesEveryPainterByItsCommandLineName)
{
  const struct {
    int index;
    const char* name;
  } cases[] = {{0, "plasma"}, {1, "rect"}, {2, "point"}, {3, "fine"}};
  for (const auto& c : cases) {
    const std::unique_ptr<tPainter> made = MakePainter(c.index, anamorph, ResolutionFromDpi(10));
    EXPECT_EQ(PainterNameOf(*made), QLatin1String(c.name)) << c.index;
  }
}

// Marks for the other bodies: where they touch, or a note when they do not reach the paper.
TEST_F(Pages, EveryMirrorGetsItsFootprintOrANote)
{
  struct Case {
    const char* name;
    tRayObject* mirror;
    bool footprint, touch, outline;
    const char* note;
  };
  // The scene owns the mirrors; the table keeps where they are.
  const auto add = [&](std::unique_ptr<tRayObject> mirror) { return view->AddObject(std::move(mirror)); };
  const Case cases[] = {
    {"cone on the paper", add(std::make_unique<tCone>(NullVec, 2, 4)), true, false, false, nullptr},
    {"cone on its apex", add(std::make_unique<tCone>(Vec(0, 0, 4), 2, -4)), false, true, true, nullptr},
    {"sphere on the paper", add(std::make_unique<tSphere>(Vec(0, 0, 3), 3)), false, true, true, nullptr},
    {"floating sphere", add(std::make_unique<tSphere>(Vec(0, 0, 5), 3)), false, false, false,
     "does not reach the paper"},
    {"floating cone", add(std::make_unique<tCone>(Vec(0, 0, 1), 2, 4)), false, false, false,
     "does not reach the paper"},
    {"ellipsoid on the paper", add(std::make_unique<tEllips>(Vec(0, 0, 2), 1, 3, 2)), false, true, true, nullptr},
    {"flat mirror", add(std::make_unique<tPlane>(Vec(0, 3, 0), Vec(0, -1, 1))), false, false, false, "flat"},
  };
  for (const Case& c : cases) {
    tRayObject* old = anamorph->Mirror;
    anamorph->Mirror = c.mirror;
    const PrintSheet s = MakePrintSheet(painter->Bitmap->Image(), PrintPlacement::Of(*painter), anamorph, {});
    anamorph->Mirror = old;
    EXPECT_EQ(!s.Footprint.isEmpty(), c.footprint) << c.name;
    EXPECT_EQ(s.Touch.has_value(), c.touch) << c.name;
    EXPECT_EQ(!s.Outline.isEmpty(), c.outline) << c.name;
    if (c.note) {
      EXPECT_TRUE(s.Notes.join(' ').contains(QString::fromLatin1(c.note))) << c.name;
    }
    if (c.touch && c.mirror->Kind != okCone) {
      // Touching straight under the centre, which is the paper origin's column.
      EXPECT_NEAR(s.Touch->x(), sheet.Origin->x(), 1e-6) << c.name;
      EXPECT_NEAR(s.Touch->y(), sheet.Origin->y(), 1e-6) << c.name;
    }
  }
  tRayObject* old = anamorph->Mirror;
  anamorph->Mirror = cases[5].mirror;
  ASSERT_EQ(anamorph->Mirror->Kind, okEllipsoid);
  const PrintSheet s = MakePrintSheet(painter->Bitmap->Image(), PrintPlacement::Of(*painter), anamorph, {});
  anamorph->Mirror = old;
  // Seen from above the ellipsoid shows its x and y semi-axes: 1 cm and 3 cm.
  EXPECT_NEAR(s.Outline.boundingRect().width(), 20, 0.05);
  EXPECT_NEAR(s.Outline.boundingRect().height(), 60, 0.05);
}

// The words the page options and the quick set-up take: each read as what it names,
// anything else refused with a message naming the word and the choices, word for word.
TEST(TypedWords, AreReadAsTheyNameAndRefusedWordForWord)
{
  const std::pair<std::function<int()>, int> taken[] = {
    {[] { return int(ParseOrientation(QStringLiteral("auto"))); }, int(PageOrientation::Auto)},
    {[] { return int(ParseOrientation(QStringLiteral("portrait"))); }, int(PageOrientation::Portrait)},
    {[] { return int(ParseOrientation(QStringLiteral("landscape"))); }, int(PageOrientation::Landscape)},
    {[] { return int(ParseFit(QStringLiteral("tile"))); }, int(PageFit::Tile)},
    {[] { return int(ParseFit(QStringLiteral("scale"))); }, int(PageFit::Scale)},
    // The quick set-up's mirrors may be written in any case, with blanks around.
    {[] { return int(ParseQuickKind(QStringLiteral("cylinder"))); }, int(QuickKind::Cylinder)},
    {[] { return int(ParseQuickKind(QStringLiteral(" Cone "))); }, int(QuickKind::Cone)},
    {[] { return int(ParseQuickKind(QStringLiteral("SPHERE"))); }, int(QuickKind::Sphere)},
    {[] { return int(ParseQuickKind(QStringLiteral("ellipsoid"))); }, int(QuickKind::Ellipsoid)},
  };
  for (std::size_t i = 0; i < std::size(taken); ++i)
    EXPECT_EQ(taken[i].first(), taken[i].second) << i;

  const std::pair<std::function<void()>, const char*> refused[] = {
    {[] { ParseOrientation(QStringLiteral("sideways")); },
     "Unknown orientation \"sideways\" (auto, portrait or landscape)"},
    {[] { ParseOrientation(QStringLiteral("Portrait")); },
     "Unknown orientation \"Portrait\" (auto, portrait or landscape)"},
    {[] { ParseOrientation(QString()); }, "Unknown orientation \"\" (auto, portrait or landscape)"},
    {[] { ParseFit(QStringLiteral("stretch")); }, "Unknown fit \"stretch\" (tile or scale)"},
    {[] { ParseFit(QStringLiteral(" tile")); }, "Unknown fit \" tile\" (tile or scale)"},
    // A word that looks like a place for a value stays as typed.
    {[] { ParseFit(QStringLiteral("%2")); }, "Unknown fit \"%2\" (tile or scale)"},
    {[] { ParseQuickKind(QStringLiteral("torus")); },
     "\"torus\" is no mirror the quick set-up knows: give cylinder, cone, sphere, ellipsoid."},
  };
  for (const auto& [call, message] : refused) {
    try {
      call();
      ADD_FAILURE() << "accepted for " << message;
    } catch (const EUserError& e) {
      EXPECT_EQ(e.Message.toStdString(), message);
    }
  }
}

TEST_F(Pages, BadPageSetupIsRefusedNamingTheValue)
{
  const std::pair<std::function<void()>, const char*> cases[] = {
    {[] {
       PageSetup s;
       ParsePaper(QStringLiteral("A9"), s);
     },
     "A9"},
    {[] {
       PageSetup s;
       ParsePaper(QStringLiteral("40x100mm"), s);
     },
     "40"},
    {[] {
       PageSetup s;
       ParsePaper(QStringLiteral("100x2001mm"), s);
     },
     "2001"},
    {[] {
       PageSetup s;
       ParsePaper(QStringLiteral("100x100"), s);
     },
     "100x100"},
    {[] { ParseOrientation(QStringLiteral("sideways")); }, "sideways"},
    {[] { ParseFit(QStringLiteral("stretch")); }, "stretch"},
    {[] { ParseMargin(QStringLiteral("-3")); }, "-3"},
    {[] { ParseMargin(QStringLiteral("ten")); }, "ten"},
    {[] {
       PageSetup s;
       s.Paper = QStringLiteral("A5");
       s.MarginMm = 74;
       s.Check();
     },
     "74"},
  };
  for (const auto& [call, value] : cases) {
    try {
      call();
      ADD_FAILURE() << "accepted " << value;
    } catch (const EUserError& e) {
      EXPECT_TRUE(e.Message.contains(QString::fromLatin1(value))) << e.Message.toStdString();
    }
  }
  // Margins that leave a printable area too small for a piece of the print.
  PageSetup s;
  ParsePaper(QStringLiteral("50x50mm"), s);
  s.MarginMm = 20;
  EXPECT_THROW(PlanPages(sheet, s), EUserError);
}

TEST_F(Pages, AFailedWriteLeavesNoFile)
{
  // The target is a folder: the PDF cannot take its place.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.pdf")));
  EXPECT_THROW(WritePdf(Path(QStringLiteral("taken.pdf")), sheet, PageSetup{}), EFileError);
  EXPECT_THROW(WritePdf(Path(QStringLiteral("no/such/folder/x.pdf")), sheet, PageSetup{}), EFileError);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList{QStringLiteral("taken.pdf")});
  EXPECT_TRUE(QFileInfo(Path(QStringLiteral("taken.pdf"))).isDir());
}

// The marks drawn into a bitmap at the print's resolution leave the print's pixels as they are.
TEST_F(Pages, MarkedBitmapKeepsThePrintAndAddsTheMarks)
{
  const QImage& print = painter->Bitmap->Image();
  QPoint at;
  const QImage bare = MarkedBitmap(sheet, MarkSwitches::None(), &at);
  EXPECT_TRUE(bare.copy(QRect(at, print.size())) == print.convertToFormat(QImage::Format_RGB32));
  const QImage marked = MarkedBitmap(sheet, MarkSwitches{}, &at);
  EXPECT_GT(marked.height(), print.height()) << "room for the bars and the caption";
  EXPECT_NEAR(marked.dotsPerMeterX() / 100.0, double(Ext(painter->ResU)), 0.01);
  // On the footprint circle, 15 mm left of the origin, the mark is drawn.
  const QPointF origin = *sheet.Origin * sheet.PxPerMm + QPointF(at);
  EXPECT_TRUE(pdf::Dark(marked.pixel(int(origin.x() - 15 * sheet.PxPerMm), int(origin.y()))));
  EXPECT_FALSE(pdf::Dark(bare.pixel(int(origin.x() - 15 * sheet.PxPerMm), int(origin.y()))));
}

}  // namespace
