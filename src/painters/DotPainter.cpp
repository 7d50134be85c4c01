/*
 * Paints one print pixel for each mapped corner point that has a picture pixel, in that pixel's
 * sampled colour. It works either column by column, reporting progress after each column, or in
 * parallel bands, where each point's box is just the print pixel it lands on.
 */
#include "painters/DotPainter.h"

#include "anamorphosis/Anamorphosis.h"
#include "platform/Services.h"

void tDotPainter::PaintColumns(ProgressScope& progress)
{
  const int W = Anamorph->Picture->Width();
  const int H = Anamorph->Picture->Height();
  for (int x = 0; x <= W; ++x) {
    for (int y = 0; y <= H; ++y) {
      if (!Anamorph->MapHit[x][y])
        continue;
      if (x == W || y == H)  // no picture pixel to take a colour from
        continue;
      const TPoint P = CornerPixel(x, y);
      Put(P.x, P.y, Sample(x, y));
    }
    progress.Position(x);
  }
}

void tDotPainter::PaintParallel(ProgressScope& progress)
{
  const int W = Anamorph->Picture->Width();
  // W + 1 columns for progress: the last one's corner points carry no picture pixel.
  PaintCellsInBands(
    progress, W + 1, Anamorph->Picture->Height(),
    [&](const tCornerPixels& corners, int x, int y, tCellBox& box) {
      if (x == W || !Anamorph->MapHit[x][y])
        return false;
      const TPoint P = corners.At(x, y);
      // The box holds only that one point, so only the band holding its row puts it.
      box = {P.x, P.x, P.y, P.y};
      return true;
    },
    [&](tPrintBand& band, const tCornerPixels& corners, int x, int y) {
      const TPoint P = corners.At(x, y);
      band.Put(P.x, P.y, Sample(x, y));
    });
}
