// The two optical steps: Reflect, and Refract with its total-internal-reflection branch.

#include "anamorph_fixture.h"

#include <cmath>
#include <random>

namespace {

void ExpectVec(const tVector& v, double x, double y, double z, double tol = 1e-11)
{
  EXPECT_NEAR(Ext(v.x), x, tol);
  EXPECT_NEAR(Ext(v.y), y, tol);
  EXPECT_NEAR(Ext(v.z), z, tol);
}

tVector Unit(Ext x, Ext y, Ext z)
{
  tVector v = Vec(x, y, z);
  VecNormalize(v);
  return v;
}

// An anamorphosis around a mirror whose surface points the test sets by hand.
class OpticsTest : public testing::Test {
public:
  std::unique_ptr<tAnamorph> Around(tRayObject& mirror, Ext index = 1.5L)
  {
    return std::make_unique<tAnamorph>(nullptr, &mirror, nullptr, TBitmap(), 0, index);
  }
};

TEST_F(OpticsTest, ReflectMirrorsTheNormalComponent)
{
  struct Case {
    const char* name;
    tVector d, n;
    double x, y, z;
  };
  const Case cases[] = {
    {"head-on", Vec(0, 0, -1), Vec(0, 0, 1), 0, 0, 1},
    {"oblique", Vec(1, 0, -1), Vec(0, 0, 1), 1, 0, 1},
    {"sideways normal", Vec(0.6L, 0.8L, 0), Vec(0, -1, 0), 0.6, -0.8, 0},
    // Mended: a normal facing away reflects alike (it sent the ray on with the normal component tripled).
    {"normal facing away", Vec(0, 0, -1), Vec(0, 0, -1), 0, 0, 1},
    {"oblique, normal facing away", Vec(1, 0, -1), Vec(0, 0, -1), 1, 0, 1},
  };
  ScriptedBody mirror([](const tRay&, ScriptedBody&) { return 1; });
  auto ana = Around(mirror);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tRay out{Vec(9, 9, 9), Vec(1, 2, 3)};
    ana->Reflect(c.d, c.n, out);
    ExpectVec(out.Dir, c.x, c.y, c.z);
    ExpectVec(out.Origin, 1, 2, 3, 0);
  }
}

TEST_F(OpticsTest, RefractFollowsSnellsLawAndStepsOffTheSurface)
{
  const double sin30 = 0.5, cos30 = std::sqrt(0.75);
  const double sinT = sin30 / 1.5;  // Snell: sin t = Eta sin i
  struct Case {
    const char* name;
    tVector d, n;
    Ext eta;
    double x, y, z;
  };
  const Case cases[] = {
    {"Eta 1 does not bend", Unit(0.6L, 0, -0.8L), Vec(0, 0, 1), 1.0L, 0.6, 0, -0.8},
    {"normal incidence is not bent", Vec(0, 0, -1), Vec(0, 0, 1), 1.0L / 1.5L, 0, 0, -1},
    {"into glass at 30 degrees", Vec(0.5L, 0, -std::sqrt(0.75L)), Vec(0, 0, 1), 1.0L / 1.5L, sinT, 0,
     -std::sqrt(1 - sinT * sinT)},
    {"normal facing along the ray is turned", Vec(0.5L, 0, -std::sqrt(0.75L)), Vec(0, 0, -1), 1.0L / 1.5L, sinT, 0,
     -std::sqrt(1 - sinT * sinT)},
    {"out of glass below the critical angle", Vec(sinT, 0, -std::sqrt(1 - sinT * sinT)), Vec(0, 0, 1), 1.5L, sin30, 0,
     -cos30},
  };
  ScriptedBody mirror([](const tRay&, ScriptedBody&) { return 1; });
  mirror.HitPoint = Vec(1, 2, 3);
  auto ana = Around(mirror);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tRay ray{c.d, Vec(-7, -7, -7)};
    ana->Refract(ray, c.n, c.eta, ray);  // in place, as the calculation does
    ExpectVec(ray.Dir, c.x, c.y, c.z);
    ExpectVec(ray.Origin, 1 + 1e-6 * c.x, 2 + 1e-6 * c.y, 3 + 1e-6 * c.z, 1e-11);
    EXPECT_EQ(mirror.calls, 0);
  }
}

