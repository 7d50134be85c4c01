// The picture's scale and shift, the mirror's height, fit to page and the quick set-up.

#include "app/FitToPage.h"
#include "app/QuickSetup.h"
#include "app/Render.h"
#include "app/SceneFile.h"
#include "scene_fixture.h"
#include "support/progress.h"

#include <cmath>

namespace {

// Printable width and height of A4 with 10 mm margins.
constexpr double kA4PrintableW = 190, kA4PrintableH = 277;

class PageDesign : public SceneFixture {
protected:
  std::unique_ptr<tPainter> Paint(tAnamorph& a, int painter = 1, Ext dpi = 300)
  {
    a.Calculate();
    return PaintPrint(a, painter, dpi);
  }

  PageLayout Layout(tAnamorph& a, const tPainter& p, const PageSetup& setup)
  {
    const PrintSheet sheet = MakePrintSheet(p.Bitmap->Image(), PrintPlacement::Of(p), &a, SheetInfo{});
    return PlanPages(sheet, setup);
  }
};

QByteArray MappingBytes(const tAnamorph& a) { return MappingCsv(a); }

}  // namespace

// At 100 % and no shift the mapping is the one the fit always gave, bit for bit; a
// scale shrinks the picture plane's size by its factor and a shift moves the centre.
TEST_F(PageDesign, ScaleAndShiftPlaceThePictureOnThePicturePlane)
{
  tAnamorph* a = CylinderScene(WritePicture(QStringLiteral("p.bmp"), 24, 16));
  a->Calculate();
  const QByteArray before = MappingBytes(*a);
  const Scalar fitted = a->PixelSize;
  a->PictureScale = 100;
  a->ShiftX = 0;
  a->ShiftY = 0;
  a->Calculate();
  EXPECT_EQ(MappingBytes(*a), before);
  EXPECT_EQ(Ext(a->PixelSize), Ext(fitted));

  a->PictureScale = 50;
  a->ShiftX = 0.25L;
  a->ShiftY = -0.5L;
  a->Calculate();
  EXPECT_EQ(Ext(a->FittedPixelSize), Ext(fitted));
  EXPECT_NEAR(double(Ext(a->PixelSize)), double(Ext(fitted)) / 2, 1e-12);
  // The picture's centre lies a quarter width right and half a height down.
  EXPECT_NEAR(double(Ext(a->PictureP(12, 24))), 0.25 * 24 * double(Ext(a->PixelSize)), 1e-12);
  EXPECT_NEAR(double(Ext(a->PictureQ(8, 16))), -0.5 * 16 * double(Ext(a->PixelSize)), 1e-12);
  EXPECT_NE(MappingBytes(*a), before);
}

TEST_F(PageDesign, BadScaleShiftAndHeightAreRefusedByName)
{
  struct Case {
    const char* name;
    std::function<void()> check;
    const char* names;
  };
  const Case cases[] = {
    {"scale 0", [] { CheckPictureScale(0); }, "0 %"},
    {"scale above 1000", [] { CheckPictureScale(1500); }, "1500 %"},
    {"scale NaN", [] { CheckPictureScale(std::nan("")); }, "nan"},
    {"shift 11", [] { CheckPictureShift(11, 0); }, "11, 0"},
    {"shift -12", [] { CheckPictureShift(0, -12); }, "0, -12"},
    {"height below 0", [] { CheckMirrorHeight(-1); }, "-1 cm"},
  };
  for (const Case& c : cases) {
    try {
      c.check();
      ADD_FAILURE() << c.name << " was taken";
    } catch (const EUserError& e) {
      EXPECT_TRUE(e.Message.contains(QLatin1String(c.names))) << c.name << ": " << e.Message.toStdString();
    }
  }
  EXPECT_NO_THROW(CheckPictureScale(0.1L));
  EXPECT_NO_THROW(CheckPictureShift(10, -10));
  EXPECT_NO_THROW(CheckMirrorHeight(0));
}

