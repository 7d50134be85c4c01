// Painting on all threads: the print in horizontal bands, one worker each, every
// worker going over the cells that touch its rows in the one-thread order and keeping only its rows.
// A pixel's last writer is then the same cell as on one thread, so the prints agree
// bit for bit.

#include "painters/Painter.h"

#include "anamorphosis/Anamorphosis.h"
#include "platform/Parallel.h"
#include "platform/Services.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace {

// Bands per thread: more bands even out the work.
constexpr int BandsPerThread = 2;
// What going to a cell costs beside its pixels, in pixels.
constexpr int CellCost = 8;
// The most bins of rows the work is counted in.
constexpr int MaxBins = 4096;

}  // namespace

tPainter::tPainter(const tPainter& whole, int)
  : Anamorph(whole.Anamorph), MinU(whole.MinU), MaxU(whole.MaxU), MinV(whole.MinV), MaxV(whole.MaxV), ResU(whole.ResU),
    ResV(whole.ResV), BmpWidth(whole.BmpWidth), BmpHeight(whole.BmpHeight), resU_(whole.resU_), resV_(whole.resV_),
    originX_(whole.originX_), originY_(whole.originY_), guardX_(whole.guardX_), guardY_(whole.guardY_),
    bits_(whole.bits_), stride_(whole.stride_), width_(whole.width_), height_(whole.height_), picture_(whole.picture_),
    pictureStride_(whole.pictureStride_), pictureWidth_(whole.pictureWidth_), pictureHeight_(whole.pictureHeight_)
{}

tPainter::tCornerPixels tPainter::PlaceCorners() const
{
  const int W = Anamorph->Picture->Width();
  const int H = Anamorph->Picture->Height();
  tCornerPixels corners;
  corners.Rows = H + 1;
  corners.Pixel.resize(std::size_t(W + 1) * std::size_t(H + 1));
  corners.Near.resize(corners.Pixel.size());
  ParallelFor(W + 1, [&](int x, int) {
    for (int y = 0; y <= H; ++y) {
      if (!Anamorph->MapHit[x][y])
        continue;
      const std::size_t i = corners.Index(x, y);
      corners.Near[i] = NearCornerPixel(x, y, corners.Pixel[i]);
      if (!corners.Near[i])
        corners.Pixel[i] = CornerPixel(x, y);
    }
  });
  return corners;
}

void tPainter::PaintCellsInBands(ProgressScope& scope, int columns, int rows, const CellRows& rowsOf,
                                 const CellPaint& paintCell)
{
  const tCornerPixels corners = PlaceCorners();
  TakeBits();
  if (height_ <= 0 || columns <= 0)
    return;
  // Every cell's rows, once, on all threads; with each column's extent and, per worker,
  // how many cells cross each row.
  const std::size_t cellRows = std::size_t(std::max(rows, 0));
  // Every entry is written before it is read: no time spent zeroing them first.
  const auto tops = std::make_unique_for_overwrite<int[]>(std::size_t(columns) * cellRows);
  const auto bottoms = std::make_unique_for_overwrite<int[]>(std::size_t(columns) * cellRows);
  std::vector<int> columnTop(std::size_t(columns), 0), columnBottom(std::size_t(columns), 0);
  const int workers = ParallelThreads(columns);
  // Counted in bins of rows: a tall, narrow print needs no count per row.
  const int binRows = std::max(1, (height_ + MaxBins - 1) / MaxBins);
  const int bins = (height_ + binRows - 1) / binRows;
  std::vector<std::vector<long long>> crossing(std::size_t(workers), std::vector<long long>(std::size_t(bins) + 1, 0));
  ParallelFor(
    columns,
    [&](int x, int worker) {
      std::vector<long long>& perBin = crossing[std::size_t(worker)];
      int first = INT_MAX, last = INT_MIN;
      for (int y = 0; y < rows; ++y) {
        const std::size_t i = std::size_t(x) * cellRows + std::size_t(y);
        tCellBox box;
        if (!rowsOf(corners, x, y, box))
          box = tCellBox{};
        const int top = std::max(box.top, 0), bottom = std::min(box.bottom, height_ - 1);
        tops[i] = top;
        bottoms[i] = bottom;
        if (top > bottom)
          continue;  // paints nothing here
        first = std::min(first, top);
        last = std::max(last, bottom);
        // A cell's own work counts as a few pixels in each bin of rows it touches.
        const long long pixels = std::clamp(box.right, -1, width_) - std::clamp(box.left, 0, width_ + 1) + 1;
        const int weight = int(std::clamp(pixels, 0LL, (long long)width_) + CellCost);
        perBin[std::size_t(top / binRows)] += weight;
        perBin[std::size_t(bottom / binRows) + 1] -= weight;
      }
      columnTop[std::size_t(x)] = first;
      columnBottom[std::size_t(x)] = last;
    },
    nullptr, workers);

  // Band edges where the pixels to paint reach each band's share, so that bands over a
  // crowded part of the print are narrower.
  std::vector<long long> perBin(std::size_t(bins), 0);
  long long running = 0, total = 0;
  for (int k = 0; k < bins; ++k) {
    for (const std::vector<long long>& w : crossing)
      running += w[std::size_t(k)];
    perBin[std::size_t(k)] = running;
    total += running;
  }
  crossing = {};
  const int count = std::min(height_, ParallelThreads(height_) * BandsPerThread);
  std::vector<int> edge(std::size_t(count) + 1, height_);
  edge[0] = 0;
  long long sum = 0;
  for (int k = 0, b = 1; k < bins && b < count; ++k) {
    sum += perBin[std::size_t(k)];
    while (b < count && sum * count >= total * b)
      edge[std::size_t(b++)] = std::min(height_, (k + 1) * binRows);
  }
  for (int b = 1; b < count; ++b)  // a row each at least, where there are rows enough
    edge[std::size_t(b)] = std::min(std::max(edge[std::size_t(b)], edge[std::size_t(b) - 1] + 1), height_);

  ParallelProgress progress(scope, count);
  ParallelFor(
    count,
    [&](int b, int) {
      tPrintBand band(*this, edge[std::size_t(b)], edge[std::size_t(b) + 1], progress);
      for (int x = 0; x < columns; ++x) {
        if (band.Touches(columnTop[std::size_t(x)], columnBottom[std::size_t(x)])) {
          const int* top = tops.get() + std::size_t(x) * cellRows;
          const int* bottom = bottoms.get() + std::size_t(x) * cellRows;
          for (int y = 0; y < rows; ++y)
            if (top[y] <= bottom[y] && band.Touches(top[y], bottom[y]))
              paintCell(band, corners, x, y);
        }
        band.Step();
      }
    },
    &progress);
}

