#pragma once
// Where a print lies on the paper: one rule for every painter, the sheet's marks, the
// eye view and the 3-D view. Column 0 lies at paper u = MinU and row 0 at v = MaxV;
// print x grows with u, print y as v falls.
//
// A print position (X, Y) is continuous: pixel (i, j) is the square [i, i + 1) x
// [j, j + 1), its colour belongs to its centre. A corner point of the mapping lands at
// the centre of the pixel CornerPixel puts it in, as the dot and plasma painters paint it.

#include "geometry/VecMath.h"

#include <QImage>

class tPainter;

// How the fine painter reads the picture's pixels, and so how the eye view reads its
// print: Sharp as flat squares, Smooth bilinearly where the print magnifies them.
enum class PicturePixels { Sharp, Smooth };

struct tPrintGrid {
  Scalar MinU;
  Scalar MaxV;
  Scalar ResU;  // print pixels per paper unit
  Scalar ResV;  // always equal to ResU
  // How the print's pixels are read back: flat squares, or bilinear between their centres.
  PicturePixels Pixels = PicturePixels::Sharp;

  static tPrintGrid Of(const tPainter& painter);

  // Round(MinU * ResU) and Round(MaxV * ResV): the products are rounded on their own.
  Ext OriginX() const { return Ext(Round(Ext(MinU) * ResU)); }
  Ext OriginY() const { return Ext(Round(Ext(MaxV) * ResV)); }
  // A paper point's print position.
  Ext PrintX(Ext u) const { return u * Ext(ResU) - OriginX() + HalfPixel; }
  Ext PrintY(Ext v) const { return OriginY() - v * Ext(ResV) + HalfPixel; }
  // A print position's paper point.
  Ext PaperU(Ext X) const { return (X - HalfPixel + OriginX()) / Ext(ResU); }
  Ext PaperV(Ext Y) const { return (OriginY() - (Y - HalfPixel)) / Ext(ResV); }

  // From a pixel's edge to its centre.
  static constexpr Ext HalfPixel = 0.5L;
};

// Where the print lies on the paper, and how its pixels are read back.
using PrintPlacement = tPrintGrid;

// Reads a print (or any bitmap laid out on a tPrintGrid) at print positions.
class tPrintReader {
public:
  explicit tPrintReader(const QImage& print);

  int Width() const { return w_; }
  int Height() const { return h_; }
  QRgb At(int x, int y) const { return reinterpret_cast<const QRgb*>(bits_ + y * stride_)[x]; }
  // Bilinear between the pixels' centres, the edge pixels held out to the print's edge;
  // false beside the print.
  bool Bilinear(double X, double Y, double rgb[3]) const;
  // The pixel the position lies in, read as a flat square; false beside the print.
  bool Flat(double X, double Y, double rgb[3]) const;
  // Flat or Bilinear.
  bool Read(PicturePixels how, double X, double Y, double rgb[3]) const
  {
    return how == PicturePixels::Smooth ? Bilinear(X, Y, rgb) : Flat(X, Y, rgb);
  }

private:
  QImage image_;  // RGB32, shared with the caller's when it is one
  const uchar* bits_ = nullptr;
  qsizetype stride_ = 0;
  int w_ = 0, h_ = 0;
};
