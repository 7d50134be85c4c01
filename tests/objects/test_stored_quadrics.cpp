// Pins where the cone, the cylinder and the ellipsoid round: the cone's and the
// ellipsoid's b and the cylinder's and the ellipsoid's discriminant are stored
// before they are used. Each body's steps are transcribed here with every store
// switchable; over a seeded sweep of rays the body agrees with the transcription
// to the last bit, and for each store some rays meet the body elsewhere without it.

#include "objects/Cone.h"
#include "objects/Cylinder.h"
#include "objects/Ellipsoid.h"

#include "support/body_fixture.h"

#include <cmath>
#include <functional>
#include <optional>
#include <random>

namespace {

// The unstored names, one bit each.
enum : unsigned { kB = 1, kDisc = 2 };

Ext Held(unsigned unrounded, unsigned bit, Ext x) { return (unrounded & bit) ? x : Ext(Scalar(x)); }

// The parameter where the ray meets the body, as the body chooses it; none on a miss.
using Model = std::function<std::optional<Ext>(const tVector& s, const tVector& d, unsigned unrounded)>;

// The two roots of a t² + b t + c, each stored; none when disc < 0.
bool Roots(Ext a, Ext b, Ext disc, Ext& far, Ext& near)
{
  if (disc < 0 || a == 0)
    return false;
  far = Scalar((-b + std::sqrt(disc)) / (2 * a));
  near = Scalar((-b - std::sqrt(disc)) / (2 * a));
  return true;
}

constexpr Ext kAhead = 0x1.0c6f7a0b5ep-20L;  // the stored 1e-6

// The nearer root when it lies ahead, else the farther; none when that is not ahead.
std::optional<Ext> NearerAhead(Ext t1, Ext t2)
{
  if (t2 < t1 && t2 > kAhead)
    t1 = t2;
  return t1 > kAhead ? std::optional<Ext>(t1) : std::nullopt;
}

std::optional<Ext> CylinderModel(Ext radius, const tVector& s, const tVector& d, unsigned unrounded)
{
  const Ext a = Ext(d.x) * d.x + Ext(d.y) * d.y;
  const Ext b = 2 * Ext(d.x) * s.x + 2 * Ext(d.y) * s.y;
  const Ext c = Ext(s.x) * s.x + Ext(s.y) * s.y - radius * radius;
  const Ext disc = Held(unrounded, kDisc, b * b - 4 * a * c);
  Ext t1, t2;
  return Roots(a, b, disc, t1, t2) ? NearerAhead(t1, t2) : std::nullopt;
}

std::optional<Ext> EllipsoidModel(const tVector& radii, const tVector& s, const tVector& d, unsigned unrounded)
{
  const Ext qx = Scalar(1 / (Ext(radii.x) * radii.x)), qy = Scalar(1 / (Ext(radii.y) * radii.y)),
            qz = Scalar(1 / (Ext(radii.z) * radii.z));
  const Ext a = Scalar(qx * (Ext(d.x) * d.x) + qy * (Ext(d.y) * d.y) + qz * (Ext(d.z) * d.z));
  const Ext b = Held(unrounded, kB, 2 * qx * s.x * d.x + 2 * qy * s.y * d.y + 2 * qz * s.z * d.z);
  const Ext c = Scalar(qx * (Ext(s.x) * s.x) + qy * (Ext(s.y) * s.y) + qz * (Ext(s.z) * s.z) - 1);
  const Ext disc = Held(unrounded, kDisc, b * b - 4 * a * c);
  Ext t1, t2;
  return Roots(a, b, disc, t1, t2) ? NearerAhead(t1, t2) : std::nullopt;
}

// The cone x² + y² = (k (H - z))², relative to its base centre, between base and apex.
std::optional<Ext> ConeModel(Ext radius, Ext height, const tVector& s, const tVector& d, unsigned unrounded)
{
  const Ext k = radius / height, slope = 2 * (radius * radius) / height;
  const Ext a = Scalar(Ext(d.x) * d.x + Ext(d.y) * d.y - (d.z * k) * (d.z * k));
  const Ext b = Held(unrounded, kB, 2 * Ext(s.x) * d.x + 2 * Ext(s.y) * d.y + slope * d.z - 2 * (k * k) * d.z * s.z);
  const Ext c = Scalar(Ext(s.x) * s.x + Ext(s.y) * s.y - radius * radius + slope * s.z - (k * s.z) * (k * s.z));
  const Ext disc = Scalar(b * b - 4 * a * c);
  Ext t1, t2;
  if (!Roots(a, b, disc, t1, t2))
    return std::nullopt;
  std::optional<Ext> best;
  for (const Ext t : {t1, t2}) {
    const Ext z = Scalar(t * d.z + s.z);
    if (t > kAhead && 0 <= z && z <= height && (!best || t < *best))
      best = t;
  }
  return best;
}

struct Quadric {
  const char* name;
  std::function<std::unique_ptr<tRayObject>()> make;
  Model model;
  unsigned stores;  // the bits this body stores
};

TEST(StoredQuadrics, BAndTheDiscriminantAreStored)
{
  const Quadric bodies[] = {
    {"cylinder", [] { return std::make_unique<tCyl>(NullVec, 1.3L); },
     [](const tVector& s, const tVector& d, unsigned u) { return CylinderModel(Scalar(1.3L), s, d, u); }, kDisc},
    {"ellipsoid", [] { return std::make_unique<tEllips>(NullVec, 1.3L, 0.7L, 1.1L); },
     [](const tVector& s, const tVector& d, unsigned u) { return EllipsoidModel(Vec(1.3L, 0.7L, 1.1L), s, d, u); },
     kB | kDisc},
    {"cone", [] { return std::make_unique<tCone>(NullVec, 1.3L, 2.1L); },
     [](const tVector& s, const tVector& d, unsigned u) { return ConeModel(Scalar(1.3L), Scalar(2.1L), s, d, u); }, kB},
  };
  for (const Quadric& q : bodies) {
    SCOPED_TRACE(q.name);
    std::mt19937 random(26);
    std::uniform_real_distribution<double> spread(-1, 1);
    const std::unique_ptr<tRayObject> body = q.make();
    int hits = 0, movedWithout[3] = {0, 0, 0};
    for (int i = 0; i < 2000; ++i) {
      // From a few units away toward a point near the body's middle.
      const tVector origin = Vec(4 * spread(random), 4 * spread(random), 1 + 4 * spread(random));
      const tVector target = Vec(spread(random), spread(random), 1 + spread(random));
      tVector dir;
      VecSub(target, origin, dir);
      VecNormalize(dir);
      const std::optional<Ext> t = q.model(origin, dir, 0);
      const int count = body->Intersect(tRay{dir, origin});
      ASSERT_EQ(count > 0, t.has_value()) << "ray " << i;
      if (!t)
        continue;
      ++hits;
      tVector expected;
      VecAlong(dir, origin, *t, expected);
      ASSERT_TRUE(Same(body->HitPoint, expected)) << "ray " << i << ": " << body->HitPoint << " is not " << expected;
      for (const unsigned bit : {kB, kDisc}) {
        const std::optional<Ext> unstored = q.model(origin, dir, bit);
        movedWithout[bit] += !unstored || Scalar(*unstored) != Scalar(*t);
      }
    }
    EXPECT_GT(hits, 500);
    if (q.stores & kB) {
      EXPECT_GT(movedWithout[kB], 0) << "no ray tells whether b is stored";
    }
    if (q.stores & kDisc) {
      EXPECT_GT(movedWithout[kDisc], 0) << "no ray tells whether the discriminant is stored";
    }
  }
}

}  // namespace
