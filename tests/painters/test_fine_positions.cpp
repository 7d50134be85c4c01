// The fine painter's two-at-once inverse mapping (SSE2) gives the one-at-a-time one's
// bits, on random cells: convex, thin, turned, and points inside, near and far outside.

#include "painters/FinePainter.h"

#include "handmade.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

tFinePainter::Cell RandomCell(std::mt19937_64& rng, int kind)
{
  std::uniform_real_distribution<double> any(-50, 50), small(-1e-3, 1e-3);
  tFinePainter::Cell c{};
  c.ax = any(rng);
  c.ay = any(rng);
  c.ex = any(rng);
  c.ey = any(rng);
  c.fx = any(rng);
  c.fy = any(rng);
  c.gx = kind == 0 ? 0.0 : kind == 1 ? small(rng) : any(rng) / 4;  // a parallelogram, nearly one, or bent
  c.gy = kind == 0 ? 0.0 : kind == 1 ? small(rng) : any(rng) / 4;
  if (kind == 3) {  // thin: f nearly parallel to e
    c.fx = c.ex * 0.5 + small(rng);
    c.fy = c.ey * 0.5 + small(rng);
  }
  c.kef = c.ex * c.fy - c.ey * c.fx;
  c.kgf = c.gx * c.fy - c.gy * c.fx;
  c.px0 = any(rng) + 50;
  c.py0 = any(rng) + 50;
  return c;
}

#if defined(__SSE2__)  // always on x86-64; the pair form exists only there
TEST(FinePositions, PairsGiveTheBitsOfSinglePoints)
{
  HandMapping m(ArtBitmap({"RG", "BY"}));
  m.Grid(2, 2, 0, 1, 0, 1);
  tFinePainter p(m.get(), 8);
  p.Prepare();
  std::mt19937_64 rng(2024);
  std::uniform_real_distribution<double> offset(-2, 3);
  int compared = 0;
  for (int i = 0; i < 20000; ++i) {
    const tFinePainter::Cell c0 = RandomCell(rng, i % 4), c1 = RandomCell(rng, (i / 4) % 4);
    // Points in cell coordinates inside and around the cells, placed through the bilinear map.
    const auto point = [&](const tFinePainter::Cell& c, double& X, double& Y) {
      const double s = offset(rng), t = offset(rng);
      X = c.ax + c.ex * s + c.fx * t + c.gx * s * t;
      Y = c.ay + c.ey * s + c.fy * t + c.gy * s * t;
    };
    double X0, Y0, X1, Y1;
    point(c0, X0, Y0);
    point(c1, X1, Y1);
    for (const double reach : {1e-6, 0.25}) {
      double pair[4], single[4];
      p.Positions(c0, c1, X0, Y0, X1, Y1, reach, pair);
      p.Position(c0, X0, Y0, reach, single[0], single[1]);
      p.Position(c1, X1, Y1, reach, single[2], single[3]);
      ASSERT_EQ(std::memcmp(pair, single, sizeof pair), 0)
        << "case " << i << ", reach " << reach << ": " << pair[0] << " " << single[0] << ", " << pair[1] << " "
        << single[1] << ", " << pair[2] << " " << single[2] << ", " << pair[3] << " " << single[3];
      ++compared;
    }
  }
  EXPECT_EQ(compared, 40000);
}
#endif

}  // namespace
