// Optics that hold, against an independent tracer in double precision: total
// internal reflection reflects, a ray inside a body leaves at the nearest surface
// point ahead, bodies behind the ray are not met, the cone is its finite flank,
// vertical rays meet the bodies, a plane refracts as a thin sheet, and the bodies
// stand on the paper: it ends a ray wherever the ray meets it first.

#include "anamorph_fixture.h"
#include "objects/Cone.h"
#include "objects/Ellipsoid.h"
#include "objects/Roots.h"
#include "support/vec3.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// A body of the model: sphere and ellipsoid (centre, semi-axes), the cone's
// flank between base and apex (base centre, radius, height), a plane sheet, or an
// upright cylinder without ends (a point of the axis, radius).
struct Body {
  enum Kind { Ball, Cone, Sheet, Tube } kind = Ball;
  V3 c{};
  V3 r{};  // Ball: semi-axes; Cone: radius, height; Sheet: normal; Tube: radius

  // Parameters where the ray's line meets the surface, in no order.
  std::vector<double> Meets(const Ray3& ray) const
  {
    double a, b, cc;
    const V3 s = ray.o - c, d = ray.d;
    if (kind == Sheet) {
      const double den = Dot(d, r);
      return den == 0 ? std::vector<double>{} : std::vector<double>{Dot(r, c - ray.o) / den};
    }
    if (kind == Tube) {
      a = d[0] * d[0] + d[1] * d[1], b = 2 * (s[0] * d[0] + s[1] * d[1]), cc = s[0] * s[0] + s[1] * s[1] - r[0] * r[0];
      if (a == 0)
        return {};
    } else if (kind == Ball) {
      const V3 ss{s[0] / r[0], s[1] / r[1], s[2] / r[2]}, dd{d[0] / r[0], d[1] / r[1], d[2] / r[2]};
      a = Dot(dd, dd), b = 2 * Dot(ss, dd), cc = Dot(ss, ss) - 1;
    } else {  // x² + y² = (k (h - z))²
      const double k = r[0] / r[1], h = r[1];
      a = d[0] * d[0] + d[1] * d[1] - k * k * d[2] * d[2];
      b = 2 * (s[0] * d[0] + s[1] * d[1]) + 2 * k * k * (h - s[2]) * d[2];
      cc = s[0] * s[0] + s[1] * s[1] - k * k * (h - s[2]) * (h - s[2]);
    }
    std::vector<double> ts;
    if (a == 0) {
      if (b != 0)
        ts.push_back(-cc / b);
    } else if (const double disc = b * b - 4 * a * cc; disc >= 0) {
      ts.push_back((-b + std::sqrt(disc)) / (2 * a));
      ts.push_back((-b - std::sqrt(disc)) / (2 * a));
    }
    if (kind == Cone)
      std::erase_if(ts, [&](double t) {
        const double z = ray.o[2] + t * d[2] - c[2];
        return z < 0 || z > r[1];
      });
    return ts;
  }
  // The nearest surface point ahead, beyond a step off the surface the ray starts on.
  std::optional<double> Next(const Ray3& ray) const
  {
    std::optional<double> best;
    for (double t : Meets(ray))
      if (t > 1e-6 && (!best || t < *best))
        best = t;
    return best;
  }
  V3 NormalAt(V3 p) const
  {
    const V3 s = p - c;
    if (kind == Sheet)
      return Unit(r);
    if (kind == Ball)
      return Unit({s[0] / (r[0] * r[0]), s[1] / (r[1] * r[1]), s[2] / (r[2] * r[2])});
    if (kind == Tube)
      return Unit({s[0], s[1], 0});
    const double k = r[0] / r[1];
    return Unit({s[0], s[1], k * k * (r[1] - s[2])});
  }
};

V3 Mirrored(V3 d, V3 n) { return d - 2 * Dot(d, n) * n; }

