#include "painters/DotPainter.h"

#include "anamorphosis/calcana.h"
#include "platform/services.h"

void tDotPainter::Paint()
{
  const int W = Anamorph->Picture->Width();
  const int H = Anamorph->Picture->Height();
  ProgressScope progress(W);
  TakeBits();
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
