// The fine painter on small hand-made mappings: torn and folded cells left out, the
// rows independent of each other, smooth where the print magnifies.

#include "handmade.h"

#include "painters/FinePainter.h"
#include "painters/PrintGrid.h"
#include "painters/RectPainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int N = 8;    // picture size
constexpr Ext Res = 8;  // pixels per paper unit
constexpr QRgb White = 0xffffffffu;

TBitmap Pattern()
{
  TBitmap b;
  b.SetSize(N, N);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x)
      b.SetPixel(x, y, RGBColor(20 + 29 * x, 30 + 27 * y, (x * y * 13) % 256));
  return b;
}

// The unit grid: corner point (x, y) at paper (x, y).
HandMapping UnitGrid()
{
  HandMapping m(Pattern());
  m.Grid(N, N, 0, 1, 0, 1);
  return m;
}

// The print's colour at paper point (u, v).
QRgb At(const tPainter& p, Ext u, Ext v)
{
  const tPrintGrid grid = tPrintGrid::Of(p);
  const int x = int(std::floor(grid.PrintX(u)));
  const int y = int(std::floor(grid.PrintY(v)));
  const QImage& image = p.Bitmap->Image();
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
    return White;
  return image.pixel(x, y) | 0xff000000u;
}

// Paper point (u, v) lies in the pixel-wide rim around the print's bitmap.
bool OnRim(const tPainter& p, Ext u, Ext v)
{
  const tPrintGrid grid = tPrintGrid::Of(p);
  const Ext x = grid.PrintX(u), y = grid.PrintY(v);
  const bool inX = x >= 0 && x < p.BmpWidth, inY = y >= 0 && y < p.BmpHeight;
  const bool nearX = x >= -1 && x < p.BmpWidth + 1, nearY = y >= -1 && y < p.BmpHeight + 1;
  return nearX && nearY && !(inX && inY);
}

template <class P>
std::unique_ptr<tPainter> Painted(HandMapping& m)
{
  auto p = std::make_unique<P>(m.get(), Res);
  p->Paint();
  return p;
}

struct TornCase {
  const char* name;
  std::function<void(HandMapping&)> tear;  // moves corner point (4, 4), which four cells share
  std::vector<std::pair<int, int>> leftOut;
};

class FineTorn : public testing::TestWithParam<TornCase> {};

TEST_P(FineTorn, SpoiledCellsNeverCoverGoodOnes)
{
  const TornCase& c = GetParam();
  HandMapping good = UnitGrid();
  HandMapping torn = UnitGrid();
  c.tear(torn);
  const auto fineGood = Painted<tFinePainter>(good), fineTorn = Painted<tFinePainter>(torn);
  const auto rectGood = Painted<tRectPainter>(good), rectTorn = Painted<tRectPainter>(torn);

  const auto& fine = static_cast<const tFinePainter&>(*fineTorn);
  for (const auto& [x, y] : c.leftOut)
    EXPECT_FALSE(fine.CellValid(x, y)) << "cell " << x << ", " << y;
  // Paper points of the cells clear of the four, and beyond the sheet: where the rectangle
  // painter lets a spoiled cell cover them, the fine painter shows them as without it.
  int covered = 0;
  for (int i = 0; i < 8 * 32; ++i)
    for (int j = 0; j < 8 * 32; ++j) {
      const int x = i / 8, y = j / 8;
      if (x == N - 1 || y == N - 1 || x == N || y == N)
        continue;  // the good print ends at corner point N - 1 (the last ones stay out of the extent),
                   // and the pixels on the last cells' edge reach a little beyond
      const Ext u = (i + 0.5L) / 8, v = (j + 0.5L) / 8;
      if (u > 1.75L && u < 6.25L && v > 1.75L && v < 6.25L)
        continue;  // among the spoiled cells, or on the pixels around them that they share

      if (OnRim(*fineGood, u, v))
        continue;  // the good print's edge cells reach half a pixel beyond its bitmap
      covered += At(*rectTorn, u, v) != At(*rectGood, u, v);
      EXPECT_EQ(At(*fineTorn, u, v), At(*fineGood, u, v)) << "paper " << double(u) << ", " << double(v);
    }
  EXPECT_GT(covered, 0) << "the fixture must spoil something";
}

