#include "painters/PrintSize.h"

#include "painters/Painter.h"
#include "platform/Errors.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace {

double PhysicalMemory()
{
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  return pages > 0 && pageSize > 0 ? double(pages) * double(pageSize) : INFINITY;
}

}  // namespace

PrintSize EstimatePrint(const tAnamorph& a, Scalar resolution)
{
  // The same extent the painters take: from the paper origin over the corner points
  // that reach the paper.
  const int W = a.Picture->Width();
  const int H = a.Picture->Height();
  Ext minU = 0, maxU = 0, minV = 0, maxV = 0;
  for (int x = 0; x <= ExtentLast(W); ++x)
    for (int y = 0; y <= ExtentLast(H); ++y)
      if (a.MapHit[x][y]) {
        minU = std::min(minU, Ext(a.MapU[x][y]));
        maxU = std::max(maxU, Ext(a.MapU[x][y]));
        minV = std::min(minV, Ext(a.MapV[x][y]));
        maxV = std::max(maxV, Ext(a.MapV[x][y]));
      }
  const Ext res = resolution;
  return PrintSize{double(std::round((maxU - minU) * res)), double(std::round((maxV - minV) * res))};
}

PrintVerdict JudgePrint(const PrintSize& size)
{
  if (!(size.Pixels() <= MaxPrintPixels) || !(size.Bytes() <= PhysicalMemory()))
    return PrintVerdict::TooLarge;
  return size.Pixels() > LargePrintPixels ? PrintVerdict::Large : PrintVerdict::Fine;
}

QString PrintSizeText(const PrintSize& size)
{
  return QStringLiteral("%1 x %2 pixels (%3 megapixels, %4 MB)")
    .arg(size.Width, 0, 'f', 0)
    .arg(size.Height, 0, 'f', 0)
    .arg(size.Pixels() / 1e6, 0, 'f', 0)
    .arg(size.Bytes() / 1e6, 0, 'f', 0);
}

void RefuseTooLargePrint(const PrintSize& size)
{
  if (JudgePrint(size) == PrintVerdict::TooLarge)
    throw EUserError(QStringLiteral("The print would be %1: more than the %2 megapixels or the memory allowed. "
                                    "Choose a lower resolution.")
                       .arg(PrintSizeText(size))
                       .arg(MaxPrintPixels / 1e6, 0, 'f', 0));
}