// The one creation takes the design with the picture: what it makes is, bit for bit,
// the plain creation given the design afterwards; a design out of range makes nothing,
// and given afterwards leaves the anamorphosis as it was.
TEST_F(PageDesign, CreationTakesTheDesignAsALaterChangeWould)
{
  const QString picture = WritePicture(QStringLiteral("p.bmp"), 24, 16);
  tAnamorph* plain = CylinderScene(picture);
  tRayObject* camera = plain->Camera;
  const auto designs = {PictureDesign{}, PictureDesign{37.4L, 0.1L, -0.2L, 0}, PictureDesign{50, 0.25L, -0.5L, 40}};
  for (const PictureDesign& d : designs) {
    auto made = tAnamorph::Create(camera, plain->Mirror, plain->Paper, picture, 1, 1.0L, d);
    const Scalar madeHalf = plain->Camera->HalfHeight;
    auto later = tAnamorph::Create(camera, plain->Mirror, plain->Paper, picture, 1, 1.0L);
    later->SetDesign(d);
    EXPECT_EQ(Ext(made->PixelSize), Ext(later->PixelSize)) << double(Ext(d.Scale));
    EXPECT_EQ(Ext(madeHalf), Ext(plain->Camera->HalfHeight));
    made->Calculate();
    later->Calculate();
    EXPECT_EQ(MappingBytes(*made), MappingBytes(*later));
    EXPECT_EQ(Ext(made->Design().MirrorHeight), Ext(d.MirrorHeight));
  }

  const PictureDesign bad{0, 0, 0, 0};
  try {
    tAnamorph::Create(camera, plain->Mirror, plain->Paper, picture, 1, 1.0L, bad);
    ADD_FAILURE() << "a scale of 0 % was taken";
  } catch (const EUserError& e) {
    EXPECT_TRUE(e.Message.contains(QLatin1String("0 %"))) << e.Message.toStdString();
  }
  plain->SetDesign({50, 0.1L, 0, 0});
  const Scalar size = plain->PixelSize, half = plain->Camera->HalfHeight;
  EXPECT_THROW(plain->SetDesign({50, 20, 0, 0}), EUserError);
  EXPECT_EQ(Ext(plain->PixelSize), Ext(size));
  EXPECT_EQ(Ext(plain->Camera->HalfHeight), Ext(half));
  EXPECT_EQ(Ext(plain->Design().ShiftX), Ext(Scalar(0.1L)));
}

// Files without the new fields open as before; set fields are written and read back exactly.
TEST_F(PageDesign, SceneFilesKeepScaleShiftAndHeightOnlyWhenSet)
{
  tAnamorph* a = CylinderScene(WritePicture(QStringLiteral("p.bmp"), 24, 16));
  const QString plain = SceneToJson(*view, dir.path());
  EXPECT_FALSE(plain.contains(QLatin1String("pictureScale")));
  EXPECT_FALSE(plain.contains(QLatin1String("pictureShift")));
  EXPECT_FALSE(plain.contains(QLatin1String("mirrorHeight")));

  a->PictureScale = 37.4L;
  a->ShiftX = 0.1L;
  a->ShiftY = -0.2L;
  a->MirrorHeight = 12;
  const QString scene = Path(QStringLiteral("s.json"));
  SaveScene(*view, scene);
  auto other = NewView();
  OpenScene(*other, scene);
  const auto& b = static_cast<const tAnamorph&>(*other->Anamorph);
  EXPECT_EQ(Ext(b.PictureScale), Ext(Scalar(37.4L)));
  EXPECT_EQ(Ext(b.ShiftX), Ext(Scalar(0.1L)));
  EXPECT_EQ(Ext(b.ShiftY), Ext(Scalar(-0.2L)));
  EXPECT_EQ(Ext(b.MirrorHeight), 12);
  EXPECT_EQ(SceneToJson(*other, dir.path()), SceneToJson(*view, dir.path()));

  struct Bad {
    const char* field;
    const char* value;
  };
  for (const Bad& bad : {Bad{"pictureScale", "0"}, Bad{"pictureScale", "\"big\""}, Bad{"pictureShift", "[0, 20]"},
                         Bad{"pictureShift", "[1]"}, Bad{"mirrorHeight", "-3"}}) {
    QString text = plain;
    text.replace(QStringLiteral("\"refractiveIndex\""), QStringLiteral("\"%1\": %2, \"refractiveIndex\"")
                                                          .arg(QLatin1String(bad.field), QLatin1String(bad.value)));
    try {
      LoadSceneJson(*other, text.toUtf8(), dir.path(), QStringLiteral("bad.json"));
      ADD_FAILURE() << bad.field << " " << bad.value << " was taken";
    } catch (const ESceneFileError& e) {
      EXPECT_TRUE(e.Message.contains(QLatin1String(bad.field))) << e.Message.toStdString();
    }
  }
}

