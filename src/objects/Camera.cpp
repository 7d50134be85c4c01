#include "objects/Camera.h"

#include "objects/BodyEditing.h"
#include "platform/errors.h"

namespace {

enum : int { dmNone = 0, dmEye = 3, dmDirection = 4 };

}  // namespace

const FormSpec& KameraOptForm()
{
  static const FormSpec form = [] {
    FormSpec f;
    f.ClassName = QStringLiteral("TKameraOpt");
    f.Caption = QStringLiteral("CameraOpt");
    // An ordinary sizeable window; 328 x 225 is its outer size.
    f.Width = 328;
    f.Height = 225;
    f.ClientSize = false;
    f.ToolWindow = false;
    f.Controls = {
      {QStringLiteral("Label4"), ControlKind::Label, QStringLiteral("EyePoint"), 8, 8},
      {QStringLiteral("X"), ControlKind::Label, QStringLiteral("X"), 80, 8},
      {QStringLiteral("Y"), ControlKind::Label, QStringLiteral("Y"), 80, 32},
      {QStringLiteral("Z"), ControlKind::Label, QStringLiteral("Z"), 80, 56},
      {QStringLiteral("XVal"), ControlKind::Edit, QStringLiteral("0"), 96, 8, 121, 21},
      {QStringLiteral("YVal"), ControlKind::Edit, QStringLiteral("0"), 96, 32, 121, 21},
      {QStringLiteral("ZVal"), ControlKind::Edit, QStringLiteral("0"), 96, 56, 121, 21},
      {QStringLiteral("Label5"), ControlKind::Label, QStringLiteral("ViewDirection"), 8, 88},
      {QStringLiteral("Label1"), ControlKind::Label, QStringLiteral("X"), 80, 88},
      {QStringLiteral("Label2"), ControlKind::Label, QStringLiteral("Y"), 80, 112},
      {QStringLiteral("Label3"), ControlKind::Label, QStringLiteral("Z"), 80, 136},
      {QStringLiteral("XVal2"), ControlKind::Edit, QStringLiteral("0"), 96, 88, 121, 21},
      {QStringLiteral("YVal2"), ControlKind::Edit, QStringLiteral("0"), 96, 112, 121, 21},
      {QStringLiteral("ZVal2"), ControlKind::Edit, QStringLiteral("0"), 96, 135, 121, 21},
      {QStringLiteral("Label6"), ControlKind::Label, QStringLiteral("Art"), 40, 168},
      {QStringLiteral("Typ"), ControlKind::ComboBox, QStringLiteral("Typ"), 72, 168, 145, 21,
       {QStringLiteral("Perspective  "), QStringLiteral("Parallel")}},
      {QStringLiteral("OK"), ControlKind::Button, QStringLiteral("OK"), 232, 64, 75, 25, {}, true},
      {QStringLiteral("Abbrechen"), ControlKind::Button, QStringLiteral("Cancel   "), 232, 104, 75, 25},
    };
    return f;
  }();
  return form;
}

tcamera::tcamera(tVector EyePoint, tVector ViewDirection, tVector Right, tVector Up)
  : Right(Right), Up(Up), ViewDirection(ViewDirection), EyePoint(EyePoint)
{
  Kind = okCamera;
  HalfHeight = 1.0L;
  Projection = 0;
  if (this->Up == NullVec)
    VecCross(this->Right, this->ViewDirection, this->Up);
  VecNormalize(this->Up);
  VecNormalize(this->Right);
  Changed = false;
}

bool tcamera::UpFor(tVector Direction, tVector& NewUp) const
{
  VecCross(Right, Direction, NewUp);
  if (NewUp == NullVec)  // zero or along Right: no picture plane
    return false;
  VecNormalize(NewUp);
  return true;
}

