#include "objects/Plane.h"

#include "objects/BodyEditing.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

enum : int { dmNone = 0, dmRefPoint = 3, dmNormal = 5 };

// Far beyond any canvas: a trace line running off to infinity still rounds to a pixel.
constexpr Ext kFarPixels = 0x1p30L;
// Magnitudes from here on round up to 2^127, which a Scalar cannot hold.
constexpr Ext kStorable = 0x1p127L - 0x1p86L;

long long RoundPixel(Ext x) { return Round(std::clamp(x, -kFarPixels, kFarPixels)); }

// The normal's direction for the paper frame and the trace line.
bool IsFlat(const tVector& N) { return std::fabs(Ext(N.z)) > 0.5L; }

}  // namespace

const FormSpec& EbenenOptForm()
{
  static const FormSpec form = [] {
    FormSpec f;
    f.ClassName = QStringLiteral("TEbenenOpt");
    f.Caption = QStringLiteral("PlaneOpt ");
    f.Width = 315;
    f.Height = 162;
    f.ClientSize = true;
    f.ToolWindow = true;
    f.Controls = {
      {QStringLiteral("Label4"), ControlKind::Label, QStringLiteral("Refer. Point"), 8, 8},
      {QStringLiteral("X"), ControlKind::Label, QStringLiteral("X"), 80, 8},
      {QStringLiteral("Y"), ControlKind::Label, QStringLiteral("Y"), 80, 32},
      {QStringLiteral("Z"), ControlKind::Label, QStringLiteral("Z"), 80, 56},
      {QStringLiteral("XVal"), ControlKind::Edit, QStringLiteral("0"), 96, 8, 121, 21},
      {QStringLiteral("YVal"), ControlKind::Edit, QStringLiteral("0"), 96, 32, 121, 21},
      {QStringLiteral("ZVal"), ControlKind::Edit, QStringLiteral("0"), 96, 56, 121, 21},
      {QStringLiteral("Label5"), ControlKind::Label, QStringLiteral("Normal "), 8, 88},
      {QStringLiteral("Label1"), ControlKind::Label, QStringLiteral("X"), 80, 88},
      {QStringLiteral("Label2"), ControlKind::Label, QStringLiteral("Y"), 80, 112},
      {QStringLiteral("Label3"), ControlKind::Label, QStringLiteral("Z"), 80, 136},
      {QStringLiteral("XVal2"), ControlKind::Edit, QStringLiteral("0"), 96, 88, 121, 21},
      {QStringLiteral("YVal2"), ControlKind::Edit, QStringLiteral("0"), 96, 112, 121, 21},
      {QStringLiteral("ZVal2"), ControlKind::Edit, QStringLiteral("0"), 96, 136, 121, 21},
      {QStringLiteral("OK"), ControlKind::Button, QStringLiteral("OK"), 232, 64, 75, 25, {}, true},
      {QStringLiteral("Abbrechen"), ControlKind::Button, QStringLiteral("Cancel   "), 232, 104, 75, 25},
    };
    return f;
  }();
  return form;
}

tPlane::tPlane(tVector RefPoint, tVector Normal) : RefPoint(RefPoint)
{
  this->Normal = Normal;  // stored as given: the menu passes a unit vector
  Kind = okPlane;
  DragMode = dmNone;
  Changed = false;
}

int tPlane::Intersect(tRay Ray)
{
  Scalar t = 0.0L;
  int hits = 0;
  const Scalar den = VecDot(Ray.Dir, Normal);
  if (Ext(den) != 0.0L) {
    tVector PO;
    VecSub(RefPoint, Ray.Origin, PO);
    t = Div(VecDot(Normal, PO), VecDot(Normal, Ray.Dir));
    hits = 1;
  }
  if (t < 0.0L)  // behind the origin; t = 0 (starting on the plane) is a hit
    hits = 0;
  // Written also without a hit: the origin when parallel, else the point on the ray's line.
  VecAlong(Ray.Dir, Ray.Origin, t, HitPoint);
  return hits;
}

void tPlane::GetNormal(tVector& N) { N = Normal; }