INSTANTIATE_TEST_SUITE_P(
  Cells, FineTorn,
  testing::Values(
    // Far beyond the sheet: four slivers from the middle out to (30, 30), far larger than their neighbours.
    TornCase{"far away", [](HandMapping& m) { m.Map(4, 4, 30, 30); }, {{3, 3}, {4, 3}, {3, 4}, {4, 4}}},
    // Back towards the origin: cell 3, 3 turns over, two fold, one stretches across its neighbours.
    TornCase{"folded back", [](HandMapping& m) { m.Map(4, 4, 1.4L, 1.4L); }, {{3, 3}, {4, 3}, {3, 4}}},
    // Across to the other side: one turns over, two fold, one stretches across the good ones.
    TornCase{"thrown across", [](HandMapping& m) { m.Map(4, 4, 0.6L, 6.4L); }, {{3, 3}, {4, 4}, {3, 4}}}),
  [](const testing::TestParamInfo<TornCase>& info) {
    std::string name = info.param.name;
    for (char& ch : name)
      if (ch == ' ')
        ch = '_';
    return name;
  });

TEST(FinePainter, ACellWithAMissedCornerIsLeftOut)
{
  HandMapping m = UnitGrid();
  m.ana->MapHit[4][4] = false;
  tFinePainter p(m.get(), Res);
  p.Paint();
  for (int x = 3; x <= 4; ++x)
    for (int y = 3; y <= 4; ++y)
      EXPECT_FALSE(p.CellValid(x, y));
  EXPECT_EQ(At(p, 4, 4), White);
  EXPECT_NE(At(p, 2.5L, 2.5L), White);
}

// A mildly curved mapping, magnifying in the middle and compressing at the edges.
HandMapping Curved(int w, int h)
{
  TBitmap picture;
  picture.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      picture.SetPixel(x, y, RGBColor((x * 37) % 256, (y * 53) % 256, ((x + y) * 11) % 256));
  HandMapping m(picture);
  for (int x = 0; x <= w; ++x)
    for (int y = 0; y <= h; ++y) {
      const Ext s = Ext(x) / w - 0.5L, t = Ext(y) / h - 0.5L;
      m.Map(x, y, 6 * s + 2 * s * s * s + 0.4L * std::sin(3 * t), 5 * t - 3 * t * t * t + 0.3L * std::sin(4 * s));
    }
  return m;
}

TEST(FinePainter, AnySplitOfTheRowsGivesTheSameBitmap)
{
  HandMapping m = Curved(24, 18);
  tFinePainter whole(m.get(), 20);
  whole.Paint();
  const int splits[][4] = {{0, 1, 2, 3}, {0, 7, 30, 31}, {5, 13, 64, 99}};
  for (const auto& s : splits) {
    tFinePainter parts(m.get(), 20);
    parts.Prepare();
    const int h = parts.BmpHeight;
    // Rows painted out of order, in pieces that cut the bands anywhere.
    const int cuts[] = {0, s[0] % h, s[1] % h, s[2] % h, s[3] % h, h};
    for (int i = 4; i >= 0; --i)
      parts.PaintRows(std::min(cuts[i], cuts[i + 1]), std::max(cuts[i], cuts[i + 1]));
    for (int i = 0; i + 1 < 6; ++i)
      if (cuts[i + 1] < cuts[i])
        parts.PaintRows(cuts[i + 1], cuts[i]);
    EXPECT_TRUE(parts.Bitmap->Image() == whole.Bitmap->Image());
  }
  // Painting a piece again changes nothing.
  whole.PaintRows(3, 11);
  tFinePainter again(m.get(), 20);
  again.Paint();
  EXPECT_TRUE(again.Bitmap->Image() == whole.Bitmap->Image());
}

TEST(FinePainter, MagnifiedSmoothPrintsAreSmoothAndKeepEachPixelsMean)
{
  // A dark grey and an olive pixel, each printed 4 units wide (the last column stays out of the extent).
  HandMapping m(ArtBitmap({"sys", "sys"}));
  m.Grid(3, 2, 0, 4, 0, 4);
  tFinePainter fine(m.get(), 8);
  fine.Pixels = PicturePixels::Smooth;
  fine.Paint();
  tRectPainter rect(m.get(), 8);
  rect.Paint();
  const QImage& f = fine.Bitmap->Image();
  ASSERT_EQ(f.width(), 64);
  int ramp = 0;
  long long sum[2] = {0, 0};
  const int y = f.height() / 2;
  for (int x = 0; x < f.width(); ++x) {
    const int red = qRed(f.pixel(x, y)), green = qGreen(f.pixel(x, y));
    EXPECT_EQ(red, green) << "grey to olive stays on the line between them, x " << x;
    ramp += red > 66 && red < 124;
    if (x > 0)  // the first column is half paper: the print's edge lies in its middle
      sum[x < 32] += red;
  }
  EXPECT_GE(ramp, 4) << "a smooth passage, not a step";
  EXPECT_NEAR(double(sum[1]) / 31, 63, 2) << "the grey pixel's mean";
  EXPECT_NEAR(double(sum[0]) / 32, 127, 2) << "the olive pixel's mean";
  int rectRamp = 0;
  for (int x = 0; x < rect.Bitmap->Width(); ++x)
    rectRamp += qRed(rect.Bitmap->Image().pixel(x, y)) != (x < 32 ? 63 : 127);
  EXPECT_EQ(rectRamp, 0) << "the rectangle painter steps";
}

