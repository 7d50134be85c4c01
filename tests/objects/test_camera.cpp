/*
 * Exercises the camera body through the objects fixture: the vectors its constructor keeps, the
 * surface calls it refuses, the ray it casts through a picture point, its view triangle and
 * handles, hit testing, press, preview and release of handle drags, and the properties dialog.
 * Each test builds a tcamera, places it on the fixture's canvas with Placed, then drives it and
 * checks its fields or the bitmap. The pixel numbers follow one mapping: scene y runs right and
 * scene z up from pixel (226, 193) at 20 pixels per unit, and scene x is not shown.
 */
#include "objects/Camera.h"

#include "geometry/ShortestText.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "support/body_fixture.h"

#include <cmath>
#include <memory>

namespace {

using CameraTest = ObjectsFixture;

// The camera of the Create menu: eye at the origin looking along +y.
std::unique_ptr<tcamera> MenuCamera() { return std::make_unique<tcamera>(NullVec, YVec, XVec, NullVec); }

// a / |a| as VecNormalize stores it.
tVector Unit(Ext x, Ext y, Ext z)
{
  // The length is narrowed to Scalar before the divisions, so each component is formed as an Ext
  // quotient and narrowed once.
  const Scalar l = std::sqrt(x * x + y * y + z * z);
  return Vec(Scalar(x / Ext(l)), Scalar(y / Ext(l)), Scalar(z / Ext(l)));
}

// The fields' menu defaults are checked with every body's in test_body_contract.cpp.
TEST_F(CameraTest, MenuCameraHasAHalfHeightOfOne)
{
  const auto c = MenuCamera();
  // HalfHeight sets how far the picture edge reaches above and below the view tip: 1 gives ±20
  // pixels in DrawsTheTriangle.
  EXPECT_EQ(Ext(c->HalfHeight), 1.0L);
}

TEST_F(CameraTest, GivenUpIsKeptNormalised)
{
  // The arguments are eye, view direction, Right and Up. A nonzero Up is normalised and kept,
  // although Right × ViewDirection would give Unit(0, 1, 1) here. Right (2, 0, 0) is likewise
  // normalised to XVec.
  const tcamera c(NullVec, Vec(0, 1, -1), Vec(2, 0, 0), Vec(0, 0, 3));
  EXPECT_TRUE(Same(c.Up, ZVec));  // not Right x ViewDirection
  EXPECT_TRUE(Same(c.Right, XVec));
  EXPECT_TRUE(Same(c.ViewDirection, Vec(0, 1, -1)));  // never normalised
}

TEST_F(CameraTest, HasNoSurface)
{
  auto c = MenuCamera();
  // A tRay is braced as direction first, then origin.
  tRay ray{YVec, NullVec};
  tVector n;
  Scalar u, v;
  try {
    c->Intersect(ray);
    // This line is reached only if Intersect returns instead of throwing.
    FAIL();
  } catch (const EAbstractError& e) {
    EXPECT_EQ(e.Message, QStringLiteral("Abstract error: a camera has no Intersect (it cannot be hit by rays)"));
  }
  EXPECT_THROW(c->GetNormal(n), EAbstractError);
  EXPECT_THROW(c->PaperCoords(u, v), EAbstractError);
}

TEST_F(CameraTest, PictureRay)
{
  // Every field differs from what any case produces, so a projection that writes nothing shows as
  // this ray left unchanged.
  const tRay kUntouched{Vec(7, 8, 9), Vec(1, 2, 3)};
  struct Case {
    const char* name;
    tVector eye, direction;
    int projection;
    Scalar p, q;
    tRay want;
  } cases[] = {
    {"perspective, centre", NullVec, YVec, 0, 0, 0, {YVec, NullVec}},
    {"perspective, right edge", NullVec, YVec, 0, 1, 0, {Unit(1, 1, 0), NullVec}},
    {"perspective, top edge", Vec(1, 2, 3), YVec, 0, 0, 1, {Unit(0, 1, 1), Vec(1, 2, 3)}},
    {"perspective, picture plane twice as far", NullVec, Vec(0, 2, 0), 0, 1, 0, {Unit(1, 2, 0), NullVec}},
    {"parallel, centre", Vec(1, 2, 3), Vec(0, 2, 0), 1, 0, 0, {YVec, Vec(1, 2, 3)}},
    {"parallel, off centre", Vec(1, 2, 3), Vec(0, 2, 0), 1, 0.5L, -0.25L, {YVec, Vec(1.5L, 2, 2.75L)}},
    {"no such projection", NullVec, YVec, 2, 1, 1, kUntouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Up is passed as NullVec, so these cameras take Up = Right × ViewDirection normalised, which
    // is ZVec for every direction here.
    tcamera cam(c.eye, c.direction, XVec, NullVec);
    // Projection 0 is perspective and 1 is parallel. 2 matches neither and leaves the ray alone.
    cam.Projection = c.projection;
    tRay ray = kUntouched;
    // Perspective casts from the eye along ViewDirection + p·Right + q·Up, normalised, so p = 1
    // with a view twice as long gives Unit(1, 2, 0). Parallel casts along the normalised view from
    // EyePoint + p·Right + q·Up, e.g. (1, 2, 3) + (0.5, 0, -0.25) = (1.5, 2, 2.75).
    cam.PictureRay(c.p, c.q, ray);
    EXPECT_TRUE(Same(ray.Dir, c.want.Dir)) << ray.Dir;
    EXPECT_TRUE(Same(ray.Origin, c.want.Origin)) << ray.Origin;
  }
}

TEST_F(CameraTest, DrawsTheTriangle)
{
  auto c = MenuCamera();
  // The triangle runs from the eye at (226, 193) to the picture edge at the view tip, x = 246,
  // which reaches HalfHeight = 1 above and below, from row 173 to row 213.
  Placed(*c).Draw();
  EXPECT_EQ(BlackBox(), (Box{226, 173, 246, 213}));
  // The eye, both ends of the picture edge and its midpoint must all be black.
  for (const TPoint& corner : {TPoint{246, 173}, TPoint{226, 193}, TPoint{246, 213}, TPoint{246, 193}})
    EXPECT_TRUE(Black(corner.x, corner.y)) << corner.x << ", " << corner.y;

  Blank();
  c->HalfHeight = 0.5L;  // the anamorphosis' picture height
  // Drawing again without a new Placed keeps the placement. Half the height halves the edge to
  // rows 183..203.
  c->Draw();
  EXPECT_EQ(BlackBox(), (Box{226, 183, 246, 203}));
}

TEST_F(CameraTest, HandlesOnEyeAndViewTip)
{
  // Eye (9, 1, -1) lands on (246, 213), with its x unused. The view tip, eye + (0, 2, 0), lands 40
  // pixels further right.
  tcamera c(Vec(9, 1, -1), Vec(0, 2, 0), XVec, NullVec);
  Placed(c).DrawHandles();
  EXPECT_TRUE(HandleAt(246, 213));
  EXPECT_TRUE(HandleAt(286, 213));
  // Each handle is 36 black pixels, and nothing else is drawn.
  EXPECT_EQ(BlackCount(), 2 * 36);
}

TEST_F(CameraTest, HitTestIsTheViewingSector)
{
  struct Case {
    const char* name;
    int x, y;
    bool hit;
  } cases[] = {
    {"the eye pixel itself", 226, 193, true},
    {"along the view", 236, 193, true},
    {"inside the sector", 246, 183, true},
    {"just within |Up + ViewDirection|", 254, 193, true},
    {"just beyond |Up + ViewDirection|", 255, 193, false},
    {"on the sector's edge", 236, 183, false},
    {"straight up", 226, 183, false},
    {"behind the eye", 216, 193, false},
  };
  // The sector spans the picture edge as seen from the eye, out to |Up + ViewDirection| = √2
  // units, which is 28.28 pixels: x = 254 lies inside and 255 beyond. Points on its 45° edge,
  // straight up or behind the eye count as outside.
  auto c = MenuCamera();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(Placed(*c).HitTest(k.x, k.y), k.hit);
  }
}

TEST_F(CameraTest, PressPicksHandles)
{
  struct Case {
    const char* name;
    tVector direction;
    int x, y;
    int mode;
  } cases[] = {
    {"view handle 2 px off", YVec, 248, 195, 4},
    {"view handle 3 px right", YVec, 249, 193, 0},
    {"view handle 3 px below", YVec, 246, 196, 0},
    {"eye handle 2 px up", YVec, 226, 191, 3},
    {"eye handle 3 px left", YVec, 223, 193, 0},
    {"both in reach: the eye wins", Vec(0, 0.1L, 0), 227, 193, 3},
    {"empty canvas", YVec, 10, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tcamera cam(NullVec, c.direction, XVec, NullVec);
    // Mode 0 is a press. It returns true exactly when a handle is picked, with DragMode 3 for the
    // eye and 4 for the view tip. A handle is in reach within 2 pixels on each axis. With a view
    // 0.1 long the two handles are 2 pixels apart, and there the eye is taken.
    EXPECT_EQ(Placed(cam).MouseAction(c.x, c.y, 0), c.mode != 0);
    EXPECT_EQ(cam.DragMode, c.mode);
    // Changed is set on every press, even one that picks nothing.
    EXPECT_TRUE(cam.Changed);
  }
}

TEST_F(CameraTest, ReleaseAppliesTheDrag)
{
  struct Case {
    const char* name;
    tVector direction;
    int pressX, pressY, releaseX, releaseY;
    tVector eye, wantDirection, up;
  } cases[] = {
    {"eye moves in y and z", YVec, 226, 193, 246, 173, Vec(3, 1, 1), YVec, ZVec},
    {"view tip down: Up follows", YVec, 246, 193, 246, 213, Vec(3, 0, 0), Vec(0, 1, -1), Unit(0, 1, 1)},
    {"skewed view keeps its x", Vec(1, 1, 0), 246, 193, 246, 173, Vec(3, 0, 0), Vec(1, 1, 1), Unit(0, -1, 1)},
    {"release without a drag", YVec, 10, 10, 300, 300, Vec(3, 0, 0), YVec, ZVec},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tcamera cam(Vec(3, 0, 0), c.direction, XVec, NullVec);
    // The press picks the handle under it. Mode 1 is the release, which returns false.
    Placed(cam).MouseAction(c.pressX, c.pressY, 0);
    EXPECT_FALSE(cam.MouseAction(c.releaseX, c.releaseY, 1));
    EXPECT_EQ(cam.DragMode, 0);
    // A moved eye takes the pixel offset in y and z (20 pixels = 1 unit) and keeps its x. A moved
    // view tip changes ViewDirection the same way and recomputes Up as Right × ViewDirection
    // normalised, e.g. X × (1, 1, 1) = (0, -1, 1). Right stays XVec, and a release with no drag
    // changes nothing.
    EXPECT_TRUE(Same(cam.EyePoint, c.eye)) << cam.EyePoint;
    EXPECT_TRUE(Same(cam.ViewDirection, c.wantDirection)) << cam.ViewDirection;
    EXPECT_TRUE(Same(cam.Up, c.up)) << cam.Up;
    EXPECT_TRUE(Same(cam.Right, XVec));
  }
}

TEST_F(CameraTest, ViewDraggedOntoTheRightAxisIsRefused)
{
  struct Case {
    const char* name;
    tVector direction;
  } cases[] = {{"zero", YVec}, {"parallel to Right", Vec(1, 1, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Blank();
    tcamera cam(NullVec, c.direction, XVec, NullVec);
    const tVector up = cam.Up;
    // Each camera's view tip sits at (246, 193). Dragging it onto the eye pixel would make the
    // view (0, 0, 0) from YVec, or (1, 0, 0), along Right, from (1, 1, 0).
    ASSERT_TRUE(Placed(cam).MouseAction(246, 193, 0));
    EXPECT_TRUE(cam.MouseAction(226, 193, 2));  // still dragging, nothing to preview
    EXPECT_EQ(BlackCount(), 0);
    // The release is refused with EUserError, yet it still ends the drag and leaves the view and
    // Up as they were.
    EXPECT_THROW(cam.MouseAction(226, 193, 1), EUserError);
    EXPECT_EQ(cam.DragMode, 0);
    EXPECT_TRUE(Same(cam.ViewDirection, c.direction));
    EXPECT_TRUE(Same(cam.Up, up));
  }
}

TEST_F(CameraTest, OkTakesTheTypedValues)
{
  struct Case {
    const char* name;
    const char* typ;
    int projection;  // the camera starts with 1
  } cases[] = {
    {"perspective item", "Perspective  ", 0},
    {"parallel item", "Parallel", 1},
    {"typed text keeps the projection", "Perspective", 1},
    {"empty text keeps the projection", "", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto c = MenuCamera();
    // Starting from parallel makes a kept projection distinguishable from one that was set.
    c->Projection = 1;
    Placed(*c).ShowProperties();
    TPropertiesWindow& w = PropertiesWindow(KameraOptForm());
    w.SetText("YVal", "4");
    w.SetText("YVal2", "1");
    w.SetText("ZVal2", "-1");
    // Only the combo's exact item texts set Projection: "Perspective  " with its two trailing
    // spaces gives 0 and "Parallel" gives 1. Any other text, even "Perspective", keeps the old
    // value.
    w.SetText("Typ", k.typ);
    // OK also recomputes Up from the typed view: X × (0, 1, -1) = (0, 1, 1), normalised.
    w.ClickOK();
    EXPECT_TRUE(Same(c->EyePoint, Vec(0, 4, 0)));
    EXPECT_TRUE(Same(c->ViewDirection, Vec(0, 1, -1)));
    EXPECT_TRUE(Same(c->Up, Unit(0, 1, 1)));
    EXPECT_TRUE(Same(c->Right, XVec));
    EXPECT_EQ(c->Projection, k.projection);
  }
}

TEST_F(CameraTest, OkErasesInWhiteAndDrawsInBlack)
{
  auto c = MenuCamera();
  Placed(*c).Draw();
  // A stray pixel outside the triangle must survive OK, which shows that OK erases only the old
  // triangle in white rather than clearing the canvas.
  Bitmap.Canvas().SetPixel(10, 10, clBlack);
  c->ShowProperties();
  TPropertiesWindow& w = PropertiesWindow(KameraOptForm());
  w.SetText("YVal", "-3");
  w.ClickOK();
  // The eye at y = -3 moves the triangle 60 pixels left, to x 166..186, and the stray pixel
  // stretches the box out to (10, 10).
  EXPECT_EQ(BlackBox(), (Box{10, 10, 186, 213}));
  const int drawn = BlackCount();
  Blank();
  c->Draw();
  // Only the stray pixel differs from a fresh drawing, so nothing of the old triangle is left.
  EXPECT_EQ(drawn, BlackCount() + 1);
}

TEST_F(CameraTest, ViewDirectionWithoutPictureIsRefused)
{
  struct Case {
    const char* name;
    const char *x, *y, *z;
  } cases[] = {{"zero", "0", "0", " 0"}, {"along Right", "5", "0", "0"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ResetPropertiesWindows();
    Blank();
    auto c = MenuCamera();
    Placed(*c).Draw();
    c->ShowProperties();
    TPropertiesWindow& w = PropertiesWindow(KameraOptForm());
    // A valid eye z is typed alongside each refused view.
    w.SetText("ZVal", "2");
    // (0, 0, 0) gives no direction and (5, 0, 0) runs along Right, so neither one spans a picture.
    w.SetText("XVal2", k.x);
    w.SetText("YVal2", k.y);
    w.SetText("ZVal2", k.z);
    try {
      w.ClickOK();
      ADD_FAILURE() << "accepted";
    } catch (const EUserError& e) {
      // The message quotes the typed texts exactly as given, " 0" with its space included, in the
      // form (x; y; z).
      const QString typed = QStringLiteral("(%1; %2; %3)").arg(k.x, k.y, k.z);
      EXPECT_TRUE(e.Message.contains(typed)) << e.Message.toStdString();
    }
    EXPECT_TRUE(Same(c->EyePoint, Vec(0, 0, 2)));  // read before
    EXPECT_TRUE(Same(c->ViewDirection, YVec));
    EXPECT_TRUE(Same(c->Up, ZVec));
    // The refused dialog stays open.
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(BlackCount(), 0);  // the old triangle is erased, the new one not drawn
    // The pen is black again after the white erasing.
    EXPECT_EQ(Bitmap.Canvas().PenColor(), clBlack);
  }
}

TEST_F(CameraTest, WindowLayout)
{
  const FormSpec& f = KameraOptForm();
  EXPECT_EQ(f.ClassName, "TKameraOpt");
  EXPECT_EQ(f.Caption, "CameraOpt");
  EXPECT_EQ(f.Width, 328);
  EXPECT_EQ(f.Height, 225);
  EXPECT_FALSE(f.ClientSize);  // the outer size of a sizeable window
  EXPECT_FALSE(f.ToolWindow);
  QStringList got;
  // Each control becomes one line: name, kind number, caption, position, size, items joined by
  // '|', and "default" for the default button.
  for (const ControlSpec& c : f.Controls)
    got << QStringLiteral("%1 %2 '%3' %4,%5 %6x%7 %8%9")
             .arg(c.Name)
             .arg(int(c.Kind))
             .arg(c.Caption)
             .arg(c.Left)
             .arg(c.Top)
             .arg(c.Width)
             .arg(c.Height)
             .arg(c.Items.join('|'))
             .arg(c.Default ? QStringLiteral("default") : QString());
  // Kind 0 is used for the labels, 1 for the edits, 2 for the buttons and 3 for the combo. The
  // combo's items are the texts that OkTakesTheTypedValues matches.
  EXPECT_EQ(got.join('\n').toStdString(), "Label4 0 'EyePoint' 8,8 0x0 \n"
                                          "X 0 'X' 80,8 0x0 \n"
                                          "Y 0 'Y' 80,32 0x0 \n"
                                          "Z 0 'Z' 80,56 0x0 \n"
                                          "XVal 1 '0' 96,8 121x21 \n"
                                          "YVal 1 '0' 96,32 121x21 \n"
                                          "ZVal 1 '0' 96,56 121x21 \n"
                                          "Label5 0 'ViewDirection' 8,88 0x0 \n"
                                          "Label1 0 'X' 80,88 0x0 \n"
                                          "Label2 0 'Y' 80,112 0x0 \n"
                                          "Label3 0 'Z' 80,136 0x0 \n"
                                          "XVal2 1 '0' 96,88 121x21 \n"
                                          "YVal2 1 '0' 96,112 121x21 \n"
                                          "ZVal2 1 '0' 96,135 121x21 \n"
                                          "Label6 0 'Art' 40,168 0x0 \n"
                                          "Typ 3 'Typ' 72,168 145x21 Perspective  |Parallel\n"
                                          "OK 2 'OK' 232,64 75x25 default\n"
                                          "Abbrechen 2 'Cancel   ' 232,104 75x25 ");
}

}  // namespace
