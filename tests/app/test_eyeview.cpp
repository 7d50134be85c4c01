#include "app/EyeView.h"
#include "app/Render.h"
#include "scene_fixture.h"

namespace {

class EyeViewTest : public SceneFixture {
protected:
  // Camera 5 units above the default plane looking straight down: plain perspective, no mirror.
  tAnamorph* StraightDown(const TBitmap& picture)
  {
    auto* camera = view->AddObject(std::make_unique<tcamera>(Vec(0, 0, 5), Vec(0, 0, -1), XVec, NullVec));
    auto* paper = view->AddObject(std::make_unique<tPlane>(NullVec, ZVec));
    auto* a = view->SetAnamorph(std::make_unique<tAnamorph>(camera, nullptr, paper, picture, 1, 1.0L));
    a->Calculate();
    return a;
  }

  static TBitmap Varied(int w, int h)
  {
    TBitmap b;
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        b.SetPixel(x, y, RGBColor((x * 37) % 256, (y * 53) % 256, ((x + y) * 11) % 256));
    return b;
  }

  static TBitmap Smooth(int w, int h)
  {
    TBitmap b;
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        b.SetPixel(x, y, RGBColor(60 + 4 * x, 40 + 3 * y, 200 - 2 * x));
    return b;
  }

  static EyeViewResult Simulate(tAnamorph& a, int painter, Ext dpi, int samples = 2)
  {
    const std::unique_ptr<tPainter> p = PaintPrint(a, painter, dpi);
    return SimulateEyeView(a, *p->Bitmap, PrintPlacement::Of(*p), samples);
  }
};

TEST_F(EyeViewTest, StraightDownTheRectanglePrintGivesThePictureBack)
{
  tAnamorph& a = *StraightDown(Varied(40, 30));
  for (int samples : {1, 2}) {
    const EyeViewResult r = Simulate(a, 1, 300, samples);
    EXPECT_EQ(r.Pixels, 1200);
    // The print's extent leaves out the last column and row of corner points, so the
    // picture's right column and top row lie beside the print: the eye view shows it.
    EXPECT_EQ(r.Covered, 39 * 29) << samples;
    EXPECT_EQ(r.OutsidePrint, 40 + 30 - 1) << samples;
    EXPECT_EQ(r.View.Pixel(39, 10), EyeViewNoPrint);
    EXPECT_EQ(r.View.Pixel(10, 0), EyeViewNoPrint);
    EXPECT_GT(r.Psnr, 40.0) << samples;
    EXPECT_GT(r.WithinTolerance, 0.99 * r.Coverage) << samples;
    EXPECT_EQ(r.View.Pixel(3, 4), a.Picture->Pixel(3, 4)) << "upright, not turned";
    EXPECT_EQ(r.View.Pixel(38, 1), a.Picture->Pixel(38, 1));
  }
}

TEST_F(EyeViewTest, StraightDownEveryPainterReproducesASmoothPicture)
{
  tAnamorph& a = *StraightDown(Smooth(40, 30));
  struct Case {
    const char* name;
    int painter;
    Ext dpi;  // the dot painter needs dots less than a print pixel apart to leave no gaps
  } cases[] = {{"plasma", 0, 300}, {"rect", 1, 300}, {"point", 2, 14}};
  for (const Case& c : cases) {
    const EyeViewResult r = Simulate(a, c.painter, c.dpi);
    EXPECT_GE(r.Covered, 38 * 28) << c.name;  // a coarse print may lose one more edge to rounding
    // The plasma and dot prints leave their samples at the far edge just past the
    // bitmap, so the last covered row and column come out pale: the rest agrees.
    EXPECT_GT(r.WithinTolerance, 0.9 * r.Coverage) << c.name;
    EXPECT_GT(r.Psnr, 20.0) << c.name;
  }
}

TEST_F(EyeViewTest, CylinderMirrorSharperWithDpiAndAMirroredPrintScoresFarLower)
{
  tAnamorph& a = *CylinderScene(WritePicture(QStringLiteral("p.bmp"), 60, 40));
  a.Calculate();
  const EyeViewResult coarse = Simulate(a, 1, 40);
  const EyeViewResult fine = Simulate(a, 1, 300);
  EXPECT_GT(fine.Coverage, 0.9);
  EXPECT_GT(fine.Psnr, coarse.Psnr + 3) << coarse.Psnr << " -> " << fine.Psnr;

  const std::unique_ptr<tPainter> p = PaintPrint(a, 1, 300);
  TBitmap flipped;
  flipped.Assign(p->Bitmap->Image().mirrored(true, false));
  const EyeViewResult wrong = SimulateEyeView(a, flipped, PrintPlacement::Of(*p));
  EXPECT_LT(wrong.Psnr, fine.Psnr - 10) << wrong.Psnr << " vs " << fine.Psnr;
}

// A level mirror under a camera looking at the horizon: the upper half of the
// picture sees past the mirror and is flagged, not coloured; so is the row whose
// mirror point lies beyond the paper, which hides it.
TEST_F(EyeViewTest, PixelsThatMissTheMirrorAreFlaggedAndCounted)
{
  auto* camera = view->AddObject(std::make_unique<tcamera>(Vec(0, 0, 1), YVec, XVec, NullVec));
  auto* mirror = view->AddObject(std::make_unique<tPlane>(NullVec, ZVec));
  auto* paper = view->AddObject(std::make_unique<tPlane>(Vec(0, 10, 0), Vec(0, -1, 0)));
  auto* a = view->SetAnamorph(std::make_unique<tAnamorph>(camera, mirror, paper, Varied(10, 10), 1, 1.0L));
  a->Calculate();
  const EyeViewResult r = Simulate(*a, 1, 100);
  // The row just below the horizon meets the paper before the mirror: it sees the
  // paper directly, not in the mirror.
  EXPECT_EQ(r.MissedMirror, 60) << "the upper five rows and the one below the horizon";
  EXPECT_EQ(r.MissedPaper, 0);
  EXPECT_EQ(r.Covered + r.MissedMirror + r.MissedPaper + r.OutsidePrint, 100);
  EXPECT_DOUBLE_EQ(r.Coverage, r.Covered / 100.0);
  for (int x = 0; x < 9; ++x) {
    EXPECT_EQ(r.View.Pixel(x, 0), EyeViewNoPrint) << "top row looks past the mirror";
    EXPECT_EQ(r.View.Pixel(x, 5), EyeViewNoPrint) << "the mirror point lies beyond the paper";
    EXPECT_NE(r.View.Pixel(x, 9), EyeViewNoPrint) << "bottom row sees the print in the mirror";
  }
  EXPECT_TRUE(EyeViewFigures(r).contains(QStringLiteral("Missed the mirror: 60 pixels")));
}

}  // namespace
