#include "painters/PlasmaPainter.h"

#include "anamorphosis/Anamorphosis.h"
#include "platform/Services.h"

#include <utility>
#include <vector>

void tPlasmaPainter::PaintColumns(ProgressScope& progress)
{
  const int W = Anamorph->Picture->Width();
  const int H = Anamorph->Picture->Height();
  // Each quad needs the corner pixels of two columns; each column is placed once.
  std::vector<TPoint> left(std::size_t(H + 1)), right(std::size_t(H + 1));
  const auto place = [this, H](int x, std::vector<TPoint>& column) {
    for (int y = 0; y <= H - 1; ++y)
      if (Anamorph->MapHit[x][y])
        column[std::size_t(y)] = CornerPixel(x, y);
  };
  if (W >= 2)
    place(0, left);
  // The quads between the samples at corner points 0..W - 1 by 0..H - 1.
  for (int x = 0; x <= W - 2; ++x) {
    place(x + 1, right);
    for (int y = 0; y <= H - 2; ++y) {
      if (!CellMapped(x, y))
        continue;
      const TPoint A = left[std::size_t(y)];       // CornerPixel(x, y)
      const TPoint B = right[std::size_t(y)];      // CornerPixel(x + 1, y)
      const TPoint D = left[std::size_t(y + 1)];   // CornerPixel(x, y + 1)
      const TPoint C = right[std::size_t(y + 1)];  // CornerPixel(x + 1, y + 1)
      // The samples stay even when the fill refuses a torn quad.
      Put(A.x, A.y, Sample(x, y));
      Put(D.x, D.y, Sample(x, y + 1));
      Put(C.x, C.y, Sample(x + 1, y + 1));
      Put(B.x, B.y, Sample(x + 1, y));
      BlendQuad(A.x, A.y, D.x, D.y, C.x, C.y, B.x, B.y);  // FillQuad(A, D, C, B)
    }
    std::swap(left, right);
    progress.Position(x);
  }
}

void tPlasmaPainter::PaintParallel(ProgressScope& progress)
{
  // The quads between the samples at corner points 0..W - 1 by 0..H - 1.
  PaintCellsInBands(
    progress, Anamorph->Picture->Width() - 1, Anamorph->Picture->Height() - 1,
    [&](const tCornerPixels& corners, int x, int y, tCellBox& box) {
      if (!CellMapped(x, y))
        return false;
      box = tCellBox::Around(corners.Cell(x, y));
      return true;
    },
    [&](tPrintBand& band, const tCornerPixels& corners, int x, int y) {
      const auto [A, D, C, B] = corners.Cell(x, y);
      band.PlasmaCell(A, Sample(x, y), D, Sample(x, y + 1), C, Sample(x + 1, y + 1), B, Sample(x + 1, y));
    });
}
