// The calculation of the mapping, checked against an independent tracer in double precision.

#include "anamorph_fixture.h"
#include "support/threads.h"
#include "support/vec3.h"

#include <array>
#include <cmath>
#include <optional>

namespace {

// The independent model of the scene: a round body (sphere, or upright cylinder
// when `upright`), the default plane z = 0 as paper, and the camera's rays.
struct Oracle {
  const tcamera& camera;
  std::optional<V3> center;
  double radius = 0;
  bool upright = false;
  int anaType = 1;
  double index = 1.5;

  Ray3 CameraRay(double p, double q) const
  {
    const V3 right = D3(camera.Right), up = D3(camera.Up), view = D3(camera.ViewDirection), eye = D3(camera.EyePoint);
    if (camera.Projection == 1)
      return {eye + p * right + q * up, Unit(view)};
    return {eye, Unit(p * right + q * up + view)};
  }

  // The body's surface point along r: the nearer one ahead, else the far one (from inside).
  std::optional<double> Hit(const Ray3& r) const
  {
    V3 s = r.o - *center, d = r.d;
    if (upright)
      s[2] = d[2] = 0;
    const double a = Dot(d, d), b = 2 * Dot(s, d), c = Dot(s, s) - radius * radius;
    const double disc = b * b - 4 * a * c;
    if (disc < 0 || a == 0)
      return std::nullopt;
    const double far = (-b + std::sqrt(disc)) / (2 * a), near = (-b - std::sqrt(disc)) / (2 * a);
    if (upright && far < 0)
      return std::nullopt;
    return near > 0 ? near : far;
  }
  V3 NormalAt(V3 p) const
  {
    V3 n = p - *center;
    if (upright)
      n[2] = 0;
    return Unit(n);
  }
  static std::optional<V3> Snell(V3 d, V3 n, double eta)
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

  // Paper coordinates (x, y on z = 0) of the corner point at (p, q), or none.
  std::optional<std::array<double, 2>> Trace(double p, double q) const
  {
    Ray3 r = CameraRay(p, q);
    if (center) {
      if (auto t = Hit(r)) {
        const V3 h = r.o + *t * r.d;
        const V3 n = NormalAt(h);
        if (anaType == 1) {
          r = {h, r.d - 2 * Dot(r.d, n) * n};
        } else if (anaType == 0) {
          auto in = Snell(r.d, n, 1.000292 / index);
          if (!in)
            return std::nullopt;
          r = {h + 1e-6 * *in, *in};
          auto t2 = Hit(r);
          if (!t2)
            return std::nullopt;
          const V3 h2 = r.o + *t2 * r.d;
          auto out = Snell(r.d, NormalAt(h2), index / 1.000292);
          if (!out)
            return std::nullopt;  // the chosen scenes have no total reflection
          r = {h2 + 1e-6 * *out, *out};
        }
      }
    }
    if (r.d[2] == 0)
      return std::nullopt;
    const double t = -r.o[2] / r.d[2];
    if (t < 0)
      return std::nullopt;
    const V3 h = r.o + t * r.d;
    return std::array<double, 2>{h[0], h[1]};
  }
};

class CalculateTest : public AnamorphTest {
public:
  tAnamorph* Scene(tVector eye, tVector direction, int projection, tRayObject* mirror, int w, int h, int anaType,
                   Ext index)
  {
    camera = AddCamera(eye, direction);
    camera->Projection = projection;
    paper = Add(std::make_unique<tPlane>(NullVec, ZVec));
    return AddAnamorph(camera, mirror, paper, w, h, anaType, index);
  }