std::optional<V3> Snell(V3 d, V3 n, double eta)
{
  double c = Dot(d, n);
  if (c > 0)
    n = -1 * n;
  else
    c = -c;
  const double k = 1 - eta * eta * (1 - c * c);
  if (k < 0)
    return std::nullopt;
  return eta * d + (eta * c - std::sqrt(k)) * n;
}

constexpr double kAir = 1.000292;

// The paper: the plane z = 0, or a sheet wrapped around an upright cylinder.
struct PaperModel {
  std::optional<Body> tube;

  // Where the ray meets it first: the plane from the ray's origin on, the
  // cylinder beyond a step off the surface the ray starts on.
  std::optional<double> Meets(const Ray3& r) const
  {
    if (tube)
      return tube->Next(r);
    const double t = r.d[2] == 0 ? -1 : -r.o[2] / r.d[2];
    return t >= 0 ? std::optional<double>(t) : std::nullopt;
  }
  // Before the body's point at t: the paper ends the ray there. A contact within
  // the step off a surface stays the body's.
  bool Before(const Ray3& r, double t) const
  {
    const auto p = Meets(r);
    return p && *p < t - 1e-6;
  }
  std::array<double, 2> Coords(V3 p) const
  {
    if (!tube)
      return {p[0], p[1]};
    const V3 s = p - tube->c;
    return {std::atan2(s[1], s[0]) * tube->r[0], s[2]};
  }
};

// Leaves the body from inside: at each surface point refracted out, or reflected
// back in (total internal reflection) and on to the next point, where it tries
// again with the body's index alone, as the calculation does. The paper, met
// before the next surface point, ends the ray, and with no surface point ahead
// (the cone's open base) it goes on straight: then the ray is returned as it is
// and *ended counts it. None when the ray stays trapped; bounces counts the reflections.
std::optional<Ray3> Leave(const Body& body, Ray3 r, double index, int& bounces, const PaperModel& paper = {},
                          int* ended = nullptr)
{
  double eta = index / kAir;
  for (bounces = 0; bounces < 64; ++bounces) {
    const auto t = body.Next(r);
    if (!t || paper.Before(r, *t)) {
      if (ended)
        ++*ended;
      return r;
    }
    const V3 h = r.o + *t * r.d, n = body.NormalAt(h);
    if (auto out = Snell(r.d, n, eta))
      return Ray3{h + 1e-6 * *out, *out};
    r = {h, Mirrored(r.d, n)};
    eta = index;
  }
  return std::nullopt;
}

// The scene of the model: a perspective camera, the body, the paper (z = 0 unless told).
struct Reference {
  const tcamera& camera;
  std::optional<Body> body;
  int anaType = 1;
  double index = 1.5;
  PaperModel sheet{};

  // Paper: by the body to the paper; Straight: past the body to the paper.
  // *ended counts the rays the paper or an open base ended at or in the body.
  enum Outcome { Paper, Straight, Lost, MissedPaper };
  Outcome Trace(double p, double q, std::array<double, 2>& uv, int* bounces = nullptr, int* ended = nullptr) const
  {
    Ray3 r{D3(camera.EyePoint), Unit(p * D3(camera.Right) + q * D3(camera.Up) + D3(camera.ViewDirection))};
    bool straight = true;
    if (body) {
      const auto t = body->Next(r);
      if (t && sheet.Before(r, *t) && ended)
        ++*ended;
      if (t && !sheet.Before(r, *t)) {
        straight = false;
        const V3 h = r.o + *t * r.d, n = body->NormalAt(h);
        if (anaType == 1) {
          r = {h, Mirrored(r.d, n)};
        } else if (body->kind == Body::Sheet) {
          r.o = h;
        } else {
          const auto in = Snell(r.d, n, kAir / index);
          int b = 0;
          const auto out = in ? Leave(*body, Ray3{h + 1e-6 * *in, *in}, index, b, sheet, ended) : std::nullopt;
          if (bounces)
            *bounces += b;
          if (!out)
            return Lost;
          r = *out;
        }
      }
    }
    const auto t = sheet.Meets(r);
    if (!t)
      return MissedPaper;
    uv = sheet.Coords(r.o + *t * r.d);
    return straight ? Straight : Paper;
  }
};