TEST(FinePainter, CompressedPrintsAverageThePicture)
{
  // A fine checkerboard printed at a tenth of a pixel per picture pixel: grey, not aliased.
  const int n = 200;
  TBitmap board;
  board.SetSize(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      board.SetPixel(x, y, (x + y) % 2 ? clWhite : clBlack);
  HandMapping m(board);
  m.Grid(n, n, 0, 0.01L, 0, 0.01L);
  tFinePainter p(m.get(), 10);  // 20 x 20 pixels
  p.Paint();
  const QImage& image = p.Bitmap->Image();
  ASSERT_GE(image.width(), 18);
  for (int y = 2; y < image.height() - 2; ++y)
    for (int x = 2; x < image.width() - 2; ++x)
      EXPECT_NEAR(qRed(image.pixel(x, y)), 128, 12) << x << ", " << y;
}

// A fold: the right half of a red | blue picture turns back over the left half, its
// cells `scale` times as wide. Where both halves lie on the paper, the cells the
// rectangle painter draws later win: those of the larger column, the blue half.
TEST(FinePainter, OverlappingHalvesOfAFoldFollowTheDocumentedRule)
{
  const struct {
    Ext scale;
    std::vector<Ext> red, blue;  // paper u along the middle row
  } cases[] = {
    {0.5L, {0.5L, 1.5L, 2.5L, 3.5L}, {4.5L, 5.5L, 6.5L}},       // the folded half covers half
    {2.0L, {}, {0.5L, 2.5L, 4.5L, 6.5L, -5.5L, -3.5L, -1.5L}},  // ... all and more
    {1.0L, {}, {0.5L, 2.5L, 4.5L}},                             // ... all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << double(c.scale));
    HandMapping m(ArtBitmap({"RRRRRRRRBBBBBBBB", "RRRRRRRRBBBBBBBB", "RRRRRRRRBBBBBBBB", "RRRRRRRRBBBBBBBB"}));
    for (int x = 0; x <= 16; ++x)
      for (int y = 0; y <= 4; ++y)
        m.Map(x, y, x <= 8 ? Ext(x) : 8 - (x - 8) * c.scale, y);
    tFinePainter p(m.get(), Res);
    p.Paint();
    for (int x = 0; x < 16; ++x)
      for (int y = 0; y < 4; ++y)
        ASSERT_TRUE(p.CellValid(x, y)) << "cell " << x << ", " << y << ": both halves are painted";
    for (const Ext u : c.red) {
      const QRgb q = At(p, u, 2);
      EXPECT_GT(qRed(q), qBlue(q) + 100) << "red at u " << double(u);
    }
    for (const Ext u : c.blue) {
      const QRgb q = At(p, u, 2);
      EXPECT_GT(qBlue(q), qRed(q) + 100) << "blue at u " << double(u);
    }
  }
}

// One row of cells hanging from a slanted top edge far down past the print (the last
// row of corner points stays out of the extent; the row above missed): sound cells
// reaching hundreds of millions of pixels beyond every band are painted, not dropped.
TEST(FinePainter, CellsReachingFarPastThePrintArePainted)
{
  TBitmap picture;
  picture.SetSize(N, 2);
  for (int x = 0; x < N; ++x)
    for (int y = 0; y < 2; ++y)
      picture.SetPixel(x, y, RGBColor(40 + 20 * x, 90, 160));
  HandMapping m(picture);
  for (int x = 0; x <= N; ++x) {
    m.Map(x, 1, x, 0.5L * x);
    m.Map(x, 2, x, -1e8L);
  }
  tFinePainter p(m.get(), Res);
  p.Paint();
  ASSERT_GT(p.BmpHeight, 0);
  for (int x = 0; x < N; ++x) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(p.CellValid(x, 1));
    if (x > 0 && x < N - 1) {  // half a unit below the top edge, inside cell x and the print
      EXPECT_NE(At(p, x + 0.5L, 0.5L * x - 0.25L), White);
    }
  }
}

TEST(FinePainter, NothingMappedLeavesTheBitmapWhite)
{
  HandMapping m(Pattern());
  tFinePainter p(m.get(), Res);
  p.Paint();
  EXPECT_EQ(p.BmpWidth, 0);
  EXPECT_EQ(p.BmpHeight, 0);
}

}  // namespace
