// The anamorphosis in the side view: three display rays, the refit at every
// redraw, and the Calculated flag.

#include "anamorph_fixture.h"

#include <cmath>

namespace {

class DisplayTest : public AnamorphTest {
public:
  // Camera looking at a sphere that stands on the default plane.
  tAnamorph* SphereScene(int anaType)
  {
    camera = AddCamera(Vec(0, -6, 3), Vec(0, 6, -1.5L));
    mirror = Add(std::make_unique<tSphere>(Vec(0, 0, 1.5L), 1.5L));
    paper = Add(std::make_unique<tPlane>(NullVec, ZVec));
    return AddAnamorph(camera, mirror, paper, 16, 12, anaType, 1.5L);
  }

  // Draws the anamorphosis alone on a white canvas.
  void DrawAlone(tAnamorph& ana)
  {
    TCanvas& c = canvasBitmap.Canvas();
    c.SetBrushStyle(TBrushStyle::Solid);
    c.FillRect(0, 0, 453, 386);
    c.SetBrushStyle(TBrushStyle::Clear);
    c.MoveTo(-1, -1);
    ana.ViewOpt = view->ViewOpt.get();
    ana.Draw();
  }

  TPoint Pixel(const tVector& v) const { return {ScreenX(*view->ViewOpt, v.y), ScreenY(*view->ViewOpt, v.z)}; }

  // True when a black pixel lies within one pixel of p: the line passes there.
  bool LinePasses(TPoint p) const
  {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (canvasBitmap.Pixel(p.x + dx, p.y + dy) == clBlack)
          return true;
    return false;
  }

  bool CanvasBlank() const
  {
    for (int x = 0; x < 453; ++x)
      for (int y = 0; y < 386; ++y)
        if (canvasBitmap.Pixel(x, y) != clWhite)
          return false;
    return true;
  }