tPrintBand::tPrintBand(const tPainter& whole, int top, int bottom, ParallelProgress& progress)
  : tPainter(whole, 0), Top(top), Bottom(bottom), progress_(progress)
{
  if (bits_)
    view_ =
      QImage(reinterpret_cast<uchar*>(bits_), width_, height_, stride_ * qsizetype(sizeof(QRgb)), QImage::Format_RGB32);
  canvas_.SetImage(&view_);
  canvas_.SetClipRows(Top, Bottom);
}

void tPrintBand::Step() { progress_.Step(); }

void tPrintBand::PlasmaCell(TPoint A, QRgb a, TPoint D, QRgb d, TPoint C, QRgb c, TPoint B, QRgb b)
{
  const int minY = std::min({A.y, B.y, C.y, D.y}), maxY = std::max({A.y, B.y, C.y, D.y});
  if (!Touches(minY, maxY))
    return;
  // A torn quad gets its samples only; its corners may lie anywhere.
  if (TooFar(A.x, A.y, C.x, C.y) || TooFar(A.x, A.y, D.x, D.y) || TooFar(D.x, D.y, C.x, C.y) ||
      TooFar(C.x, C.y, B.x, B.y) || TooFar(D.x, D.y, B.x, B.y) || TooFar(A.x, A.y, B.x, B.y)) {
    Put(A.x, A.y, a);
    Put(D.x, D.y, d);
    Put(C.x, C.y, c);
    Put(B.x, B.y, b);
    return;
  }
  // Every pixel the fill reads it has written before, within the corners' box: a cell
  // wholly in the band is painted in place.
  const int rowLo = std::max(minY, 0), rowHi = std::min(maxY, height_ - 1);
  if (rowLo >= Top && rowHi < Bottom) {
    tPainter::Put(A.x, A.y, a);
    tPainter::Put(D.x, D.y, d);
    tPainter::Put(C.x, C.y, c);
    tPainter::Put(B.x, B.y, b);
    BlendQuad(A.x, A.y, D.x, D.y, C.x, C.y, B.x, B.y);
    return;
  }
  // A cell across the band's edge is painted whole into a scratch copy of its box (on
  // the bitmap), then the band's rows are copied back. The box is moved to the origin
  // only where its corner lies at or beyond it, so the truncating midpoints stay the same.
  const int minX = std::min({A.x, B.x, C.x, D.x}), maxX = std::max({A.x, B.x, C.x, D.x});
  const int ox = std::max(minX, 0), oy = rowLo;
  const int sw = std::min(maxX, width_ - 1) - ox + 1, sh = rowHi - oy + 1;
  if (sw <= 0 || sh <= 0)
    return;  // beside the bitmap: nothing shows
  scratch_.resize(std::size_t(sw) * std::size_t(sh));
  for (int r = std::max(oy, Top); r < std::min(oy + sh, Bottom); ++r)
    std::copy_n(bits_ + r * stride_ + ox, sw, scratch_.data() + std::size_t(r - oy) * std::size_t(sw));

  QRgb* const bits = bits_;
  const qsizetype stride = stride_;
  const int width = width_, height = height_;
  bits_ = scratch_.data();
  stride_ = sw;
  width_ = sw;
  height_ = sh;
  const auto move = [&](TPoint P) { return TPoint{P.x - ox, P.y - oy}; };
  const TPoint a2 = move(A), d2 = move(D), c2 = move(C), b2 = move(B);
  tPainter::Put(a2.x, a2.y, a);
  tPainter::Put(d2.x, d2.y, d);
  tPainter::Put(c2.x, c2.y, c);
  tPainter::Put(b2.x, b2.y, b);
  BlendQuad(a2.x, a2.y, d2.x, d2.y, c2.x, c2.y, b2.x, b2.y);
  bits_ = bits;
  stride_ = stride;
  width_ = width;
  height_ = height;

  for (int r = std::max(oy, Top); r < std::min(oy + sh, Bottom); ++r)
    std::copy_n(scratch_.data() + std::size_t(r - oy) * std::size_t(sw), sw, bits_ + r * stride_ + ox);
}