// A can of known height never shows the picture above its top: the calculation refuses
// and names the largest scale that stays below, and at that scale the picture stays below.
TEST_F(PageDesign, TheMirrorsHeightBoundsThePicture)
{
  tAnamorph* a = CylinderScene(WritePicture(QStringLiteral("p.bmp"), 24, 16));
  a->FitPixelSize();
  const std::optional<Ext> top = a->HighestMirrorPoint();
  ASSERT_TRUE(top);
  a->MirrorHeight = *top * 0.9L;
  try {
    a->Calculate();
    ADD_FAILURE() << "a picture above the top was calculated";
  } catch (const EUserError& e) {
    EXPECT_TRUE(e.Message.contains(QLatin1String("100 %"))) << e.Message.toStdString();
    EXPECT_TRUE(e.Message.contains(QLatin1String("at most"))) << e.Message.toStdString();
  }
  const Ext limit = a->HeightScaleLimit(100);
  EXPECT_LT(limit, 100);
  a->PictureScale = limit;
  a->FitPixelSize();
  EXPECT_LE(*a->HighestMirrorPoint(), Ext(a->MirrorHeight) + 1e-6L);
  EXPECT_NO_THROW(a->Calculate());
  a->PictureScale = limit * 1.01L;
  a->FitPixelSize();
  EXPECT_GT(*a->HighestMirrorPoint(), Ext(a->MirrorHeight));
}

// Fit to page, for every kind of mirror, by reflection and refraction: one A4 page at
// true size, the print using much of it, and the can's picture below its top.
TEST_F(PageDesign, QuickSetUpFitsOnePageForEveryMirror)
{
  struct Case {
    const char* name;
    QuickKind kind;
    double radius, height;
    double radii[3];
    bool refraction;
    double eyeDistance = 35;
  };
  const Case cases[] = {
    {"chrome can", QuickKind::Cylinder, 3.3, 12, {}, false},
    {"can of unknown height", QuickKind::Cylinder, 2, 0, {}, false},
    {"cone from above", QuickKind::Cone, 2, 8, {}, false, 0},
    {"mirror ball", QuickKind::Sphere, 4, 0, {}, false},
    {"glass ball", QuickKind::Sphere, 4, 0, {}, true},
    {"ellipsoid", QuickKind::Ellipsoid, 0, 0, {3, 2, 4}, false},
    {"glass ellipsoid", QuickKind::Ellipsoid, 0, 0, {3, 2, 4}, true},
    {"glass can", QuickKind::Cylinder, 3, 10, {}, true},
  };
  const QString picture = WritePhoto(QStringLiteral("photo.png"), 120, 160);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuickMirror q;
    q.Kind = c.kind;
    q.Radius = c.radius;
    q.Height = c.height;
    std::copy(std::begin(c.radii), std::end(c.radii), q.Radii);
    q.Refraction = c.refraction;
    q.EyeDistance = c.eyeDistance;
    q.EyeHeight = 30;
    q.Picture = picture;
    const PageSetup setup;
    const PageFitResult fit = BuildQuickScene(*view, q, setup, DefaultFitResolution(), SheetInfo{});
    ASSERT_TRUE(fit.Fits) << fit.Message.toStdString();
    EXPECT_TRUE(fit.Message.contains(QStringLiteral("%1 %").arg(double(fit.Scale), 0, 'f', 1)))
      << fit.Message.toStdString();
    auto& a = static_cast<tAnamorph&>(*view->Anamorph);
    EXPECT_EQ(Ext(a.PictureScale), Ext(Scalar(fit.Scale)));
    const auto painter = Paint(a);
    const PageLayout layout = Layout(a, *painter, setup);
    EXPECT_EQ(layout.Pages.size(), 1u);
    EXPECT_EQ(layout.Scale, 1);
    const QSizeF mm(painter->Bitmap->Width() / 11.811, painter->Bitmap->Height() / 11.811);
    EXPECT_NEAR(mm.width(), fit.PrintMm.width(), 0.2);
    EXPECT_NEAR(mm.height(), fit.PrintMm.height(), 0.2);
    // A mirror below 95 % only because the page (or the can's top) asks for it: the print then
    // fills the page. A glass body's scale also stops where its edge rays begin to graze.
    if (fit.Scale < 94.9 && Ext(a.MirrorHeight) == 0 && !c.refraction) {
      EXPECT_TRUE(mm.width() >= 0.6 * kA4PrintableW || mm.height() >= 0.6 * kA4PrintableH)
        << mm.width() << " x " << mm.height() << " mm";
    }
    if (Ext(a.MirrorHeight) > 0) {
      EXPECT_LE(*a.HighestMirrorPoint(), Ext(a.MirrorHeight) + 1e-6L);
    }
  }
}

