#include "objects/Sphere.h"

#include "objects/BodyEditing.h"
#include "objects/Roots.h"

namespace {

enum : int { dmNone = 0, dmRadius = 1, dmCenter = 3 };

}  // namespace

const FormSpec& KugelOptForm()
{
  static const FormSpec form = [] {
    FormSpec f;
    f.ClassName = QStringLiteral("TKugelOpt");
    f.Caption = QStringLiteral("SpherOpt");
    f.Width = 297;
    f.Height = 117;
    f.ClientSize = true;
    f.ToolWindow = true;
    f.Controls = {
      {QStringLiteral("Mitte"), ControlKind::Label, QStringLiteral("Cent."), 16, 8},
      {QStringLiteral("X"), ControlKind::Label, QStringLiteral("X"), 56, 8},
      {QStringLiteral("Y"), ControlKind::Label, QStringLiteral("Y"), 56, 32},
      {QStringLiteral("Z"), ControlKind::Label, QStringLiteral("Z"), 56, 56},
      {QStringLiteral("Radius"), ControlKind::Label, QStringLiteral("Radius"), 16, 88},
      {QStringLiteral("XVal"), ControlKind::Edit, QStringLiteral("0"), 72, 8, 121, 21},
      {QStringLiteral("YVal"), ControlKind::Edit, QStringLiteral("0"), 72, 32, 121, 21},
      {QStringLiteral("ZVal"), ControlKind::Edit, QStringLiteral("0"), 72, 56, 121, 21},
      {QStringLiteral("RadVal"), ControlKind::Edit, QStringLiteral("1"), 72, 88, 121, 21},
      {QStringLiteral("OK"), ControlKind::Button, QStringLiteral("OK"), 208, 24, 75, 25, {}, true},
      {QStringLiteral("Abbrechen"), ControlKind::Button, QStringLiteral("Cancel   "), 208, 64, 75, 25},
    };
    return f;
  }();
  return form;
}

tSphere::tSphere(tVector Center, Scalar Radius) : Center(Center), Radius(Radius)
{
  Kind = okSphere;
  DragMode = dmNone;
  Changed = false;
}

int tSphere::Intersect(tRay Ray)
{
  const tVector& D = Ray.Dir;

  // Origin relative to the centre.
  tVector O;
  VecSub(Ray.Origin, Center, O);
  Scalar t1 = 0.0L;
  Scalar t2 = 0.0L;

  // Solve |O + t D|^2 = Radius^2; every coefficient is stored before it is used.
  const Scalar a = (Ext(D.x) * D.x + Ext(D.y) * D.y) + Ext(D.z) * D.z;
  if (Ext(a) == 0.0L)  // a direction too short to store its square: no defined ray
    return 0;
  const Scalar b = ((2 * Ext(O.x)) * D.x + (2 * Ext(O.y)) * D.y) + (2 * Ext(O.z)) * D.z;
  const Scalar c = ((Ext(O.x) * O.x + Ext(O.y) * O.y) + Ext(O.z) * O.z) - Ext(Radius) * Radius;
  const Scalar Disc = Ext(b) * b - (4 * Ext(a)) * c;
  // Two points: the nearer when it lies ahead, else the farther (the exit from inside).
  int Count = QuadraticRoots(a, b, c, Disc, t1, t2);
  PreferAhead(Count, t1, t2);
  // The chosen point behind the origin (or on it): the ball lies behind the ray. It is still written.
  if (Count > 0 && !Ahead(t1))
    Count = 0;

  tVector Hit;
  VecAlong(D, O, t1, Hit);
  VecAdd(Hit, Center, Hit);
  tVector N;
  VecSub(Hit, Center, N);
  // Only a ball of radius 0 puts the point on its centre: no surface there.
  if (N == NullVec)
    return MissFacing(*this, Ray.Origin, D);
  VecNormalize(N);
  HitPoint = Hit;
  Normal = N;
  return Count;
}

void tSphere::GetNormal(tVector& N) { N = Normal; }

void tSphere::Draw()
{
  const tViewOpt& v = *ViewOpt;
  // Each edge from its own coordinate; the canvas takes the corners in either order.
  Canvas().Ellipse(ScreenX(v, Center.y, -Ext(Radius)), ScreenY(v, Center.z, Radius),
                   ScreenX(v, Center.y, Radius), ScreenY(v, Center.z, -Ext(Radius)));
}

void tSphere::DrawHandles()
{
  const tViewOpt& v = *ViewOpt;
  const int cx = ScreenX(v, Center.y);
  DrawHandle(cx, ScreenY(v, Center.z), Canvas());
  DrawHandle(cx, ScreenY(v, Center.z, Radius), Canvas());
}

bool tSphere::HitTest(int X, int Y)
{
  // The bounding square, not the circle; no pixel tolerance.
  const Ext y = SceneY(*ViewOpt, X);
  const Ext z = SceneZ(*ViewOpt, Y);
  return Ext(Center.y) - Radius < y && y < Ext(Center.y) + Radius && Ext(Center.z) - Radius < z &&
         z < Ext(Center.z) + Radius;
}

bool tSphere::MouseAction(int X, int Y, int Phase)
{
  const tViewOpt& v = *ViewOpt;
  const int cx = ScreenX(v, Center.y);
  const int cy = ScreenY(v, Center.z);
  const int ry = ScreenY(v, Center.z, Radius);

  // Release and preview share the change; only the radius's vertical position counts.
  const auto apply = [&](int mode) {
    if (mode == dmRadius) {
      DragSize(Radius, SceneZ(v, Y) - Center.z);
    } else if (mode == dmCenter) {
      Center.y = SceneY(v, X);
      Center.z = SceneZ(v, Y);
    }
  };

  // The centre comes last: it wins where both handles reach.
  const DragHandle handles[] = {{cx, ry, dmRadius}, {cx, cy, dmCenter}};
  return EditByMouse(*this, X, Y, Phase, handles, apply, Radius, Center);
}

void tSphere::ShowProperties()
{
  TPropertiesWindow& window = PropertiesWindow(KugelOptForm());
  window.BindOK(this, [this] { ApplyProperties(); });
  const EditField fields[] = {{"XVal", &Center.x}, {"YVal", &Center.y}, {"ZVal", &Center.z}, {"RadVal", &Radius, "radius"}};
  ShowFields(window, fields);
  window.Show();
}

void tSphere::ApplyProperties()
{
  TPropertiesWindow& window = PropertiesWindow(KugelOptForm());
  const EditField fields[] = {{"XVal", &Center.x}, {"YVal", &Center.y}, {"ZVal", &Center.z}, {"RadVal", &Radius, "radius"}};
  ApplyWithRedraw(*this, window, [&] { ReadFields(window, fields); });
}