  tcamera* camera = nullptr;
  tRayObject* mirror = nullptr;
  tPlane* paper = nullptr;
};

TEST_F(DisplayTest, RedrawKeepsCalculatedUntilAnObjectInUseIsTouched)
{
  struct Case {
    const char* name;
    int touched;  // 0 camera, 1 mirror, 2 paper, 3 an object not in use
    bool stays;
  };
  const Case cases[] = {{"camera", 0, false}, {"mirror", 1, false}, {"paper", 2, false}, {"bystander", 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tAnamorph* ana = SphereScene(1);
    tSphere* bystander = Add(std::make_unique<tSphere>(Vec(0, 40, 0), 1.0L));
    view->Redraw();
    EXPECT_FALSE(ana->Calculated);  // a new anamorphosis is not calculated, whatever the flags say
    ana->Calculate();
    view->Redraw();
    EXPECT_TRUE(ana->Calculated);

    // A press on the selected object marks it, even beside its handles; the press redraws.
    tRayObject* objects[] = {camera, mirror, paper, bystander};
    view->Selected = objects[c.touched];
    view->MouseDown(5, 380);
    EXPECT_TRUE(objects[c.touched]->Changed);
    EXPECT_EQ(ana->Calculated, c.stays);
    // Only the calculation sets it again.
    view->Redraw();
    EXPECT_EQ(ana->Calculated, c.stays);
    ana->Calculate();
    EXPECT_TRUE(ana->Calculated);
  }
}

TEST_F(DisplayTest, EveryRedrawRefitsAndSetsHalfHeight)
{
  SphereScene(1);
  tSphere* sphere = static_cast<tSphere*>(mirror);
  tAnamorph* ana = static_cast<tAnamorph*>(view->Anamorph);
  const Ext before = ana->PixelSize;

  sphere->Radius = 0.75L;  // numbers typed in: no mark, but the next redraw refits
  camera->HalfHeight = 5.0L;
  view->Redraw();
  EXPECT_LT(Ext(ana->PixelSize), before * 0.6L);
  EXPECT_EQ(Ext(camera->HalfHeight), Ext(Scalar(12 * ana->PixelSize * 0.5L)));

  // The same fit as a fresh creation gives.
  std::unique_ptr<tAnamorph> fresh(
    tAnamorph::Create(camera, mirror, paper, WritePicture(QStringLiteral("q.bmp"), 16, 12), 1, 1.5L));
  EXPECT_EQ(Ext(fresh->PixelSize), Ext(ana->PixelSize));
}

// The lower display ray ends where the calculation maps the picture's bottom middle corner point.
TEST_F(DisplayTest, DisplayRayEndsWhereCalculationMapsIt)
{
  struct Case {
    const char* name;
    bool withMirror;
    int anaType, projection;
  };
  const Case cases[] = {{"reflection", true, 1, 0},
                        {"refraction", true, 0, 0},
                        {"no mirror, perspective", false, 1, 0},
                        {"no mirror, parallel", false, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camera = AddCamera(Vec(0, -6, 6), Vec(0, 6, -4.5L));  // steep enough that every lower ray goes down
    camera->Projection = c.projection;
    mirror = c.withMirror ? Add(std::make_unique<tSphere>(Vec(0, 0, 1.5L), 1.5L)) : nullptr;
    paper = Add(std::make_unique<tPlane>(NullVec, ZVec));
    tAnamorph* ana = AddAnamorph(camera, mirror, paper, 16, 12, c.anaType, 1.5L);
    ana->Calculate();
    ASSERT_TRUE(ana->MapHit[8][0]);
    DrawAlone(*ana);

    // On the default plane u is x and v is y: the paper point is (u, v, 0).
    EXPECT_EQ(canvasBitmap.Canvas().PenPos(), Pixel(Vec(ana->MapU[8][0], ana->MapV[8][0], 0)));
    // The ray starts on the picture plane's ray origin and, with a mirror, bends at its entry point.
    tRay ray;
    camera->PictureRay(0.0L, -Ext(Scalar(12 * ana->PixelSize / 2)), ray);
    EXPECT_TRUE(LinePasses(Pixel(ray.Origin)));
    if (mirror) {
      ASSERT_GT(mirror->Intersect(ray), 0);
      EXPECT_TRUE(LinePasses(Pixel(mirror->HitPoint)));
    }
    EXPECT_TRUE(ana->Calculated);  // drawing never sets or keeps it by itself, but it was current
  }
}

// A display ray that misses the mirror ends at once, even where its continuation meets the paper.
TEST_F(DisplayTest, DisplayRayMissingTheMirrorLeavesNoLine)
{
  camera = AddCamera(Vec(0, 0, 3), YVec);
  paper = Add(std::make_unique<tPlane>(NullVec, ZVec));
  // A body with a hole: the corners (which lean sideways) hit it within 0.3, the
  // middle column only above the horizon.
  ScriptedBody holed([](const tRay& r, ScriptedBody& b) {
    const double side = std::fabs(double(Ext(r.Dir.x) / r.Dir.y));
    if (side > 0.3 || (side == 0 && r.Dir.z < 0))
      return 0;
    VecAlong(r.Dir, r.Origin, 2.0L, b.HitPoint);
    b.Normal = Vec(0, -1, 0);
    return 1;
  });
  std::unique_ptr<tAnamorph> ana(
    tAnamorph::Create(camera, &holed, paper, WritePicture(QStringLiteral("p.bmp"), 10, 10), 1, 1.0L));
  DrawAlone(*ana);
  // The last ray (the lower edge) points down at the paper but misses the mirror: only its MoveTo.
  EXPECT_EQ(canvasBitmap.Canvas().PenPos(), Pixel(camera->EyePoint));
  // The upper one hit the mirror and was reflected back: a line through its mirror point.
  tRay upper;
  camera->PictureRay(0.0L, Scalar(10 * ana->PixelSize / 2), upper);
  ASSERT_EQ(holed.Intersect(upper), 1);
  EXPECT_TRUE(LinePasses(Pixel(holed.HitPoint)));
}

// With a mirror and an undeflecting kind the display draws nothing, but a touched
// camera still makes the mapping stale, so the next "Calculat" recalculates.
TEST_F(DisplayTest, UndeflectedKindWithMirrorDrawsNothingButTurnsStale)
{
  tAnamorph* ana = SphereScene(2);
  ana->Calculated = true;
  camera->Changed = true;
  camera->HalfHeight = 5.0L;
  const Ext pixelSize = ana->PixelSize;
  mirror->HitPoint = Vec(9, 9, 9);
  DrawAlone(*ana);
  EXPECT_TRUE(CanvasBlank());
  EXPECT_FALSE(ana->Calculated);
  EXPECT_EQ(Ext(camera->HalfHeight), 5.0L);
  EXPECT_EQ(Ext(ana->PixelSize), pixelSize);
  EXPECT_EQ(mirror->HitPoint, Vec(9, 9, 9));  // not even intersected
}

// A camera as paper behind a mirror, which the rules refuse: every drawing reports the missing operation.
TEST_F(DisplayTest, CameraAsPaperFailsAtDrawing)
{
  camera = AddCamera(Vec(0, -6, 3), Vec(0, 6, -1.5L));
  mirror = Add(std::make_unique<tSphere>(Vec(0, 0, 1.5L), 1.5L));
  tcamera* notPaper = AddCamera(Vec(0, -20, 0), YVec);
  std::unique_ptr<tAnamorph> ana = AgainstTheRules(camera, mirror, notPaper, 8, 8);
  ASSERT_TRUE(ana);
  EXPECT_THROW(DrawAlone(*ana), EAbstractError);
}

}  // namespace
