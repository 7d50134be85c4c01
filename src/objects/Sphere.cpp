#include "objects/Sphere.h"

#include "objects/BodyForms.h"
#include "objects/Kinds.h"
#include "objects/Roots.h"
#include "objects/SideView.h"

#include <cmath>

namespace {

enum : int { dmRadius = 1, dmCenter = 3 };

}  // namespace

const FormSpec& KugelOptForm()
{
  static const FormSpec form = CentreRadiusForm("TKugelOpt", "SpherOpt", 297, 117);
  return form;
}

tSphere::tSphere(tVector Center, Scalar Radius) : tSurfaceBody(okSphere, KugelOptForm), Center(Center), Radius(Radius)
{}

std::unique_ptr<tBody> NewSphere() { return std::make_unique<tSphere>(NullVec, 1.0L); }

void tSphere::AddSideBounds(SideBounds& b) const { b.Box(Center.y, Center.z, Radius, Radius); }

BodyBounds tSphere::Bounds() const { return {BodyBounds::Form::Ball, Vec3d::Of(Center), std::fabs(double(Radius))}; }

Footprint tSphere::FootprintOn(const PaperPlane& paper) const
{
  const double r = std::fabs(double(Ext(Radius)));
  Footprint f = EllipsoidFootprint(paper, Vec3d::Of(Center), {r, r, r}, Noun());
  f.Shape = MirrorShape::Sphere;
  f.Sizes[0] = r;
  return f;
}

BodyFields tSphere::Fields() { return CentreRadiusFields(Center, Radius); }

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

void tSphere::Draw()
{
  const tViewOpt& v = *ViewOpt;
  // Each edge from its own coordinate; the canvas takes the corners in either order.
  Canvas().Ellipse(ScreenX(v, Center.y, -Ext(Radius)), ScreenY(v, Center.z, Radius), ScreenX(v, Center.y, Radius),
                   ScreenY(v, Center.z, -Ext(Radius)));
}

bool tSphere::HitTest(int X, int Y)
{
  // The bounding square, not the circle.
  return InsideOpenBox(*ViewOpt, X, Y, Ext(Center.y) - Radius, Ext(Center.y) + Radius, Ext(Center.z) - Radius,
                       Ext(Center.z) + Radius);
}

std::vector<DragHandle> tSphere::Handles() const
{
  const tViewOpt& v = *ViewOpt;
  const int cx = ScreenX(v, Center.y);
  // The centre comes last: it wins where both handles reach.
  return {{cx, ScreenY(v, Center.z, Radius), dmRadius}, {cx, ScreenY(v, Center.z), dmCenter}};
}

QString tSphere::DragTo(int Mode, int X, int Y)
{
  const tViewOpt& v = *ViewOpt;
  // Only the radius's vertical position counts.
  if (Mode == dmRadius) {
    DragSize(Radius, SceneZ(v, Y) - Center.z, "radius");
  } else if (Mode == dmCenter) {
    MoveToPointer(Center, v, X, Y);
  }
  return {};
}
