#include "objects/Ellipsoid.h"

#include "objects/BodyEditing.h"
#include "objects/Roots.h"

namespace {

enum : int { dmNone = 0, dmCenter = 3, dmTop = 6, dmRight = 7 };

// 1/r² of a semi-axis, stored. False for a semi-axis so short (0 included) that
// the ellipsoid is flat along it and 1/r² cannot be stored.
bool InverseSquare(Scalar r, Scalar& q)
{
  constexpr Ext MinSquare = 1.0L / (Scalar::Limit / 2);  // keeps 1/r² clear of the overflow
  const Ext square = Ext(r) * r;
  if (!(square > MinSquare))
    return false;
  q = Div(1.0L, square);
  return true;
}

// The edits of TEllipsOpt and the fields they show, in reading order.
template <class Use>
void WithFields(tEllips& e, Use use)
{
  const EditField fields[] = {{"XVal", &e.Center.x},  {"YVal", &e.Center.y},    {"ZVal", &e.Center.z},
                              {"XRadVal", &e.RadiusX, "x semi-axis"}, {"YRadVal", &e.RadiusY, "y semi-axis"},
                              {"ZRadVal", &e.RadiusZ, "z semi-axis"}};
  use(fields);
}

}  // namespace

const FormSpec& EllipsOptForm()
{
  static const FormSpec form = [] {
    FormSpec f;
    f.ClassName = QStringLiteral("TEllipsOpt");
    f.Caption = QStringLiteral("EllipsOpt");
    f.Width = 296;
    f.Height = 167;
    f.ClientSize = true;
    f.ToolWindow = true;
    f.Controls = {
      {QStringLiteral("Mitte"), ControlKind::Label, QStringLiteral("Cent."), 16, 8},
      {QStringLiteral("X"), ControlKind::Label, QStringLiteral("X"), 56, 8},
      {QStringLiteral("Y"), ControlKind::Label, QStringLiteral("Y"), 56, 32},
      {QStringLiteral("Z"), ControlKind::Label, QStringLiteral("Z"), 56, 56},
      {QStringLiteral("Radius"), ControlKind::Label, QStringLiteral("Radii "), 16, 88},
      {QStringLiteral("Label1"), ControlKind::Label, QStringLiteral("X"), 56, 88},
      {QStringLiteral("Label2"), ControlKind::Label, QStringLiteral("Y"), 56, 112},
      {QStringLiteral("Label3"), ControlKind::Label, QStringLiteral("Z"), 56, 136},
      {QStringLiteral("XVal"), ControlKind::Edit, QStringLiteral("0"), 72, 8, 121, 21},
      {QStringLiteral("YVal"), ControlKind::Edit, QStringLiteral("0"), 72, 32, 121, 21},
      {QStringLiteral("ZVal"), ControlKind::Edit, QStringLiteral("0"), 72, 56, 121, 21},
      {QStringLiteral("XRadVal"), ControlKind::Edit, QStringLiteral("1"), 72, 88, 121, 21},
      {QStringLiteral("YRadVal"), ControlKind::Edit, QStringLiteral("1"), 72, 112, 121, 21},
      {QStringLiteral("ZRadVal"), ControlKind::Edit, QStringLiteral("1"), 72, 136, 121, 21},
      {QStringLiteral("OK"), ControlKind::Button, QStringLiteral("OK"), 208, 24, 75, 25, {}, true},
      {QStringLiteral("Abbrechen"), ControlKind::Button, QStringLiteral("Cancel   "), 208, 64, 75, 25},
    };
    return f;
  }();
  return form;
}

tEllips::tEllips(tVector Center, Scalar RadiusX, Scalar RadiusY, Scalar RadiusZ)
  : Center(Center), RadiusX(RadiusX), RadiusY(RadiusY), RadiusZ(RadiusZ)
{
  Kind = okEllipsoid;
  DragMode = dmNone;
  Changed = false;
}

