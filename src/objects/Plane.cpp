#include "objects/Plane.h"

#include "objects/BodyForms.h"
#include "objects/Kinds.h"
#include "objects/SideView.h"
#include "platform/Errors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

enum : int { dmRefPoint = 3, dmNormal = 5 };

// Magnitudes from here on round up to 2^127, which a Scalar cannot hold.
constexpr Ext kStorable = Scalar::Limit - 0x1p86L;

long long RoundPixel(Ext x) { return Round(std::clamp(x, -FarPixels, FarPixels)); }

// The normal's direction for the paper frame and the trace line.
bool IsFlat(const tVector& N) { return std::fabs(Ext(N.z)) > 0.5L; }

}  // namespace

const FormSpec& EbenenOptForm()
{
  static const FormSpec form = ToolForm("TEbenenOpt", "PlaneOpt ", 315, 162,
                                        Join({PointDirectionRows("Refer. Point", "Normal "), OKCancel(232, 64, 104)}));
  return form;
}

tPlane::tPlane(tVector RefPoint, tVector Normal) : tSurfaceBody(okPlane, EbenenOptForm), RefPoint(RefPoint)
{
  this->Normal = Normal;  // stored as given: the menu passes a unit vector
}

std::unique_ptr<tBody> NewPlane() { return std::make_unique<tPlane>(NullVec, ZVec); }

// A line across the view: its point counts.
void tPlane::AddSideBounds(SideBounds& b) const { b.Add(RefPoint.y, RefPoint.z); }

BodyBounds tPlane::Bounds() const
{
  BodyBounds b{BodyBounds::Form::Flat, Vec3d::Of(RefPoint), 0};
  b.Normal = Vec3d::Of(Normal);
  return b;
}

BodyFields tPlane::Fields()
{
  BodyField normal = VectorField("normal", Normal, kSecondXYZ);
  normal.NonZero = true;
  return {VectorField("refPoint", RefPoint, kFirstXYZ), normal};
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

std::vector<DragHandle> tPlane::Handles() const
{
  const tViewOpt& v = *ViewOpt;
  // The reference point comes last: it wins where both reach.
  return {{ScreenX(v, RefPoint.y, Normal.y), ScreenY(v, RefPoint.z, Normal.z), dmNormal},
          {ScreenX(v, RefPoint.y), ScreenY(v, RefPoint.z), dmRefPoint}};
}

QString tPlane::DragTo(int Mode, int X, int Y)
{
  const tViewOpt& v = *ViewOpt;
  if (Mode == dmNormal) {
    tVector N = Normal;
    N.y = SceneY(v, X) - RefPoint.y;
    N.z = SceneZ(v, Y) - RefPoint.z;
    if (N == NullVec)
      return QStringLiteral("The normal of a plane cannot be dragged onto its reference point: "
                            "a normal of length 0 has no direction. The normal stays as it was.");
    VecNormalize(N);
    Normal = N;
  } else if (Mode == dmRefPoint) {
    MoveToPointer(RefPoint, v, X, Y);
  }
  return {};
}

void tPlane::ApplyProperties()
{
  TPropertiesWindow& window = PropertiesWindow(Form());
  BodyFields fields = Fields();
  ReadFields(window, {fields[0]});
  // The normal is taken whole: a bad or zero entry leaves the previous unit normal.
  tVector N = Normal;
  fields[1].Vector = &N;
  ReadFields(window, {fields[1]});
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