class MendedOptics : public AnamorphTest {
public:
  tAnamorph* Scene(tVector eye, tVector direction, tRayObject* mirror, int w, int h, int anaType, Ext index)
  {
    camera = AddCamera(eye, direction);
    paper = Add(std::make_unique<tPlane>(NullVec, ZVec));
    return AddAnamorph(camera, mirror, paper, w, h, anaType, index);
  }

  // Every corner point against the model; returns how many reached the paper by the body.
  int ExpectMapping(const tAnamorph& ana, const Reference& ref, double tol = 1e-7)
  {
    const int W = ana.Picture->Width(), H = ana.Picture->Height();
    const double s = double(Ext(ana.PixelSize));
    int through = 0;
    for (int x = 0; x <= W; ++x)
      for (int y = 0; y <= H; ++y) {
        std::array<double, 2> uv{};
        const auto outcome = ref.Trace((x - W * 0.5) * s, (y - H * 0.5) * s, uv);
        const bool hit = outcome == Reference::Paper || outcome == Reference::Straight;
        EXPECT_EQ(ana.MapHit[x][y], hit) << "corner point " << x << ", " << y;
        if (!hit || !ana.MapHit[x][y])
          continue;
        through += outcome == Reference::Paper;
        EXPECT_NEAR(double(Ext(ana.MapU[x][y])), uv[0], tol * (1 + std::fabs(uv[0]))) << x << ", " << y;
        EXPECT_NEAR(double(Ext(ana.MapV[x][y])), uv[1], tol * (1 + std::fabs(uv[1]))) << x << ", " << y;
      }
    return through;
  }

  tcamera* camera = nullptr;
  tPlane* paper = nullptr;
};

bool SameVec(const tVector& a, const tVector& b)
{
  return Ext(a.x) == Ext(b.x) && Ext(a.y) == Ext(b.y) && Ext(a.z) == Ext(b.z);
}

// A mirror reflects whichever way its normal faces: the normal component turns round.
TEST_F(MendedOptics, ReflectTurnsTheNormalComponentRound)
{
  tSphere ball(Vec(0, 0, 1), 1);
  auto ana = std::make_unique<tAnamorph>(nullptr, &ball, nullptr, TBitmap(), 0, 1.5L);  // too large for the stack
  tRay out{};
  for (const tVector& n : {Vec(0, 0, 1), Vec(0, 0, -1)}) {
    ana->Reflect(Vec(0.9L, 0, 0.436L), n, out);
    EXPECT_TRUE(SameVec(out.Dir, Vec(0.9L, 0, -0.436L))) << double(Ext(out.Dir.z));
  }
}

