/*
 * Exercises the cylinder body, a circular surface around a vertical axis through Center's x and y
 * with no top or bottom. The tests cover ray intersection with its count and the written point and
 * normal, and paper coordinates that unroll a hit point into an arc length and a height. They also
 * cover the drawn outline lines, handles, the band hit test, handle picking, drag preview and
 * release, and the properties dialog. Tables drive the intersection and paper cases against fresh
 * cylinders. Pixels map as in the other body tests: Center (0, 0, 0) at (226, 193), scene y right
 * and z up at 20 pixels per unit.
 */
#include "objects/Cylinder.h"

#include "support/body_fixture.h"

#include "platform/Errors.h"

#include <cmath>
#include <numbers>

namespace {

class Cylinder : public ObjectsFixture {};

constexpr Ext Pi = std::numbers::pi_v<Ext>;
constexpr Ext H = 0.70710678118654752440L;  // 1/sqrt(2)

// Left behind by an earlier Intersect; a ray that writes nothing keeps them.
const tVector OldHit = Vec(7, 7, 7);
const tVector OldNormal = Vec(0, 0, 1);

// Hits is the expected count. Hit and Normal are what the cylinder holds afterwards, and they are
// compared even on misses.
struct RayCase {
  const char* Name;
  Ext Radius;
  tVector Origin, Dir;
  int Hits;
  tVector Hit, Normal;
};

const RayCase RayCases[] = {
  {"from outside", 1, Vec(5, 0, 0), Vec(-1, 0, 0), 2, Vec(1, 0, 0), Vec(1, 0, 0)},
  {"along -y above the centre", 1, Vec(0, 5, 2), Vec(0, -1, 0), 2, Vec(0, 1, 2), Vec(0, 1, 0)},
  {"from the axis: far root", 1, Vec(0, 0, 0), Vec(1, 0, 0), 2, Vec(1, 0, 0), Vec(1, 0, 0)},
  {"from the surface heading in", 1, Vec(1, 0, 0), Vec(-1, 0, 0), 2, Vec(-1, 0, 0), Vec(-1, 0, 0)},
  {"pointing away: behind, yet written", 1, Vec(5, 0, 0), Vec(1, 0, 0), 0, Vec(1, 0, 0), Vec(1, 0, 0)},
  {"passing by", 1, Vec(5, 3, 0), Vec(-1, 0, 0), 0, Vec(5, 3, 0), Vec(5 / std::sqrt(34.0L), 3 / std::sqrt(34.0L), 0)},
  {"tangent", 1, Vec(5, 1, 0), Vec(-1, 0, 0), 1, Vec(0, 1, 0), Vec(0, 1, 0)},
  {"oblique: no top or bottom", 1, Vec(5, 0, 3), Vec(-1, 0, -1), 2, Vec(1, 0, -1), Vec(1, 0, 0)},
  {"negative radius like positive", -1, Vec(5, 0, 0), Vec(-1, 0, 0), 2, Vec(1, 0, 0), Vec(1, 0, 0)},
  {"vertical ray writes nothing", 1, Vec(0, 0, 5), Vec(0, 0, -1), 0, OldHit, OldNormal},
  {"radius 0: miss facing the ray", 0, Vec(5, 0, 0), Vec(-1, 0, 0), 0, Vec(5, 0, 0), Vec(1, 0, 0)},
  {"radius 0, oblique: horizontal normal", 0, Vec(3, 3, 1), Vec(-1, -1, -2), 0, Vec(3, 3, 1), Vec(H, H, 0)},
  // Mended: a point behind or on the origin is no hit, a lone tangent root too (each counted).
  {"tangent behind", 1, Vec(5, 1, 0), Vec(1, 0, 0), 0, Vec(0, 1, 0), Vec(0, 1, 0)},
  {"on the surface heading out: nothing ahead", 1, Vec(1, 0, 0), Vec(1, 0, 0), 0, Vec(1, 0, 0), Vec(1, 0, 0)},
};

TEST_F(Cylinder, IntersectCases)
{
  for (const RayCase& c : RayCases) {
    SCOPED_TRACE(c.Name);
    // A negative radius intersects like its size. The vertical ray case leaves the preset point
    // and normal untouched, while the other misses overwrite them.
    tCyl cyl(NullVec, c.Radius);
    cyl.HitPoint = OldHit;
    cyl.Normal = OldNormal;
    const tRay ray{c.Dir, c.Origin};
    EXPECT_EQ(cyl.Intersect(ray), c.Hits);
    EXPECT_TRUE(Near(cyl.HitPoint, c.Hit));
    EXPECT_TRUE(Near(cyl.Normal, c.Normal));
    tVector n;
    cyl.GetNormal(n);
    EXPECT_TRUE(Same(n, cyl.Normal));
  }
}

TEST_F(Cylinder, IntersectOffCentreAxis)
{
  // Center's z plays no part: the ray at z = 0 still meets the axis through (2, -1) on its near
  // side, at y = -1.5.
  tCyl cyl(Vec(2, -1, 10), 0.5L);
  EXPECT_EQ(cyl.Intersect(tRay{Vec(0, 1, 0), Vec(2, -4, 0)}), 2);
  EXPECT_TRUE(Near(cyl.HitPoint, Vec(2, -1.5L, 0)));
  EXPECT_TRUE(Near(cyl.Normal, Vec(0, -1, 0)));
}

struct PaperCase {
  const char* Name;
  Ext Radius;
  tVector Hit;
  Ext U, V;
};

// u is |Radius| · atan2(dy, dx) and v is dz, with d = HitPoint - Center; e.g. radius -2 at (-2, 0,
// 1) gives u = 2π and v = 1.
const PaperCase PaperCases[] = {
  {"+x side", 1, Vec(1, 0, 0), 0, 0},
  {"x = C.x branch, +y", 1, Vec(0, 1, 2), Pi / 2, 2},
  {"x = C.x branch, -y", 1, Vec(0, -1, 0), -Pi / 2, 0},
  {"first quadrant", 1, Vec(0.6L, 0.8L, 0), std::atan2(0.8L, 0.6L), 0},
  {"second quadrant", 1, Vec(-0.6L, 0.8L, 0), std::atan2(0.8L, -0.6L), 0},
  {"third quadrant", 1, Vec(-0.6L, -0.8L, -3), std::atan2(-0.8L, -0.6L), -3},
  {"fourth quadrant", 1, Vec(0.6L, -0.8L, 0), std::atan2(-0.8L, 0.6L), 0},
  {"on the seam: +pi", 1, Vec(-1, 0, 0), Pi, 0},
  {"third quadrant diagonal", 1, Vec(-H, -H, 0), -3 * Pi / 4, 0},
  {"negative radius scales by its size", -2, Vec(-2, 0, 1), 2 * Pi, 1},
};

TEST_F(Cylinder, PaperCoordsCases)
{
  for (const PaperCase& c : PaperCases) {
    SCOPED_TRACE(c.Name);
    tCyl cyl(NullVec, c.Radius);
    // PaperCoords reads HitPoint directly, so no Intersect is needed.
    cyl.HitPoint = c.Hit;
    Scalar u, v;
    cyl.PaperCoords(u, v);
    EXPECT_NEAR(double(Ext(u)), double(c.U), 1e-10);
    EXPECT_NEAR(double(Ext(v)), double(c.V), 1e-12);
  }
}

TEST_F(Cylinder, PaperCoordsSeamBelongsToThePlusSide)
{
  tCyl cyl(Vec(1, 1, 1), 1);
  cyl.HitPoint = Vec(0, 1, 1);  // dy = 0, dx < 0
  Scalar u, v;
  cyl.PaperCoords(u, v);
  EXPECT_TRUE(Same(u, Scalar(Pi)));
  EXPECT_EQ(Ext(v), 0.0L);
  // Just below the seam the sheet ends at the far side.
  cyl.HitPoint = Vec(0, 0.999999L, 1);
  cyl.PaperCoords(u, v);
  // Here dy = -0.000001 and dx = -1, so atan2 gives about -π + 1e-6, within the tolerance of -π.
  EXPECT_NEAR(double(Ext(u)), double(-Pi), 1e-5);
}

TEST_F(Cylinder, PaperCoordsFollowsIntersect)
{
  tCyl cyl(Vec(0, 0, 1), 3);
  // The ray from (0, 5, 4) along -y meets the radius 3 surface at (0, 3, 4), giving u = 3 ·
  // atan2(3, 0) = 3π/2 and v = 4 - Center.z = 3.
  ASSERT_EQ(cyl.Intersect(tRay{Vec(0, -1, 0), Vec(0, 5, 4)}), 2);
  Scalar u, v;
  cyl.PaperCoords(u, v);
  EXPECT_NEAR(double(Ext(u)), double(3 * Pi / 2), 1e-10);
  EXPECT_EQ(Ext(v), 3.0L);
}

TEST_F(Cylinder, DrawsTwoFullHeightLines)
{
  for (Ext radius : {1.0L, -1.0L}) {
    SCOPED_TRACE(double(radius));
    Blank();
    tCyl cyl(NullVec, radius);
    Placed(cyl).Draw();
    // Each outline is one pixel wide over every canvas row, at Center.y ± |Radius|, so a negative
    // radius draws the same lines.
    EXPECT_EQ(BlackBox(), (Box{206, 0, 246, kHeight - 1}));
    EXPECT_EQ(BlackCount(), 2 * kHeight);
    EXPECT_TRUE(Black(206, 100) && Black(246, 100));
  }
}

TEST_F(Cylinder, HandlesOnCentreAndRadius)
{
  tCyl cyl(Vec(3, 1, 1), 1);
  Placed(cyl).DrawHandles();
  // Center (3, 1, 1) lands at (246, 173). The radius handle sits one unit further in y, 20 pixels
  // right.
  EXPECT_TRUE(HandleAt(246, 173));
  EXPECT_TRUE(HandleAt(266, 173));
  EXPECT_EQ(BlackCount(), 2 * 36);
}

TEST_F(Cylinder, HitTestIsTheBandBetweenTheLines)
{
  struct Case {
    Ext Radius;
    int X, Y;
    bool Hit;
  } cases[] = {
    {1, 207, 0, true},    {1, 245, 385, true},   {1, 206, 193, false}, {1, 246, 193, false},
    {1, 226, 5000, true}, {-1, 226, 193, false}, {0, 226, 193, false},
  };
  // Only pixels strictly between the lines hit, at any height, even beyond the canvas. A negative
  // or zero radius never hits.
  for (const Case& c : cases) {
    tCyl cyl(NullVec, c.Radius);
    EXPECT_EQ(Placed(cyl).HitTest(c.X, c.Y), c.Hit) << "R " << double(c.Radius) << " at " << c.X << ", " << c.Y;
  }
}

// The outlines are rounded to pixels (halves to even); a click picks by the lines as drawn,
// so both outlines behave alike however their scene positions fall between pixels.
TEST_F(Cylinder, BothOutlinesPickAlikeWhereverTheyRound)
{
  for (const Ext centreY : {0.0L, 0.025L, -0.025L, 0.0125L, 0.0375L, 3.01L}) {
    for (const Ext radius : {1.0L, 0.975L, 2.525L}) {
      SCOPED_TRACE(::testing::Message() << "centre y " << double(centreY) << ", R " << double(radius));
      Blank();
      tCyl cyl(Vec(0, centreY, 0), radius);
      Placed(cyl).Draw();
      // E.g. centre y 0.025 puts the centre at pixel 226.5, which rounds to 226. With radius 1 the
      // lines at 206.5 and 246.5 round to 206 and 246.
      const Box lines = BlackBox();
      ASSERT_GT(lines.right, lines.left);
      // Two pixels beyond each line are checked on both sides, and a hit must fall strictly
      // between the lines as drawn.
      for (int x = lines.left - 2; x <= lines.right + 2; ++x)
        EXPECT_EQ(cyl.HitTest(x, 100), lines.left < x && x < lines.right) << "x " << x;
    }
  }
}

TEST_F(Cylinder, PressPicksHandlesCentreFirst)
{
  struct Case {
    const char* Name;
    Ext Zoom;
    int X, Y;
    int Mode;
  } cases[] = {
    {"radius handle", 20, 248, 195, 1},
    {"centre handle", 20, 224, 191, 3},
    {"3 pixels off the radius handle", 20, 249, 193, 0},
    {"3 pixels off the centre handle", 20, 226, 196, 0},
    {"both in reach at small zoom: centre", 2, 227, 193, 3},
    {"only the radius handle at small zoom", 2, 230, 193, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // At zoom 20 the centre handle is at (226, 193) and the radius handle at (246, 193); at zoom 2
    // they are 2 pixels apart. Reach is 2 pixels per axis, and where both reach, the centre
    // (DragMode 3) is taken before the radius (1).
    View.Zoom = c.Zoom;
    tCyl cyl(NullVec, 1);
    EXPECT_EQ(Placed(cyl).MouseAction(c.X, c.Y, 0), c.Mode != 0);
    EXPECT_EQ(cyl.DragMode, c.Mode);
    EXPECT_TRUE(cyl.Changed);
  }
}

TEST_F(Cylinder, DragsApplyOnRelease)
{
  struct Case {
    const char* Name;
    int PressX, PressY, ToX, ToY;
    tVector Center;
    Ext Radius;
  } cases[] = {
    {"radius left of the centre: kept", 246, 193, 186, 150, Vec(4, 0, 0), 1},
    {"radius onto the centre: kept", 246, 193, 226, 150, Vec(4, 0, 0), 1},
    {"radius to 2", 246, 193, 266, 150, Vec(4, 0, 0), 2},
    {"centre", 226, 193, 246, 173, Vec(4, 1, 1), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Blank();
    tCyl cyl(Vec(4, 0, 0), 1);
    Placed(cyl);
    ASSERT_TRUE(cyl.MouseAction(c.PressX, c.PressY, 0));
    // The preview draws the outline where the release would put it and keeps nothing.
    EXPECT_TRUE(cyl.MouseAction(c.ToX, c.ToY, 2));
    EXPECT_TRUE(Same(cyl.Center, Vec(4, 0, 0)) && Ext(cyl.Radius) == 1.0L);
    tCyl ghost(c.Center, c.Radius);
    const QImage preview = Bitmap.Image().copy();
    Blank();
    Placed(ghost).Draw();
    EXPECT_TRUE(preview == Bitmap.Image());

    // The release applies either the radius handle's x offset from the centre, 40 pixels = 2, or
    // the centre's y and z offset. A radius dragged onto or left of the centre is kept as it was.
    EXPECT_FALSE(cyl.MouseAction(c.ToX, c.ToY, 1));
    EXPECT_EQ(cyl.DragMode, 0);
    EXPECT_TRUE(Near(cyl.Center, c.Center));
    EXPECT_EQ(Ext(cyl.Radius), c.Radius);
  }
}

// Entries name a dialog edit, the member it should set and the text to type, as for the cone.
std::vector<Cylinder::Edit> CylEdits(tCyl& c)
{
  return {{"XVal", &c.Center.x, "1.5"},
          {"YVal", &c.Center.y, "-2"},
          {"ZVal", &c.Center.z, "0.25"},
          {"RadVal", &c.Radius, "3"}};
}

TEST_F(Cylinder, PropertiesApply)
{
  tCyl cyl(NullVec, 1);
  CheckApply(cyl, ZylOptForm(), CylEdits(cyl));
}

TEST_F(Cylinder, FormRecordedLayout)
{
  const FormSpec& f = ZylOptForm();
  EXPECT_EQ(f.ClassName, "TZylOpt");
  EXPECT_EQ(f.Caption, "CylOpt");
  EXPECT_EQ(f.Width, 292);
  EXPECT_EQ(f.Height, 122);
  EXPECT_TRUE(f.ClientSize && f.ToolWindow);
  QStringList got;
  for (const ControlSpec& c : f.Controls)
    got << QStringLiteral("%1=%2").arg(c.Name, c.Caption);
  EXPECT_EQ(got.join(';'),
            "Mitte=Cent.;X=X;Y=Y;Z=Z;Radius=Radius;XVal=0;YVal=0;ZVal=0;RadVal=1;OK=OK;Abbrechen=Cancel   ");
  EXPECT_TRUE(f.Find("OK")->Default);
  EXPECT_EQ(f.Find("RadVal")->Kind, ControlKind::Edit);
}

}  // namespace