int tEllips::Intersect(tRay Ray)
{
  // The 1/r² terms come first, for every ray.
  Scalar qx, qy, qz;
  const bool flat = !(InverseSquare(RadiusX, qx) && InverseSquare(RadiusY, qy) && InverseSquare(RadiusZ, qz));

  const tVector& D = Ray.Dir;
  // No direction: no ray, and nothing is written. A vertical ray is tested like any other.
  if (Ext(D.x) == 0.0L && Ext(D.y) == 0.0L && Ext(D.z) == 0.0L)
    return 0;
  if (flat)
    return MissFacing(*this, Ray.Origin, D);

  tVector S;
  VecSub(Ray.Origin, Center, S);
  Scalar t1 = 0.0L;
  Scalar t2 = 0.0L;

  // Solve qx (S.x + t D.x)² + qy (S.y + t D.y)² + qz (S.z + t D.z)² = 1.
  const Scalar a = Ext(qx) * (Ext(D.x) * D.x) + Ext(qy) * (Ext(D.y) * D.y) + Ext(qz) * (Ext(D.z) * D.z);
  const Scalar b = 2 * Ext(qx) * S.x * D.x + 2 * Ext(qy) * S.y * D.y + 2 * Ext(qz) * S.z * D.z;
  const Scalar c =
    Ext(qx) * (Ext(S.x) * S.x) + Ext(qy) * (Ext(S.y) * S.y) + Ext(qz) * (Ext(S.z) * S.z) - 1;
  const Scalar disc = Ext(b) * b - 4 * Ext(a) * c;
  int hits = QuadraticRoots(a, b, c, disc, t1, t2);
  PreferAhead(hits, t1, t2);
  // The chosen point behind the origin (or on it): the body lies behind the ray. It is still written.
  if (hits > 0 && !Ahead(t1))
    hits = 0;

  // Written on misses too; the normal is the gradient of the ellipsoid's equation.
  VecAlong(D, S, t1, HitPoint);
  VecAdd(HitPoint, Center, HitPoint);
  VecSub(HitPoint, Center, Normal);
  Normal.x = Ext(Normal.x) * qx;
  Normal.y = Ext(Normal.y) * qy;
  Normal.z = Ext(Normal.z) * qz;
  NormalizeOrFace(Normal, D);
  return hits;
}

void tEllips::GetNormal(tVector& N) { N = Normal; }

void tEllips::Draw()
{
  const tViewOpt& v = *ViewOpt;
  // The canvas takes the corners in either order, so negative semi-axes draw alike.
  Canvas().Ellipse(ScreenX(v, Ext(Center.y) + RadiusY), ScreenY(v, Ext(Center.z) + RadiusZ),
                   ScreenX(v, Ext(Center.y) - RadiusY), ScreenY(v, Ext(Center.z) - RadiusZ));
}

void tEllips::DrawHandles()
{
  const tViewOpt& v = *ViewOpt;
  const int cx = ScreenX(v, Center.y);
  const int cy = ScreenY(v, Center.z);
  DrawHandle(cx, cy, Canvas());
  DrawHandle(cx, ScreenY(v, Ext(Center.z) + RadiusZ), Canvas());
  DrawHandle(ScreenX(v, Ext(Center.y) + RadiusY), cy, Canvas());
}

bool tEllips::HitTest(int X, int Y)
{
  // The bounding rectangle of the drawn ellipse, corners included.
  const Ext y = SceneY(*ViewOpt, X);
  const Ext z = SceneZ(*ViewOpt, Y);
  return Ext(Center.y) - RadiusY < y && y < Ext(Center.y) + RadiusY && Ext(Center.z) - RadiusZ < z &&
         z < Ext(Center.z) + RadiusZ;
}

bool tEllips::MouseAction(int X, int Y, int Phase)
{
  const tViewOpt& v = *ViewOpt;
  const int cx = ScreenX(v, Center.y);
  const int cy = ScreenY(v, Center.z);
  const int top = ScreenY(v, Ext(Center.z) + RadiusZ);
  const int right = ScreenX(v, Ext(Center.y) + RadiusY);

  // Release and preview share the change; RadiusX is never dragged.
  const auto apply = [&](int mode) {
    if (mode == dmTop) {
      DragSize(RadiusZ, SceneZ(v, Y) - Center.z);
    } else if (mode == dmRight) {
      DragSize(RadiusY, SceneY(v, X) - Center.y);
    } else if (mode == dmCenter) {
      Center.y = SceneY(v, X);
      Center.z = SceneZ(v, Y);
    }
  };

  // A later handle wins where they overlap: centre over right over top.
  const DragHandle handles[] = {{cx, top, dmTop}, {right, cy, dmRight}, {cx, cy, dmCenter}};
  return EditByMouse(*this, X, Y, Phase, handles, apply, RadiusZ, RadiusY, Center);
}

void tEllips::ShowProperties()
{
  TPropertiesWindow& window = PropertiesWindow(EllipsOptForm());
  window.BindOK(this, [this] { ApplyProperties(); });
  WithFields(*this, [&](const auto& fields) { ShowFields(window, fields); });
  window.Show();
}

void tEllips::ApplyProperties()
{
  TPropertiesWindow& window = PropertiesWindow(EllipsOptForm());
  ApplyWithRedraw(*this, window, [&] { WithFields(*this, [&](const auto& fields) { ReadFields(window, fields); }); });
}