// Beyond the critical angle the ray is reflected inside at the body's own normal,
// meets the surface again and leaves there with the body's index alone.
TEST_F(OpticsTest, TotalInternalReflectionRetriesAtNextSurfacePoint)
{
  const Ext s = 0.9L, c = std::sqrt(1 - 0.81L);  // 64 degrees from the normal: beyond asin(1/1.5)
  ScriptedBody mirror([](const tRay&, ScriptedBody& b) {
    b.HitPoint = Vec(5, 0, 2);
    b.Normal = Vec(-1, 0, 0);
    return 2;
  });
  mirror.HitPoint = Vec(0, 0, 0);
  mirror.Normal = Vec(0, 0, 1);
  auto ana = Around(mirror, 1.5L);

  tRay ray{Vec(s, 0, -c), Vec(-7, -7, -7)};
  ana->Refract(ray, Vec(0, 0, 1), 1.5L, ray);

  ASSERT_EQ(mirror.calls, 1);
  ExpectVec(mirror.rays[0].Origin, 0, 0, 0, 0);
  ExpectVec(mirror.rays[0].Dir, double(s), 0, double(c));
  // At the new point the angle of incidence has sine c; it leaves with sine 1.5 c.
  const double sinOut = 1.5 * double(c);
  const double cosOut = std::sqrt(1 - sinOut * sinOut);
  ExpectVec(ray.Dir, cosOut, 0, sinOut);
  ExpectVec(ray.Origin, 5 + 1e-6 * cosOut, 0, 2 + 1e-6 * sinOut, 1e-11);
}

// A body whose every inner surface point reflects totally: the repetitions are bounded.
TEST_F(OpticsTest, TrappedRayStopsAfterBoundedReflections)
{
  ScriptedBody mirror([](const tRay& r, ScriptedBody& b) {
    b.HitPoint = r.Origin;
    // A normal at 84 degrees to the ray, facing it: total reflection for any index above 1.01.
    tVector d = r.Dir, e;
    VecNormalize(d);
    VecCross(d, ZVec, e);
    VecNormalize(e);
    VecLinComb(d, e, -0.1L, std::sqrt(0.99L), b.Normal);
    return 1;
  });
  auto ana = Around(mirror, 2.0L);
  tRay ray{Unit(1, 0.2L, 0.1L), NullVec};
  mirror.Intersect(ray);
  mirror.calls = 0;
  EXPECT_FALSE(ana->RefractTraced(ray, mirror.Normal, 2.0L, ray));
  EXPECT_EQ(mirror.calls, MaxTotalReflections);
}

}  // namespace

namespace {

// Refract's k = 1 − Eta² (1 − c²) is stored before its root is taken. Refract is
// transcribed here with that store switchable; over a seeded sweep of directions
// and normals Refract agrees with it to the last bit, and some rays leave in
// another direction when k is kept unstored.
tVector RefractedModel(const tVector& d, tVector n, Ext eta, bool kUnstored, bool& total)
{
  Ext c = Scalar((Ext(d.x) * n.x + Ext(d.y) * n.y) + Ext(d.z) * n.z);
  if (c > 0)
    n = Vec(-Ext(n.x), -Ext(n.y), -Ext(n.z));
  else
    c = -c;
  const Ext exact = eta * eta * (c * c - 1) + 1;
  const Ext k = kUnstored ? exact : Ext(Scalar(exact));
  total = k < 0 || Ext(Scalar(exact)) < 0;
  if (total)
    return NullVec;
  const Ext t = Scalar(eta * c - std::sqrt(k));
  return Vec(eta * d.x + t * n.x, eta * d.y + t * n.y, eta * d.z + t * n.z);
}

TEST_F(OpticsTest, RefractStoresK)
{
  ScriptedBody mirror([](const tRay&, ScriptedBody&) { return 1; });
  mirror.HitPoint = Vec(0.5L, -1, 2);
  auto ana = Around(mirror);
  std::mt19937 random(26);
  std::uniform_real_distribution<double> spread(-1, 1), index(0.6, 1.6);
  int refracted = 0, turned = 0;
  for (int i = 0; i < 2000; ++i) {
    tVector d = Vec(spread(random), spread(random), spread(random)),
            n = Vec(spread(random), spread(random), spread(random));
    VecNormalize(d);
    VecNormalize(n);
    const Scalar eta = index(random);
    bool total = false;
    const tVector expected = RefractedModel(d, n, eta, false, total);
    if (total)
      continue;
    ++refracted;
    tRay out{};
    ana->Refract(tRay{d, NullVec}, n, eta, out);
    ASSERT_TRUE(out.Dir == expected) << "ray " << i;
    const tVector unstored = RefractedModel(d, n, eta, true, total);
    turned += !(unstored == expected);
  }
  EXPECT_GT(refracted, 1000);
  EXPECT_GT(turned, 0) << "no ray tells whether k is stored";
}

}  // namespace
