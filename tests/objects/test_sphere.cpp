/*
 * Tests the sphere body: ray intersection and what it writes on misses, the drawn outline and its
 * handles, the open bounding-square hit test, handle picks and drags, and the properties form's
 * radius check, redraw and layout. Positions follow the default view, where y maps to screen x at
 * 20 pixels per unit from 226 and z maps upward from 193. A unit sphere at the origin therefore
 * spans 206..246 by 173..213.
 */
#include "objects/Sphere.h"

#include "geometry/ShortestText.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "support/body_fixture.h"

#include <cmath>

namespace {

using SphereTest = ObjectsFixture;

const tVector kSentinel = Vec(7, 8, 9);

TEST_F(SphereTest, Intersect)
{
  // On a miss the normal runs from the centre to the written origin. From (-5, 2, 0) that is (-5,
  // 2, 0) / sqrt(29). For radius 0 at (1, 1, 1), missed from (-4, 1, 1), it is (-5, 0, 0) / 5 =
  // (-1, 0, 0).
  const Scalar root29 = std::sqrt(29.0L);
  struct Case {
    const char* name;
    tVector center;
    Scalar radius;
    tRay ray;
    int count;
    tVector hit, normal;
  } cases[] = {
    {"in front", NullVec, 1, {XVec, Vec(-5, 0, 0)}, 2, Vec(-1, 0, 0), Vec(-1, 0, 0)},
    {"from inside: the exit", NullVec, 1, {XVec, NullVec}, 2, Vec(1, 0, 0), Vec(1, 0, 0)},
    {"grazing", NullVec, 1, {XVec, Vec(-5, 1, 0)}, 1, Vec(0, 1, 0), Vec(0, 1, 0)},
    {"miss writes the origin",
     NullVec,
     1,
     {XVec, Vec(-5, 2, 0)},
     0,
     Vec(-5, 2, 0),
     Vec(Scalar(-5 / Ext(root29)), Scalar(2 / Ext(root29)), 0)},
    {"centre off the origin", Vec(1, 2, 3), 2, {Vec(0, 1, 0), Vec(1, -10, 3)}, 2, Vec(1, 0, 3), Vec(0, -1, 0)},
    {"negative radius is its size", NullVec, -1, {XVec, Vec(-5, 0, 0)}, 2, Vec(-1, 0, 0), Vec(-1, 0, 0)},
    {"radius 0 through the centre misses", Vec(1, 1, 1), 0, {XVec, Vec(-4, 1, 1)}, 0, Vec(-4, 1, 1), Vec(-1, 0, 0)},
    {"no direction writes nothing", NullVec, 1, {NullVec, Vec(0, 0, 5)}, 0, kSentinel, kSentinel},
    // Mended: a point behind the origin is no hit, though it is still written (it counted 2).
    {"wholly behind", NullVec, 1, {XVec, Vec(5, 0, 0)}, 0, Vec(1, 0, 0), Vec(1, 0, 0)},
    {"tangent behind", NullVec, 1, {XVec, Vec(5, 1, 0)}, 0, Vec(0, 1, 0), Vec(0, 1, 0)},
    {"on the surface heading out: nothing ahead", NullVec, 1, {XVec, Vec(1, 0, 0)}, 0, Vec(1, 0, 0), Vec(1, 0, 0)},
    {"on the surface heading in: the far side", NullVec, 1, {XVec, Vec(-1, 0, 0)}, 2, Vec(1, 0, 0), Vec(1, 0, 0)},
    // Mended: a vertical ray is tested like any other (it gave 0 and wrote nothing).
    {"vertical ray", NullVec, 1, {Vec(0, 0, -1), Vec(0, 0, 5)}, 2, Vec(0, 0, 1), Vec(0, 0, 1)},
    {"vertical ray off the axis", NullVec, 5, {Vec(0, 0, -2), Vec(3, 0, 9)}, 2, Vec(3, 0, 4), Vec(0.6L, 0, 0.8L)},
  };
  // Presetting both fields to kSentinel lets the no-direction case show that nothing is written. A
  // direction need not be a unit vector: the (0, 0, -2) ray from (3, 0, 9) meets radius 5 at z =
  // 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tSphere s(c.center, c.radius);
    s.HitPoint = kSentinel;
    s.Normal = kSentinel;
    EXPECT_EQ(s.Intersect(c.ray), c.count);
    EXPECT_TRUE(Near(s.HitPoint, c.hit));
    EXPECT_TRUE(Near(s.Normal, c.normal));
    tVector n;
    s.GetNormal(n);
    EXPECT_TRUE(Same(n, s.Normal));
  }
}

TEST_F(SphereTest, PaperCoordsIsAbstract)
{
  tSphere s(NullVec, 1);
  Scalar u, v;
  EXPECT_THROW(s.PaperCoords(u, v), EAbstractError);
}