// The corner rays that graze a glass ball land ever farther as the grid gets finer;
// the fit must not follow them. (Seen from 45 degrees the ball focuses the paper to a
// line, whose width a finer grid finds a little wider; from higher up it does not.)
TEST_F(PageDesign, FitDoesNotDependOnThePicturesResolution)
{
  QSizeF sizes[2];
  const QString pictures[2] = {WritePhoto(QStringLiteral("small.png"), 480, 640),
                               WritePhoto(QStringLiteral("large.png"), 3000, 4000)};
  for (int i = 0; i < 2; ++i) {
    QuickMirror q;
    q.Kind = QuickKind::Sphere;
    q.Radius = 4;
    q.Refraction = true;
    q.EyeDistance = 20;
    q.EyeHeight = 40;
    q.Picture = pictures[i];
    const PageFitResult fit = BuildQuickScene(*view, q, PageSetup{}, DefaultFitResolution(), SheetInfo{});
    ASSERT_TRUE(fit.Fits) << fit.Message.toStdString();
    const auto painter = Paint(static_cast<tAnamorph&>(*view->Anamorph));
    sizes[i] = QSizeF(painter->Bitmap->Width(), painter->Bitmap->Height());
  }
  EXPECT_NEAR(sizes[1].width() / sizes[0].width(), 1, 0.01);
  EXPECT_NEAR(sizes[1].height() / sizes[0].height(), 1, 0.01);
}

// A footprint larger than the page: nothing changes, and the message names a paper that holds it.
// The search runs many trials: the progress window shows once for all of them, its bar
// only moving on, also when no page holds the print and the papers are tried. A page
// too small for the search's safety margins is one the print does not fit.
TEST_F(PageDesign, FitToPageShowsOneProgressWindowForTheWholeSearch)
{
  tAnamorph* a = CylinderScene(WritePicture(QStringLiteral("p.bmp"), 24, 16));
  for (const char* paper : {"A4", "50x50mm"}) {
    catoptric::test::ProgressLog progress;
    PageSetup setup;
    ParsePaper(QLatin1String(paper), setup);
    PageFitResult fit;
    {
      const catoptric::test::ProgressSwapped swapped(progress);
      fit = FitToPage(*a, setup, DefaultFitResolution(), SheetInfo{});
    }
    EXPECT_EQ(fit.Fits, std::string(paper) == "A4") << fit.Message.toStdString();
    // The margins kept free besides the user's are the search's own business.
    EXPECT_FALSE(fit.Message.contains(QLatin1String("12.5"))) << fit.Message.toStdString();
    EXPECT_EQ(progress.Shown, 1) << paper;
    EXPECT_EQ(progress.Hidden, 1) << paper;
    ASSERT_FALSE(progress.Positions.empty()) << paper;
    EXPECT_TRUE(std::is_sorted(progress.Positions.begin(), progress.Positions.end())) << paper;
    EXPECT_GE(progress.Positions.front(), 1) << paper;
    EXPECT_LE(progress.Positions.back(), progress.Max) << paper;
  }
}

