#include "objects/Cone.h"

#include "objects/BodyForms.h"
#include "objects/Kinds.h"
#include "objects/Roots.h"
#include "objects/SideView.h"

#include <algorithm>
#include <cmath>

namespace {

enum : int { dmRadius = 1, dmApex = 2, dmCenter = 3 };

}  // namespace

const FormSpec& KegelOptForm()
{
  static const FormSpec form =
    CentreForm("TKegelOpt", "ConeOpt ", 297, 148,
               {FormLabel("Radius", "Radius", 16, 88), FormLabel("HeightL", "Heig", 16, 112)},
               {FormEdit("RadVal", "1", 72, 88), FormEdit("HVal", "1", 72, 112)});
  return form;
}

tCone::tCone(tVector Center, Scalar Radius, Scalar Height)
  : tSurfaceBody(okCone, KegelOptForm), Center(Center), Radius(Radius), Height(Height)
{}

std::unique_ptr<tBody> NewCone() { return std::make_unique<tCone>(NullVec, 1.0L, 1.0L); }

void tCone::AddSideBounds(SideBounds& b) const
{
  b.Box(Center.y, Center.z, Radius, 0);
  b.Add(Center.y, Ext(Center.z) + Height);
}

BodyBounds tCone::Bounds() const
{
  const double r = std::fabs(double(Radius)), h = double(Height);
  return {BodyBounds::Form::Ball,
          {double(Center.x), double(Center.y), double(Center.z) + h / 2},
          std::sqrt(r * r + h * h / 4)};
}

Footprint tCone::FootprintOn(const PaperPlane& paper) const
{
  Footprint f;
  const Vec3d c = Vec3d::Of(Center);
  const double r = std::fabs(double(Ext(Radius))), h = double(Ext(Height));
  f.Shape = MirrorShape::Cone;
  f.Sizes[0] = r;
  f.Sizes[1] = std::fabs(h);
  const Vec3d n = paper.Normal;
  const Vec3d apex = c + Vec3d{0, 0, h};
  const double horizontal = std::hypot(n.x, n.y);
  const double base = paper.Height(c) - r * horizontal, top = paper.Height(apex);
  const double lowest = std::min(base, top);
  f.At = c;
  if (lowest > TouchToleranceCm) {
    f.Note = QStringLiteral("The cone does not reach the paper (it is %1 cm above it): stand it on a support.")
               .arg(CmText(lowest));
    return f;
  }
  if (lowest < -TouchToleranceCm) {
    f.Note = QStringLiteral("The paper cuts through the cone: its outline from above is marked.");
  } else if (paper.Flat() && std::fabs(base) <= TouchToleranceCm) {
    f.CircleCm = r;  // standing on its base
    return f;
  } else if (std::fabs(top) <= TouchToleranceCm) {
    f.Touch = apex;
  } else {
    f.Touch = c - Vec3d{n.x, n.y, 0} * (horizontal > 0 ? r / horizontal : 0);
  }
  f.Outline = [c, r](double t) { return c + Vec3d{std::cos(t), std::sin(t), 0} * r; };
  return f;
}

BodyFields tCone::Fields()
{
  return {VectorField("center", Center, kFirstXYZ), NumberField("radius", Radius, "RadVal", "radius"),
          NumberField("height", Height, "HVal", "height")};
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
  const Scalar c = Ext(S.x) * S.x + Ext(S.y) * S.y - Ext(Radius) * Radius + slope * S.z - (k * S.z) * (k * S.z);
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

void tCone::Draw()
{
  const tViewOpt& v = *ViewOpt;
  TCanvas& canvas = Canvas();
  const int base = ScreenY(v, Center.z);
  canvas.MoveTo(ScreenX(v, Ext(Center.y) - Radius), base);
  canvas.LineTo(ScreenX(v, Center.y), ScreenY(v, Ext(Center.z) + Height));
  canvas.LineTo(ScreenX(v, Ext(Center.y) + Radius), base);
}

bool tCone::HitTest(int X, int Y)
{
  // The bounding rectangle of the side-view triangle.
  return InsideOpenBox(*ViewOpt, X, Y, Ext(Center.y) - Radius, Ext(Center.y) + Radius, Center.z,
                       Ext(Center.z) + Height);
}

std::vector<DragHandle> tCone::Handles() const
{
  const tViewOpt& v = *ViewOpt;
  const int cx = ScreenX(v, Center.y);
  const int base = ScreenY(v, Center.z);
  // A later handle wins where they overlap: base centre over apex over radius.
  return {{ScreenX(v, Ext(Center.y) + Radius), base, dmRadius},
          {cx, ScreenY(v, Ext(Center.z) + Height), dmApex},
          {cx, base, dmCenter}};
}

QString tCone::DragTo(int Mode, int X, int Y)
{
  const tViewOpt& v = *ViewOpt;
  if (Mode == dmRadius) {
    DragSize(Radius, SceneY(v, X) - Center.y, "radius");
  } else if (Mode == dmApex) {
    DragSize(Height, SceneZ(v, Y) - Center.z, "height");
  } else if (Mode == dmCenter) {
    MoveToPointer(Center, v, X, Y);
  }
  return {};
}
