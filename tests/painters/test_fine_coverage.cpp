// The fine painter's exact coverage on hand-made mappings: a partly covered pixel mixes
// with the paper's white by area, Sharp and Smooth part only where the print magnifies
// the picture, and every painter covers the same pixels with a one-colour picture.

#include "handmade.h"

#include "painters/FinePainter.h"
#include "painters/PainterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

TEST(FineCoverage, APartlyCoveredPixelMixesTheCellsColourWithWhiteByArea)
{
  // One black picture pixel from paper (0, 0) to (1, 1) at 8 pixels per unit: its corners
  // land at the centres of pixels 0 and 8, so the first column and row are half covered.
  const struct {
    int x, y;
    int grey;  // 255 times the part left white, rounded
  } cases[] = {
    {3, 3, 0},    // inside
    {0, 3, 128},  // half: (1 - 1/2) * 255 = 127.5
    {3, 0, 128},
    {0, 0, 191},  // a quarter covered: 191.25
  };
  HandMapping m(ArtBitmap({"K"}));
  m.Grid(1, 1, 0, 1, 0, 1);
  tFinePainter p(m.get(), 8);
  p.Paint();
  ASSERT_EQ(p.BmpWidth, 8);
  for (const auto& c : cases) {
    const QRgb q = p.Bitmap->Image().pixel(c.x, c.y);
    EXPECT_EQ(qRed(q), c.grey) << c.x << ", " << c.y;
    EXPECT_EQ(qGreen(q), c.grey) << c.x << ", " << c.y;
    EXPECT_EQ(qBlue(q), c.grey) << c.x << ", " << c.y;
  }
}

TBitmap Varied(int w, int h)
{
  TBitmap b;
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, RGBColor((x * 71) % 256, (y * 43) % 256, ((x + 2 * y) * 29) % 256));
  return b;
}

TEST(FineCoverage, SharpAndSmoothDifferOnlyWhereThePrintMagnifiesThePicture)
{
  // Columns 0..7 printed 5 pixels wide each, columns 8..39 a fifth of a pixel (and 5
  // high): the left part magnified, the right compressed across.
  const int w = 40, h = 12;
  HandMapping m(Varied(w, h));
  for (int x = 0; x <= w; ++x)
    for (int y = 0; y <= h; ++y)
      m.Map(x, y, x <= 8 ? x * 0.5L : 4 + (x - 8) * 0.02L, y * 0.5L);
  QImage prints[2];
  for (const PicturePixels pixels : {PicturePixels::Sharp, PicturePixels::Smooth}) {
    tFinePainter p(m.get(), 10);
    p.Pixels = pixels;
    p.Paint();
    prints[int(pixels)] = p.Bitmap->Image();
  }
  int magnifiedDiffer = 0;
  for (int y = 0; y < prints[0].height(); ++y)
    for (int x = 0; x < prints[0].width(); ++x) {
      const bool differ = prints[0].pixel(x, y) != prints[1].pixel(x, y);
      if (x <= 40)  // print x up to 40.5: paper u up to 4, where the picture is magnified
        magnifiedDiffer += differ;
      else
        EXPECT_FALSE(differ) << x << ", " << y;
    }
  EXPECT_GT(magnifiedDiffer, 100) << "Smooth must blend where it magnifies";
}

TEST(FineCoverage, EveryPainterCoversTheSamePixelsWithOneColourToWithinTheEdge)
{
  // A red picture on a gently bent mapping whose cells are about 0.7 print pixels, so that
  // the point painter's dots leave no gap.
  const int w = 60, h = 40;
  TBitmap red;
  red.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      red.SetPixel(x, y, RGBColor(255, 0, 0));
  HandMapping m(red);
  for (int x = 0; x <= w; ++x)
    for (int y = 0; y <= h; ++y)
      m.Map(x, y, 1 + x * 0.07L + 0.3L * std::sin(y / 9.0L), 1 + y * 0.07L + 0.2L * std::sin(x / 11.0L));
  tFinePainter fine(m.get(), 10);
  fine.Paint();
  const QImage& f = fine.Bitmap->Image();
  const auto covered = [](QRgb q) { return (q & 0xffffff) != 0xffffff; };
  // The fine print's edge: pixels partly covered, and their neighbours.
  const auto nearEdge = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= f.width() || ny >= f.height())
          return true;
        const QRgb q = f.pixel(nx, ny);
        if (covered(q) && (q & 0xffffff) != 0xff0000)
          return true;
      }
    return false;
  };
  int inside = 0;
  for (const PainterKind& kind : Painters()) {
    SCOPED_TRACE(kind.Name);
    const std::unique_ptr<tPainter> p = kind.Make(m.get(), 10);
    p->Paint();
    const QImage& o = p->Bitmap->Image();
    ASSERT_EQ(o.size(), f.size());
    for (int y = 0; y < f.height(); ++y)
      for (int x = 0; x < f.width(); ++x) {
        if (nearEdge(x, y))
          continue;
        inside += covered(f.pixel(x, y));
        EXPECT_EQ(covered(o.pixel(x, y)), covered(f.pixel(x, y))) << x << ", " << y;
      }
  }
  EXPECT_GT(inside, 4 * 600) << "most of the print lies inside the edge";
}

}  // namespace
