#include "objects/Cylinder.h"

#include "objects/BodyForms.h"
#include "objects/Kinds.h"
#include "objects/Roots.h"
#include "objects/SideView.h"

#include <cmath>
#include <numbers>

namespace {

enum : int { dmRadius = 1, dmCenter = 3 };

constexpr Ext Pi = std::numbers::pi_v<Ext>;

}  // namespace

const FormSpec& ZylOptForm()
{
  static const FormSpec form = CentreRadiusForm("TZylOpt", "CylOpt", 292, 122);
  return form;
}

tCyl::tCyl(tVector Center, Scalar Radius) : tSurfaceBody(okCylinder, ZylOptForm), Center(Center), Radius(Radius) {}

std::unique_ptr<tBody> NewCylinder() { return std::make_unique<tCyl>(NullVec, 1.0L); }

// Drawn from top to bottom of the view: its base point counts.
void tCyl::AddSideBounds(SideBounds& b) const { b.Box(Center.y, Center.z, Radius, 0); }

BodyBounds tCyl::Bounds() const
{
  return {BodyBounds::Form::UprightTube, Vec3d::Of(Center), std::fabs(double(Radius))};
}

Footprint tCyl::FootprintOn(const PaperPlane& paper) const
{
  Footprint f;
  const Vec3d c = Vec3d::Of(Center);
  const double r = std::fabs(double(Ext(Radius)));
  f.Shape = MirrorShape::Cylinder;
  f.Sizes[0] = r;
  if (std::fabs(paper.Normal.z) < 1e-6) {
    f.Note = QStringLiteral("The paper stands upright: the cylinder's footprint is not marked.");
    return f;
  }
  // The cylinder runs without end along z: it meets the paper where its wall crosses the plane.
  const auto onPaper = [paper](Vec3d p) { return p + Vec3d{0, 0, 1} * (-paper.Height(p) / paper.Normal.z); };
  f.At = onPaper(c);
  if (paper.Flat())
    f.CircleCm = r;
  else
    f.Meets = [onPaper, c, r](double t) { return onPaper(c + Vec3d{std::cos(t), std::sin(t), 0} * r); };
  return f;
}

BodyFields tCyl::Fields() { return CentreRadiusFields(Center, Radius); }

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

bool tCyl::HitTest(int X, int)
{
  // The band strictly between the two lines as drawn, over the whole height: taken in pixels,
  // so a click one pixel inside either outline picks, however the outlines round.
  if (!(Ext(Radius) > 0))
    return false;
  const tViewOpt& v = *ViewOpt;
  return ScreenX(v, Ext(Center.y) - Radius) < X && X < ScreenX(v, Ext(Center.y) + Radius);
}

std::vector<DragHandle> tCyl::Handles() const
{
  const tViewOpt& v = *ViewOpt;
  const int cy = ScreenY(v, Center.z);
  // The centre comes last: it wins where both handles reach.
  return {{ScreenX(v, Ext(Center.y) + Radius), cy, dmRadius}, {ScreenX(v, Center.y), cy, dmCenter}};
}

QString tCyl::DragTo(int Mode, int X, int Y)
{
  const tViewOpt& v = *ViewOpt;
  if (Mode == dmRadius) {
    DragSize(Radius, SceneY(v, X) - Center.y, "radius");
  } else if (Mode == dmCenter) {
    MoveToPointer(Center, v, X, Y);
  }
  return {};
}