TEST_F(PageDesign, AFootprintLargerThanThePageNamesTheSmallestPaper)
{
  tAnamorph* a = CylinderScene(WritePicture(QStringLiteral("p.bmp"), 24, 16));
  static_cast<tCyl*>(a->Mirror)->Radius = 8;
  static_cast<tcamera*>(a->Camera)->EyePoint = Vec(0, -40, 30);
  static_cast<tcamera*>(a->Camera)->ViewDirection = Vec(0, 40, -26);
  a->PictureScale = 80;
  PageSetup a5;
  a5.Paper = QStringLiteral("A5");
  const PageFitResult fit = FitToPage(*a, a5, DefaultFitResolution(), SheetInfo{});
  EXPECT_FALSE(fit.Fits);
  EXPECT_EQ(Ext(a->PictureScale), 80);
  EXPECT_TRUE(fit.Message.contains(QLatin1String("A5"))) << fit.Message.toStdString();
  // The paper named holds it; the next smaller one does not.
  const QString named = fit.Message.section(QStringLiteral(" is "), -1).chopped(1);
  ASSERT_TRUE(std::any_of(std::begin(PaperNames), std::end(PaperNames),
                          [&](const PaperName& p) { return named == QLatin1String(p.Name); }))
    << fit.Message.toStdString();
  PageSetup holds;
  holds.Paper = named;
  EXPECT_TRUE(FitToPage(*a, holds, DefaultFitResolution(), SheetInfo{}).Fits) << named.toStdString();
}

// A mirror that shows only the sky round the picture's centre says so, not a paper size.
TEST_F(PageDesign, AMirrorShowingNoPaperSaysSo)
{
  QuickMirror q;
  q.Kind = QuickKind::Cone;
  q.Radius = 4;
  q.Height = 8;
  q.EyeDistance = 35;
  q.EyeHeight = 30;
  q.Picture = WritePicture(QStringLiteral("p.bmp"), 24, 16);
  try {
    BuildQuickScene(*view, q, PageSetup{}, DefaultFitResolution(), SheetInfo{});
    ADD_FAILURE() << "a cone seen from the side was set up";
  } catch (const EUserError& e) {
    EXPECT_TRUE(e.Message.contains(QLatin1String("no paper"))) << e.Message.toStdString();
  }
  EXPECT_EQ(view->First, nullptr);
}

TEST_F(PageDesign, QuickSetUpRefusesWhatMakesNoMirror)
{
  struct Case {
    const char* name;
    std::function<void(QuickMirror&)> change;
    const char* names;
  };
  const Case cases[] = {
    {"no radius", [](QuickMirror& q) { q.Radius = 0; }, "radius of 0 cm"},
    {"negative height", [](QuickMirror& q) { q.Height = -2; }, "height of -2 cm"},
    {"eye inside",
     [](QuickMirror& q) {
       q.EyeDistance = 1;
       q.EyeHeight = 5;
     },
     "inside the mirror"},
    {"eye below the paper", [](QuickMirror& q) { q.EyeHeight = -4; }, "-4 cm"},
    {"glass of index 0",
     [](QuickMirror& q) {
       q.Refraction = true;
       q.Index = 0;
     },
     "index of refraction of 0"},
    {"no picture", [](QuickMirror& q) { q.Picture.clear(); }, "picture"},
  };
  for (const Case& c : cases) {
    QuickMirror q;
    q.Radius = 3;
    q.Height = 10;
    q.Picture = QStringLiteral("p.png");
    c.change(q);
    try {
      q.Check();
      ADD_FAILURE() << c.name << " was taken";
    } catch (const EUserError& e) {
      EXPECT_TRUE(e.Message.contains(QLatin1String(c.names))) << c.name << ": " << e.Message.toStdString();
    }
  }
  EXPECT_EQ(ParseQuickKind(QStringLiteral("Cone")), QuickKind::Cone);
  EXPECT_THROW(ParseQuickKind(QStringLiteral("torus")), EUserError);
}