// A ray inside a body meets the surface beyond the critical angle: it is reflected
// back in and goes on to the next surface point ahead, where it leaves. In a sphere
// every chord meets the surface at the same angle at both ends: trapped for good.
TEST_F(MendedOptics, TotalInternalReflectionGoesOnInside)
{
  struct Case {
    const char* name;
    bool sphere;  // else the ellipsoid
    tVector origin, dir;
    Ext index;
    int bounces;  // before it leaves; -1: trapped
  };
  const Case cases[] = {
    // Toward the point (0, 0, 2) on top of the unit sphere, 64 degrees from its normal.
    {"unit sphere at (0, 0, 1), D = (0.9, 0, 0.436)", true, Vec(-0.45L, 0, 1.782L), Vec(0.9L, 0, 0.436L), 1.5L, -1},
    {"ellipsoid, grazing sideways", false, Vec(0.2L, -1.2L, 1.1L), Vec(0.15L, 0.95L, 0.3L), 1.5L, 1},
    {"ellipsoid, grazing upward, dense glass", false, Vec(0.4L, -0.1L, 1.1L), Vec(-0.7L, 0.3L, 0.7L), 1.9L, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tSphere sphere(Vec(0, 0, 1), 1);
    tEllips ellipsoid(Vec(0, 0, 1), 1.2L, 2, 0.9L);
    tRayObject& body = c.sphere ? static_cast<tRayObject&>(sphere) : ellipsoid;
    const Body model = c.sphere ? Body{Body::Ball, {0, 0, 1}, {1, 1, 1}} : Body{Body::Ball, {0, 0, 1}, {1.2, 2, 0.9}};
    auto ana = std::make_unique<tAnamorph>(nullptr, &body, nullptr, TBitmap(), 0, c.index);
    tRay ray{c.dir, c.origin};
    VecNormalize(ray.Dir);
    ASSERT_GT(body.Intersect(ray), 0);

    int bounces = 0;
    const auto expected = Leave(model, Ray3{D3(ray.Origin), D3(ray.Dir)}, double(c.index), bounces);
    ASSERT_EQ(expected.has_value() ? bounces : -1, c.bounces) << "the model's way out";

    tRay out{};
    const bool left = ana->RefractTraced(ray, body.Normal, Ext(c.index) * InvAirIndex, out);
    ASSERT_EQ(left, expected.has_value());
    if (!left)
      continue;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(D3(out.Dir)[i], expected->d[i], 1e-9);
      EXPECT_NEAR(D3(out.Origin)[i], expected->o[i], 1e-9);
    }
    // It left where the reflected ray met the surface again, going outward.
    EXPECT_GT(Dot(D3(out.Dir), D3(body.Normal)), 0.1);
  }
}

// A glass cone now bends the picture like a prism: the camera looks up at it, and
// the rays that leave through the far flank come down onto the paper; the rest
// leave through the open base, which is no surface, and go on unbent.
TEST_F(MendedOptics, RefractingConeBendsTheMapping)
{
  tCone* cone = Add(std::make_unique<tCone>(NullVec, 2, 3));
  tAnamorph* ana = Scene(Vec(0, -9, 1), Vec(0, 1, 0.2L), cone, 20, 20, 0, 1.5L);
  ana->Calculate();
  const Reference ref{*camera, Body{Body::Cone, {0, 0, 0}, {2, 3, 0}}, 0, 1.5};
  EXPECT_GE(ExpectMapping(*ana, ref), 250);

  // Far from where the camera sees the paper without the cone, if it sees it at all.
  const Reference bare{*camera, std::nullopt};
  const double s = double(Ext(ana->PixelSize));
  int bent = 0;
  for (int x = 0; x <= 20; ++x)
    for (int y = 0; y <= 20; ++y) {
      std::array<double, 2> uv{};
      if (ana->MapHit[x][y])
        bent += bare.Trace((x - 10) * s, (y - 10) * s, uv) != Reference::Straight ||
                std::hypot(double(Ext(ana->MapU[x][y])) - uv[0], double(Ext(ana->MapV[x][y])) - uv[1]) > 0.1;
    }
  EXPECT_GE(bent, 250);
}