void tcamera::PictureRay(Scalar p, Scalar q, tRay& Ray) const
{
  tVector v;
  if (Projection == 0) {
    // Perspective: through the picture plane at EyePoint + ViewDirection.
    VecLinComb(Right, Up, p, q, v);
    VecAdd(v, ViewDirection, v);
    VecNormalize(v);
    Ray.Dir = v;
    Ray.Origin = EyePoint;
  } else if (Projection == 1) {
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

void tcamera::DrawHandles()
{
  const tViewOpt& v = *ViewOpt;
  tVector tip;
  VecAdd(EyePoint, ViewDirection, tip);
  DrawHandle(ScreenX(v, EyePoint.y), ScreenY(v, EyePoint.z), Canvas());
  DrawHandle(ScreenX(v, tip.y), ScreenY(v, tip.z), Canvas());
}

bool tcamera::HitTest(int X, int Y)
{
  const tVector P = Vec(0.0L, SceneY(*ViewOpt, X), SceneZ(*ViewOpt, Y));
  tVector D, E;
  VecSub(P, EyePoint, D);
  VecAdd(Up, ViewDirection, E);
  const Scalar lenD = VecLength(D);
  const Scalar lenE = VecLength(E);
  if (lenD > lenE)
    return false;
  // The eye pixel itself has no direction; it picks the camera.
  if (Ext(lenD) == 0.0L)
    return true;
  // Inside when the pixel's angle to the view direction is smaller than that of Up + ViewDirection.
  const Scalar lenV = VecLength(ViewDirection);
  const Scalar a = Div(VecDot(ViewDirection, E), Ext(lenV) * lenE);
  const Scalar b = Div(VecDot(ViewDirection, D), Ext(lenV) * lenD);
  return a < b;
}

bool tcamera::MouseAction(int X, int Y, int Phase)
{
  const tViewOpt& v = *ViewOpt;
  tVector tip;
  VecAdd(EyePoint, ViewDirection, tip);
  const int dx = ScreenX(v, tip.y);
  const int dy = ScreenY(v, tip.z);
  const int ex = ScreenX(v, EyePoint.y);
  const int ey = ScreenY(v, EyePoint.z);

  // The view direction the pointer would give, with its Up; false when it has none.
  const auto draggedDirection = [&](tVector& Direction, tVector& NewUp) {
    Direction = ViewDirection;
    Direction.y = SceneY(v, X) - EyePoint.y;
    Direction.z = SceneZ(v, Y) - EyePoint.z;
    return UpFor(Direction, NewUp);
  };
  const auto moveEye = [&] {
    EyePoint.y = SceneY(v, X);
    EyePoint.z = SceneZ(v, Y);
  };

  switch (Phase) {
  case 0:
    if (InHandle(X, Y, dx, dy))
      DragMode = dmDirection;
    if (InHandle(X, Y, ex, ey))  // tested last: the eye wins where both reach
      DragMode = dmEye;
    Changed = true;
    break;
  case 1: {
    const int mode = DragMode;
    DragMode = dmNone;  // the drag ends with the release, also when it is refused
    if (mode == dmEye) {
      moveEye();
    } else if (mode == dmDirection) {
      tVector Direction, NewUp;
      if (!draggedDirection(Direction, NewUp))
        throw EUserError(QStringLiteral("The view direction (%1; %2; %3) runs along the camera's right axis "
                                        "(%4; %5; %6), so it spans no picture. The camera keeps its view direction.")
                           .arg(FloatToStr(Direction.x), FloatToStr(Direction.y), FloatToStr(Direction.z),
                                FloatToStr(Right.x), FloatToStr(Right.y), FloatToStr(Right.z)));
      ViewDirection = Direction;
      Up = NewUp;
    }
    break;
  }
  case 2:
    if (DragMode == dmEye) {
      PreviewDrag(*this, moveEye, ViewDirection, EyePoint, Up);
    } else if (DragMode == dmDirection) {
      tVector Direction, NewUp;
      if (draggedDirection(Direction, NewUp))  // a direction without picture has nothing to preview
        PreviewDrag(*this, [&] {
          ViewDirection = Direction;
          Up = NewUp;
        }, ViewDirection, EyePoint, Up);
    }
    break;
  default:
    break;
  }
  return DragMode != dmNone;
}

void tcamera::ShowProperties()
{
  TPropertiesWindow& window = PropertiesWindow(KameraOptForm());
  window.BindOK(this, [this] { ApplyProperties(); });
  const EditField fields[] = {{"XVal", &EyePoint.x},       {"YVal", &EyePoint.y},       {"ZVal", &EyePoint.z},
                              {"XVal2", &ViewDirection.x}, {"YVal2", &ViewDirection.y}, {"ZVal2", &ViewDirection.z}};
  ShowFields(window, fields);
  window.SetItemIndex(QStringLiteral("Typ"), Projection);
  window.Show();
}

void tcamera::ApplyProperties()
{
  TPropertiesWindow& window = PropertiesWindow(KameraOptForm());
  ApplyWithRedraw(*this, window, [&] {
    const EditField eye[] = {{"XVal", &EyePoint.x}, {"YVal", &EyePoint.y}, {"ZVal", &EyePoint.z}};
    ReadFields(window, eye);
    // The view direction is taken whole, so it never goes without its Up.
    tVector Direction = ViewDirection;
    const EditField direction[] = {{"XVal2", &Direction.x}, {"YVal2", &Direction.y}, {"ZVal2", &Direction.z}};
    ReadFields(window, direction);
    // Typed text that is no item keeps the projection.
    const int item = window.ItemIndex(QStringLiteral("Typ"));
    if (item >= 0)
      Projection = item;
    tVector NewUp;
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
