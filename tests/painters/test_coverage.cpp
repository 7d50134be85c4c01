// Exact cell areas inside print pixels, against 64 x 64 samples per pixel: convex cells,
// darts and bow ties at random, and the pieces a convex polygon leaves outside another.

#include "painters/Coverage.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

constexpr int Samples = 64;  // per pixel and direction
// A 64 x 64 count misses at most about half a sample along each edge: the cell's
// perimeter inside the pixel (at most about 4) over 64, halved.
constexpr double SampleTolerance = 0.035;

// Inside the quadrilateral by the even-odd rule: both lobes of a bow tie count.
bool Inside(const tPt c[4], double x, double y)
{
  bool in = false;
  for (int i = 0, j = 3; i < 4; j = i++)
    if ((c[i].y > y) != (c[j].y > y) && x < c[j].x + (y - c[j].y) * (c[i].x - c[j].x) / (c[i].y - c[j].y))
      in = !in;
  return in;
}

double Sampled(const tPt c[4], int x0, int y0)
{
  int in = 0;
  for (int i = 0; i < Samples; ++i)
    for (int j = 0; j < Samples; ++j)
      in += Inside(c, x0 + (j + 0.5) / Samples, y0 + (i + 0.5) / Samples);
  return double(in) / (Samples * Samples);
}

bool Crosses(const tPt c[4])
{
  const auto cross = [](tPt o, tPt a, tPt b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  const auto meet = [&](tPt p, tPt q, tPt r, tPt s) {
    return cross(p, q, r) * cross(p, q, s) < 0 && cross(r, s, p) * cross(r, s, q) < 0;
  };
  return meet(c[0], c[1], c[2], c[3]) || meet(c[1], c[2], c[3], c[0]);
}

TEST(Coverage, CellAreasInAPixelMatchSupersampling)
{
  std::mt19937 rng(25);
  std::uniform_real_distribution<double> around(-1.5, 2.5);  // corners in and around pixel (0, 0)
  int crossing = 0, cases = 0;
  while (cases < 400 || crossing < 60) {
    tPt c[4];
    for (tPt& p : c)
      p = {around(rng), around(rng)};
    const bool bowTie = Crosses(c);
    if (!bowTie && cases >= 400)
      continue;  // more bow ties wanted
    crossing += bowTie;
    ++cases;
    const double exact = CellAreaInPixel(c, 0, 0), sampled = Sampled(c, 0, 0);
    ASSERT_NEAR(exact, sampled, SampleTolerance)
      << (bowTie ? "bow tie " : "cell ") << c[0].x << "," << c[0].y << " " << c[1].x << "," << c[1].y << " " << c[2].x
      << "," << c[2].y << " " << c[3].x << "," << c[3].y;
    EXPECT_LE(exact, 1 + 1e-12);
  }
  EXPECT_GE(crossing, 60);
}

TEST(Coverage, APixelFarFromTheCellGetsNothingAndOneInsideGetsAll)
{
  const tPt big[4] = {{-3, -3}, {5, -3}, {5, 5}, {-3, 5}};
  EXPECT_DOUBLE_EQ(CellAreaInPixel(big, 1, 2), 1.0);
  EXPECT_DOUBLE_EQ(CellAreaInPixel(big, 7, 2), 0.0);
  // Half of the pixel, cut by a vertical edge through its middle.
  const tPt half[4] = {{-3, -3}, {0.5, -3}, {0.5, 5}, {-3, 5}};
  EXPECT_DOUBLE_EQ(CellAreaInPixel(half, 0, 0), 0.5);
}

tConvex RandomConvex(std::mt19937& rng)
{
  // Points on a circle, in order, make a convex polygon.
  std::uniform_real_distribution<double> centre(-0.5, 1.5), radius(0.2, 1.5), turn(0.3, 1.6);
  tConvex p;
  const double cx = centre(rng), cy = centre(rng), r = radius(rng);
  double angle = 0;
  while (p.n < 8 && angle < 6.0) {
    p.p[p.n++] = {cx + r * std::cos(angle), cy + r * std::sin(angle)};
    angle += turn(rng);
  }
  return p;
}

TEST(Coverage, WhatAConvexPolygonLeavesOfAnotherAddsUpWithTheirOverlap)
{
  std::mt19937 rng(28);
  for (int i = 0; i < 500; ++i) {
    const tConvex a = RandomConvex(rng), b = RandomConvex(rng);
    std::vector<tConvex> outside;
    Subtract(a, b, outside);
    tConvex overlap = a;
    for (int k = 0; k < b.n; ++k)
      ClipLeft(overlap, b.p[k], b.p[(k + 1) % b.n]);  // b runs anticlockwise
    double left = 0;
    for (const tConvex& piece : outside)
      left += piece.Area();
    ASSERT_NEAR(left + overlap.Area(), a.Area(), 1e-9) << "case " << i;
    // Sampled: the pieces lie outside b and do not overlap each other.
    for (const tConvex& piece : outside) {
      const tPt m = piece.Centroid();
      bool insideB = true;
      for (int k = 0; k < b.n; ++k) {
        const tPt p = b.p[k], q = b.p[(k + 1) % b.n];
        insideB = insideB && (q.x - p.x) * (m.y - p.y) - (q.y - p.y) * (m.x - p.x) > 1e-9;
      }
      EXPECT_FALSE(insideB) << "case " << i << ": a piece inside b";
    }
  }
}

}  // namespace
