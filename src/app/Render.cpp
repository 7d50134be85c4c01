#include "app/Render.h"

#include "painters/FinePainter.h"

#include "painters/PrintSize.h"

#include <cstdio>

std::unique_ptr<tPainter> PaintPrint(tAnamorph& anamorph, int painterIndex, Ext dpi, PicturePixels pixels)
{
  return PaintPrintAtResolution(anamorph, painterIndex, ResolutionFromDpi(dpi), pixels);
}

std::unique_ptr<tPainter> PaintPrintAtResolution(tAnamorph& anamorph, int painterIndex, Scalar resolution,
                                                 PicturePixels pixels)
{
  RefuseTooLargePrint(EstimatePrint(anamorph, resolution));
  std::unique_ptr<tPainter> painter = MakePainter(painterIndex, &anamorph, resolution);
  if (auto* fine = dynamic_cast<tFinePainter*>(painter.get()))
    fine->Pixels = pixels;
  painter->Paint();
  return painter;
}

QByteArray MappingCsv(const tAnamorph& a)
{
  const int w = a.Picture->Width(), h = a.Picture->Height();
  QByteArray out("x,y,hit,u,v\n");
  out.reserve(qsizetype(w + 1) * (h + 1) * 40);
  char line[96];
  for (int x = 0; x <= w; ++x)
    for (int y = 0; y <= h; ++y) {
      if (a.MapHit[x][y])
        // A stored real is exactly a double; 17 digits give that double back.
        std::snprintf(line, sizeof line, "%d,%d,1,%.17g,%.17g\n", x, y, double(Ext(a.MapU[x][y])),
                      double(Ext(a.MapV[x][y])));
      else
        std::snprintf(line, sizeof line, "%d,%d,0,,\n", x, y);
      out += line;
    }
  return out;
}