bool tPlane::Trace(Scalar& k, Scalar& s, bool& flat) const
{
  const tVector& P = RefPoint;
  const tVector& N = Normal;
  const Ext zoom = ViewOpt->Zoom;
  flat = IsFlat(N);
  Ext kx, sx;
  if (flat) {
    kx = Div(-Ext(N.y), N.z);
    if (std::fabs(kx) >= kStorable)
      return false;
    k = kx;
    // Relative to the view's centre (0 until the view is panned or framed).
    sx = zoom * ((Ext(P.z) - ViewOpt->CenterZ) - Ext(k) * (Ext(P.y) - ViewOpt->CenterY));
  } else {
    // A normal along x with no y part cuts the view in no line.
    if (Ext(N.y) == 0.0L)
      return false;
    kx = Div(-Ext(N.z), N.y);
    if (std::fabs(kx) >= kStorable)
      return false;
    k = kx;
    sx = zoom * ((Ext(P.y) - ViewOpt->CenterY) - Ext(k) * (Ext(P.z) - ViewOpt->CenterZ));
  }
  if (std::fabs(sx) >= kStorable)
    return false;
  s = sx;
  return true;
}

void tPlane::Draw()
{
  Scalar k, s;
  bool flat;
  if (!Trace(k, s, flat))
    return;
  const int W = ViewOpt->Width;
  const int H = ViewOpt->Height;
  TCanvas& canvas = Canvas();
  if (flat) {
    canvas.MoveTo(0, int(H / 2 - RoundPixel(Ext(s) - Ext(k) * W * 0.5L)));
    canvas.LineTo(W, int(H / 2 - RoundPixel(Ext(s) + Ext(k) * W * 0.5L)));
  } else {
    canvas.MoveTo(int(W / 2 + RoundPixel(Ext(s) + Ext(k) * H * 0.5L)), 0);
    canvas.LineTo(int(W / 2 + RoundPixel(Ext(s) - Ext(k) * H * 0.5L)), H);
  }
}

void tPlane::DrawHandles()
{
  const tViewOpt& v = *ViewOpt;
  DrawHandle(ScreenX(v, RefPoint.y), ScreenY(v, RefPoint.z), Canvas());
  // The tip's coordinate is summed before the view centre is taken off.
  DrawHandle(ScreenX(v, Ext(RefPoint.y) + Normal.y), ScreenY(v, Ext(RefPoint.z) + Normal.z), Canvas());
}

bool tPlane::HitTest(int X, int Y)
{
  Scalar k, s;
  bool flat;
  if (!Trace(k, s, flat))
    return false;
  const int W = ViewOpt->Width;
  const int H = ViewOpt->Height;
  // Measured along the screen axis the line is walked across.
  if (flat) {
    const long long yl = H / 2 - RoundPixel(Ext(s) + Ext(k) * (X - W * 0.5L));
    return yl - 3 < Y && Y < yl + 3;
  }
  const long long xl = W / 2 + RoundPixel(Ext(s) + Ext(k) * (H * 0.5L - Y));
  return xl - 3 < X && X < xl + 3;
}

