/*
 * Reads a print's pixels back at continuous print positions, either as the flat pixel a position
 * lies in or bilinearly between pixel centres. The image is converted to RGB32 once, so At can
 * index raw 32-bit pixels.
 */
#include "painters/PrintGrid.h"

#include <algorithm>
#include <cmath>

tPrintReader::tPrintReader(const QImage& print)
  : image_(print.format() == QImage::Format_RGB32 || print.format() == QImage::Format_ARGB32
             ? print
             : print.convertToFormat(QImage::Format_RGB32)),
    bits_(image_.constBits()), stride_(image_.bytesPerLine()), w_(image_.width()), h_(image_.height())
{}

bool tPrintReader::Bilinear(double X, double Y, double rgb[3]) const
{
  if (!(X >= 0 && Y >= 0 && X < w_ && Y < h_))
    return false;
  // Shifting by half a pixel puts pixel centres on whole numbers. At X = 2.5, fx = 2 and ax = 0,
  // so the result is exactly pixel 2's colour.
  const double fx = X - double(tPrintGrid::HalfPixel), fy = Y - double(tPrintGrid::HalfPixel);
  const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
  const double ax = fx - x0, ay = fy - y0;
  // Clamping holds the edge pixels out to the print's edge. At X = 0.2, x0 = -1, so both taps read
  // column 0.
  const int xa = std::clamp(x0, 0, w_ - 1), xb = std::clamp(x0 + 1, 0, w_ - 1);
  const int ya = std::clamp(y0, 0, h_ - 1), yb = std::clamp(y0 + 1, 0, h_ - 1);
  const QRgb c00 = At(xa, ya), c10 = At(xb, ya), c01 = At(xa, yb), c11 = At(xb, yb);
  const auto mix = [&](int (*channel)(QRgb)) {
    return (1 - ay) * ((1 - ax) * channel(c00) + ax * channel(c10)) +
           ay * ((1 - ax) * channel(c01) + ax * channel(c11));
  };
  rgb[0] = mix(qRed);
  rgb[1] = mix(qGreen);
  rgb[2] = mix(qBlue);
  return true;
}

bool tPrintReader::Flat(double X, double Y, double rgb[3]) const
{
  if (!(X >= 0 && Y >= 0 && X < w_ && Y < h_))
    return false;
  const QRgb c = At(int(X), int(Y));
  rgb[0] = qRed(c);
  rgb[1] = qGreen(c);
  rgb[2] = qBlue(c);
  return true;
}
