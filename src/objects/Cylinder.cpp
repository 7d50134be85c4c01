#include "objects/Cylinder.h"

#include "objects/BodyEditing.h"
#include "objects/Roots.h"

#include <cmath>
#include <numbers>

namespace {

enum : int { dmNone = 0, dmRadius = 1, dmCenter = 3 };

constexpr Ext Pi = std::numbers::pi_v<Ext>;

// The edits of TZylOpt and the fields they show, in reading order.
template <class Use>
void WithFields(tCyl& c, Use use)
{
  const EditField fields[] = {{"XVal", &c.Center.x}, {"YVal", &c.Center.y}, {"ZVal", &c.Center.z}, {"RadVal", &c.Radius, "radius"}};
  use(fields);
}

}  // namespace

const FormSpec& ZylOptForm()
{
  static const FormSpec form = [] {
    FormSpec f;
    f.ClassName = QStringLiteral("TZylOpt");
    f.Caption = QStringLiteral("CylOpt");
    f.Width = 292;
    f.Height = 122;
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

tCyl::tCyl(tVector Center, Scalar Radius) : Center(Center), Radius(Radius)
{
  Kind = okCylinder;
  DragMode = dmNone;
  Changed = false;
}

int tCyl::Intersect(tRay Ray)
{
  const tVector& D = Ray.Dir;
  // A ray along the axis (or no direction at all) never counts and writes nothing.
  if (Ext(D.x) == 0.0L && Ext(D.y) == 0.0L)
    return 0;
  const tVector Across = Vec(D.x, D.y, 0.0L);
  if (Ext(Radius) == 0.0L)
    return MissFacing(*this, Ray.Origin, Across);

  tVector S;
  VecSub(Ray.Origin, Center, S);
  Scalar t1 = 0.0L;
  Scalar t2 = 0.0L;

  // Solve |S + t D|^2 = R^2 across the axis; a, b, c stay unstored, only disc is stored.
  const Ext a = Ext(D.x) * D.x + Ext(D.y) * D.y;
  const Ext b = 2 * Ext(D.x) * S.x + 2 * Ext(D.y) * S.y;
  const Ext c = Ext(S.x) * S.x + Ext(S.y) * S.y - Ext(Radius) * Radius;
  const Scalar disc = b * b - 4 * a * c;
  int hits = QuadraticRoots(a, b, c, disc, t1, t2);
  PreferAhead(hits, t1, t2);
  // The chosen root behind the origin (or on it), a lone tangent root too: the cylinder lies behind the ray.
  if (hits > 0 && !Ahead(t1))
    hits = 0;

  // Written on misses too; the normal is horizontal, away from the axis.
  VecAlong(D, S, t1, HitPoint);
  VecAdd(HitPoint, Center, HitPoint);
  VecSub(HitPoint, Center, Normal);
  Normal.z = 0.0L;
  NormalizeOrFace(Normal, Across);
  return hits;
}

void tCyl::GetNormal(tVector& N) { N = Normal; }

void tCyl::PaperCoords(Scalar& U, Scalar& V)
{
  V = Ext(HitPoint.z) - Center.z;
  const Scalar dx = Ext(HitPoint.x) - Center.x;
  const Scalar dy = Ext(HitPoint.y) - Center.y;
  // The angle from +x toward +y, in (-pi, pi]; the seam lies on the -x side.
  Scalar theta;
  if (HitPoint.x == Center.x)
    theta = Pi / 2;
  else
    theta = std::atan(std::fabs(Div(dy, dx)));
  if (dx < 0.0L && dy < 0.0L)
    theta = Ext(theta) - Pi;
  if (dx >= 0.0L && dy < 0.0L)
    theta = -Ext(theta);
  if (dx < 0.0L && dy >= 0.0L)
    theta = Pi - theta;
  U = Ext(theta) * std::fabs(Ext(Radius));
}

void tCyl::Draw()
{
  const tViewOpt& v = *ViewOpt;
  TCanvas& canvas = Canvas();
  const int left = ScreenX(v, Ext(Center.y) - Radius);
  const int right = ScreenX(v, Ext(Center.y) + Radius);
  canvas.MoveTo(left, 0);
  canvas.LineTo(left, v.Height);
  canvas.MoveTo(right, 0);
  canvas.LineTo(right, v.Height);
}

void tCyl::DrawHandles()
{
  const tViewOpt& v = *ViewOpt;
  const int cy = ScreenY(v, Center.z);
  DrawHandle(ScreenX(v, Center.y), cy, Canvas());
  DrawHandle(ScreenX(v, Ext(Center.y) + Radius), cy, Canvas());
}

bool tCyl::HitTest(int X, int)
{
  // The band between the two lines, over the whole height.
  const Ext y = SceneY(*ViewOpt, X);
  return Ext(Center.y) - Radius < y && y < Ext(Center.y) + Radius;
}

bool tCyl::MouseAction(int X, int Y, int Phase)
{
  const tViewOpt& v = *ViewOpt;
  const int cx = ScreenX(v, Center.y);
  const int cy = ScreenY(v, Center.z);
  const int rx = ScreenX(v, Ext(Center.y) + Radius);

  // Release and preview share the change.
  const auto apply = [&](int mode) {
    if (mode == dmRadius) {
      DragSize(Radius, SceneY(v, X) - Center.y);
    } else if (mode == dmCenter) {
      Center.y = SceneY(v, X);
      Center.z = SceneZ(v, Y);
    }
  };

  // The centre comes last: it wins where both handles reach.
  const DragHandle handles[] = {{rx, cy, dmRadius}, {cx, cy, dmCenter}};
  return EditByMouse(*this, X, Y, Phase, handles, apply, Radius, Center);
}

void tCyl::ShowProperties()
{
  TPropertiesWindow& window = PropertiesWindow(ZylOptForm());
  window.BindOK(this, [this] { ApplyProperties(); });
  WithFields(*this, [&](const auto& fields) { ShowFields(window, fields); });
  window.Show();
}

void tCyl::ApplyProperties()
{
  TPropertiesWindow& window = PropertiesWindow(ZylOptForm());
  ApplyWithRedraw(*this, window, [&] { WithFields(*this, [&](const auto& fields) { ReadFields(window, fields); }); });
}
