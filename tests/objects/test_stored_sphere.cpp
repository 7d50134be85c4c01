// Pins where the sphere's intersection rounds: a, b, c and the discriminant are each
// stored before they are used. The case below changes its hit point or normal when
// any one of them is kept in extended precision instead.

#include "objects/Sphere.h"

#include "support/body_fixture.h"

#include <cmath>

namespace {

struct Surface {
  tVector hit, normal;
};

// The sphere's steps in extended precision; unrounded names, by bit (a, b, c, disc),
// skip their store. The ray meets the sphere ahead of its origin.
Surface SphereModel(tVector center, Ext radius, tVector origin, tVector dir, unsigned unrounded)
{
  const auto held = [unrounded](int bit, Ext x) { return (unrounded >> bit & 1) ? x : Ext(Scalar(x)); };
  const Ext ox = Scalar(Ext(origin.x) - center.x), oy = Scalar(Ext(origin.y) - center.y),
            oz = Scalar(Ext(origin.z) - center.z);
  const Ext dx = dir.x, dy = dir.y, dz = dir.z;
  const Ext a = held(0, (dx * dx + dy * dy) + dz * dz);
  const Ext b = held(1, ((2 * ox) * dx + (2 * oy) * dy) + (2 * oz) * dz);
  const Ext c = held(2, ((ox * ox + oy * oy) + oz * oz) - radius * radius);
  const Ext disc = held(3, b * b - (4 * a) * c);
  const Ext far = Scalar((-b + std::sqrt(disc)) / (2 * a)), near = Scalar((-b - std::sqrt(disc)) / (2 * a));
  const Ext t = near > 0 ? near : far;
  Surface s;
  s.hit = Vec(Scalar(t * dx + ox), Scalar(t * dy + oy), Scalar(t * dz + oz));
  s.hit = Vec(Ext(s.hit.x) + center.x, Ext(s.hit.y) + center.y, Ext(s.hit.z) + center.z);
  const Ext nx = Scalar(Ext(s.hit.x) - center.x), ny = Scalar(Ext(s.hit.y) - center.y),
            nz = Scalar(Ext(s.hit.z) - center.z);
  const Ext length = Scalar(std::sqrt((nx * nx + ny * ny) + nz * nz));
  s.normal = Vec(nx / length, ny / length, nz / length);
  return s;
}

TEST(StoredSphere, IntermediateValuesAreStored)
{
  const tVector center = Vec(0, 0, -1), origin = Vec(0.5L, -3.1L, -0.2L), dir = Vec(0.9L, 1, 0.1L);
  const Ext radius = 3;
  tSphere sphere(center, radius);
  ASSERT_EQ(sphere.Intersect(tRay{dir, origin}), 2);
  const Surface expected = SphereModel(center, radius, origin, dir, 0);
  EXPECT_TRUE(Same(sphere.HitPoint, expected.hit)) << sphere.HitPoint << " is not " << expected.hit;
  EXPECT_TRUE(Same(sphere.Normal, expected.normal)) << sphere.Normal << " is not " << expected.normal;
  // The case tells each store apart: without it the last bytes differ.
  const char* names[] = {"a", "b", "c", "disc"};
  for (int bit = 0; bit < 4; ++bit) {
    const Surface unstored = SphereModel(center, radius, origin, dir, 1u << bit);
    EXPECT_FALSE(Same(unstored.hit, expected.hit) && Same(unstored.normal, expected.normal)) << names[bit];
  }
}

}  // namespace