TEST_F(SphereTest, DrawsEachEdgeFromItsOwnCoordinate)
{
  struct Case {
    const char* name;
    tVector center;
    Scalar radius;
    Box box;  // inclusive: the ellipse box less its right and bottom edges
  } cases[] = {
    {"default sphere, box (206, 173)-(246, 213)", NullVec, 1, {206, 173, 245, 212}},
    // 20 * 0.125 = 2.5 rounds to 2, but the right edge 20 * 0.25 = 5 is its own rounding.
    {"edges rounded one by one", Vec(0, 0.125L, 0.125L), 0.125L, {226, 188, 230, 192}},
    {"negative radius draws its size", NullVec, -0.5L, {216, 183, 235, 202}},
  };
  // In the rounded case, left y - r = 0 gives 226, right y + r = 0.25 gives 231, top z + r = 0.25
  // gives 188 and bottom z - r = 0 gives 193. The inclusive box then takes one pixel off the right
  // and bottom edges.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Blank();
    tSphere s(c.center, c.radius);
    Placed(s).Draw();
    EXPECT_EQ(BlackBox(), c.box);
  }
}

TEST_F(SphereTest, HandlesOnCentreAndTop)
{
  // The centre lands at (246, 213) and the top handle at z + r = 1, screen y 173. The brush must
  // be left Clear afterwards.
  tSphere s(Vec(5, 1, -1), 2);
  Placed(s).DrawHandles();
  EXPECT_TRUE(HandleAt(246, 213));
  EXPECT_TRUE(HandleAt(246, 173));
  EXPECT_EQ(BlackCount(), 2 * 36);
  EXPECT_EQ(Bitmap.Canvas().BrushStyle(), TBrushStyle::Clear);
}

TEST_F(SphereTest, HitTestIsTheOpenBoundingSquare)
{
  struct Case {
    const char* name;
    Scalar radius;
    int x, y;
    bool hit;
  } cases[] = {
    {"centre", 1, 226, 193, true},
    {"corner of the square, outside the circle", 1, 207, 174, true},
    {"left edge is open", 1, 206, 193, false},
    {"top edge is open", 1, 226, 173, false},
    {"just inside the right edge", 1, 245, 193, true},
    {"bottom edge is open", 1, 226, 213, false},
    {"radius 0", 0, 226, 193, false},
    {"negative radius", -1, 226, 193, false},
  };
  // The edges of the square miss, but its corners just inside hit even though they lie outside the
  // circle. A radius of 0 or less picks nothing, though a negative radius still draws.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tSphere s(NullVec, c.radius);
    EXPECT_EQ(Placed(s).HitTest(c.x, c.y), c.hit);
  }
}

TEST_F(SphereTest, PressPicksHandles)
{
  struct Case {
    const char* name;
    Scalar radius;
    int x, y;
    int mode;
  } cases[] = {
    {"radius handle 2 px off both ways", 1, 228, 175, 1},
    {"radius handle 2 px left", 1, 224, 173, 1},
    {"radius handle 3 px right misses", 1, 229, 173, 0},
    {"radius handle 3 px up misses", 1, 226, 170, 0},
    {"centre handle 2 px up", 1, 226, 191, 3},
    {"centre handle 3 px up misses", 1, 226, 190, 0},
    {"centre handle 3 px left misses", 1, 223, 193, 0},
    {"both in reach: the centre wins", 0.1L, 226, 192, 3},
    {"empty canvas", 1, 10, 10, 0},
  };
  // The radius handle at the top (226, 173) gives mode 1 and the centre gives mode 3, each within
  // 2 pixels per axis. With radius 0.1 the top handle is 2 pixels above the centre, and the centre
  // wins.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tSphere s(NullVec, c.radius);
    EXPECT_EQ(Placed(s).MouseAction(c.x, c.y, 0), c.mode != 0);
    EXPECT_EQ(s.DragMode, c.mode);
    EXPECT_TRUE(s.Changed);  // every press
  }
}

TEST_F(SphereTest, ReleaseAppliesTheDrag)
{
  struct Case {
    const char* name;
    int pressX, pressY, releaseX, releaseY;
    tVector center;
    Ext radius;
  } cases[] = {
    {"centre moves in y and z only", 226, 193, 246, 173, Vec(4, 1, 1), 1},
    {"radius follows the height only", 226, 173, 300, 153, Vec(4, 0, 0), 2},
    {"radius released below the centre: kept", 226, 173, 226, 203, Vec(4, 0, 0), 1},
    {"release without a drag", 10, 10, 300, 300, Vec(4, 0, 0), 1},
  };
  // All cases start from centre (4, 0, 0) with radius 1. A centre drag keeps x. A radius drag to
  // screen y 153 is z = 2 above the centre, so the radius becomes 2 whatever the screen x.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tSphere s(Vec(4, 0, 0), 1);
    Placed(s).MouseAction(c.pressX, c.pressY, 0);
    EXPECT_FALSE(s.MouseAction(c.releaseX, c.releaseY, 1));
    EXPECT_EQ(s.DragMode, 0);
    EXPECT_TRUE(Same(s.Center, c.center));
    EXPECT_EQ(Ext(s.Radius), c.radius);
  }
}

