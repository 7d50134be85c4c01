/*
 * Tests the plane body: the constructor's stored normal, ray intersection and what it writes on
 * misses, and paper coordinates from a frame chosen by the normal's z. It also covers the drawn
 * trace line and its hit test on flat, steep and slanted planes, handle picks and drags, and the
 * checks on the properties form. Screen positions follow the default view, with y mapped to screen
 * x at 20 pixels per unit from 226 and z mapped upward from 193.
 */
#include "objects/Plane.h"

#include "geometry/ShortestText.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "support/body_fixture.h"

namespace {

using PlaneTest = ObjectsFixture;

const tVector kSentinel = Vec(7, 8, 9);

// The menu defaults are checked with every body's in test_body_contract.cpp.
TEST_F(PlaneTest, NormalIsStoredAsGiven)
{
  // The constructor keeps (0, 0, 2) unnormalised, while OK on the properties form normalises a
  // typed normal.
  const tPlane unnormalised(NullVec, Vec(0, 0, 2));
  EXPECT_TRUE(Same(unnormalised.Normal, Vec(0, 0, 2)));
}

TEST_F(PlaneTest, Intersect)
{
  struct Case {
    const char* name;
    tRay ray;
    int hits;
    tVector hit;
  } cases[] = {
    {"from above", {Vec(0, 0, -1), Vec(1, 2, 5)}, 1, Vec(1, 2, 1)},
    {"from below: the normal's side does not matter", {Vec(0, 0, 2), Vec(1, 2, -3)}, 1, Vec(1, 2, 1)},
    {"slanted", {Vec(1, 0, -1), Vec(0, 0, 4)}, 1, Vec(3, 0, 1)},
    {"parallel: the origin", {Vec(1, 1, 0), Vec(3, 4, 5)}, 0, Vec(3, 4, 5)},
    {"behind: the point on the line", {Vec(0, 0, 1), Vec(0, 0, 3)}, 0, Vec(0, 0, 1)},
    {"starting on the plane", {Vec(0, 1, 1), Vec(5, 6, 1)}, 1, Vec(5, 6, 1)},
  };
  // Every ray is cast at the plane z = 1, whichever side the normal faces. A parallel ray leaves
  // its origin in HitPoint. A ray pointing away writes the point on its line yet counts 0: from
  // (0, 0, 3) along +z that point is t = -2, (0, 0, 1). A ray starting on the plane counts 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tPlane p(Vec(0, 0, 1), ZVec);
    p.HitPoint = kSentinel;
    EXPECT_EQ(p.Intersect(c.ray), c.hits);
    EXPECT_TRUE(Same(p.HitPoint, c.hit)) << p.HitPoint;
    EXPECT_TRUE(Same(p.Normal, ZVec));
    tVector n;
    p.GetNormal(n);
    EXPECT_TRUE(Same(n, ZVec));
  }
}

TEST_F(PlaneTest, PaperCoords)
{
  struct Case {
    const char* name;
    tVector ref, normal;
    tVector hit;  // ref + 2 * e2 + 3 * e1 of the expected frame
    Ext u, v, tol;
  } cases[] = {
    {"default plane: u = x, v = y", NullVec, ZVec, Vec(2, 3, 0), 2, 3, 0},
    {"off the origin", Vec(1, 1, 1), ZVec, Vec(3, 4, 1), 2, 3, 1e-11L},
    // |N.z| > 0.5: the frame starts from y, e1 = (0, 0.6, -0.8), e2 = (1, 0, 0).
    {"flat, auxiliary y", NullVec, Vec(0, 0.8L, 0.6L), Vec(2, 1.8L, -2.4L), 2, 3, 1e-11L},
    // |N.z| = 0.5 is not above it: the frame starts from z, e1 ~ (0, -0.5, 0.866), e2 ~ (-1, 0, 0).
    {"steep at exactly 0.5, auxiliary z", NullVec, Vec(0, 0.866L, 0.5L), Vec(2, -1.5L, 2.598L), -2, 3, 1e-4L},
    {"steep, auxiliary z", NullVec, Vec(0, 0.8944L, 0.4472L), Vec(2, -1.3416L, 2.6832L), -2, 3, 1e-4L},
  };
  // u is the coordinate along e2 and v along e1. In the steep cases the point lies at -2 along e2
  // = (-1, 0, 0), so u = -2. The 1e-4 tolerance covers normals written to four digits, such as
  // 0.866.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tPlane p(c.ref, c.normal);
    p.HitPoint = c.hit;
    Scalar u, v;
    p.PaperCoords(u, v);
    EXPECT_NEAR(double(Ext(u)), double(c.u), double(c.tol));
    EXPECT_NEAR(double(Ext(v)), double(c.v), double(c.tol));
    // PaperCoords must leave HitPoint as it was.
    EXPECT_TRUE(Same(p.HitPoint, c.hit));
  }
}