  // Every corner point of the picture against the oracle; the rest of the mapping untouched.
  void ExpectMapping(const tAnamorph& ana, const Oracle& oracle, double tol)
  {
    const int W = ana.Picture->Width(), H = ana.Picture->Height();
    const double s = double(Ext(ana.PixelSize));
    int hits = 0;
    for (int x = 0; x <= W; ++x)
      for (int y = 0; y <= H; ++y) {
        const auto expected = oracle.Trace((x - W * 0.5) * s, (y - H * 0.5) * s);
        ASSERT_EQ(ana.MapHit[x][y], expected.has_value()) << "corner point " << x << ", " << y;
        if (!expected)
          continue;
        ++hits;
        // Relative for far points: a ray nearly parallel to the paper lands far away.
        for (int i = 0; i < 2; ++i)
          EXPECT_NEAR(double(Ext(i == 0 ? ana.MapU[x][y] : ana.MapV[x][y])), (*expected)[i],
                      tol * (1 + std::fabs((*expected)[i])))
            << (i == 0 ? "u" : "v") << " of corner point " << x << ", " << y;
      }
    EXPECT_GT(hits, 0);
    for (int y = 0; y <= H + 1 && W < MaxPictureSize; ++y)
      EXPECT_FALSE(ana.MapHit[W + 1][y]);
    for (int x = 0; x <= W + 1 && H < MaxPictureSize; ++x)
      EXPECT_FALSE(ana.MapHit[x][H + 1]);
  }

  tcamera* camera = nullptr;
  tPlane* paper = nullptr;
};

// Without a mirror every corner point lands where the camera sees the paper.
TEST_F(CalculateTest, NoMirrorIsPlainPerspective)
{
  struct Case {
    const char* name;
    tVector eye, direction;
    int projection, w, h;
  };
  const Case cases[] = {
    {"looking straight down", Vec(0, 0, 10), Vec(0, 0, -2), 0, 4, 3},
    {"one pixel", Vec(0, 0, 10), Vec(0, 0, -2), 0, 1, 1},
    {"looking down obliquely", Vec(0.5L, -5, 10), Vec(0, 1, -1), 0, 7, 2},
    {"parallel projection", Vec(1, 2, 10), Vec(0, 0.3L, -1), 1, 6, 5},
  };
  const ThreadsScope oneThread(1);  // one position per column, in order
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tAnamorph* ana = Scene(c.eye, c.direction, c.projection, nullptr, c.w, c.h, 1, 1.0L);
    camera->Changed = paper->Changed = true;
    progress.log.clear();
    ana->Calculate();

    ExpectMapping(*ana, Oracle{*camera, std::nullopt}, 1e-9);
    EXPECT_TRUE(ana->Calculated);
    EXPECT_FALSE(camera->Changed);
    EXPECT_FALSE(paper->Changed);
    QStringList expectedLog{QStringLiteral("show"), QStringLiteral("max %1").arg(c.w)};
    for (int x = 0; x <= c.w; ++x)
      expectedLog << QStringLiteral("pos %1").arg(x);
    expectedLog << QStringLiteral("hide");
    EXPECT_EQ(progress.log, expectedLog);
  }
}