bool tPlane::MouseAction(int X, int Y, int Phase)
{
  const tViewOpt& v = *ViewOpt;
  const int rx = ScreenX(v, RefPoint.y);
  const int ry = ScreenY(v, RefPoint.z);
  const int nx = ScreenX(v, RefPoint.y, Normal.y);
  const int ny = ScreenY(v, RefPoint.z, Normal.z);

  // The normal the pointer would give; false when it has no direction.
  const auto draggedNormal = [&](tVector& N) {
    N = Normal;
    N.y = SceneY(v, X) - RefPoint.y;
    N.z = SceneZ(v, Y) - RefPoint.z;
    if (N == NullVec)
      return false;
    VecNormalize(N);
    return true;
  };

  switch (Phase) {
  case 0:
    Changed = true;
    if (InHandle(X, Y, nx, ny))
      DragMode = dmNormal;
    if (InHandle(X, Y, rx, ry))  // tested last: the reference point wins where both reach
      DragMode = dmRefPoint;
    break;
  case 1: {
    const int mode = DragMode;
    DragMode = dmNone;  // the drag ends with the release, also when it is refused
    if (mode == dmNormal) {
      tVector N;
      if (!draggedNormal(N))
        throw EUserError(QStringLiteral("The normal of a plane cannot be dragged onto its reference point: "
                                        "a normal of length 0 has no direction. The normal stays as it was."));
      Normal = N;
    } else if (mode == dmRefPoint) {
      RefPoint.y = SceneY(v, X);
      RefPoint.z = SceneZ(v, Y);
    }
    break;
  }
  case 2:
    if (DragMode == dmNormal) {
      tVector N;
      if (draggedNormal(N))  // a normal without direction has no line to preview
        PreviewDrag(*this, [&] { Normal = N; }, Normal, RefPoint);
    } else if (DragMode == dmRefPoint) {
      PreviewDrag(*this, [&] {
        RefPoint.y = SceneY(v, X);
        RefPoint.z = SceneZ(v, Y);
      }, Normal, RefPoint);
    }
    break;
  default:
    break;
  }
  return DragMode != dmNone;
}

void tPlane::ShowProperties()
{
  TPropertiesWindow& window = PropertiesWindow(EbenenOptForm());
  window.BindOK(this, [this] { ApplyProperties(); });
  const EditField fields[] = {{"XVal", &RefPoint.x}, {"YVal", &RefPoint.y}, {"ZVal", &RefPoint.z},
                              {"XVal2", &Normal.x},  {"YVal2", &Normal.y},  {"ZVal2", &Normal.z}};
  ShowFields(window, fields);
  window.Show();
}

void tPlane::ApplyProperties()
{
  TPropertiesWindow& window = PropertiesWindow(EbenenOptForm());
  const EditField point[] = {{"XVal", &RefPoint.x}, {"YVal", &RefPoint.y}, {"ZVal", &RefPoint.z}};
  ReadFields(window, point);
  // The normal is taken whole: a bad or zero entry leaves the previous unit normal.
  tVector N = Normal;
  const EditField normal[] = {{"XVal2", &N.x}, {"YVal2", &N.y}, {"ZVal2", &N.z}};
  ReadFields(window, normal);
  if (N == NullVec)
    throw EUserError(QStringLiteral("The normal (%1; %2; %3) has length 0 and no direction; "
                                    "type a normal that is not zero. The plane keeps its normal.")
                       .arg(window.Text(QStringLiteral("XVal2")), window.Text(QStringLiteral("YVal2")),
                            window.Text(QStringLiteral("ZVal2"))));
  VecNormalize(N);
  Normal = N;
  window.Hide();
}

void tPlane::UpdateFrame()
{
  const tVector P = RefPoint;
  const tVector N = Normal;
  if (frameValid_ && std::memcmp(&P, &frameRef_, sizeof P) == 0 && std::memcmp(&N, &frameNormal_, sizeof N) == 0)
    return;
  frameValid_ = false;
  // The hit point is borrowed for the frame and given back, also on an error.
  struct Restore {
    tVector& target;
    tVector value;
    ~Restore() { target = value; }
  } restore{HitPoint, HitPoint};

  // Frame: e1 along the auxiliary axis projected into the plane, e2 across it.
  const tVector A = IsFlat(N) ? YVec : ZVec;
  tRay ray;
  ray.Dir = N;
  VecAdd(P, A, ray.Origin);
  tPlane::Intersect(ray);  // its count does not matter: only the projected point
  VecSub(HitPoint, P, e1_);
  VecNormalize(e1_);
  VecCross(e1_, N, e2_);
  VecNormalize(e2_);
  frameRef_ = P;
  frameNormal_ = N;
  frameValid_ = true;
}

void tPlane::PaperCoords(Scalar& U, Scalar& V)
{
  UpdateFrame();
  tVector d;
  VecSub(HitPoint, RefPoint, d);
  U = VecDot(d, e2_);
  V = VecDot(d, e1_);
}
