#include "objects/Cone.h"

#include "objects/BodyEditing.h"
#include "objects/Roots.h"

namespace {

enum : int { dmNone = 0, dmRadius = 1, dmApex = 2, dmCenter = 3 };

// The edits of TKegelOpt and the fields they show, in reading order.
template <class Use>
void WithFields(tCone& c, Use use)
{
  const EditField fields[] = {{"XVal", &c.Center.x}, {"YVal", &c.Center.y}, {"ZVal", &c.Center.z},
                              {"RadVal", &c.Radius, "radius"}, {"HVal", &c.Height, "height"}};
  use(fields);
}

}  // namespace

const FormSpec& KegelOptForm()
{
  static const FormSpec form = [] {
    FormSpec f;
    f.ClassName = QStringLiteral("TKegelOpt");
    f.Caption = QStringLiteral("ConeOpt ");
    f.Width = 297;
    f.Height = 148;
    f.ClientSize = true;
    f.ToolWindow = true;
    f.Controls = {
      {QStringLiteral("Mitte"), ControlKind::Label, QStringLiteral("Cent."), 16, 8},
      {QStringLiteral("X"), ControlKind::Label, QStringLiteral("X"), 56, 8},
      {QStringLiteral("Y"), ControlKind::Label, QStringLiteral("Y"), 56, 32},
      {QStringLiteral("Z"), ControlKind::Label, QStringLiteral("Z"), 56, 56},
      {QStringLiteral("Radius"), ControlKind::Label, QStringLiteral("Radius"), 16, 88},
      {QStringLiteral("HeightL"), ControlKind::Label, QStringLiteral("Heig"), 16, 112},
      {QStringLiteral("XVal"), ControlKind::Edit, QStringLiteral("0"), 72, 8, 121, 21},
      {QStringLiteral("YVal"), ControlKind::Edit, QStringLiteral("0"), 72, 32, 121, 21},
      {QStringLiteral("ZVal"), ControlKind::Edit, QStringLiteral("0"), 72, 56, 121, 21},
      {QStringLiteral("RadVal"), ControlKind::Edit, QStringLiteral("1"), 72, 88, 121, 21},
      {QStringLiteral("HVal"), ControlKind::Edit, QStringLiteral("1"), 72, 112, 121, 21},
      {QStringLiteral("OK"), ControlKind::Button, QStringLiteral("OK"), 208, 24, 75, 25, {}, true},
      {QStringLiteral("Abbrechen"), ControlKind::Button, QStringLiteral("Cancel   "), 208, 64, 75, 25},
    };
    return f;
  }();
  return form;
}

tCone::tCone(tVector Center, Scalar Radius, Scalar Height) : Center(Center), Radius(Radius), Height(Height)
{
  Kind = okCone;
  DragMode = dmNone;
  Changed = false;
}

int tCone::Intersect(tRay Ray)
{
  const tVector& D = Ray.Dir;
  // No direction: no ray, and nothing is written. A vertical ray is tested like any other.
  if (Ext(D.x) == 0.0L && Ext(D.y) == 0.0L && Ext(D.z) == 0.0L)
    return 0;
  // A cone of height 0 has no flank to meet.
  if (Ext(Height) == 0.0L)
    return MissFacing(*this, Ray.Origin, D);

  tVector S;
  VecSub(Ray.Origin, Center, S);
  Scalar t1 = 0.0L;
  Scalar t2 = 0.0L;
  // The double cone x² + y² = (k (Hc - z))² around the axis, relative to Center.
  const Ext k = Div(Radius, Height);
  const Ext slope = Div(2 * (Ext(Radius) * Radius), Height);  // 2R²/Hc
  const Scalar a = Ext(D.x) * D.x + Ext(D.y) * D.y - (D.z * k) * (D.z * k);
  const Scalar b = 2 * Ext(S.x) * D.x + 2 * Ext(S.y) * D.y + slope * D.z - 2 * (k * k) * D.z * S.z;
  const Scalar c =
    Ext(S.x) * S.x + Ext(S.y) * S.y - Ext(Radius) * Radius + slope * S.z - (k * S.z) * (k * S.z);
  const Scalar disc = Ext(b) * b - 4 * Ext(a) * c;
  // a < 0 (a ray steeper than the flank) gives t1 < t2; a = 0 leaves one root at most.
  const int roots = QuadraticRoots(a, b, c, disc, t1, t2);

  // The nearest root ahead of the origin whose point lies on the flank, between
  // base and apex (both included): not behind the ray, not on the upper sheet.
  const tRay Rel{D, S};
  const auto inRange = [&](Scalar t) {
    tVector p;
    RayPoint(Rel, t, p);
    VecAdd(p, Center, p);
    return Center.z <= p.z && p.z <= Ext(Center.z) + Height;
  };
  int hits = 0;
  Scalar t = 0.0L;
  const Scalar found[2] = {t1, t2};
  for (int i = 0; i < roots; ++i)
    if (Ahead(found[i]) && inRange(found[i]) && (hits++ == 0 || found[i] < t))
      t = found[i];
  // A miss writes the point of the range test alone: t1 when in range (or the
  // smaller root, when there are two), else t2; behind the ray or not.
  if (hits == 0) {
    t = t1;
    if (roots == 2)
      t = inRange(t1) && t1 < t2 ? t1 : t2;
  }
  VecAlong(D, S, t, HitPoint);
  VecAdd(HitPoint, Center, HitPoint);
  // The normal is the gradient of the cone's equation.
  VecSub(HitPoint, Center, Normal);
  Normal.x = 2 * Ext(Normal.x);
  Normal.y = 2 * Ext(Normal.y);
  Normal.z = slope - 2 * (k * k) * Normal.z;
  // The gradient vanishes at the apex: no surface direction there, so no hit.
  if (!NormalizeOrFace(Normal, D))
    hits = 0;
  return hits;
}