TEST_F(SphereTest, DragThroughTheCentreKeepsTheRadiusAndThePick)
{
  // A radius of 0 or less leaves a sphere no click can reach: the drag keeps the old one.
  for (const int releaseY : {203, 193}) {  // 10 px below the centre, and on it
    SCOPED_TRACE(releaseY);
    tSphere s(NullVec, 1);
    Placed(s).MouseAction(226, 173, 0);
    EXPECT_FALSE(s.MouseAction(226, releaseY, 1));
    EXPECT_EQ(Ext(s.Radius), 1.0L);
    EXPECT_TRUE(s.HitTest(226, 193));
  }
}

TEST_F(SphereTest, TypedRadiusOfZeroOrLessIsRefusedNamingTheField)
{
  // The tiny positive 1e-60 is refused like 0 and the negatives. The message must name the radius
  // and the trimmed typed text, and both the radius and the open window stay as they were.
  for (const char* typed : {"0", "-1", " -0.5 ", "1e-60"}) {
    SCOPED_TRACE(typed);
    tSphere s(NullVec, 1);
    Placed(s).ShowProperties();
    TPropertiesWindow& w = PropertiesWindow(KugelOptForm());
    w.SetText("RadVal", typed);
    try {
      w.ClickOK();
      ADD_FAILURE() << "accepted";
    } catch (const EUserError& e) {
      EXPECT_TRUE(e.Message.contains(QStringLiteral("radius"))) << e.what();
      EXPECT_TRUE(e.Message.contains(QString::fromLatin1(typed).trimmed())) << e.what();
    }
    EXPECT_EQ(Ext(s.Radius), 1.0L);
    EXPECT_TRUE(w.Visible()) << "the window stays open for a better value";
  }
}

TEST_F(SphereTest, OkErasesInWhiteAndDrawsInBlack)
{
  tSphere s(NullVec, 1);
  Placed(s).Draw();
  Bitmap.Canvas().SetPixel(100, 100, clBlack);  // someone else's pixel stays
  s.ShowProperties();
  TPropertiesWindow& w = PropertiesWindow(KugelOptForm());
  w.SetText("YVal", "5");
  w.SetText("RadVal", "0.5");
  w.ClickOK();
  // The new sphere at y 5 with radius 0.5 spans 316..335 by 183..202. With the foreign pixel at
  // (100, 100) that gives this box, so nothing of the old outline at 206..245 remains. A fresh
  // draw then has exactly one pixel fewer: the foreign one.
  EXPECT_EQ(BlackBox(), (Box{100, 100, 335, 202}));
  EXPECT_TRUE(Black(100, 100));
  const int drawn = BlackCount();
  Blank();
  s.Draw();
  EXPECT_EQ(drawn, BlackCount() + 1);
  EXPECT_EQ(Bitmap.Canvas().PenColor(), clBlack);
}

TEST_F(SphereTest, WindowLayout)
{
  const FormSpec& f = KugelOptForm();
  EXPECT_EQ(f.ClassName, "TKugelOpt");
  EXPECT_EQ(f.Caption, "SpherOpt");
  EXPECT_EQ(f.Width, 297);
  EXPECT_EQ(f.Height, 117);
  EXPECT_TRUE(f.ClientSize);
  EXPECT_TRUE(f.ToolWindow);
  QStringList got;
  // Each control is written as name, kind as an integer, caption, position, size and a default
  // mark. Labels carry a 0x0 size.
  for (const ControlSpec& c : f.Controls)
    got << QStringLiteral("%1 %2 '%3' %4,%5 %6x%7%8")
             .arg(c.Name)
             .arg(int(c.Kind))
             .arg(c.Caption)
             .arg(c.Left)
             .arg(c.Top)
             .arg(c.Width)
             .arg(c.Height)
             .arg(c.Default ? QStringLiteral(" default") : QString());
  EXPECT_EQ(got.join('\n').toStdString(), "Mitte 0 'Cent.' 16,8 0x0\n"
                                          "X 0 'X' 56,8 0x0\n"
                                          "Y 0 'Y' 56,32 0x0\n"
                                          "Z 0 'Z' 56,56 0x0\n"
                                          "Radius 0 'Radius' 16,88 0x0\n"
                                          "XVal 1 '0' 72,8 121x21\n"
                                          "YVal 1 '0' 72,32 121x21\n"
                                          "ZVal 1 '0' 72,56 121x21\n"
                                          "RadVal 1 '1' 72,88 121x21\n"
                                          "OK 2 'OK' 208,24 75x25 default\n"
                                          "Abbrechen 2 'Cancel   ' 208,64 75x25");
}

}  // namespace