TEST_F(PlaneTest, TraceLineAcrossTheCanvas)
{
  struct Case {
    const char* name;
    tVector ref, normal;
    std::vector<TPoint> on;
    int count;
  } cases[] = {
    {"default plane: the middle row", NullVec, ZVec, {{0, 193}, {452, 193}}, 453},
    {"raised by one unit", Vec(0, 0, 1), ZVec, {{0, 173}, {452, 173}}, 453},
    {"steep: a column", Vec(0, 1, 0), YVec, {{246, 0}, {246, 385}}, 386},
    // k = 0.75: from (0, 193 + Round(169.875)) to (453, 193 - 170).
    {"slanted", NullVec, Vec(0, -0.6L, 0.8L), {{0, 363}, {226, 193}, {452, 24}}, -1},
    {"steep with N.y = 0 has no line", NullVec, XVec, {}, 0},
    {"steep with N.y = 0 and a little z", NullVec, Vec(0.9L, 0, 0.4L), {}, 0},
  };
  // The canvas is 453 by 386 pixels, so a flat line fills one row of 453 and a steep one a column
  // of 386. A steep plane has N.z at most 0.5, and with N.y = 0 it draws nothing. A count of -1
  // skips the total and checks only the listed points.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Blank();
    tPlane p(c.ref, c.normal);
    Placed(p).Draw();
    for (const TPoint& pt : c.on)
      EXPECT_TRUE(Black(pt.x, pt.y)) << pt.x << ", " << pt.y;
    if (c.count >= 0) {
      EXPECT_EQ(BlackCount(), c.count);
    }
  }
}

TEST_F(PlaneTest, LineFollowsAPannedViewLikeItsHandles)
{
  // The view centred on (y 2, z 1): the plane through it runs through the middle,
  // and every line passes the handle drawn on its reference point.
  View.CenterY = 2.0L;
  View.CenterZ = 1.0L;
  struct Case {
    const char* name;
    tVector ref, normal;
  } cases[] = {
    {"flat through the centre", Vec(0, 2, 1), ZVec},
    {"flat elsewhere", Vec(0, -3, -1.5L), ZVec},
    {"steep", Vec(0, 4, 0), YVec},
    {"slanted", Vec(0, -1, 2), Vec(0, -0.6L, 0.8L)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Blank();
    tPlane p(c.ref, c.normal);
    Placed(p).Draw();
    // The reference point is mapped through the panned view. Rounding may put the line one row off
    // it, but HitTest must still pick the plane there.
    const int x = ScreenX(View, c.ref.y);
    const int y = ScreenY(View, c.ref.z);
    EXPECT_TRUE(Black(x, y) || Black(x, y - 1) || Black(x, y + 1)) << x << ", " << y;
    EXPECT_TRUE(p.HitTest(x, y));
  }
  Blank();
  // A plane through the view centre (y 2, z 1) must run along the middle row 193 across the full
  // width.
  tPlane middle(Vec(0, 2, 1), ZVec);
  Placed(middle).Draw();
  EXPECT_TRUE(Black(0, 193) && Black(452, 193));
}

TEST_F(PlaneTest, FarPlaneDrawsWithoutError)
{
  // A reference point 1e30 away puts the line far off the canvas, yet drawing and hit testing must
  // not throw. A steep plane with N.y = 1e-30 must not be picked at the centre.
  tPlane p(Vec(0, 0, 1e30L), Vec(0, 0.1L, 0.9L));
  EXPECT_NO_THROW(Placed(p).Draw());
  EXPECT_NO_THROW(p.HitTest(10, 10));
  tPlane steep(Vec(0, 0, 1e30L), Vec(0.9L, 1e-30L, 0.4L));
  EXPECT_NO_THROW(Placed(steep).Draw());
  EXPECT_FALSE(steep.HitTest(226, 193));
}

TEST_F(PlaneTest, HitTestAlongTheWalkedAxis)
{
  struct Case {
    const char* name;
    tVector ref, normal;
    int x, y;
    bool hit;
  } cases[] = {
    {"flat, 2 px above", NullVec, ZVec, 100, 191, true},
    {"flat, 3 px above", NullVec, ZVec, 100, 190, false},
    {"flat, 2 px below", NullVec, ZVec, 100, 195, true},
    {"flat, 3 px below", NullVec, ZVec, 100, 196, false},
    {"steep, 2 px left", Vec(0, 1, 0), YVec, 244, 50, true},
    {"steep, 3 px left", Vec(0, 1, 0), YVec, 243, 50, false},
    {"steep, 3 px right", Vec(0, 1, 0), YVec, 249, 50, false},
    // N.z = 0.5 is steep: k = -5 and 1 px above the line is 5 px across it.
    {"0.5 steep, on the line", NullVec, Vec(0.8L, 0.1L, 0.5L), 226, 193, true},
    {"0.5 steep, 1 px above", NullVec, Vec(0.8L, 0.1L, 0.5L), 226, 192, false},
    {"just above 0.5 is flat, 1 px above", NullVec, Vec(0.8L, 0.1L, 0.5001L), 226, 192, true},
    {"N.y = 0 is never picked", NullVec, XVec, 226, 193, false},
  };
  // The reach is 2 pixels across the walked axis: vertical for flat planes and horizontal for
  // steep ones. N.z = 0.5001 already counts as flat, so 1 pixel above the line is in reach.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tPlane p(c.ref, c.normal);
    EXPECT_EQ(Placed(p).HitTest(c.x, c.y), c.hit);
  }
}