TEST_F(CalculateTest, MirrorsMatchIndependentTrace)
{
  struct Case {
    const char* name;
    tVector eye, direction;
    bool cylinder;
    tVector center;
    Ext radius;
    int anaType;
    Ext index;
    int w, h;
  };
  const Case cases[] = {
    {"cylinder, reflection", Vec(0, -6, 4), Vec(0, 5, -2), true, Vec(0, 0, 0), 1.0L, 1, 1.0L, 20, 10},
    {"sphere, reflection", Vec(0.3L, -6, 4), Vec(0, 6, -2.5L), false, Vec(0, 0, 1.5L), 1.0L, 1, 1.0L, 12, 16},
    {"sphere, refraction", Vec(0, -6, 3), Vec(0, 6, -1.5L), false, Vec(0, 0, 1.5L), 1.5L, 0, 1.5L, 16, 12},
    {"cylinder, refraction", Vec(0, -6, 3), Vec(0, 6, -1), true, Vec(0, 0, 0), 1.0L, 0, 1.33L, 10, 10},
    {"sphere hit but not deflected", Vec(0, -6, 4), Vec(0, 6, -2.5L), false, Vec(0, 0, 1.5L), 1.0L, 2, 1.0L, 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tRayObject* mirror = c.cylinder ? static_cast<tRayObject*>(Add(std::make_unique<tCyl>(c.center, c.radius)))
                                    : Add(std::make_unique<tSphere>(c.center, c.radius));
    tAnamorph* ana = Scene(c.eye, c.direction, 0, mirror, c.w, c.h, c.anaType, c.index);
    mirror->Changed = true;
    ana->Calculate();

    Oracle oracle{*camera, D3(c.center), double(c.radius), c.cylinder, c.anaType, double(c.index)};
    ExpectMapping(*ana, oracle, 1e-7);
    EXPECT_TRUE(ana->Calculated);
    EXPECT_FALSE(mirror->Changed);
  }
}

// Corner points that no longer reach the paper keep their old paper coordinates.
TEST_F(CalculateTest, MissesKeepStaleCoordinates)
{
  tAnamorph* ana = Scene(Vec(0, 0, 10), Vec(0, 0, -1), 0, nullptr, 4, 3, 1, 1.0L);
  ana->Calculate();
  std::vector<std::array<Ext, 2>> before;
  for (int x = 0; x <= 4; ++x)
    for (int y = 0; y <= 3; ++y)
      before.push_back({ana->MapU[x][y], ana->MapV[x][y]});

  // The paper above the eye: every ray now misses it (t < 0).
  paper->RefPoint = Vec(0, 0, 20);
  ana->Calculate();
  std::size_t i = 0;
  for (int x = 0; x <= 4; ++x)
    for (int y = 0; y <= 3; ++y, ++i) {
      EXPECT_FALSE(ana->MapHit[x][y]);
      EXPECT_EQ(Ext(ana->MapU[x][y]), before[i][0]);
      EXPECT_EQ(Ext(ana->MapV[x][y]), before[i][1]);
    }
  EXPECT_TRUE(ana->Calculated);
}

TEST_F(CalculateTest, FullSizePictureFillsTheMapping)
{
  const ThreadsScope oneThread(1);  // one position per column, in order
  tAnamorph* ana = Scene(Vec(0, 0, 10), Vec(0, 0, -1), 0, nullptr, MaxPictureSize, MaxPictureSize, 1, 1.0L);
  ana->Calculate();
  Oracle oracle{*camera, std::nullopt};
  const double s = double(Ext(ana->PixelSize));
  for (int x = 0; x <= MaxPictureSize; ++x)
    for (int y = 0; y <= MaxPictureSize; ++y)
      ASSERT_TRUE(ana->MapHit[x][y]) << x << ", " << y;
  for (auto [x, y] : {std::pair{0, 0}, {1000, 1000}, {0, 1000}, {1000, 0}, {500, 250}}) {
    const auto e = oracle.Trace((x - 500) * s, (y - 500) * s);
    EXPECT_NEAR(double(Ext(ana->MapU[x][y])), (*e)[0], 1e-9) << x << ", " << y;
    EXPECT_NEAR(double(Ext(ana->MapV[x][y])), (*e)[1], 1e-9) << x << ", " << y;
  }
  EXPECT_EQ(progress.log.last(), QStringLiteral("hide"));
  EXPECT_EQ(progress.log.size(), 3 + 1001);  // show, max, 1001 positions, hide
}

// A missing operation stops the calculation: not calculated, flags kept, progress hidden.
TEST_F(CalculateTest, AbstractPaperOrMirrorStopsCleanly)
{
  struct Case {
    const char* name;
    bool cameraAsPaper;  // else a sphere (no paper coordinates) as paper
  };
  for (const Case c : {Case{"sphere as paper", false}, Case{"camera as paper", true}}) {
    SCOPED_TRACE(c.name);
    tcamera* cam = AddCamera(Vec(0, -6, 0), YVec);
    tSphere* mirror = Add(std::make_unique<tSphere>(Vec(0, 0, 0), 1.0L));
    tRayObject* badPaper = c.cameraAsPaper ? static_cast<tRayObject*>(AddCamera(Vec(0, -9, 0), YVec))
                                           : Add(std::make_unique<tSphere>(Vec(0, -9, 0), 20));
    std::unique_ptr<tAnamorph> ana = AgainstTheRules(cam, mirror, badPaper, 4, 4);
    ana->Calculated = true;
    cam->Changed = mirror->Changed = true;
    progress.log.clear();
    EXPECT_THROW(ana->Calculate(), EAbstractError);
    EXPECT_FALSE(ana->Calculated);
    EXPECT_TRUE(cam->Changed);
    EXPECT_TRUE(mirror->Changed);
    EXPECT_EQ(progress.log.first(), QStringLiteral("show"));
    EXPECT_EQ(progress.log.last(), QStringLiteral("hide"));
  }
}

// Refracted rays that stay trapped do not reach the paper; rays that find no way out
// of the body leave through an opening (a cone's base) unbent and reach it, as do
// rays that miss the body.
TEST_F(CalculateTest, LostRefractedRaysAreMisses)
{
  struct Case {
    const char* name;
    bool exitFound;    // the body reports an exit point (where the ray is then trapped)
    int innerPerLost;  // surface points asked for from inside, per corner point through the body
  };
  const Case cases[] = {{"trapped by total reflection", true, 1 + MaxTotalReflections}, {"no exit point", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tcamera* cam = AddCamera(NullVec, YVec);
    // Far enough that the trapped rays, one unit per reflection, never reach it.
    tPlane* wall = Add(std::make_unique<tPlane>(Vec(0, 1000, 0), Vec(0, -1, 0)));
    // Rays from the eye hit within 0.2 sideways; inside, every surface point meets the ray
    // at 84 degrees, so a ray leaving a body of index 2 is reflected back for ever.
    int inner = 0;
    const bool exitFound = c.exitFound;
    ScriptedBody mirror([&inner, exitFound](const tRay& r, ScriptedBody& b) {
      const bool fromEye = r.Origin == NullVec;
      if (fromEye && std::fabs(double(Ext(r.Dir.x) / r.Dir.y)) > 0.2)
        return 0;
      if (!fromEye && (++inner, !exitFound))
        return 0;
      tVector d = r.Dir, e;
      VecNormalize(d);
      VecCross(d, ZVec, e);
      VecNormalize(e);
      VecLinComb(d, e, -0.1L, std::sqrt(0.99L), b.Normal);
      VecAlong(r.Dir, r.Origin, 1.0L, b.HitPoint);
      return 1;
    });
    std::unique_ptr<tAnamorph> ana(
      tAnamorph::Create(cam, &mirror, wall, WritePicture(QStringLiteral("p.bmp"), 2, 2), 0, 2.0L));
    for (int x = 0; x <= 2; ++x)
      for (int y = 0; y <= 2; ++y)
        ana->MapU[x][y] = 7.0L;
    inner = 0;
    ana->Calculate();

    int lost = 0;
    for (int x = 0; x <= 2; ++x)
      for (int y = 0; y <= 2; ++y) {
        const bool hitsBody = std::fabs((x - 1) * double(Ext(ana->PixelSize))) <= 0.2;
        lost += hitsBody;
        EXPECT_EQ(ana->MapHit[x][y], !hitsBody || !c.exitFound) << x << ", " << y;
        if (hitsBody) {
          EXPECT_EQ(Ext(ana->MapU[x][y]) == 7.0L, c.exitFound) << x << ", " << y;
        }
      }
    EXPECT_GE(lost, 3);  // at least the middle column
    EXPECT_EQ(inner, lost * c.innerPerLost);
    EXPECT_TRUE(ana->Calculated);
  }
}

}  // namespace
