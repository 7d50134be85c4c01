/*
 * The camera's code covers its properties window, its construction with Right and Up normalised,
 * its side-view outline, hit test and drag handles, and the ray through a picture point for each
 * projection. Dragging the direction and applying the properties both derive a new Up as Right ×
 * direction through UpFor. Either refuses a direction whose product is zero, so the camera keeps
 * its view direction and Up. The constructor and Loaded derive Up the same way, but only when it
 * is zero.
 */
#include "objects/Camera.h"

#include "objects/BodyForms.h"
#include "objects/Kinds.h"
#include "objects/SideView.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace {

// The drag modes that Handles hands out and DragTo matches.
enum : int { dmEye = 3, dmDirection = 4 };

}  // namespace

// Indexed by Projection: prPerspective is 0, prParallel is 1.
const char* const kProjectionNames[2] = {"perspective", "parallel"};

const FormSpec& KameraOptForm()
{
  // Built once, on the first call; zTop2 135 puts the view direction's last edit one pixel higher
  // than the default.
  static const FormSpec form = [] {
    // The Typ combo's item order matches ProjectionCode: Perspective is item 0, Parallel item 1.
    FormSpec f = ToolForm("TKameraOpt", "CameraOpt", 328, 225,
                          Join({PointDirectionRows("EyePoint", "ViewDirection", 135),
                                {FormLabel("Label6", "Art", 40, 168),
                                 {QStringLiteral("Typ"),
                                  ControlKind::ComboBox,
                                  QStringLiteral("Typ"),
                                  72,
                                  168,
                                  145,
                                  21,
                                  {QStringLiteral("Perspective  "), QStringLiteral("Parallel")}}},
                                OKCancel(232, 64, 104)}));
    // An ordinary sizeable window; 328 x 225 is its outer size.
    f.ClientSize = false;
    f.ToolWindow = false;
    return f;
  }();
  return form;
}

tcamera::tcamera(tVector EyePoint, tVector ViewDirection, tVector Right, tVector Up)
  : tBody(okCamera, KameraOptForm), Right(Right), Up(Up), ViewDirection(ViewDirection), EyePoint(EyePoint)
{
  // The frame reaches HalfHeight along Up on both sides of the view direction's tip.
  HalfHeight = 1.0L;
  Projection = prPerspective;
  // A zero Up is derived as Right × ViewDirection; for NewCamera's Right (1,0,0) and direction
  // (0,1,0) this gives (0,0,1).
  if (this->Up == NullVec)
    VecCross(this->Right, this->ViewDirection, this->Up);
  VecNormalize(this->Up);
  VecNormalize(this->Right);
}

// The eye sits at the origin and looks along +y, with right along +x; Up is left zero so the
// constructor derives it.
std::unique_ptr<tBody> NewCamera() { return std::make_unique<tcamera>(NullVec, YVec, XVec, NullVec); }

FieldComplaint CameraLoaded(tBody& body) { return static_cast<tcamera&>(body).Loaded(); }

// Half the picture frame the camera draws is HalfHeight along Up, at the view direction's tip.
void tcamera::AddSideBounds(SideBounds& b) const
{
  // Only y and z count here, because the side view maps y to screen x and z to screen y.
  const Ext tipY = Ext(EyePoint.y) + ViewDirection.y;
  const Ext tipZ = Ext(EyePoint.z) + ViewDirection.z;
  b.Add(EyePoint.y, EyePoint.z);
  b.Add(tipY + Ext(Up.y) * HalfHeight, tipZ + Ext(Up.z) * HalfHeight);
  b.Add(tipY - Ext(Up.y) * HalfHeight, tipZ - Ext(Up.z) * HalfHeight);
}

// The eye: a point.
BodyBounds tcamera::Bounds() const { return {BodyBounds::Form::Ball, Vec3d::Of(EyePoint), 0}; }

BodyFields tcamera::Fields()
{
  BodyField right = VectorField("right", Right);
  right.NonZero = true;
  BodyField up = VectorField("up", Up);
  up.NonZero = true;
  // It is optional because Loaded fills in a missing Up.
  up.Optional = true;
  BodyField projection{"projection"};
  projection.Choice = &Projection;
  // Only the Typ combo; the other two edit slots stay null.
  projection.Edits = {"Typ", nullptr, nullptr};
  projection.Names = kProjectionNames;
  projection.NameCount = 2;
  // ApplyProperties relies on this order: 0 is the eye, 1 the direction, 4 the projection.
  return {VectorField("eyePoint", EyePoint, kFirstXYZ), VectorField("viewDirection", ViewDirection, kSecondXYZ), right,
          up, projection};
}

bool tcamera::UpFor(tVector Direction, tVector& NewUp) const
{
  // The product is zero when Direction is zero or parallel to Right.
  VecCross(Right, Direction, NewUp);
  if (NewUp == NullVec)  // zero or along Right: no picture plane
    return false;
  VecNormalize(NewUp);
  return true;
}

void tcamera::PictureRay(Scalar p, Scalar q, tRay& Ray) const
{
  tVector v;
  // Here v = p·Right + q·Up + ViewDirection, so p = q = 0 gives the ray from the eye straight
  // along ViewDirection.
  if (Projection == prPerspective) {
    // Perspective: through the picture plane at EyePoint + ViewDirection.
    VecLinComb(Right, Up, p, q, v);
    VecAdd(v, ViewDirection, v);
    VecNormalize(v);
    Ray.Dir = v;
    Ray.Origin = EyePoint;
  } else if (Projection == prParallel) {
    // Parallel: the picture plane passes through the eye.
    VecLinComb(Right, Up, p, q, v);
    VecAdd(v, EyePoint, v);
    tVector d = ViewDirection;
    VecNormalize(d);
    Ray.Origin = v;
    Ray.Dir = d;
  }
}

