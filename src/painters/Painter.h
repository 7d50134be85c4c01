#pragma once
// The painters turn a computed anamorphosis into the print bitmap. One paper unit
// prints as one centimetre; the resolution is in bitmap pixels per paper unit.
// Bitmap x grows with paper u, bitmap y grows as paper v falls: column 0 lies at
// u = MinU, row 0 at v = MaxV.

#include "geometry/vecmath.h"
#include "platform/bitmap.h"

#include <QString>

#include <memory>

class tAnamorph;

// Dots per inch to pixels per centimetre (1 / 2.54).
constexpr Ext CmPerInchInverse = 0.39370078740157480316L;

// Refuses a resolution in dots per inch that is not a number above 0, with a
// message naming it. The drawing options window calls it before making a painter.
void CheckResolution(Ext dpi);
// The painters' resolution, pixels per paper unit, for a checked DPI value.
Scalar ResolutionFromDpi(Ext dpi);

class tPainter {
public:
  // Computes the extent and makes the white bitmap of the right size. Refuses a
  // missing anamorphosis, a resolution not above 0 and a bitmap too large to make.
  tPainter(tAnamorph* Anamorph, Scalar Resolution);
  virtual ~tPainter();
  tPainter(const tPainter&) = delete;
  tPainter& operator=(const tPainter&) = delete;

  virtual void Paint() = 0;
  // Draws the bitmap onto Canvas with its top-left corner at (0, 0).
  void CopyTo(TCanvas& Canvas) const;
  // Recursive colour-blending fill of the quad P1..P4 (P1-P3 and P2-P4 are the
  // diagonals); the corners must already be drawn.
  void FillQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

  // The bitmap point where corner point (x, y) lands. The corner points that make
  // up the extent always land within one pixel of the bitmap.
  TPoint CornerPixel(int x, int y) const;
  // The colour corner point (x, y) carries: picture pixel (x, H - 1 - y), so the
  // camera sees the picture upright. x in 0..W - 1, y in 0..H - 1.
  TColor PictureColour(int x, int y) const;

  tAnamorph* Anamorph;             // not owned
  std::unique_ptr<TBitmap> Bitmap;  // the print bitmap
  Scalar MinU;
  Scalar MaxU;
  Scalar MinV;
  Scalar MaxV;
  Scalar ResU;
  Scalar ResV;  // always equal to ResU
  int BmpWidth = 0;
  int BmpHeight = 0;

protected:
  // Corner point (x, y) in bitmap coordinates: the same integers as CornerPixel
  // near the bitmap, unrounded for a corner too far away to be held as an int
  // (only corner points outside the extent can be; the rectangle painter clips them).
  void CornerPoint(int x, int y, Ext& X, Ext& Y) const;
  // The drawing surface, taken once per fill or painting: writes outside are
  // dropped, reads outside give white.
  void TakeBits();
  void Put(int x, int y, TColor c);
  TColor Get(int x, int y) const;

private:
  void Fill(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  bool TooFar(int xa, int ya, int xb, int yb) const;

  long long originX_ = 0;  // Round(MinU * ResU)
  long long originY_ = 0;  // Round(MaxV * ResV)
  long long guardX_ = 0;   // a distance in whole pixels is > ResU exactly when it is > guardX_
  long long guardY_ = 0;
  QRgb* bits_ = nullptr;
  qsizetype stride_ = 0;  // pixels per bitmap row
  int width_ = 0;
  int height_ = 0;
};

// The painter for the drawing options window's item index: 0 plasma, 1 rectangle,
// 2 point, any other plasma. The caller owns it.
tPainter* MakePainter(int itemIndex, tAnamorph* Anamorph, Scalar Resolution);

// The printed size: the paper extent, not the bitmap size over the resolution.
Ext PrintWidth(const tPainter& painter);
Ext PrintHeight(const tPainter& painter);
// "Width  5 cm", a carriage return, "Height3 cm".
QString SizeMessage(const tPainter& painter);

inline void tPainter::Put(int x, int y, TColor c)
{
  if (unsigned(x) < unsigned(width_) && unsigned(y) < unsigned(height_))
    bits_[y * stride_ + x] = 0xff000000u | (RedOf(c) << 16) | (GreenOf(c) << 8) | BlueOf(c);
}

inline TColor tPainter::Get(int x, int y) const
{
  if (unsigned(x) < unsigned(width_) && unsigned(y) < unsigned(height_)) {
    const QRgb q = bits_[y * stride_ + x];
    return RGBColor(qRed(q), qGreen(q), qBlue(q));
  }
  return clWhite;
}