TEST_F(PlaneTest, HandlesOnReferencePointAndNormalTip)
{
  // The reference (3, 1, -1) sits at (246, 213). The normal's tip, reference plus normal at z = 0,
  // sits at (246, 193).
  tPlane p(Vec(3, 1, -1), ZVec);
  Placed(p).DrawHandles();
  EXPECT_TRUE(HandleAt(246, 213));
  EXPECT_TRUE(HandleAt(246, 193));
  EXPECT_EQ(BlackCount(), 2 * 36);
}

TEST_F(PlaneTest, PressPicksHandles)
{
  struct Case {
    const char* name;
    tVector normal;
    int x, y;
    int mode;
  } cases[] = {
    {"reference handle 2 px off", ZVec, 228, 191, 3},
    {"reference handle 3 px off", ZVec, 229, 193, 0},
    {"normal handle 2 px off", ZVec, 224, 175, 5},
    {"normal handle 3 px below", ZVec, 226, 176, 0},
    {"both in reach: the reference point wins", Vec(0, 0, 0.1L), 226, 192, 3},
    {"on the line, away from the handles", ZVec, 100, 193, 0},
  };
  // The reference handle at (226, 193) gives mode 3 and the normal tip at (226, 173) gives mode 5,
  // each within 2 pixels per axis. A normal of length 0.1 puts its tip at screen y 191, in reach
  // along with the reference, which wins. A press on the line alone starts no drag.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tPlane p(NullVec, c.normal);
    EXPECT_EQ(Placed(p).MouseAction(c.x, c.y, 0), c.mode != 0);
    EXPECT_EQ(p.DragMode, c.mode);
    EXPECT_TRUE(p.Changed);
  }
}

TEST_F(PlaneTest, ReleaseAppliesTheDrag)
{
  struct Case {
    const char* name;
    tVector normal;
    int pressX, pressY, releaseX, releaseY;
    tVector ref, wantNormal;
  } cases[] = {
    {"reference point moves in y and z", ZVec, 226, 193, 246, 173, Vec(5, 1, 1), ZVec},
    // pointer at y' = P.y + 3, z' = P.z + 4
    {"normal to the pointer, normalised", ZVec, 226, 173, 286, 113, Vec(5, 0, 0), Vec(0, 0.6L, 0.8L)},
    {"normal keeps its x before normalising", Vec(5, 0, 1), 226, 173, 306, 193, Vec(5, 0, 0),
     Vec(Scalar(5 / Ext(Scalar(std::sqrt(41.0L)))), Scalar(4 / Ext(Scalar(std::sqrt(41.0L)))), 0)},
    {"release without a drag", ZVec, 10, 10, 300, 300, Vec(5, 0, 0), ZVec},
  };
  // All cases start from reference (5, 0, 0). A normal drag takes the pointer's y and z minus the
  // reference's, keeps the normal's x and normalises. So (286, 113) gives (0, 3, 4) / 5. For
  // normal (5, 0, 1), whose tip is at (226, 173), a release at (306, 193) gives (5, 4, 0) /
  // sqrt(41).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tPlane p(Vec(5, 0, 0), c.normal);
    Placed(p).MouseAction(c.pressX, c.pressY, 0);
    EXPECT_FALSE(p.MouseAction(c.releaseX, c.releaseY, 1));
    EXPECT_EQ(p.DragMode, 0);
    EXPECT_TRUE(Same(p.RefPoint, c.ref)) << p.RefPoint;
    EXPECT_TRUE(Near(p.Normal, c.wantNormal, 1e-12L));
  }
}