// Bodies behind the camera are not met: the picture cannot be fitted to them, and
// rays go on to the paper as if they were not there.
TEST_F(MendedOptics, BodyBehindTheCameraIsNotTheMirror)
{
  struct Case {
    const char* name;
    std::function<std::unique_ptr<tRayObject>()> make;
    Body model;
  };
  const Case cases[] = {
    {"sphere", [] { return std::make_unique<tSphere>(Vec(0, 0, 14), 2); }, Body{Body::Ball, {0, 0, 14}, {2, 2, 2}}},
    {"ellipsoid", [] { return std::make_unique<tEllips>(Vec(0, 0, 14), 2, 3, 1); },
     Body{Body::Ball, {0, 0, 14}, {2, 3, 1}}},
    {"cone", [] { return std::make_unique<tCone>(Vec(0, 0, 11), 3, 2); }, Body{Body::Cone, {0, 0, 11}, {3, 2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tRayObject* mirror = Add(c.make());
    camera = AddCamera(Vec(0, 0, 10), Vec(0, 0, -1));
    paper = Add(std::make_unique<tPlane>(NullVec, ZVec));
    try {
      std::unique_ptr<tAnamorph> fitted(
        tAnamorph::Create(camera, mirror, paper, WritePicture(QStringLiteral("p.bmp"), 4, 4), 1, 1.0L));
      ADD_FAILURE() << "fitted to a body behind the camera";
    } catch (const EUserError& e) {
      EXPECT_TRUE(e.Message.contains(QStringLiteral("never meet"))) << e.what();
    }

    // The same rays, by a picture size of the paper's: every corner point goes straight on.
    auto ana = std::make_unique<tAnamorph>(camera, mirror, paper, MakePicture(4, 4), 1, 1.0L);
    ana->PixelSize = 0.25L;
    const Reference ref{*camera, c.model};
    for (int x = 0; x <= 4; ++x)
      for (int y = 0; y <= 4; ++y) {
        Scalar u, v;
        std::array<double, 2> uv{};
        ASSERT_EQ(ref.Trace((x - 2) * 0.25, (y - 2) * 0.25, uv), Reference::Straight);
        ASSERT_EQ(ana->TracePoint((x - 2) * 0.25L, (y - 2) * 0.25L, u, v), tAnamorph::TraceResult::Straight);
        EXPECT_NEAR(double(Ext(u)), uv[0], 1e-9);
        EXPECT_NEAR(double(Ext(v)), uv[1], 1e-9);
      }
  }
}

// A camera looking straight down with an even-sized picture: the middle corner
// point's ray is vertical and meets the body like any other.
TEST_F(MendedOptics, VerticalRayMeetsTheBody)
{
  struct Case {
    const char* name;
    std::function<std::unique_ptr<tRayObject>()> make;
    Body model;
  };
  const Case cases[] = {
    {"cone, beside the apex", [] { return std::make_unique<tCone>(NullVec, 1, 2); },
     Body{Body::Cone, {0, 0, 0}, {1, 2, 0}}},
    {"sphere", [] { return std::make_unique<tSphere>(Vec(0, 0, 1), 1); }, Body{Body::Ball, {0, 0, 1}, {1, 1, 1}}},
    {"ellipsoid", [] { return std::make_unique<tEllips>(Vec(0, 0, 1), 1, 1.5L, 2); },
     Body{Body::Ball, {0, 0, 1}, {1, 1.5, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tRayObject* mirror = Add(c.make());
    tAnamorph* ana = Scene(Vec(0.1L, 0, 10), Vec(0, 0, -1), mirror, 2, 2, 1, 1.0L);
    ana->Calculate();
    const Reference ref{*camera, c.model, 1};
    ExpectMapping(*ana, ref);
    std::array<double, 2> uv{};
    const auto middle = ref.Trace(0, 0, uv);
    EXPECT_NE(middle, Reference::Straight);
    // Off the spot under the eye, where the ray used to go straight through the body.
    if (middle == Reference::Paper) {
      EXPECT_GT(std::hypot(double(Ext(ana->MapU[1][1])) - 0.1, double(Ext(ana->MapV[1][1]))), 1);
    }
  }
}

// A plane as refracting body is a thin sheet: the rays pass it undeflected.
TEST_F(MendedOptics, PlaneRefractsAsThinSheet)
{
  tPlane* sheet = Add(std::make_unique<tPlane>(Vec(0, 0, 2), Vec(0, 0.28L, 0.96L)));
  tAnamorph* ana = Scene(Vec(0, -3, 8), Vec(0, 0.3L, -1), sheet, 6, 4, 0, 1.5L);
  ana->Calculate();
  const Reference ref{*camera, Body{Body::Sheet, {0, 0, 2}, {0, 0.28, 0.96}}, 0};
  EXPECT_EQ(ExpectMapping(*ana, ref), 7 * 5);
  Scalar u, v;
  EXPECT_EQ(ana->TracePoint(0.0L, 0.0L, u, v), tAnamorph::TraceResult::Hit);
}

// The step off a crossed surface and the bodies' "ahead" are the same distance.
TEST(SurfaceTolerance, IsTheStoredExitStep) { EXPECT_EQ(SurfaceTolerance, Ext(Scalar(ExitStep))); }

// Bodies stand on the sheet. A mirror point beyond the paper does not count: the
// ray lands on the paper as if the mirror were not there. Inside a glass body the
// paper ends the ray where it meets it before the ray leaves (no refraction at the
// contact), and a ray leaving a cone through its open base goes on unbent.
TEST_F(MendedOptics, BodiesStandOnThePaper)
{
  struct Case {
    const char* name;
    tVector eye, direction;
    std::function<std::unique_ptr<tRayObject>()> make;
    Body model;
    int anaType;
    bool tubePaper;  // paper wrapped around an upright cylinder of radius 1.2 about the z axis
    bool every;      // every corner point reaches the paper
    bool ends;       // some rays are ended by the paper or an open base
  };
  const auto cone = [] { return std::make_unique<tCone>(NullVec, 1, 2); };
  const Body coneModel{Body::Cone, {0, 0, 0}, {1, 2, 0}};
  const auto sunk = [] { return std::make_unique<tSphere>(NullVec, 1); };
  const Body sunkModel{Body::Ball, {0, 0, 0}, {1, 1, 1}};
  const Case cases[] = {
    {"glass cone, oblique", Vec(0, -6, 1.5L), Vec(0, 6, -0.5L), cone, coneModel, 0, false, true, true},
    // atan(3.06 / 6): about 27 degrees above the paper, seen from the cone's foot.
    {"glass cone, from above", Vec(0, -6, 3.06L), Vec(0, 6, -2.06L), cone, coneModel, 0, false, true, true},
    {"glass cone standing above the paper", Vec(0, -6, 3.5L), Vec(0, 6, -2.5L),
     [] { return std::make_unique<tCone>(Vec(0, 0, 0.5L), 1, 2); }, Body{Body::Cone, {0, 0, 0.5}, {1, 2, 0}}, 0, false,
     false, true},
    {"cylinder mirror, low eye", Vec(0, -8, 1.5L), Vec(0, 8, -1.5L), [] { return std::make_unique<tCyl>(NullVec, 1); },
     Body{Body::Tube, {0, 0, 0}, {1, 0, 0}}, 1, false, true, true},
    {"glass cylinder, low eye", Vec(0, -8, 1.5L), Vec(0, 8, -1.5L), [] { return std::make_unique<tCyl>(NullVec, 1); },
     Body{Body::Tube, {0, 0, 0}, {1, 0, 0}}, 0, false, true, true},
    {"glass sphere sunk half", Vec(0, -6, 4), Vec(0, 6, -4), sunk, sunkModel, 0, false, true, true},
    {"mirror sphere sunk half", Vec(0, -6, 4), Vec(0, 6, -4), sunk, sunkModel, 1, false, false, true},
    {"glass ellipsoid sunk", Vec(0, -5, 2.5L), Vec(0, 5, -2.5L),
     [] { return std::make_unique<tEllips>(Vec(0, 0, 0.4L), 1.2L, 0.9L, 1); },
     Body{Body::Ball, {0, 0, 0.4}, {1.2, 0.9, 1}}, 0, false, false, true},
    {"glass sphere through cylinder paper", Vec(0, -0.5L, 3), Vec(0, 0.5L, -3),
     [] { return std::make_unique<tSphere>(NullVec, 1.5L); }, Body{Body::Ball, {0, 0, 0}, {1.5, 1.5, 1.5}}, 0, true,
     false, true},
    {"mirror sphere through cylinder paper", Vec(0, -0.5L, 3), Vec(0, 0.5L, -3),
     [] { return std::make_unique<tSphere>(NullVec, 1.5L); }, Body{Body::Ball, {0, 0, 0}, {1.5, 1.5, 1.5}}, 1, true,
     false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tRayObject* mirror = Add(c.make());
    camera = AddCamera(c.eye, c.direction);
    tRayObject* sheet = c.tubePaper ? static_cast<tRayObject*>(Add(std::make_unique<tCyl>(NullVec, 1.2L)))
                                    : Add(std::make_unique<tPlane>(NullVec, ZVec));
    tAnamorph* ana = AddAnamorph(camera, mirror, sheet, 40, 30, c.anaType, 1.5L);
    ana->Calculate();
    Reference ref{*camera, c.model, c.anaType, 1.5};
    if (c.tubePaper)
      ref.sheet.tube = Body{Body::Tube, {0, 0, 0}, {1.2, 0, 0}};

    const double s = double(Ext(ana->PixelSize));
    int mapped = 0, ended = 0;
    for (int x = 0; x <= 40; ++x)
      for (int y = 0; y <= 30; ++y) {
        std::array<double, 2> uv{};
        const auto outcome = ref.Trace((x - 20) * s, (y - 15) * s, uv, nullptr, &ended);
        const bool hit = outcome == Reference::Paper || outcome == Reference::Straight;
        ASSERT_EQ(ana->MapHit[x][y], hit) << "corner point " << x << ", " << y;
        if (!hit)
          continue;
        ++mapped;
        EXPECT_NEAR(double(Ext(ana->MapU[x][y])), uv[0], 1e-6) << x << ", " << y;
        EXPECT_NEAR(double(Ext(ana->MapV[x][y])), uv[1], 1e-6) << x << ", " << y;
      }
    if (c.every) {
      EXPECT_EQ(mapped, 41 * 31);
    }
    if (c.ends) {
      EXPECT_GT(ended, 0) << "the scene should show the paper ending rays";
    }
  }
}

// The side view's display rays follow the same rule: through the glass cone's
// base they end on the paper where the calculation maps them.
TEST_F(MendedOptics, DisplayRaysThroughTheBaseEndOnThePaper)
{
  tCone* cone = Add(std::make_unique<tCone>(NullVec, 1, 2));
  tAnamorph* ana = Scene(Vec(0, -6, 3.06L), Vec(0, 6, -2.06L), cone, 16, 12, 0, 1.5L);
  ana->Calculate();
  TBitmap canvas;
  canvas.SetSize(453, 386);
  TCanvas& c = canvas.Canvas();
  c.SetBrushStyle(TBrushStyle::Solid);
  c.FillRect(0, 0, 453, 386);
  c.SetBrushStyle(TBrushStyle::Clear);
  tViewOpt opt = *view->ViewOpt;
  opt.Canvas = &c;
  ana->ViewOpt = &opt;
  ana->Draw();
  // The rays down the middle column: its centre, upper and lower edge, drawn in that order.
  for (const int y : {6, 12, 0}) {
    ASSERT_TRUE(ana->MapHit[8][y]) << y;
    const TPoint p{ScreenX(opt, ana->MapV[8][y]), ScreenY(opt, 0)};
    bool black = false;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        black = black || canvas.Pixel(p.x + dx, p.y + dy) == clBlack;
    EXPECT_TRUE(black) << "no line reaches the paper point of corner point 8, " << y;
  }
  EXPECT_EQ(c.PenPos(), (TPoint{ScreenX(opt, ana->MapV[8][0]), ScreenY(opt, 0)}));
}

}  // namespace
