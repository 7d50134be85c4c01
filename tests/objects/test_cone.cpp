/*
 * Exercises the cone body: a flank from a base circle at Center with Radius up to an apex Height
 * above it along z, open at the base. The tests cover ray intersection with its hit count and the
 * point and normal it writes, the flank drawing, handles, the bounding-rectangle hit test, handle
 * picking, drag preview and release, and the properties dialog. Intersect cases run from a table
 * against fresh cones whose HitPoint and Normal are preset, so a miss that writes nothing shows.
 * Pixels map as in the other body tests: base (0, 0, 0) at (226, 193), scene y right and z up at
 * 20 pixels per unit.
 */
#include "objects/Cone.h"

#include "support/body_fixture.h"

#include "platform/Errors.h"

#include <cmath>

namespace {

class Cone : public ObjectsFixture {};

constexpr Ext H = 0.70710678118654752440L;  // 1/sqrt(2)

// Left behind by an earlier Intersect; a ray that writes nothing keeps them.
const tVector OldHit = Vec(7, 7, 7);
const tVector OldNormal = Vec(0, 0, 1);

// Hits is the expected count. Hit and Normal are what the cone must hold afterwards, written even
// on many misses, and Tol bounds both comparisons.
struct RayCase {
  const char* Name;
  Ext Radius, Height;
  tVector Origin, Dir;
  int Hits;
  tVector Hit, Normal;
  Ext Tol = 1e-11L;  // directions like 0.1 are not exact in a stored real
};

// The default cone: base (0, 0, 0), radius 1, apex (0, 0, 1).
const RayCase RayCases[] = {
  {"horizontal: nearer flank", 1, 1, Vec(5, 0, 0.5L), Vec(-1, 0, 0), 2, Vec(0.5L, 0, 0.5L), Vec(H, 0, H)},
  {"above the apex: upper sheet", 1, 1, Vec(5, 0, 1.5L), Vec(-1, 0, 0), 0, Vec(0.5L, 0, 1.5L), Vec(H, 0, -H)},
  {"at base level: the range includes it", 1, 1, Vec(5, 0, 0), Vec(-1, 0, 0), 2, Vec(1, 0, 0), Vec(H, 0, H)},
  {"below the base", 1, 1, Vec(5, 0, -0.5L), Vec(-1, 0, 0), 0, Vec(1.5L, 0, -0.5L), Vec(H, 0, H)},
  {"steep (a < 0): the other root", 1, 1, Vec(0.5L, 0, 3), Vec(-0.1L, 0, -1), 1, Vec(3 / 11.0L, 0, 8 / 11.0L),
   Vec(H, 0, H), 1e-9L},
  {"parallel to a generator (a = 0): one root", 1, 1, Vec(0, 0, -0.5L), Vec(-1, 0, 1), 1, Vec(-0.75L, 0, 0.25L),
   Vec(-H, 0, H)},
  {"along a generator (a = b = 0): miss", 1, 1, Vec(1, 0, 0), Vec(-1, 0, 1), 0, Vec(1, 0, 0), Vec(H, 0, H)},
  {"through the apex: no normal, miss", 1, 1, Vec(5, 0, 1), Vec(-1, 0, 0), 0, Vec(0, 0, 1), Vec(1, 0, 0)},
  {"radius 0: only an axis, miss", 0, 1, Vec(5, 0, 0.5L), Vec(-1, 0, 0), 0, Vec(0, 0, 0.5L), Vec(1, 0, 0)},
  {"height 0: miss facing the ray", 1, 0, Vec(5, 0, 0), Vec(-1, 0, -1), 0, Vec(5, 0, 0), Vec(H, 0, H)},
  {"negative height: never in range", 1, -1, Vec(5, 0, -0.5L), Vec(-1, 0, 0), 0, Vec(0.5L, 0, -0.5L), Vec(H, 0, -H)},
  {"no direction writes nothing", 1, 1, Vec(0.5L, 0, 5), NullVec, 0, OldHit, OldNormal},
  // Mended: the nearest root ahead of the origin on the flank counts; the count is the
  // number of such roots. A miss still writes the point the range test alone keeps.
  {"pointing away: behind, no hit", 1, 1, Vec(-5, 0, 0.5L), Vec(-1, 0, 0), 0, Vec(0.5L, 0, 0.5L), Vec(H, 0, H)},
  {"from inside: the exit ahead", 1, 1, Vec(0, 0, 0.5L), Vec(1, 0, 0), 1, Vec(0.5L, 0, 0.5L), Vec(H, 0, H)},
  {"from the flank heading in: the far flank", 1, 1, Vec(0.5L, 0, 0.5L), Vec(-1, 0, 0), 1, Vec(-0.5L, 0, 0.5L),
   Vec(-H, 0, H)},
  {"through the open base: one flank point", 1, 1, Vec(0, 0, -5), Vec(0.01L, 0, 1), 1,
   Vec(0.06L / 1.01L, 0, 0.95L / 1.01L), Vec(H, 0, H), 1e-9L},
  {"inside the upper sheet heading down: the flank", 1, 1, Vec(0.1L, 0, 1.5L), Vec(0.1L, 0, -1), 1,
   Vec(1 / 6.0L, 0, 5 / 6.0L), Vec(H, 0, H), 1e-9L},
  // Mended: a vertical ray is tested like any other (it gave 0 and wrote nothing).
  {"vertical: the flank below the upper sheet", 1, 1, Vec(0.5L, 0, 5), Vec(0, 0, -1), 1, Vec(0.5L, 0, 0.5L),
   Vec(H, 0, H)},
  {"vertical beside the apex", 1, 1, Vec(0.1L, 0, 5), Vec(0, 0, -1), 1, Vec(0.1L, 0, 0.9L), Vec(H, 0, H), 1e-10L},
  {"vertical from below, through the open base", 1, 2, Vec(0, -0.5L, -3), Vec(0, 0, 1), 1, Vec(0, -0.5L, 1),
   Vec(0, -2 / std::sqrt(5.0L), 1 / std::sqrt(5.0L))},
  {"vertical along the axis: the apex, no normal, miss", 1, 1, Vec(0, 0, 5), Vec(0, 0, -1), 0, Vec(0, 0, 1),
   Vec(0, 0, 1)},
};

TEST_F(Cone, IntersectCases)
{
  for (const RayCase& c : RayCases) {
    SCOPED_TRACE(c.Name);
    // Center is the base centre. The flank narrows linearly from Radius at the base to 0 at
    // Height, e.g. to radius 0.5 at z = 0.5 for the default cone.
    tCone cone(NullVec, c.Radius, c.Height);
    cone.HitPoint = OldHit;
    cone.Normal = OldNormal;
    EXPECT_EQ(cone.Intersect(tRay{c.Dir, c.Origin}), c.Hits);
    // Point and normal are compared on misses too, because the table records what a miss leaves
    // behind.
    EXPECT_TRUE(Near(cone.HitPoint, c.Hit, c.Tol));
    EXPECT_TRUE(Near(cone.Normal, c.Normal, c.Tol));
    tVector n;
    // GetNormal hands back the stored Normal.
    cone.GetNormal(n);
    EXPECT_TRUE(Same(n, cone.Normal));
  }
}

TEST_F(Cone, IntersectMovedAndScaled)
{
  // Base at (1, 2, 3), radius 2, apex at height 4: the flank at z = 5 has radius 1.
  tCone cone(Vec(1, 2, 3), 2, 4);
  // The ray starts at y = 10 and runs along -y, so the near flank at y = 3 is the point kept.
  EXPECT_EQ(cone.Intersect(tRay{Vec(0, -1, 0), Vec(1, 10, 5)}), 2);
  EXPECT_TRUE(Near(cone.HitPoint, Vec(1, 3, 5)));
  // Gradient (0, 2, 2R²/Hc - 2k²·2) = (0, 2, 1).
  EXPECT_TRUE(Near(cone.Normal, Vec(0, 2 / std::sqrt(5.0L), 1 / std::sqrt(5.0L))));
}

TEST_F(Cone, DrawsTheFlanksWithoutBase)
{
  struct Case {
    const char* Name;
    Ext Height;
    TPoint Apex;
  } cases[] = {{"upright", 1, {226, 173}}, {"upside down", -1, {226, 213}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Blank();
    tCone cone(NullVec, 1, c.Height);
    // The base circle is seen edge-on, so the drawing is the two flanks from (206, 193) and (246,
    // 193) to the apex, 20 pixels above, or below for a negative height.
    Placed(cone).Draw();
    EXPECT_TRUE(Black(206, 193));
    EXPECT_TRUE(Black(c.Apex.x, c.Apex.y));
    // These are mid-height points of each flank, halfway in both x and y.
    EXPECT_TRUE(Black(216, (193 + c.Apex.y) / 2));
    EXPECT_TRUE(Black(236, (193 + c.Apex.y) / 2));
    EXPECT_FALSE(Black(226, 193)) << "no base line";
    const int top = std::min(193, c.Apex.y), bottom = std::max(193, c.Apex.y);
    const Box box = BlackBox();
    // The box covers exactly x 206..245 and the rows from apex to base.
    EXPECT_TRUE(box.left == 206 && box.right == 245 && box.top == top && box.bottom == bottom);
  }
}

TEST_F(Cone, HandlesOnBaseRadiusAndApex)
{
  // Base (5, 1, -1) lands at (246, 213). The radius handle sits 2 units further in y, 40 pixels
  // right, and the apex 3 units up, 60 pixels higher.
  tCone cone(Vec(5, 1, -1), 2, 3);
  Placed(cone).DrawHandles();
  EXPECT_TRUE(HandleAt(246, 213));
  EXPECT_TRUE(HandleAt(286, 213));
  EXPECT_TRUE(HandleAt(246, 153));
  EXPECT_EQ(BlackCount(), 3 * 36);
}

TEST_F(Cone, HitTestIsTheBoundingRectangle)
{
  struct Case {
    Ext Radius, Height;
    int X, Y;
    bool Hit;
  } cases[] = {
    {1, 1, 226, 192, true},   {1, 1, 226, 193, false},  {1, 1, 226, 174, true},  {1, 1, 226, 173, false},
    {1, 1, 207, 174, true},   {1, 1, 206, 180, false},  {1, 1, 245, 192, true},  {1, 1, 246, 180, false},
    {1, -1, 226, 200, false}, {-1, 1, 226, 180, false}, {1, 0, 226, 193, false},
  };
  // Only pixels strictly inside the rectangle from base to apex hit, x 207..245 and y 174..192 for
  // the default cone. A negative height, a negative radius or a zero height never hits, even
  // inside the drawn upside-down cone.
  for (const Case& c : cases) {
    tCone cone(NullVec, c.Radius, c.Height);
    EXPECT_EQ(Placed(cone).HitTest(c.X, c.Y), c.Hit)
      << "R " << double(c.Radius) << " Hc " << double(c.Height) << " at " << c.X << ", " << c.Y;
  }
}

TEST_F(Cone, PressPicksHandlesBaseCentreFirst)
{
  struct Case {
    const char* Name;
    Ext Zoom;
    int X, Y;
    int Mode;
  } cases[] = {
    {"radius handle", 20, 248, 191, 1},
    {"apex handle", 20, 224, 175, 2},
    {"base-centre handle", 20, 228, 195, 3},
    {"3 pixels off the apex", 20, 229, 173, 0},
    {"all three in reach at small zoom: base centre", 2, 227, 192, 3},
    {"apex and base centre in reach: base centre", 2, 225, 192, 3},
    {"apex alone at small zoom", 2, 226, 189, 2},
    {"radius alone at small zoom", 2, 230, 194, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Zoom is pixels per unit. At 20 the radius handle is at (246, 193), the apex at (226, 173)
    // and the base centre at (226, 193); at 2 they lie 2 pixels apart.
    View.Zoom = c.Zoom;
    tCone cone(NullVec, 1, 1);
    // Reach is 2 pixels per axis. DragMode is 1 for the radius, 2 for the apex and 3 for the base
    // centre, and the base centre is taken whenever it is in reach.
    EXPECT_EQ(Placed(cone).MouseAction(c.X, c.Y, 0), c.Mode != 0);
    EXPECT_EQ(cone.DragMode, c.Mode);
    EXPECT_TRUE(cone.Changed);
  }
}

TEST_F(Cone, DragsApplyOnRelease)
{
  struct Case {
    const char* Name;
    int PressX, PressY, ToX, ToY;
    tVector Center;
    Ext Radius, Height;
  } cases[] = {
    {"radius", 246, 193, 276, 150, Vec(4, 0, 0), 2.5L, 1},
    {"radius left of the base centre: kept", 246, 193, 196, 150, Vec(4, 0, 0), 1, 1},
    {"apex", 226, 173, 300, 143, Vec(4, 0, 0), 1, 2.5L},
    {"apex below the base: kept", 226, 173, 226, 213, Vec(4, 0, 0), 1, 1},
    {"apex onto the base: kept", 226, 173, 226, 193, Vec(4, 0, 0), 1, 1},
    {"base centre", 226, 193, 246, 173, Vec(4, 1, 1), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Blank();
    tCone cone(Vec(4, 0, 0), 1, 1);
    Placed(cone);
    // The press must pick a handle for the drag to start.
    ASSERT_TRUE(cone.MouseAction(c.PressX, c.PressY, 0));
    // The preview draws the outline where the release would put it and keeps nothing.
    EXPECT_TRUE(cone.MouseAction(c.ToX, c.ToY, 2));
    // The preview (mode 2) leaves every field as it was.
    EXPECT_TRUE(Same(cone.Center, Vec(4, 0, 0)) && Ext(cone.Radius) == 1.0L && Ext(cone.Height) == 1.0L);
    tCone ghost(c.Center, c.Radius, c.Height);
    // The comparison requires the bitmap after the preview to be, pixel for pixel, the ghost's
    // outline drawn alone on a blank canvas.
    const QImage preview = Bitmap.Image().copy();
    Blank();
    Placed(ghost).Draw();
    EXPECT_TRUE(preview == Bitmap.Image());

    // The release applies the drag. The radius becomes the handle's x offset from the base centre,
    // 50 pixels = 2.5, and the height becomes the apex's rise above the base, (193 - 143) / 20 =
    // 2.5; the centre takes its y and z offset. A radius left of the centre, or an apex at or
    // below the base, leaves the cone unchanged.
    EXPECT_FALSE(cone.MouseAction(c.ToX, c.ToY, 1));
    EXPECT_EQ(cone.DragMode, 0);
    EXPECT_TRUE(Near(cone.Center, c.Center));
    EXPECT_EQ(Ext(cone.Radius), c.Radius);
    EXPECT_EQ(Ext(cone.Height), c.Height);
  }
}

// Each entry names a dialog edit, the member it should set and the text typed into it, for the
// fixture's CheckApply.
std::vector<Cone::Edit> ConeEdits(tCone& c)
{
  return {{"XVal", &c.Center.x, "1.5"},
          {"YVal", &c.Center.y, "-2"},
          {"ZVal", &c.Center.z, "0.25"},
          {"RadVal", &c.Radius, "3"},
          {"HVal", &c.Height, "2.5"}};
}

TEST_F(Cone, PropertiesApply)
{
  tCone cone(NullVec, 1, 1);
  CheckApply(cone, KegelOptForm(), ConeEdits(cone));
}

TEST_F(Cone, FormRecordedLayout)
{
  const FormSpec& f = KegelOptForm();
  EXPECT_EQ(f.ClassName, "TKegelOpt");
  EXPECT_EQ(f.Caption, "ConeOpt ");
  EXPECT_EQ(f.Width, 297);
  EXPECT_EQ(f.Height, 148);
  // Unlike the camera dialog, this one is sized by its client area and is a tool window.
  EXPECT_TRUE(f.ClientSize && f.ToolWindow);
  QStringList got;
  for (const ControlSpec& c : f.Controls)
    got << QStringLiteral("%1=%2").arg(c.Name, c.Caption);
  EXPECT_EQ(got.join(';'), "Mitte=Cent.;X=X;Y=Y;Z=Z;Radius=Radius;HeightL=Heig;XVal=0;YVal=0;ZVal=0;RadVal=1;HVal=1;"
                           "OK=OK;Abbrechen=Cancel   ");
  EXPECT_TRUE(f.Find("OK")->Default);
  EXPECT_EQ(f.Find("HVal")->Kind, ControlKind::Edit);
}

// The menu defaults are checked with every body's in test_body_contract.cpp.
TEST_F(Cone, PaperCoordsIsAbstract)
{
  tCone cone(NullVec, 1, 1);
  // The cone has no paper coordinates. Its own fields serve as the two out-parameters because the
  // call must throw.
  EXPECT_THROW(cone.PaperCoords(cone.Radius, cone.Height), EAbstractError);
}

}  // namespace