TEST_F(PlaneTest, NormalDraggedOntoTheReferencePointIsRefused)
{
  tPlane p(NullVec, ZVec);
  ASSERT_TRUE(Placed(p).MouseAction(226, 173, 0));
  Blank();
  // A tip released on the reference would give a zero normal. The move still returns true, while
  // the release throws EUserError, clears DragMode and keeps the old normal.
  EXPECT_TRUE(p.MouseAction(226, 193, 2));  // still dragging, but no line to preview
  EXPECT_EQ(BlackCount(), 0);
  EXPECT_EQ(p.DragMode, 5);
  EXPECT_THROW(p.MouseAction(226, 193, 1), EUserError);
  EXPECT_EQ(p.DragMode, 0);
  EXPECT_TRUE(Same(p.Normal, ZVec));
}

TEST_F(PlaneTest, OkNormalisesTheTypedNormal)
{
  tPlane p(NullVec, ZVec);
  Placed(p).ShowProperties();
  TPropertiesWindow& w = PropertiesWindow(EbenenOptForm());
  w.SetText("ZVal", "4");
  w.SetText("ZVal2", "2");
  // The typed normal (0, 0, 2) is stored as the unit ZVec.
  w.ClickOK();
  EXPECT_TRUE(Same(p.Normal, ZVec));
  EXPECT_TRUE(Same(p.RefPoint, Vec(0, 0, 4)));
}

TEST_F(PlaneTest, ZeroNormalIsRefused)
{
  tPlane p(NullVec, Vec(0, 0.6L, 0.8L));
  Placed(p).ShowProperties();
  TPropertiesWindow& w = PropertiesWindow(EbenenOptForm());
  w.SetText("YVal", "2");
  w.SetText("YVal2", "0");
  w.SetText("ZVal2", " 0 ");
  // The message quotes the three normal fields as typed, the spaces of " 0 " included, and the
  // window stays open for another try.
  try {
    w.ClickOK();
    ADD_FAILURE() << "accepted";
  } catch (const EUserError& e) {
    EXPECT_TRUE(e.Message.contains(QLatin1String("(0; 0;  0 )"))) << e.Message.toStdString();
  }
  EXPECT_TRUE(Same(p.Normal, Vec(0, 0.6L, 0.8L)));
  EXPECT_TRUE(Same(p.RefPoint, Vec(0, 2, 0)));  // read before the normal
  EXPECT_TRUE(w.Visible());
}

TEST_F(PlaneTest, WindowLayout)
{
  const FormSpec& f = EbenenOptForm();
  EXPECT_EQ(f.ClassName, "TEbenenOpt");
  EXPECT_EQ(f.Caption, "PlaneOpt ");
  EXPECT_EQ(f.Width, 315);
  EXPECT_EQ(f.Height, 162);
  EXPECT_TRUE(f.ClientSize);
  EXPECT_TRUE(f.ToolWindow);
  struct Want {
    const char* name;
    ControlKind kind;
    const char* caption;
  } want[] = {
    {"Label4", ControlKind::Label, "Refer. Point"},
    {"X", ControlKind::Label, "X"},
    {"Y", ControlKind::Label, "Y"},
    {"Z", ControlKind::Label, "Z"},
    {"XVal", ControlKind::Edit, "0"},
    {"YVal", ControlKind::Edit, "0"},
    {"ZVal", ControlKind::Edit, "0"},
    {"Label5", ControlKind::Label, "Normal "},
    {"Label1", ControlKind::Label, "X"},
    {"Label2", ControlKind::Label, "Y"},
    {"Label3", ControlKind::Label, "Z"},
    {"XVal2", ControlKind::Edit, "0"},
    {"YVal2", ControlKind::Edit, "0"},
    {"ZVal2", ControlKind::Edit, "0"},
    {"OK", ControlKind::Button, "OK"},
    {"Abbrechen", ControlKind::Button, "Cancel   "},
  };
  // The controls are compared one by one in form order. Label5's "Normal " and "Cancel   " keep
  // their trailing spaces.
  ASSERT_EQ(f.Controls.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(want[i].name);
    const ControlSpec& c = f.Controls[i];
    EXPECT_EQ(c.Name, want[i].name);
    EXPECT_EQ(c.Kind, want[i].kind);
    EXPECT_EQ(c.Caption, want[i].caption);
    // Everything fits the client area.
    EXPECT_LE(c.Left + c.Width, f.Width);
    EXPECT_LE(c.Top + c.Height, f.Height);
  }
  EXPECT_TRUE(f.Find("OK")->Default);
}

}  // namespace
