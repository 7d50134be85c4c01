#include "painters/Painter.h"

#include "anamorphosis/Anamorphosis.h"
#include "painters/PrintGrid.h"
#include "platform/Errors.h"
#include "platform/Parallel.h"
#include "platform/Services.h"
#include "platform/Text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Beyond FarPixels from the origin a corner point is not rounded but kept as it is,
// so that it never overflows an int; only corners outside the extent get there.
constexpr long long GuardLimit = 1LL << 62;

// Channel by channel, truncating: (a + b) div 2 per byte.
inline QRgb Mean2(QRgb a, QRgb b) { return (a & b) + (((a ^ b) & 0xfefefefeu) >> 1); }

// (a + b + c + d) div 4 per byte; two lanes of 16 bits hold each sum without carries.
inline QRgb Mean4(QRgb a, QRgb b, QRgb c, QRgb d)
{
  constexpr QRgb m = 0x00ff00ffu;
  const QRgb lo = (a & m) + (b & m) + (c & m) + (d & m);
  const QRgb hi = ((a >> 8) & m) + ((b >> 8) & m) + ((c >> 8) & m) + ((d >> 8) & m);
  return ((lo >> 2) & m) | (((hi >> 2) & m) << 8);
}

inline int ClampToInt(Ext v) { return int(v < -FarPixels ? -FarPixels : v > FarPixels ? FarPixels : v); }

// Round (nearest, a half to even) for the corner products, which are far below
// 2^63: the current rounding mode is that, and llrint costs a few instructions
// where Round's general path costs a library call per corner.
inline long long RoundHalfEven(Ext v) { return std::llrint(v); }

}  // namespace

void CheckResolution(Ext dpi)
{
  if (!(dpi > 0) || std::isinf(dpi))
    throw EUserError(
      QStringLiteral("The resolution must be a number of dots per inch above 0, not %1").arg(FloatToStr(dpi)));
}

Scalar ResolutionFromDpi(Ext dpi)
{
  CheckResolution(dpi);
  const Scalar resolution = dpi * CmPerInchInverse;
  if (!(Ext(resolution) > 0))  // so small that it cannot be stored
    throw EUserError(
      QStringLiteral("The resolution must be a number of dots per inch above 0, not %1").arg(FloatToStr(dpi)));
  return resolution;
}

tPainter::tPainter(tAnamorph* anamorph, Scalar Resolution) : Anamorph(anamorph), Bitmap(std::make_unique<TBitmap>())
{
  if (!Anamorph)
    throw EUserError(QStringLiteral("There is no anamorphosis to paint"));
  if (!(Ext(Resolution) > 0))
    throw EUserError(
      QStringLiteral("The print resolution must be above 0 pixels per cm, not %1").arg(FloatToStr(Resolution)));
  ResU = Resolution;
  ResV = Resolution;

  // The extent starts at the paper point (0, 0); the last column and row of corner
  // points carry no picture pixel and stay out of it.
  const int W = Anamorph->Picture->Width();
  const int H = Anamorph->Picture->Height();
  // Per column on all threads; minima and maxima are exact, so any order gives the same.
  struct Extent {
    Ext minU = 0, maxU = 0, minV = 0, maxV = 0;
  };
  const int columns = ExtentLast(W) + 1;
  std::vector<Extent> perColumn(std::size_t(std::max(columns, 0)));
  ParallelFor(columns, [&](int x, int) {
    Extent e;
    for (int y = 0; y <= ExtentLast(H); ++y)
      if (Anamorph->MapHit[x][y]) {
        const Ext u = Anamorph->MapU[x][y];
        e.minU = std::min(e.minU, u);
        e.maxU = std::max(e.maxU, u);
        const Ext v = Anamorph->MapV[x][y];
        e.minV = std::min(e.minV, v);
        e.maxV = std::max(e.maxV, v);
      }
    perColumn[std::size_t(x)] = e;
  });
  Ext minU = 0, maxU = 0, minV = 0, maxV = 0;
  for (const Extent& e : perColumn) {
    minU = std::min(minU, e.minU);
    maxU = std::max(maxU, e.maxU);
    minV = std::min(minV, e.minV);
    maxV = std::max(maxV, e.maxV);
  }
  MinU = minU;
  MaxU = maxU;
  MinV = minV;
  MaxV = maxV;

  const Ext height = (Ext(MaxV) - MinV) * ResV;
  const Ext width = (Ext(MaxU) - MinU) * ResU;
  if (!(height <= INT_MAX) || !(width <= INT_MAX))
    throw EUserError(QStringLiteral("A print of %1 x %2 cm at %3 pixels per cm is too large to be made")
                       .arg(FloatToStr(PrintWidth(*this)), FloatToStr(PrintHeight(*this)), FloatToStr(ResU)));
  BmpHeight = int(Round(height));
  BmpWidth = int(Round(width));
  // White on all threads: on one, a large print waits for it.
  Bitmap->SetSize(BmpWidth, BmpHeight, false);
  if (QImage* image = Bitmap->Canvas().Image(); image && !image->isNull()) {
    uchar* bits = image->bits();
    const qsizetype line = image->bytesPerLine();
    constexpr int ChunkRows = 64;
    ParallelFor((BmpHeight + ChunkRows - 1) / ChunkRows, [&](int chunk, int) {
      const int first = chunk * ChunkRows, last = std::min(BmpHeight, first + ChunkRows);
      std::memset(bits + qsizetype(first) * line, 0xff, std::size_t(qsizetype(last - first) * line));
    });
  }
  Bitmap->SetPixelsPerCm(double(Ext(ResU)));

  resU_ = ResU;
  resV_ = ResV;
  const tPrintGrid grid = tPrintGrid::Of(*this);
  originX_ = (long long)grid.OriginX();
  originY_ = (long long)grid.OriginY();
  // For a whole number d, d > ResU exactly when d > floor(ResU).
  guardX_ = Ext(ResU) >= GuardLimit ? GuardLimit : (long long)std::floor(Ext(ResU));
  guardY_ = Ext(ResV) >= GuardLimit ? GuardLimit : (long long)std::floor(Ext(ResV));
}