void tcamera::Draw()
{
  const tViewOpt& v = *ViewOpt;
  // The drawing is a triangle: the frame's top, the eye, the frame's bottom, then back to the top.
  tVector center, top, bottom;
  VecAdd(EyePoint, ViewDirection, center);
  VecAlong(Up, center, HalfHeight, top);
  VecAlong(Up, center, -Ext(HalfHeight), bottom);
  TCanvas& canvas = Canvas();
  canvas.MoveTo(ScreenX(v, top.y), ScreenY(v, top.z));
  canvas.LineTo(ScreenX(v, EyePoint.y), ScreenY(v, EyePoint.z));
  canvas.LineTo(ScreenX(v, bottom.y), ScreenY(v, bottom.z));
  canvas.LineTo(ScreenX(v, top.y), ScreenY(v, top.z));
}

bool tcamera::HitTest(int X, int Y)
{
  // The pixel becomes a side-view point with x set to 0.
  const tVector P = Vec(0.0L, SceneY(*ViewOpt, X), SceneZ(*ViewOpt, Y));
  tVector D, E;
  VecSub(P, EyePoint, D);
  VecAdd(Up, ViewDirection, E);
  const Scalar lenD = VecLength(D);
  const Scalar lenE = VecLength(E);
  // A pixel farther from the eye than the frame corner Up + ViewDirection misses.
  if (lenD > lenE)
    return false;
  // The eye pixel itself has no direction; it picks the camera.
  if (Ext(lenD) == 0.0L)
    return true;
  // Inside when the pixel's angle to the view direction is smaller than that of Up + ViewDirection.
  const Scalar lenV = VecLength(ViewDirection);
  // a and b are cosines, so a larger cosine means a smaller angle. With direction (0,1,0) and Up
  // (0,0,1), a = 1/√2 ≈ 0.707; a pixel at D = (0,1,0.5) gives b ≈ 0.894, which is greater, so it
  // hits.
  const Scalar a = Div(VecDot(ViewDirection, E), Ext(lenV) * lenE);
  const Scalar b = Div(VecDot(ViewDirection, D), Ext(lenV) * lenD);
  return a < b;
}

std::vector<DragHandle> tcamera::Handles() const
{
  const tViewOpt& v = *ViewOpt;
  tVector tip;
  VecAdd(EyePoint, ViewDirection, tip);
  // The eye comes last: it wins where both reach.
  return {{ScreenX(v, tip.y), ScreenY(v, tip.z), dmDirection}, {ScreenX(v, EyePoint.y), ScreenY(v, EyePoint.z), dmEye}};
}

QString tcamera::DragTo(int Mode, int X, int Y)
{
  const tViewOpt& v = *ViewOpt;
  if (Mode == dmEye) {
    // Only the eye moves; the tip follows because the direction vector stays the same.
    MoveToPointer(EyePoint, v, X, Y);
  } else if (Mode == dmDirection) {
    // The direction keeps its x; only y and z follow the pointer.
    tVector Direction = ViewDirection;
    Direction.y = SceneY(v, X) - EyePoint.y;
    Direction.z = SceneZ(v, Y) - EyePoint.z;
    tVector NewUp;
    // When the direction is refused, the message is returned and neither ViewDirection nor Up
    // changes.
    if (!UpFor(Direction, NewUp))
      return QStringLiteral("The view direction (%1; %2; %3) runs along the camera's right axis "
                            "(%4; %5; %6), so it spans no picture. The camera keeps its view direction.")
        .arg(FloatToStr(Direction.x), FloatToStr(Direction.y), FloatToStr(Direction.z), FloatToStr(Right.x),
             FloatToStr(Right.y), FloatToStr(Right.z));
    ViewDirection = Direction;
    Up = NewUp;
  }
  return {};
}

void tcamera::ApplyProperties()
{
  TPropertiesWindow& window = PropertiesWindow(Form());
  ApplyWithRedraw(*this, window, [&] {
    BodyFields fields = Fields();
    // The eye point is read on its own, before the direction is checked.
    ReadFields(window, {fields[0]});
    // The direction goes into a copy, so a refused value never reaches ViewDirection; the
    // projection is read in the same pass.
    tVector Direction = ViewDirection;
    fields[1].Vector = &Direction;
    ReadFields(window, {fields[1], fields[4]});
    tVector NewUp;
    // The message quotes the text as typed in the second row's edits.
    if (!UpFor(Direction, NewUp))
      throw EUserError(QStringLiteral("The view direction (%1; %2; %3) is zero or runs along the camera's right "
                                      "axis (%4; %5; %6), so it spans no picture; type another view direction. "
                                      "The camera keeps its view direction.")
                         .arg(window.Text(QStringLiteral("XVal2")), window.Text(QStringLiteral("YVal2")),
                              window.Text(QStringLiteral("ZVal2")), FloatToStr(Right.x), FloatToStr(Right.y),
                              FloatToStr(Right.z)));
    ViewDirection = Direction;
    Up = NewUp;
  });
}

FieldComplaint tcamera::Loaded()
{
  tVector cross;
  VecCross(Right, ViewDirection, cross);
  if (cross == NullVec)
    return {"viewDirection", QStringLiteral("must not be zero or parallel to \"right\"")};
  // Normalised as a new camera does, so the same axes too large to compute with fail alike.
  tVector up = Up;
  tVector right = Right;
  if (up == NullVec)
    VecCross(right, ViewDirection, up);
  VecNormalize(up);
  VecNormalize(right);
  // Only a missing Up is replaced; the normalised copies otherwise serve just to run the same
  // computation, and Right stays as read.
  if (Up == NullVec)
    Up = up;
  return {};
}
