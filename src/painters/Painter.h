#pragma once
// The painters turn a computed anamorphosis into the print bitmap. One paper unit
// prints as one centimetre; the resolution is in bitmap pixels per paper unit.
// Bitmap x grows with paper u, bitmap y grows as paper v falls: column 0 lies at
// u = MinU, row 0 at v = MaxV.

#include "geometry/VecMath.h"
#include "platform/Bitmap.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

class tAnamorph;
class tPrintBand;
class ProgressScope;

// Dots per inch to pixels per centimetre (1 / 2.54).
constexpr Ext CmPerInchInverse = 0.39370078740157480316L;

// Refuses a resolution in dots per inch that is not a number above 0, with a
// message naming it.
void CheckResolution(Ext dpi);
// Where a DPI value enters: refuses a bad one as CheckResolution does, or one too
// small to store, and gives the painters' resolution in pixels per paper unit.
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

  tAnamorph* Anamorph;              // not owned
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
  // CornerPixel for a corner point that lands within 2^30 pixels of the bitmap's
  // origin, as every corner point of the extent does; false for one further away
  // (only corner points outside the extent can be; the rectangle painter clips them).
  bool NearCornerPixel(int x, int y, TPoint& P) const;
  // Any corner point in bitmap coordinates: the same integers as CornerPixel when
  // near, unrounded when far.
  void CornerPoint(int x, int y, Ext& X, Ext& Y) const;
  // All four corner points of cell (x, y) reached the paper.
  bool CellMapped(int x, int y) const;
  // The drawing surface and the picture's pixels, taken once per fill or painting:
  // writes outside are dropped, reads outside give white.
  void TakeBits();
  void Put(int x, int y, QRgb q);
  // FillQuad on the surface already taken.
  void BlendQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  // PictureColour(x, y) as the bitmap stores it.
  QRgb Sample(int x, int y) const;

  // Painting on all threads (ThreadCount() > 1), the same print bit for bit.
  // The bitmap point of every corner point that reached the paper, worked out in
  // parallel: Pixel as CornerPixel gives it, Near as NearCornerPixel tells.
  struct tCornerPixels {
    std::vector<TPoint> Pixel;
    std::vector<char> Near;
    int Rows = 0;  // H + 1
    std::size_t Index(int x, int y) const { return std::size_t(x) * std::size_t(Rows) + std::size_t(y); }
    TPoint At(int x, int y) const { return Pixel[Index(x, y)]; }
    // Cell (x, y)'s corner pixels in the order the painters draw them: A (x, y),
    // D (x, y + 1), C (x + 1, y + 1), B (x + 1, y).
    std::array<TPoint, 4> Cell(int x, int y) const { return {At(x, y), At(x, y + 1), At(x + 1, y + 1), At(x + 1, y)}; }
    // All four of the cell's corner pixels are near.
    bool CellNear(int x, int y) const
    {
      return Near[Index(x, y)] && Near[Index(x, y + 1)] && Near[Index(x + 1, y + 1)] && Near[Index(x + 1, y)];
    }
  };
  tCornerPixels PlaceCorners() const;
  // The box of print pixels a cell's painting may touch (edges included): false when
  // it paints nothing.
  struct tCellBox {
    int left = 0, right = -1, top = 0, bottom = -1;
    // The box of a cell's corner pixels.
    static tCellBox Around(const std::array<TPoint, 4>& p)
    {
      return {std::min({p[0].x, p[1].x, p[2].x, p[3].x}), std::max({p[0].x, p[1].x, p[2].x, p[3].x}),
              std::min({p[0].y, p[1].y, p[2].y, p[3].y}), std::max({p[0].y, p[1].y, p[2].y, p[3].y})};
    }
  };
  using CellRows = std::function<bool(const tCornerPixels& corners, int x, int y, tCellBox& box)>;
  using CellPaint = std::function<void(tPrintBand& band, const tCornerPixels& corners, int x, int y)>;
  // Places the corner pixels (PlaceCorners), then paints cells (x, y), x in
  // 0..columns - 1 and y in 0..rows - 1, in bands of print rows, one worker per band:
  // rowsOf(corners, x, y, box) is asked once per cell (on all threads), then each band
  // calls paintCell(band, corners, x, y) for the cells touching its rows, in the
  // one-thread order; band keeps only its rows. Bands hold about equal numbers of pixels
  // to paint (with something for every cell). Progress shows Position(x) after column x.
  // The print is the one-thread print bit for bit as long as each cell's pixels depend
  // only on that cell, as with the painters' flat quads, samples and blended fills
  // (PlasmaCell).
  void PaintCellsInBands(ProgressScope& scope, int columns, int rows, const CellRows& rowsOf,
                         const CellPaint& paintCell);
  // A copy of whole's extent and surface (TakeBits) for one band, without a bitmap.
  tPainter(const tPainter& whole, int);

