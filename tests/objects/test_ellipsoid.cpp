/*
 * Tests the ellipsoid body: ray intersection over a table of rays on a centred ellipsoid and on a
 * moved one, the side-view outline and its handles, hit testing, handle picks and drags, the
 * properties form and the abstract paper coordinates. Screen positions follow the default view. In
 * it, y maps to screen x at 20 pixels per unit from 226, z maps upward at 20 pixels per unit from
 * 193, and x never shows.
 */
#include "objects/Ellipsoid.h"

#include "support/body_fixture.h"

#include "platform/Errors.h"

#include <cmath>

namespace {

class Ellipsoid : public ObjectsFixture {};

// Left behind by an earlier Intersect; a ray that writes nothing keeps them.
const tVector OldHit = Vec(7, 7, 7);
const tVector OldNormal = Vec(0, 0, 1);

// Hits is what Intersect must return. Hit and Normal are checked on misses too: there they hold
// the ray origin and the surface gradient at it, or the old values when nothing is written.
struct RayCase {
  const char* Name;
  Ext RadiusX, RadiusY, RadiusZ;
  tVector Origin, Dir;
  int Hits;
  tVector Hit, Normal;
};

// The default ellipsoid: centre (0, 0, 0), semi-axes 1, 2, 1.
const RayCase RayCases[] = {
  {"along -y: nearer root", 1, 2, 1, Vec(0, 5, 0), Vec(0, -1, 0), 2, Vec(0, 2, 0), Vec(0, 1, 0)},
  {"along -x", 1, 2, 1, Vec(5, 0, 0), Vec(-1, 0, 0), 2, Vec(1, 0, 0), Vec(1, 0, 0)},
  {"off-axis: gradient, not radial", 1, 2, 1, Vec(0, 4, 0.5L), Vec(0, -1, 0), 2, Vec(0, std::sqrt(3.0L), 0.5L),
   Vec(0, std::sqrt(3.0L / 7), 2 / std::sqrt(7.0L))},
  {"from the centre: far root", 1, 2, 1, Vec(0, 0, 0), Vec(1, 0, 0), 2, Vec(1, 0, 0), Vec(1, 0, 0)},
  {"from the surface heading in", 1, 2, 1, Vec(1, 0, 0), Vec(-1, 0, 0), 2, Vec(-1, 0, 0), Vec(-1, 0, 0)},
  {"tangent", 1, 2, 1, Vec(5, 0, 1), Vec(-1, 0, 0), 1, Vec(0, 0, 1), Vec(0, 0, 1)},
  {"passing by", 1, 2, 1, Vec(5, 3, 0), Vec(-1, 0, 0), 0, Vec(5, 3, 0),
   Vec(5 / std::sqrt(25.5625L), 0.75L / std::sqrt(25.5625L), 0)},
  {"negative semi-axes like positive", 1, -2, -1, Vec(0, 5, 0), Vec(0, -1, 0), 2, Vec(0, 2, 0), Vec(0, 1, 0)},
  {"zero semi-axis: miss facing the ray", 1, 2, 0, Vec(5, 0, 0), Vec(-1, 0, 0), 0, Vec(5, 0, 0), Vec(1, 0, 0)},
  {"semi-axis too short for 1/r²: miss", 1e-30L, 2, 1, Vec(0, 5, 0), Vec(0, -1, 0), 0, Vec(0, 5, 0), Vec(0, 1, 0)},
  {"no direction writes nothing", 1, 2, 1, Vec(0, 0, 5), NullVec, 0, OldHit, OldNormal},
  // Mended: a point behind the origin is no hit, though it is still written (it counted 2).
  {"pointing away: nearer point behind", 1, 2, 1, Vec(5, 0, 0), Vec(1, 0, 0), 0, Vec(1, 0, 0), Vec(1, 0, 0)},
  {"on the surface heading out: nothing ahead", 1, 2, 1, Vec(1, 0, 0), Vec(1, 0, 0), 0, Vec(1, 0, 0), Vec(1, 0, 0)},
  // Mended: a vertical ray is tested like any other (these gave 0 and wrote nothing).
  {"vertical through the centre", 1, 2, 1, Vec(0, 0, 5), Vec(0, 0, -1), 2, Vec(0, 0, 1), Vec(0, 0, 1)},
  {"vertical from inside: the exit", 1, 2, 1, Vec(0, 1, 0), Vec(0, 0, 1), 2, Vec(0, 1, std::sqrt(0.75L)),
   Vec(0, 0.25L / std::sqrt(0.8125L), std::sqrt(0.75L) / std::sqrt(0.8125L))},
  {"zero semi-axis, vertical: miss facing the ray", 0, 2, 1, Vec(0, 0, 5), Vec(0, 0, -1), 0, Vec(0, 0, 5),
   Vec(0, 0, 1)},
};

// For "passing by" from (5, 3, 0), the gradient (2x/rx², 2y/ry², 2z/rz²) is (10, 1.5, 0), which
// normalises to (5, 0.75, 0) over sqrt(25.5625). The reset to OldHit and OldNormal below tells
// such a write apart from no write.
TEST_F(Ellipsoid, IntersectCases)
{
  for (const RayCase& c : RayCases) {
    SCOPED_TRACE(c.Name);
    tEllips ell(NullVec, c.RadiusX, c.RadiusY, c.RadiusZ);
    ell.HitPoint = OldHit;
    ell.Normal = OldNormal;
    EXPECT_EQ(ell.Intersect(tRay{c.Dir, c.Origin}), c.Hits);
    EXPECT_TRUE(Near(ell.HitPoint, c.Hit));
    EXPECT_TRUE(Near(ell.Normal, c.Normal));
    tVector n;
    ell.GetNormal(n);
    EXPECT_TRUE(Same(n, ell.Normal));
  }
}

TEST_F(Ellipsoid, IntersectMoved)
{
  // The semi-axes 4, 2, 0.5 lie around (1, 2, 3), so the ray from x = 10 along -x first meets x =
  // 1 + 4 = 5, where the normal is +x.
  tEllips ell(Vec(1, 2, 3), 4, 2, 0.5L);
  EXPECT_EQ(ell.Intersect(tRay{Vec(-1, 0, 0), Vec(10, 2, 3)}), 2);
  EXPECT_TRUE(Near(ell.HitPoint, Vec(5, 2, 3)));
  EXPECT_TRUE(Near(ell.Normal, Vec(1, 0, 0)));
  // At z - 3 = 0.6 rz the side-view section has y - 2 = 0.8 ry.
  EXPECT_EQ(ell.Intersect(tRay{Vec(0, -1, 0), Vec(1, 10, 3.3L)}), 2);
  EXPECT_TRUE(Near(ell.HitPoint, Vec(1, 3.6L, 3.3L), 1e-10L));
  // Gradient (0, 1.6/4, 0.3/0.25) = (0, 0.4, 1.2).
  const Ext len = std::sqrt(1.6L);
  EXPECT_TRUE(Near(ell.Normal, Vec(0, 0.4L / len, 1.2L / len), 1e-10L));
}

TEST_F(Ellipsoid, DrawsTheSideViewEllipse)
{
  struct Case {
    const char* Name;
    Ext RadiusY, RadiusZ;
  } cases[] = {{"positive", 2, 1}, {"negative semi-axes", -2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Blank();
    // Neither the centre's x nor the x semi-axis may show. The span y 0 ± 2 covers screen x 186 to
    // 266, and z 0 ± 1 covers screen y 173 to 213. Negated semi-axes must give the same pixels.
    tEllips ell(Vec(9, 0, 0), 5, c.RadiusY, c.RadiusZ);
    Placed(ell).Draw();
    const QImage drawn = Bitmap.Image().copy();
    Blank();
    Bitmap.Canvas().Ellipse(186, 173, 266, 213);
    EXPECT_TRUE(drawn == Bitmap.Image());
    // Rules out both images being blank and so comparing equal.
    EXPECT_GT(BlackCount(), 0);
  }
}

TEST_F(Ellipsoid, HandlesOnCentreTopAndRight)
{
  // The centre lands at (246, 213). The top handle is at z + rz = 2, screen y 193 - 40 = 153. The
  // right handle is at y + ry = 3, screen x 226 + 60 = 286.
  tEllips ell(Vec(5, 1, -1), 1, 2, 3);
  Placed(ell).DrawHandles();
  EXPECT_TRUE(HandleAt(246, 213));
  EXPECT_TRUE(HandleAt(246, 153));
  EXPECT_TRUE(HandleAt(286, 213));
  EXPECT_EQ(BlackCount(), 3 * 36);
}

TEST_F(Ellipsoid, HitTestIsTheBoundingRectangle)
{
  struct Case {
    Ext RadiusY, RadiusZ;
    int X, Y;
    bool Hit;
  } cases[] = {
    {2, 1, 187, 174, true},  {2, 1, 186, 193, false}, {2, 1, 265, 212, true},   {2, 1, 266, 193, false},
    {2, 1, 226, 173, false}, {2, 1, 226, 213, false}, {-2, 1, 226, 193, false}, {2, -1, 226, 193, false},
  };
  // The rectangle 186..266 by 173..213 has open edges, so points on it miss. A negative ry or rz
  // misses even at the centre, though Draw treats negative semi-axes by their size.
  for (const Case& c : cases) {
    tEllips ell(NullVec, 1, c.RadiusY, c.RadiusZ);
    EXPECT_EQ(Placed(ell).HitTest(c.X, c.Y), c.Hit)
      << "ry " << double(c.RadiusY) << " rz " << double(c.RadiusZ) << " at " << c.X << ", " << c.Y;
  }
}

TEST_F(Ellipsoid, PressPicksHandlesCentreFirst)
{
  struct Case {
    const char* Name;
    Ext Zoom;
    int X, Y;
    int Mode;
  } cases[] = {
    {"top handle", 20, 228, 171, 6},
    {"right handle", 20, 264, 195, 7},
    {"centre handle", 20, 224, 193, 3},
    {"3 pixels off the right handle", 20, 266, 196, 0},
    {"centre and right in reach at small zoom: centre", 1, 227, 193, 3},
    {"top and centre in reach: centre", 1, 226, 192, 3},
    {"right alone at small zoom", 1, 229, 194, 7},
    {"top alone at small zoom", 1, 224, 190, 6},
  };
  // A handle is picked within 2 pixels on each axis, but not at 3. At zoom 1 the top handle (226,
  // 192) and the right handle (228, 193) crowd the centre (226, 193), which wins any tie. The
  // modes are centre 3, top 6, right 7 and none 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    View.Zoom = c.Zoom;
    tEllips ell(NullVec, 1, 2, 1);
    EXPECT_EQ(Placed(ell).MouseAction(c.X, c.Y, 0), c.Mode != 0);
    EXPECT_EQ(ell.DragMode, c.Mode);
    // Changed is set by every press, including one that picks nothing.
    EXPECT_TRUE(ell.Changed);
  }
}

TEST_F(Ellipsoid, DragsApplyOnRelease)
{
  struct Case {
    const char* Name;
    int PressX, PressY, ToX, ToY;
    tVector Center;
    Ext RadiusY, RadiusZ;
  } cases[] = {
    {"top handle to z = 3", 226, 173, 300, 133, Vec(4, 0, 0), 2, 3},
    {"top handle below the centre: kept", 226, 173, 226, 203, Vec(4, 0, 0), 2, 1},
    {"right handle left of the centre: kept", 266, 193, 200, 100, Vec(4, 0, 0), 2, 1},
    {"right handle", 266, 193, 276, 100, Vec(4, 0, 0), 2.5L, 1},
    {"centre", 226, 193, 246, 173, Vec(4, 1, 1), 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Blank();
    // A top drag to screen y 133 sets rz = (193 - 133) / 20 = 3. A right drag to screen x 276 sets
    // ry = (276 - 226) / 20 = 2.5. The other screen axis is ignored, and a release on the wrong
    // side of the centre keeps the old value.
    tEllips ell(Vec(4, 0, 0), 0.5L, 2, 1);
    Placed(ell);
    ASSERT_TRUE(ell.MouseAction(c.PressX, c.PressY, 0));
    // The preview draws the outline where the release would put it and keeps nothing.
    EXPECT_TRUE(ell.MouseAction(c.ToX, c.ToY, 2));
    EXPECT_TRUE(Same(ell.Center, Vec(4, 0, 0)) && Ext(ell.RadiusY) == 2.0L && Ext(ell.RadiusZ) == 1.0L);
    tEllips ghost(c.Center, 0.5L, c.RadiusY, c.RadiusZ);
    const QImage preview = Bitmap.Image().copy();
    Blank();
    Placed(ghost).Draw();
    EXPECT_TRUE(preview == Bitmap.Image());

    // Action 1 is the release: it returns false, clears DragMode and applies the drag.
    EXPECT_FALSE(ell.MouseAction(c.ToX, c.ToY, 1));
    EXPECT_EQ(ell.DragMode, 0);
    EXPECT_TRUE(Near(ell.Center, c.Center));
    // RadiusX has no handle and keeps 0.5 in every case.
    EXPECT_EQ(Ext(ell.RadiusX), 0.5L);
    EXPECT_EQ(Ext(ell.RadiusY), c.RadiusY);
    EXPECT_EQ(Ext(ell.RadiusZ), c.RadiusZ);
  }
}

std::vector<Ellipsoid::Edit> EllipsEdits(tEllips& e)
{
  return {{"XVal", &e.Center.x, "1.5"}, {"YVal", &e.Center.y, "-2"},  {"ZVal", &e.Center.z, "0.25"},
          {"XRadVal", &e.RadiusX, "3"}, {"YRadVal", &e.RadiusY, "4"}, {"ZRadVal", &e.RadiusZ, "0.5"}};
}

TEST_F(Ellipsoid, PropertiesApply)
{
  tEllips ell(NullVec, 1, 2, 1);
  CheckApply(ell, EllipsOptForm(), EllipsEdits(ell));
}

TEST_F(Ellipsoid, FormRecordedLayout)
{
  const FormSpec& f = EllipsOptForm();
  EXPECT_EQ(f.ClassName, "TEllipsOpt");
  EXPECT_EQ(f.Caption, "EllipsOpt");
  EXPECT_EQ(f.Width, 296);
  EXPECT_EQ(f.Height, 167);
  EXPECT_TRUE(f.ClientSize && f.ToolWindow);
  QStringList got;
  // The controls are joined in form order, so a reordered, renamed or recaptioned control fails.
  // The trailing spaces of "Radii " and "Cancel   " are part of the expected text.
  for (const ControlSpec& c : f.Controls)
    got << QStringLiteral("%1=%2").arg(c.Name, c.Caption);
  EXPECT_EQ(got.join(';'), "Mitte=Cent.;X=X;Y=Y;Z=Z;Radius=Radii ;Label1=X;Label2=Y;Label3=Z;XVal=0;YVal=0;ZVal=0;"
                           "XRadVal=1;YRadVal=1;ZRadVal=1;OK=OK;Abbrechen=Cancel   ");
  EXPECT_TRUE(f.Find("OK")->Default);
  EXPECT_EQ(f.Find("ZRadVal")->Kind, ControlKind::Edit);
}

// The menu defaults are checked with every body's in test_body_contract.cpp.
TEST_F(Ellipsoid, PaperCoordsIsAbstract)
{
  tEllips ell(NullVec, 1, 2, 1);
  Scalar u, v;
  EXPECT_THROW(ell.PaperCoords(u, v), EAbstractError);
}

}  // namespace