void tCone::GetNormal(tVector& N) { N = Normal; }

void tCone::Draw()
{
  const tViewOpt& v = *ViewOpt;
  TCanvas& canvas = Canvas();
  const int base = ScreenY(v, Center.z);
  canvas.MoveTo(ScreenX(v, Ext(Center.y) - Radius), base);
  canvas.LineTo(ScreenX(v, Center.y), ScreenY(v, Ext(Center.z) + Height));
  canvas.LineTo(ScreenX(v, Ext(Center.y) + Radius), base);
}

void tCone::DrawHandles()
{
  const tViewOpt& v = *ViewOpt;
  const int cx = ScreenX(v, Center.y);
  const int base = ScreenY(v, Center.z);
  DrawHandle(cx, base, Canvas());
  DrawHandle(ScreenX(v, Ext(Center.y) + Radius), base, Canvas());
  DrawHandle(cx, ScreenY(v, Ext(Center.z) + Height), Canvas());
}

bool tCone::HitTest(int X, int Y)
{
  // The bounding rectangle of the side-view triangle.
  const Ext y = SceneY(*ViewOpt, X);
  const Ext z = SceneZ(*ViewOpt, Y);
  return Ext(Center.y) - Radius < y && y < Ext(Center.y) + Radius && Center.z < z && z < Ext(Center.z) + Height;
}

bool tCone::MouseAction(int X, int Y, int Phase)
{
  const tViewOpt& v = *ViewOpt;
  const int cx = ScreenX(v, Center.y);
  const int base = ScreenY(v, Center.z);
  const int rx = ScreenX(v, Ext(Center.y) + Radius);
  const int apex = ScreenY(v, Ext(Center.z) + Height);

  // Release and preview share the change.
  const auto apply = [&](int mode) {
    if (mode == dmRadius) {
      DragSize(Radius, SceneY(v, X) - Center.y);
    } else if (mode == dmApex) {
      DragSize(Height, SceneZ(v, Y) - Center.z);
    } else if (mode == dmCenter) {
      Center.y = SceneY(v, X);
      Center.z = SceneZ(v, Y);
    }
  };

  // A later handle wins where they overlap: base centre over apex over radius.
  const DragHandle handles[] = {{rx, base, dmRadius}, {cx, apex, dmApex}, {cx, base, dmCenter}};
  return EditByMouse(*this, X, Y, Phase, handles, apply, Radius, Height, Center);
}

void tCone::ShowProperties()
{
  TPropertiesWindow& window = PropertiesWindow(KegelOptForm());
  window.BindOK(this, [this] { ApplyProperties(); });
  WithFields(*this, [&](const auto& fields) { ShowFields(window, fields); });
  window.Show();
}

void tCone::ApplyProperties()
{
  TPropertiesWindow& window = PropertiesWindow(KegelOptForm());
  ApplyWithRedraw(*this, window, [&] { WithFields(*this, [&](const auto& fields) { ReadFields(window, fields); }); });
}
