#include "objects/Ellipsoid.h"

#include "objects/BodyForms.h"
#include "objects/Kinds.h"
#include "objects/Roots.h"
#include "objects/SideView.h"

#include <algorithm>
#include <cmath>

namespace {

enum : int { dmCenter = 3, dmTop = 6, dmRight = 7 };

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

}  // namespace

const FormSpec& EllipsOptForm()
{
  static const FormSpec form =
    CentreForm("TEllipsOpt", "EllipsOpt", 296, 167,
               Join({{FormLabel("Radius", "Radii ", 16, 88)}, XYZLabels({"Label1", "Label2", "Label3"}, 56, 88)}),
               XYZEdits({"XRadVal", "YRadVal", "ZRadVal"}, "1", 72, 88));
  return form;
}

tEllips::tEllips(tVector Center, Scalar RadiusX, Scalar RadiusY, Scalar RadiusZ)
  : tSurfaceBody(okEllipsoid, EllipsOptForm), Center(Center), RadiusX(RadiusX), RadiusY(RadiusY), RadiusZ(RadiusZ)
{}

std::unique_ptr<tBody> NewEllipsoid() { return std::make_unique<tEllips>(NullVec, 1.0L, 2.0L, 1.0L); }

void tEllips::AddSideBounds(SideBounds& b) const { b.Box(Center.y, Center.z, RadiusY, RadiusZ); }

BodyBounds tEllips::Bounds() const
{
  return {BodyBounds::Form::Ball, Vec3d::Of(Center),
          std::max({std::fabs(double(RadiusX)), std::fabs(double(RadiusY)), std::fabs(double(RadiusZ))})};
}

Footprint tEllips::FootprintOn(const PaperPlane& paper) const
{
  const Vec3d s{std::fabs(double(Ext(RadiusX))), std::fabs(double(Ext(RadiusY))), std::fabs(double(Ext(RadiusZ)))};
  Footprint f = EllipsoidFootprint(paper, Vec3d::Of(Center), s, Noun());
  f.Shape = MirrorShape::Ellipsoid;
  f.Sizes[0] = s.x;
  f.Sizes[1] = s.y;
  f.Sizes[2] = s.z;
  return f;
}

BodyFields tEllips::Fields()
{
  return {VectorField("center", Center, kFirstXYZ), NumberField("radiusX", RadiusX, "XRadVal", "x semi-axis"),
          NumberField("radiusY", RadiusY, "YRadVal", "y semi-axis"),
          NumberField("radiusZ", RadiusZ, "ZRadVal", "z semi-axis")};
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
  const Scalar c = Ext(qx) * (Ext(S.x) * S.x) + Ext(qy) * (Ext(S.y) * S.y) + Ext(qz) * (Ext(S.z) * S.z) - 1;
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

void tEllips::Draw()
{
  const tViewOpt& v = *ViewOpt;
  // The canvas takes the corners in either order, so negative semi-axes draw alike.
  Canvas().Ellipse(ScreenX(v, Ext(Center.y) + RadiusY), ScreenY(v, Ext(Center.z) + RadiusZ),
                   ScreenX(v, Ext(Center.y) - RadiusY), ScreenY(v, Ext(Center.z) - RadiusZ));
}

bool tEllips::HitTest(int X, int Y)
{
  // The bounding rectangle of the drawn ellipse, corners included.
  return InsideOpenBox(*ViewOpt, X, Y, Ext(Center.y) - RadiusY, Ext(Center.y) + RadiusY, Ext(Center.z) - RadiusZ,
                       Ext(Center.z) + RadiusZ);
}

std::vector<DragHandle> tEllips::Handles() const
{
  const tViewOpt& v = *ViewOpt;
  const int cx = ScreenX(v, Center.y);
  const int cy = ScreenY(v, Center.z);
  // A later handle wins where they overlap: centre over right over top.
  return {{cx, ScreenY(v, Ext(Center.z) + RadiusZ), dmTop},
          {ScreenX(v, Ext(Center.y) + RadiusY), cy, dmRight},
          {cx, cy, dmCenter}};
}

QString tEllips::DragTo(int Mode, int X, int Y)
{
  const tViewOpt& v = *ViewOpt;
  // RadiusX is never dragged.
  if (Mode == dmTop) {
    DragSize(RadiusZ, SceneZ(v, Y) - Center.z, "z semi-axis");
  } else if (Mode == dmRight) {
    DragSize(RadiusY, SceneY(v, X) - Center.y, "y semi-axis");
  } else if (Mode == dmCenter) {
    MoveToPointer(Center, v, X, Y);
  }
  return {};
}