private:
  friend class tPrintBand;
  template <typename I>
  void Fill(I x1, I y1, I x2, I y2, I x3, I y3, I x4, I y4);
  bool TooFar(int xa, int ya, int xb, int yb) const;

  Ext resU_ = 0;  // ResU and ResV, read once
  Ext resV_ = 0;
  long long originX_ = 0;  // Round(MinU * ResU)
  long long originY_ = 0;  // Round(MaxV * ResV)
  long long guardX_ = 0;   // a distance in whole pixels is > ResU exactly when it is > guardX_
  long long guardY_ = 0;
  QRgb* bits_ = nullptr;
  qsizetype stride_ = 0;  // pixels per bitmap row
  int width_ = 0;
  int height_ = 0;
  const QRgb* picture_ = nullptr;
  qsizetype pictureStride_ = 0;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
};

// The described painters: one loop over the picture's columns on one thread, or the
// same cells in bands on all threads when there are several; both give the same bits.
class tColumnPainter : public tPainter {
public:
  using tPainter::tPainter;
  void Paint() final;

protected:
  // The described loop, on the surface taken (TakeBits).
  virtual void PaintColumns(ProgressScope& progress) = 0;
  virtual void PaintParallel(ProgressScope& progress) = 0;
};

class ParallelProgress;

// One worker's share of a print painted in bands (tPainter::PaintInBands): rows [Top, Bottom).
class tPrintBand final : public tPainter {
public:
  tPrintBand(const tPainter& whole, int top, int bottom, ParallelProgress& progress);
  void Paint() override {}

  // Rows lo..hi (both included) reach into the band.
  bool Touches(int lo, int hi) const { return hi >= Top && lo < Bottom; }
  void Put(int x, int y, QRgb q)
  {
    if (y >= Top && y < Bottom)
      tPainter::Put(x, y, q);
  }
  // Put(A, a), Put(D, d), Put(C, c), Put(B, b) and BlendQuad(A, D, C, B), as one cell
  // of the plasma painter paints them, keeping only the band's rows.
  void PlasmaCell(TPoint A, QRgb a, TPoint D, QRgb d, TPoint C, QRgb c, TPoint B, QRgb b);
  // A canvas on the whole print that writes only the band's rows.
  TCanvas& BandCanvas() { return canvas_; }
  void Step();

  const int Top;
  const int Bottom;

private:
  QImage view_;  // the print's pixels, not a copy
  TCanvas canvas_;
  ParallelProgress& progress_;
  std::vector<QRgb> scratch_;
};

// The printed size: the paper extent, not the bitmap size over the resolution.
// The last corner column (or row) of a picture this many pixels wide (or high) that
// takes part in the print's extent: W - 1, except that a picture one pixel wide takes
// both its corner columns, or its print would have no width.
inline int ExtentLast(int pixels) { return pixels == 1 ? 1 : pixels - 1; }

Ext PrintWidth(const tPainter& painter);
Ext PrintHeight(const tPainter& painter);
// "Width  5 cm", a carriage return, "Height3 cm".
QString SizeMessage(const tPainter& painter);

[[gnu::always_inline]] inline void tPainter::Put(int x, int y, QRgb q)
{
  if (unsigned(x) < unsigned(width_) && unsigned(y) < unsigned(height_))
    bits_[y * stride_ + x] = q;
}

[[gnu::always_inline]] inline QRgb tPainter::Sample(int x, int y) const
{
  const int row = pictureHeight_ - 1 - y;
  if (unsigned(x) < unsigned(pictureWidth_) && unsigned(row) < unsigned(pictureHeight_))
    return picture_[row * pictureStride_ + x];
  return 0xffffffffu;
}

[[gnu::always_inline]] inline bool tPainter::TooFar(int xa, int ya, int xb, int yb) const
{
  return std::llabs((long long)xa - xb) > guardX_ || std::llabs((long long)ya - yb) > guardY_;
}