tPainter::~tPainter() = default;

void tPainter::CopyTo(TCanvas& Canvas) const { Canvas.Draw(0, 0, *Bitmap); }

bool tPainter::NearCornerPixel(int x, int y, TPoint& P) const
{
  // Each product is rounded on its own, then the two are subtracted.
  const Ext pu = Ext(Anamorph->MapU[x][y]) * resU_;
  const Ext pv = Ext(Anamorph->MapV[x][y]) * resV_;
  if (!(std::fabs(pu) < FarPixels && std::fabs(pv) < FarPixels))
    return false;
  P = {int(RoundHalfEven(pu) - originX_), int(originY_ - RoundHalfEven(pv))};
  return true;
}

void tPainter::CornerPoint(int x, int y, Ext& X, Ext& Y) const
{
  const Ext pu = Ext(Anamorph->MapU[x][y]) * resU_;
  const Ext pv = Ext(Anamorph->MapV[x][y]) * resV_;
  X = std::fabs(pu) < FarPixels ? Ext(RoundHalfEven(pu) - originX_) : pu - originX_;
  Y = std::fabs(pv) < FarPixels ? Ext(originY_ - RoundHalfEven(pv)) : originY_ - pv;
}

TPoint tPainter::CornerPixel(int x, int y) const
{
  TPoint P;
  if (NearCornerPixel(x, y, P))
    return P;
  Ext X, Y;
  CornerPoint(x, y, X, Y);
  return {ClampToInt(X), ClampToInt(Y)};
}

TColor tPainter::PictureColour(int x, int y) const
{
  const TBitmap& picture = *Anamorph->Picture;
  return picture.Pixel(x, picture.Height() - 1 - y);
}

void tPainter::TakeBits()
{
  QImage* image = Bitmap->Canvas().Image();
  if (!image || image->isNull()) {
    bits_ = nullptr;
    stride_ = width_ = height_ = 0;
  } else {
    bits_ = reinterpret_cast<QRgb*>(image->bits());  // detaches: the writes stay ours
    stride_ = image->bytesPerLine() / qsizetype(sizeof(QRgb));
    width_ = image->width();
    height_ = image->height();
  }
  const QImage& picture = Anamorph->Picture->Image();
  if (picture.isNull()) {
    picture_ = nullptr;
    pictureStride_ = pictureWidth_ = pictureHeight_ = 0;
  } else {
    picture_ = reinterpret_cast<const QRgb*>(picture.constBits());
    pictureStride_ = picture.bytesPerLine() / qsizetype(sizeof(QRgb));
    pictureWidth_ = picture.width();
    pictureHeight_ = picture.height();
  }
}

void tPainter::FillQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
  TakeBits();
  BlendQuad(x1, y1, x2, y2, x3, y3, x4, y4);
}

