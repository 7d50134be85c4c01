/*
 * Measures a print before any pixel is painted. The paper extent is taken over the mapped corner
 * points, turned into a bitmap size by the resolution, and judged against a pixel cap and the
 * machine's physical memory. RefuseTooLargePrint turns a TooLarge verdict into a user error.
 */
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
  // When sysconf cannot tell, memory counts as unlimited and only the pixel cap applies.
  return pages > 0 && pageSize > 0 ? double(pages) * double(pageSize) : INFINITY;
}

}  // namespace

PrintExtent PrintExtentOf(const tAnamorph& a, ExtentPoints points)
{
  const int W = a.Picture->Width();
  const int H = a.Picture->Height();
  // Inner takes 1..W - 1, All takes 0..W, and Painted takes 0..ExtentLast(W).
  const int first = points == ExtentPoints::Inner ? 1 : 0;
  const int lastX = points == ExtentPoints::Painted ? ExtentLast(W) : W - first;
  const int lastY = points == ExtentPoints::Painted ? ExtentLast(H) : H - first;
  // The extent starts at zero on every side, so it always includes the paper origin, even if no
  // corner point reached the paper.
  PrintExtent e;
  for (int x = first; x <= lastX; ++x)
    for (int y = first; y <= lastY; ++y)
      if (a.MapHit[x][y]) {
        e.MinU = std::min(e.MinU, Ext(a.MapU[x][y]));
        e.MaxU = std::max(e.MaxU, Ext(a.MapU[x][y]));
        e.MinV = std::min(e.MinV, Ext(a.MapV[x][y]));
        e.MaxV = std::max(e.MaxV, Ext(a.MapV[x][y]));
      }
  return e;
}

PrintSize PrintSizeOf(const PrintExtent& e, Scalar resolution)
{
  const Ext res = resolution;
  // Each side is rounded on its own, so 10.3 units at 100 pixels per unit gives 1030 pixels.
  return PrintSize{double(std::round((e.MaxU - e.MinU) * res)), double(std::round((e.MaxV - e.MinV) * res))};
}

PrintSize EstimatePrint(const tAnamorph& a, Scalar resolution) { return PrintSizeOf(PrintExtentOf(a), resolution); }

PrintVerdict JudgePrint(const PrintSize& size)
{
  // The comparisons are negated so that a NaN size is also judged too large.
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