void tPainter::BlendQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
  // Torn quads (corners more than one paper unit apart) are left out.
  if (TooFar(x1, y1, x3, y3) || TooFar(x1, y1, x2, y2) || TooFar(x2, y2, x3, y3) || TooFar(x3, y3, x4, y4) ||
      TooFar(x2, y2, x4, y4) || TooFar(x1, y1, x4, y4))
    return;
  // Every point of the recursion lies within the corners' range, so when the
  // corners are small enough, the sums of four fit an int.
  constexpr int small = 1 << 29;
  bool fits = true;
  for (const int c : {x1, y1, x2, y2, x3, y3, x4, y4})
    fits = fits && -small < c && c < small;
  if (fits)
    Fill<int>(x1, y1, x2, y2, x3, y3, x4, y4);
  else
    Fill<long long>(x1, y1, x2, y2, x3, y3, x4, y4);
}

template <typename I>
void tPainter::Fill(I x1, I y1, I x2, I y2, I x3, I y3, I x4, I y4)
{
  // No size guard here: a sub-quad's corners lie within the coordinate ranges of
  // its parent's (midpoints and centre are means), so it passes wherever the
  // first quad passed.
  const auto get = [this](I x, I y) -> QRgb {
    if (x >= 0 && y >= 0 && x < I(width_) && y < I(height_))
      return bits_[qsizetype(y) * stride_ + qsizetype(x)];
    return 0xffffffffu;  // white
  };
  const auto put = [this](I x, I y, QRgb q) {
    if (x >= 0 && y >= 0 && x < I(width_) && y < I(height_))
      bits_[qsizetype(y) * stride_ + qsizetype(x)] = q;
  };
  const auto distance = [](I a, I b) { return a < b ? b - a : a - b; };

  // Integer division truncates as div does.
  const I x12 = (x1 + x2) / 2, y12 = (y1 + y2) / 2;
  const I x23 = (x2 + x3) / 2, y23 = (y2 + y3) / 2;
  const I x34 = (x3 + x4) / 2, y34 = (y3 + y4) / 2;
  const I x41 = (x4 + x1) / 2, y41 = (y4 + y1) / 2;
  const I cx = (x1 + x2 + x3 + x4) / 4, cy = (y1 + y2 + y3 + y4) / 4;

  // Every colour is read back from the bitmap just before its pixel is written.
  if (x1 != x2 || y1 != y2)
    put(x12, y12, Mean2(get(x1, y1), get(x2, y2)));
  if (x2 != x3 || y2 != y3)
    put(x23, y23, Mean2(get(x2, y2), get(x3, y3)));
  if (x3 != x4 || y3 != y4)
    put(x34, y34, Mean2(get(x3, y3), get(x4, y4)));
  if (x4 != x1 || y4 != y1)
    put(x41, y41, Mean2(get(x4, y4), get(x1, y1)));

  const I diagonal =
    std::max(std::max(distance(x1, x3), distance(y1, y3)), std::max(distance(x2, x4), distance(y2, y4)));
  if (diagonal >= 1)
    put(cx, cy, Mean4(get(x1, y1), get(x2, y2), get(x3, y3), get(x4, y4)));
  if (diagonal >= 3) {
    Fill<I>(x1, y1, x12, y12, cx, cy, x41, y41);
    Fill<I>(x12, y12, x2, y2, x23, y23, cx, cy);
    Fill<I>(x41, y41, cx, cy, x34, y34, x4, y4);
    Fill<I>(cx, cy, x23, y23, x3, y3, x34, y34);
  }
}

bool tPainter::CellMapped(int x, int y) const
{
  return Anamorph->MapHit[x][y] && Anamorph->MapHit[x + 1][y] && Anamorph->MapHit[x][y + 1] &&
         Anamorph->MapHit[x + 1][y + 1];
}

Ext PrintWidth(const tPainter& painter) { return Ext(painter.MaxU) - painter.MinU; }
Ext PrintHeight(const tPainter& painter) { return Ext(painter.MaxV) - painter.MinV; }

QString SizeMessage(const tPainter& painter)
{
  return QStringLiteral("Width  ") + FloatToStr(PrintWidth(painter)) + QStringLiteral(" cm") + QChar(13) +
         QStringLiteral("Height") + FloatToStr(PrintHeight(painter)) + QStringLiteral(" cm");
}

void tColumnPainter::Paint()
{
  ProgressScope progress(Anamorph->Picture->Width());
  if (ThreadCount() > 1) {
    PaintParallel(progress);
    return;
  }
  TakeBits();
  PaintColumns(progress);
}
