#include "painters/FinePainter.h"

#include "platform/Parallel.h"

#include "anamorphosis/Anamorphosis.h"
#include "platform/Picture.h"
#include "platform/Services.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Corner points further away than this are held here: their cells are torn anyway.
constexpr double FarAway = 1e9;
constexpr int Fine = 4;    // samples per pixel and direction
constexpr int Coarse = 2;  // ... where the picture is magnified
// A seamless pixel (see PaintBand) needs one sample at its centre when it shows at most
// this many picture pixels in either direction: the bilinear read is then linear over
// most of the pixel, so its centre value is its mean, and a print read back bilinearly
// (as the eye view does) is blurred once less.
constexpr double CentreFootprint = 0.5;
// ... and Coarse x Coarse samples up to this many: the picture is still magnified.
constexpr double MagnifiedFootprint = 1.0;
static_assert(CentreFootprint / Fine <= 1, "one-sample pixels read the full resolution, unblended");
// Picture positions may stray this far outside their cell before the other root is tried.
constexpr double RootSlack = 1e-6;
// A seamless pixel's few samples are taken in the cell of a 4 x 4 sample an eighth of a
// pixel away, at least two pixels wide: they run on into the neighbour by this much of a
// cell at most (in cell units), through the same bilinear map, without a clamp's step.
constexpr double NeighbourReach = 0.25;

inline double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

int Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Solves (1/8, 3/4, 1/8) * out = in along one line of n values (an edge value is its
// own outer neighbour, as the bilinear read clamps), by the Thomas algorithm.
void Unblur(float* v, std::ptrdiff_t step, int n, std::vector<double>& c, std::vector<double>& d)
{
  if (n == 1)
    return;
  c.resize(std::size_t(n));
  d.resize(std::size_t(n));
  constexpr double side = 1.0 / 8, middle = 3.0 / 4;
  for (int i = 0; i < n; ++i) {
    const double b = (i == 0 || i == n - 1) ? middle + side : middle;
    const double denom = i == 0 ? b : b - side * c[std::size_t(i) - 1];
    c[std::size_t(i)] = side / denom;
    d[std::size_t(i)] = (v[i * step] - (i == 0 ? 0.0 : side * d[std::size_t(i) - 1])) / denom;
  }
  v[(n - 1) * step] = float(d[std::size_t(n) - 1]);
  for (int i = n - 2; i >= 0; --i)
    v[i * step] = float(d[std::size_t(i)] - c[std::size_t(i)] * v[(i + 1) * step]);
}

// The picture whose bilinear interpolation has each pixel's own colour as its mean over
// the pixel (per direction, the mean of the tent over a pixel weighs it 3/4 and each
// neighbour 1/8): a smooth print whose every cell still averages to its pixel.
QImage AreaPreserving(const QImage& picture)
{
  const QImage src = picture.convertToFormat(QImage::Format_RGB32);
  const int w = src.width(), h = src.height();
  QImage out(w, h, QImage::Format_RGB32);
  std::vector<float> channel(std::size_t(w) * std::size_t(h));
  std::vector<double> c, d;
  for (int k = 0; k < 3; ++k) {
    for (int y = 0; y < h; ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
      for (int x = 0; x < w; ++x)
        channel[std::size_t(y) * std::size_t(w) + std::size_t(x)] = float((line[x] >> (16 - 8 * k)) & 0xff);
    }
    for (int y = 0; y < h; ++y)
      Unblur(channel.data() + std::size_t(y) * std::size_t(w), 1, w, c, d);
    for (int x = 0; x < w; ++x)
      Unblur(channel.data() + x, w, h, c, d);
    for (int y = 0; y < h; ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < w; ++x) {
        const int v = std::clamp(int(std::lround(channel[std::size_t(y) * std::size_t(w) + std::size_t(x)])), 0, 255);
        line[x] = k == 0 ? (0xff000000u | QRgb(v) << 16) : line[x] | (QRgb(v) << (16 - 8 * k));
      }
    }
  }
  return out;
}

// The bilinear blend of four pixels with weight 1 as an opaque colour, rounded. The
// vector form adds in the same order as the plain one, so both give the same bits.
inline QRgb Bilinear(QRgb c00, QRgb c10, QRgb c01, QRgb c11, float ax, float ay)
{
  const float w00 = (1 - ax) * (1 - ay), w10 = ax * (1 - ay), w01 = (1 - ax) * ay, w11 = ax * ay;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const auto expand = [zero](QRgb c) {
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(c)), zero), zero));
  };
  __m128 v = _mm_mul_ps(_mm_set1_ps(w00), expand(c00));
  v = _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(w10), expand(c10)));
  v = _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(w01), expand(c01)));
  v = _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(w11), expand(c11)));
  const __m128i i = _mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(0.5f)));
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(i, zero), zero);  // held in 0..255
  return QRgb(_mm_cvtsi128_si32(bytes)) | 0xff000000u;
#else
  const auto channel = [&](int shift) {
    const auto c = [shift](QRgb q) { return float((q >> shift) & 0xff); };
    return std::clamp(int(w00 * c(c00) + w10 * c(c10) + w01 * c(c01) + w11 * c(c11) + 0.5f), 0, 255);
  };
  return qRgb(channel(16), channel(8), channel(0));
#endif
}

}  // namespace

tFinePainter::tFinePainter(tAnamorph* anamorph, Scalar Resolution) : tPainter(anamorph, Resolution) {}

tFinePainter::~tFinePainter() = default;

void tFinePainter::Paint()
{
  Prepare();
  // Chunks of rows on all cores; any split gives the same bitmap, as each row reads
  // only what Prepare made and writes only its own pixels.
  constexpr int ChunkRows = 16 * BandRows;
  const int chunks = (BmpHeight + ChunkRows - 1) / ChunkRows;
  ProgressScope scope(chunks);
  ParallelProgress progress(scope);
  ParallelFor(
    chunks,
    [&](int chunk, int) {
      PaintRows(chunk * ChunkRows, std::min(BmpHeight, (chunk + 1) * ChunkRows));
      progress.Step();
    },
    &progress);
}

void tFinePainter::Prepare()
{
  gridW_ = Anamorph->Picture->Width();
  gridH_ = Anamorph->Picture->Height();
  const TBitmap& full = Anamorph->FullResolution();
  scaleX_ = gridW_ > 0 ? double(full.Width()) / gridW_ : 1;
  scaleY_ = gridH_ > 0 ? double(full.Height()) / gridH_ : 1;

  // Corner points in bitmap coordinates, unrounded; pixel i covers [i, i + 1).
  const Ext resU = ResU, resV = ResV;
  const Ext originX = Ext(Round(Ext(MinU) * ResU));
  const Ext originY = Ext(Round(Ext(MaxV) * ResV));
  corners_.assign(std::size_t(gridW_ + 1) * std::size_t(gridH_ + 1), Corner{0, 0});
  for (int x = 0; x <= gridW_; ++x)
    for (int y = 0; y <= gridH_; ++y)
      if (Anamorph->MapHit[x][y]) {
        const double X = double(Ext(Anamorph->MapU[x][y]) * resU - originX);
        const double Y = double(originY - Ext(Anamorph->MapV[x][y]) * resV);
        corners_[std::size_t(x) * std::size_t(gridH_ + 1) + std::size_t(y)] = {float(std::clamp(X, -FarAway, FarAway)),
                                                                               float(std::clamp(Y, -FarAway, FarAway))};
      }
  ClassifyCells();
  IndexCells();
  BuildLevels();
  QImage* image = Bitmap->Canvas().Image();
  if (image && !image->isNull()) {
    out_ = reinterpret_cast<QRgb*>(image->bits());  // detaches once, here
    outStride_ = image->bytesPerLine() / qsizetype(sizeof(QRgb));
  }
  prepared_ = true;
}

void tFinePainter::ClassifyCells()
{
  const int W = gridW_, H = gridH_;
  const std::size_t n = std::size_t(W) * std::size_t(H);
  std::vector<std::int8_t> orient(n, 0);  // 0: missed, degenerate or folded
  std::vector<float> extent(n, 0);
  // Columns on all cores: each writes only its own cells.
  ParallelFor(W, [&](int x, int) {
    for (int y = 0; y < H; ++y) {
      if (!CellMapped(x, y))
        continue;
      const Corner P[4] = {At(x, y), At(x + 1, y), At(x + 1, y + 1), At(x, y + 1)};  // A, B, C, D
      const double area =
        Cross(double(P[2].x) - P[0].x, double(P[2].y) - P[0].y, double(P[3].x) - P[1].x, double(P[3].y) - P[1].y);
      const int s = Sign(area);
      // A quad folded over itself turns back at some corner: a bow tie at two, a dart at one
      // (its bilinear mapping folds inside it). Only convex quads are painted.
      int agreeing = 0;
      for (int i = 0; i < 4; ++i) {
        const Corner a = P[(i + 3) % 4], b = P[i], c = P[(i + 1) % 4];
        agreeing += Sign(Cross(double(b.x) - a.x, double(b.y) - a.y, double(c.x) - b.x, double(c.y) - b.y)) == s;
      }
      const std::size_t i = std::size_t(x) * std::size_t(H) + std::size_t(y);
      orient[i] = std::int8_t(s != 0 && agreeing == 4 ? s : 0);
      // Corner points are held within FarAway: the squares cannot overflow, and std::hypot is slow.
      const auto length = [](double x, double y) { return std::sqrt(x * x + y * y); };
      extent[i] = float(std::max(length(double(P[2].x) - P[0].x, double(P[2].y) - P[0].y),
                                 length(double(P[3].x) - P[1].x, double(P[3].y) - P[1].y)));
    }
  });

  // Orientation sums over any window, from prefix sums of +1 / -1.
  const std::size_t H1 = std::size_t(H) + 1;
  std::vector<std::int32_t> sums((std::size_t(W) + 1) * H1, 0);
  for (int x = 0; x < W; ++x)
    for (int y = 0; y < H; ++y)
      sums[std::size_t(x + 1) * H1 + std::size_t(y + 1)] =
        orient[std::size_t(x) * std::size_t(H) + std::size_t(y)] + sums[std::size_t(x) * H1 + std::size_t(y + 1)] +
        sums[std::size_t(x + 1) * H1 + std::size_t(y)] - sums[std::size_t(x) * H1 + std::size_t(y)];
  const auto windowSum = [&](int x, int y) {
    const std::size_t x0 = std::size_t(std::max(0, x - OrientationReach)),
                      x1 = std::size_t(std::min(W, x + OrientationReach + 1));
    const std::size_t y0 = std::size_t(std::max(0, y - OrientationReach)),
                      y1 = std::size_t(std::min(H, y + OrientationReach + 1));
    return sums[x1 * H1 + y1] - sums[x0 * H1 + y1] - sums[x1 * H1 + y0] + sums[x0 * H1 + y0];
  };

  valid_.assign(n, 0);
  ParallelFor(W, [&](int x, int) {
    float around[8];
    for (int y = 0; y < H; ++y) {
      const std::size_t i = std::size_t(x) * std::size_t(H) + std::size_t(y);
      if (orient[i] == 0)
        continue;
      // Reversed against most of the cells around it, itself left out.
      if ((windowSum(x, y) - orient[i]) * orient[i] < 0)
        continue;
      int count = 0;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
          const int nx = x + dx, ny = y + dy;
          if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= W || ny >= H)
            continue;
          const std::size_t j = std::size_t(nx) * std::size_t(H) + std::size_t(ny);
          if (orient[j] == 0)
            continue;
          around[count++] = extent[j];
        }
      if (count > 0) {
        // The lower median: half the neighbours may be torn too.
        std::nth_element(around, around + (count - 1) / 2, around + count);
        if (double(extent[i]) > TornExtentFactor * around[(count - 1) / 2] + 0.5)
          continue;
      }
      valid_[i] = 1;
    }
  });
}

void tFinePainter::IndexCells()
{
  const int bands = (BmpHeight + BandRows - 1) / BandRows;
  bandStart_.assign(std::size_t(bands) + 1, 0);
  bandCells_.clear();
  if (bands == 0 || BmpWidth == 0)
    return;
  // The bands a cell's rows touch, or false when it lies beside the bitmap.
  const auto span = [this, bands](int x, int y, int& b0, int& b1) {
    const Corner P[4] = {At(x, y), At(x + 1, y), At(x + 1, y + 1), At(x, y + 1)};
    float minX = P[0].x, maxX = P[0].x, minY = P[0].y, maxY = P[0].y;
    for (const Corner& c : P) {
      minX = std::min(minX, c.x);
      maxX = std::max(maxX, c.x);
      minY = std::min(minY, c.y);
      maxY = std::max(maxY, c.y);
    }
    if (maxX < 0 || minX > float(BmpWidth) || maxY < 0 || minY > float(BmpHeight))
      return false;
    b0 = std::clamp(int(std::floor(minY)), 0, BmpHeight - 1) / BandRows;
    b1 = std::min(std::clamp(int(std::floor(maxY)), 0, BmpHeight - 1) / BandRows, bands - 1);
    return true;
  };
  // Counted first, then filled in cell order, so each band lists its cells in painting order.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::uint32_t> next;
    if (pass == 1) {
      for (int b = 0; b < bands; ++b)
        bandStart_[std::size_t(b) + 1] += bandStart_[std::size_t(b)];
      bandCells_.resize(bandStart_[std::size_t(bands)]);
      next.assign(bandStart_.begin(), bandStart_.end() - 1);
    }
    for (int x = 0; x < gridW_; ++x)
      for (int y = 0; y < gridH_; ++y) {
        if (!CellValid(x, y))
          continue;
        int b0 = 0, b1 = -1;
        if (!span(x, y, b0, b1))
          continue;
        for (int b = b0; b <= b1; ++b) {
          if (pass == 0)
            ++bandStart_[std::size_t(b) + 1];
          else
            bandCells_[next[std::size_t(b)]++] = std::int32_t(x * gridH_ + y);
        }
      }
  }
}

void tFinePainter::BuildLevels()
{
  levels_.clear();
  const auto add = [this](const QImage& image, double sx, double sy) {
    Level l;
    l.image = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    l.bits = reinterpret_cast<const QRgb*>(l.image.constBits());
    l.stride = l.image.bytesPerLine() / qsizetype(sizeof(QRgb));
    l.w = l.image.width();
    l.h = l.image.height();
    l.sx = sx;
    l.sy = sy;
    l.invSx = 1 / sx;
    l.invSy = 1 / sy;
    levels_.push_back(std::move(l));
  };
  const TBitmap& full = Anamorph->FullResolution();
  if (full.Empty())
    return;
  // A picture of the grid's size is read through its area-preserving copy; a larger
  // one is sharp enough as it is, and a copy would double its memory.
  add(Anamorph->FullPicture ? full.Image() : AreaPreserving(full.Image()), 1, 1);
  if (Anamorph->FullPicture)
    add(Anamorph->Picture->Image(), scaleX_, scaleY_);  // already the grid's area average
  // Halved until a few pixels are left; a few per cent of the picture's memory.
  while (std::max(levels_.back().w, levels_.back().h) > 2) {
    const Level& last = levels_.back();
    const int w = (last.w + 1) / 2, h = (last.h + 1) / 2;
    const double sx = last.sx * last.w / w, sy = last.sy * last.h / h;
    const QImage smaller = AreaDownscale(last.image, w, h);
    add(smaller, sx, sy);
  }
}

void tFinePainter::MakeCell(int index, Cell& c) const
{
  const int x = index / gridH_, y = index % gridH_;
  const Corner A = At(x, y), B = At(x + 1, y), C = At(x + 1, y + 1), D = At(x, y + 1);
  c.ax = A.x;
  c.ay = A.y;
  c.ex = double(B.x) - A.x;
  c.ey = double(B.y) - A.y;
  c.fx = double(D.x) - A.x;
  c.fy = double(D.y) - A.y;
  c.gx = double(A.x) - B.x + C.x - D.x;
  c.gy = double(A.y) - B.y + C.y - D.y;
  c.kef = Cross(c.ex, c.ey, c.fx, c.fy);
  c.kgf = Cross(c.gx, c.gy, c.fx, c.fy);
  c.side = Cross(double(C.x) - A.x, double(C.y) - A.y, double(D.x) - B.x, double(D.y) - B.y) > 0 ? 1 : -1;
  c.area = std::fabs(Cross(double(C.x) - A.x, double(C.y) - A.y, double(D.x) - B.x, double(D.y) - B.y)) / 2;
  c.minY = std::min({A.y, B.y, C.y, D.y});
  c.maxY = std::max({A.y, B.y, C.y, D.y});
  c.px0 = x * scaleX_;
  c.py0 = (gridH_ - y) * scaleY_;
  // Print pixels per cell along the picture's two directions.
  const auto length = [](double x, double y) { return std::sqrt(x * x + y * y); };  // no overflow here
  const double lenU = (length(c.ex, c.ey) + length(double(C.x) - D.x, double(C.y) - D.y)) / 2;
  const double lenV = (length(c.fx, c.fy) + length(double(C.x) - B.x, double(C.y) - B.y)) / 2;
  const double footprint = std::max(lenU > 0 ? scaleX_ / lenU : HUGE_VAL, lenV > 0 ? scaleY_ / lenV : HUGE_VAL);
  c.footprint = float(footprint);
  c.gridX = x;
  c.gridY = y;
  // Full-resolution pixels between neighbouring samples: beyond one, a smaller copy.
  const double spacing = footprint / Fine;
  c.level = 0;
  c.blend = 0;
  const int last = int(levels_.size()) - 1;
  if (spacing > 1 && last > 0) {
    const auto scale = [this](int k) { return std::max(levels_[std::size_t(k)].sx, levels_[std::size_t(k)].sy); };
    int k = 0;
    while (k < last && scale(k + 1) <= spacing)
      ++k;
    c.level = k;
    if (k < last)
      c.blend = float(std::log(spacing / scale(k)) / std::log(scale(k + 1) / scale(k)));
  }
}

void tFinePainter::Read(const Level& l, double X, double Y, float weight, float rgb[3]) const
{
  // Held in -1..w first, so that the integer conversion floors (the baseline x86-64 has no
  // rounding instruction); beyond the edge both taps read the edge pixel anyway.
  const double fx = std::clamp(X * l.invSx - 0.5, -1.0, double(l.w));
  const double fy = std::clamp(Y * l.invSy - 0.5, -1.0, double(l.h));
  const int x0 = int(fx + 1) - 1, y0 = int(fy + 1) - 1;
  const float ax = float(fx - x0), ay = float(fy - y0);
  const int xa = std::clamp(x0, 0, l.w - 1), xb = std::clamp(x0 + 1, 0, l.w - 1);
  const int ya = std::clamp(y0, 0, l.h - 1), yb = std::clamp(y0 + 1, 0, l.h - 1);
  const QRgb* ra = l.bits + ya * l.stride;
  const QRgb* rb = l.bits + yb * l.stride;
  const QRgb c00 = ra[xa], c10 = ra[xb], c01 = rb[xa], c11 = rb[xb];
  const float w00 = (1 - ax) * (1 - ay) * weight, w10 = ax * (1 - ay) * weight;
  const float w01 = (1 - ax) * ay * weight, w11 = ax * ay * weight;
  rgb[0] += w00 * float(qRed(c00)) + w10 * float(qRed(c10)) + w01 * float(qRed(c01)) + w11 * float(qRed(c11));
  rgb[1] += w00 * float(qGreen(c00)) + w10 * float(qGreen(c10)) + w01 * float(qGreen(c01)) + w11 * float(qGreen(c11));
  rgb[2] += w00 * float(qBlue(c00)) + w10 * float(qBlue(c10)) + w01 * float(qBlue(c01)) + w11 * float(qBlue(c11));
}

void tFinePainter::Position(const Cell& c, double X, double Y, double reach, double& px, double& py) const
{
  // Inverse bilinear: t solves kgf t^2 + k1 t + k0 = 0, then s follows.
  const double hx = X - c.ax, hy = Y - c.ay;
  const double k1 = c.kef + Cross(hx, hy, c.gx, c.gy);
  const double k0 = Cross(hx, hy, c.ex, c.ey);
  const double disc = std::max(0.0, k1 * k1 - 4 * k0 * c.kgf);
  const double q = -0.5 * (k1 + std::copysign(std::sqrt(disc), k1));
  double t = q != 0 ? k0 / q : 0;  // the root that stays finite as the quad turns parallel
  if (!(t >= -reach && t <= 1 + reach) && c.kgf != 0)
    t = q / c.kgf;
  t = std::clamp(t, -reach, 1 + reach);
  const double ux = c.ex + c.gx * t, uy = c.ey + c.gy * t;
  double s = 0;
  if (std::fabs(ux) >= std::fabs(uy)) {
    if (ux != 0)
      s = (hx - c.fx * t) / ux;
  } else {
    s = (hy - c.fy * t) / uy;
  }
  s = std::clamp(s, -reach, 1 + reach);
  px = c.px0 + s * scaleX_;
  py = c.py0 - t * scaleY_;
}

#if defined(__SSE2__)
void tFinePainter::Positions(const Cell& c0, const Cell& c1, double X0, double Y0, double X1, double Y1, double reach,
                             double* out) const
{
  // Position for two points at once, operation for operation: the same bits.
  const auto pair = [&c0, &c1](double Cell::*field) { return _mm_set_pd(c1.*field, c0.*field); };
  const __m128d zero = _mm_setzero_pd(), sign = _mm_set1_pd(-0.0);
  const __m128d lo = _mm_set1_pd(-reach), hi = _mm_set1_pd(1 + reach);
  const __m128d ex = pair(&Cell::ex), ey = pair(&Cell::ey), fx = pair(&Cell::fx), fy = pair(&Cell::fy);
  const __m128d gx = pair(&Cell::gx), gy = pair(&Cell::gy), kgf = pair(&Cell::kgf);
  const __m128d hx = _mm_sub_pd(_mm_set_pd(X1, X0), pair(&Cell::ax));
  const __m128d hy = _mm_sub_pd(_mm_set_pd(Y1, Y0), pair(&Cell::ay));
  const __m128d k1 = _mm_add_pd(pair(&Cell::kef), _mm_sub_pd(_mm_mul_pd(hx, gy), _mm_mul_pd(hy, gx)));
  const __m128d k0 = _mm_sub_pd(_mm_mul_pd(hx, ey), _mm_mul_pd(hy, ex));
  const __m128d disc =
    _mm_max_pd(_mm_sub_pd(_mm_mul_pd(k1, k1), _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(4), k0), kgf)), zero);
  const __m128d root = _mm_or_pd(_mm_andnot_pd(sign, _mm_sqrt_pd(disc)), _mm_and_pd(sign, k1));  // copysign
  const __m128d q = _mm_mul_pd(_mm_set1_pd(-0.5), _mm_add_pd(k1, root));
  __m128d t = _mm_andnot_pd(_mm_cmpeq_pd(q, zero), _mm_div_pd(k0, q));
  const __m128d inside = _mm_and_pd(_mm_cmpge_pd(t, lo), _mm_cmple_pd(t, hi));
  const __m128d other = _mm_andnot_pd(inside, _mm_cmpneq_pd(kgf, zero));
  t = _mm_or_pd(_mm_andnot_pd(other, t), _mm_and_pd(other, _mm_div_pd(q, kgf)));
  t = _mm_min_pd(_mm_max_pd(t, lo), hi);
  const __m128d ux = _mm_add_pd(ex, _mm_mul_pd(gx, t)), uy = _mm_add_pd(ey, _mm_mul_pd(gy, t));
  const __m128d alongX = _mm_cmpge_pd(_mm_andnot_pd(sign, ux), _mm_andnot_pd(sign, uy));
  const __m128d num = _mm_or_pd(_mm_and_pd(alongX, _mm_sub_pd(hx, _mm_mul_pd(fx, t))),
                                _mm_andnot_pd(alongX, _mm_sub_pd(hy, _mm_mul_pd(fy, t))));
  const __m128d den = _mm_or_pd(_mm_and_pd(alongX, ux), _mm_andnot_pd(alongX, uy));
  __m128d s = _mm_andnot_pd(_mm_cmpeq_pd(den, zero), _mm_div_pd(num, den));
  s = _mm_min_pd(_mm_max_pd(s, lo), hi);
  const __m128d px = _mm_add_pd(pair(&Cell::px0), _mm_mul_pd(s, _mm_set1_pd(scaleX_)));
  const __m128d py = _mm_sub_pd(pair(&Cell::py0), _mm_mul_pd(t, _mm_set1_pd(scaleY_)));
  _mm_storeu_pd(out, _mm_unpacklo_pd(px, py));
  _mm_storeu_pd(out + 2, _mm_unpackhi_pd(px, py));
}
#endif

void tFinePainter::Colour(const Cell& c, double X, double Y, float rgb[3], double reach) const
{
  double px = 0, py = 0;
  Position(c, X, Y, reach, px, py);
  const Level& l = levels_[std::size_t(c.level)];
  if (c.blend == 0) {
    Read(l, px, py, 1.0f, rgb);
  } else {
    Read(l, px, py, 1 - c.blend, rgb);
    Read(levels_[std::size_t(c.level) + 1], px, py, c.blend, rgb);
  }
}

void tFinePainter::PaintRows(int first, int last)
{
  if (!prepared_)
    Prepare();
  first = std::max(first, 0);
  last = std::min(last, BmpHeight);
  if (first >= last || !out_ || levels_.empty())
    return;
  BandScratch scratch;
  for (int band = first / BandRows; band * BandRows < last; ++band)
    PaintBand(band, std::max(first, band * BandRows), std::min(last, (band + 1) * BandRows), scratch);
}

namespace {

// ceil(v) for v well within the range of int.
inline int Ceil(double v)
{
  const int i = int(v);  // towards zero: the ceiling for negative v
  return i + (double(i) < v);
}

// ceil(v), held in 0..limit. The x86-64 baseline has no rounding instruction: an integer
// conversion of the value clamped first is much cheaper than std::ceil.
inline int CeilClamped(double v, int limit)
{
  v = std::clamp(v, -1.0, double(limit) + 1);
  const int i = int(v);  // towards zero: the ceiling for negative v
  return std::clamp(i + (double(i) < v), 0, limit);
}

}  // namespace

void tFinePainter::PaintBand(int band, int first, int last, BandScratch& b)
{
  std::vector<Cell>& cells = b.cells;
  std::vector<double>& areas = b.areas;
  const int W = BmpWidth;
  const int rows = last - first;
  const int sampleRows = rows * Fine;
  const int sampleCols = W * Fine;
  const std::size_t pixels = std::size_t(rows) * std::size_t(W);
  b.touched.assign(pixels, 0);
  b.notes.resize(pixels);  // each set where first touched
  b.spans.clear();
  b.rowSpans.clear();
  static_assert(std::extent_v<decltype(BandScratch::RowSpans::from)> == Fine);

  // The band's cells, those of the band before taken over (both lists go by index).
  const std::uint32_t begin = bandStart_[std::size_t(band)], end = bandStart_[std::size_t(band) + 1];
  std::swap(b.previous, cells);
  cells.resize(end - begin);
  areas.resize(cells.size());
  std::size_t reuse = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::int32_t index = bandCells_[begin + i];
    const auto indexOf = [this](const Cell& c) { return c.gridX * gridH_ + c.gridY; };
    while (reuse < b.previous.size() && indexOf(b.previous[reuse]) < index)
      ++reuse;
    if (reuse < b.previous.size() && indexOf(b.previous[reuse]) == index)
      cells[i] = b.previous[reuse];
    else
      MakeCell(index, cells[i]);
    areas[i] = cells[i].area;
  }
  // Cell i covers a sample before cell o: the smaller wins, of two equal ones the later.
  const auto beats = [&areas](std::int32_t i, std::int32_t o) {
    return o < 0 || areas[std::size_t(i)] < areas[std::size_t(o)] ||
           (areas[std::size_t(i)] == areas[std::size_t(o)] && i > o);
  };

  // Scan conversion at sample resolution. Each cell's spans of samples are kept; the
  // pixels note which cells cover them and the owner of their central sample, so that
  // only pixels on a seam look at their samples one by one.
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Cell& c = cells[i];
    const double P[4][2] = {{c.ax, c.ay},
                            {c.ax + c.ex, c.ay + c.ey},
                            {c.ax + c.ex + c.fx + c.gx, c.ay + c.ey + c.fy + c.gy},
                            {c.ax + c.fx, c.ay + c.fy}};
    // The sample rows the cell spans, the values held first so that a cell reaching far
    // beyond the band converts to int without overflow.
    const auto held = [sampleRows](double v) { return std::clamp(v, -1.0, double(sampleRows)); };
    const int k0 = std::max(0, Ceil(held((c.minY - first) * Fine - 0.5)));
    const int k1 = std::min(sampleRows - 1, -Ceil(-held((c.maxY - first) * Fine - 0.5)));
    if (k0 > k1)
      continue;
    // The edges from their lower end, so a cell and its neighbour cross a shared edge at
    // the same x, bit for bit.
    struct Edge {
      double x, y, slope, top;
    } edges[4];
    int edgeCount = 0;
    for (int e = 0; e < 4; ++e) {
      const double* a = P[e];
      const double* q = P[(e + 1) % 4];
      if (a[1] == q[1])
        continue;
      if (a[1] > q[1])
        std::swap(a, q);
      edges[edgeCount++] = {a[0], a[1], (q[0] - a[0]) / (q[1] - a[1]), q[1]};
    }
    // Each edge's crossings with the sample rows it spans: no test of every edge on
    // every row, whose outcome the processor cannot foresee.
    constexpr int MaxSampleRows = BandRows * Fine;
    double crossings[MaxSampleRows][4];
    int crossingCount[MaxSampleRows] = {};
    const auto rowY = [first](int k) { return first + (k + 0.5) / Fine; };
    // The first sample row k0..k1 + 1 at or below y: near the estimate, then exactly.
    const auto rowFrom = [&](double y) {
      int k = Ceil(std::clamp((y - first) * Fine - 0.5, double(k0), double(k1 + 1)));
      while (k > k0 && rowY(k - 1) >= y)
        --k;
      while (k <= k1 && rowY(k) < y)
        ++k;
      return k;
    };
    for (int e = 0; e < edgeCount; ++e) {
      const Edge& g = edges[e];
      for (int k = rowFrom(g.y), kend = rowFrom(g.top); k < kend; ++k)
        crossings[k][crossingCount[k]++] = g.x + (rowY(k) - g.y) * g.slope;
    }
    // Clear of the bitmap's sides by half a pixel: its crossings need no clamp.
    const bool clear = std::min({P[0][0], P[1][0], P[2][0], P[3][0]}) >= 0.5 &&
                       std::max({P[0][0], P[1][0], P[2][0], P[3][0]}) <= W - 0.5;
    const std::uint8_t side = c.side > 0 ? 1 : 2;
    for (int pr = k0 / Fine; pr <= k1 / Fine; ++pr) {
      int spans[Fine][2];
      bool whole = true;   // every sample row of the pixel row crosses the cell once
      bool split = false;  // some sample row crosses it twice (never for a convex cell)
      int innerFrom = 0, innerTo = sampleCols, from = sampleCols, to = 0;
      for (int kk = 0; kk < Fine; ++kk) {
        const int k = pr * Fine + kk;
        spans[kk][0] = spans[kk][1] = 0;
        if (k < k0 || k > k1) {
          whole = false;
          continue;
        }
        double* xs = crossings[k];
        const int n = crossingCount[k];
        if (n == 2) {
          const double a = xs[0], q = xs[1];
          xs[0] = std::min(a, q);
          xs[1] = std::max(a, q);
        } else {
          for (int a = 1; a < n; ++a)  // four crossings
            for (int q = a; q > 0 && xs[q] < xs[q - 1]; --q)
              std::swap(xs[q], xs[q - 1]);
        }
        for (int j = 0; j + 1 < n; j += 2) {
          const int j0 = clear ? Ceil(xs[j] * Fine - 0.5) : CeilClamped(xs[j] * Fine - 0.5, sampleCols);
          const int j1 = clear ? Ceil(xs[j + 1] * Fine - 0.5) : CeilClamped(xs[j + 1] * Fine - 0.5, sampleCols);
          if (j0 >= j1)
            continue;
          from = std::min(from, j0);
          to = std::max(to, j1);
          if (n != 2)
            b.spans.push_back({std::int32_t(i), k, j0, j1});
          if (n == 2) {
            spans[kk][0] = j0;
            spans[kk][1] = j1;
            innerFrom = std::max(innerFrom, j0);
            innerTo = std::min(innerTo, j1);
          } else {
            split = true;
          }
        }
        if (n != 2 || spans[kk][0] >= spans[kk][1])
          whole = false;
      }
      if (from >= to)
        continue;
      if (!split) {
        BandScratch::RowSpans& kept = b.rowSpans.emplace_back();
        kept.cell = std::int32_t(i);
        kept.row = pr;
        for (int kk = 0; kk < Fine; ++kk) {
          kept.from[kk] = spans[kk][0];
          kept.to[kk] = spans[kk][1];
        }
      }
      // The pixels all of whose samples lie in the cell.
      int pa = 0, pb = 0;
      if (whole) {
        pa = (innerFrom + Fine - 1) / Fine;
        pb = std::max(pa, innerTo / Fine);
      }
      const std::size_t row = std::size_t(pr) * std::size_t(W);
      const std::uint8_t sides = std::uint8_t(side | (split ? 4 : 0));
      const auto note = [&](int p, int covered, bool centreIn) {
        BandScratch::Note& n = b.notes[row + std::size_t(p)];
        std::uint8_t& touched = b.touched[row + std::size_t(p)];
        if (touched < 255)
          ++touched;
        if (touched == 1) {
          n.covered = covered;
          n.centre = centreIn ? std::int32_t(i) : -1;
          n.minX = n.maxX = c.gridX;
          n.minY = n.maxY = c.gridY;
          n.sides = sides;
          n.footprint = c.footprint;
        } else {
          n.covered += covered;
          n.minX = std::min(n.minX, c.gridX);
          n.maxX = std::max(n.maxX, c.gridX);
          n.minY = std::min(n.minY, c.gridY);
          n.maxY = std::max(n.maxY, c.gridY);
          n.sides |= sides;
          n.footprint = std::max(n.footprint, c.footprint);
          if (centreIn && beats(std::int32_t(i), n.centre))
            n.centre = std::int32_t(i);
        }
      };
      // A pixel partly in the cell: its samples in it counted.
      const auto edge = [&](int p) {
        if (split) {
          note(p, 1, false);  // looked at sample by sample
          return;
        }
        int covered = 0;
        for (int kk = 0; kk < Fine; ++kk)
          covered += std::max(0, std::min(spans[kk][1], (p + 1) * Fine) - std::max(spans[kk][0], p * Fine));
        const int centre = p * Fine + Fine / 2;
        if (covered > 0)
          note(p, covered, centre >= spans[Fine / 2][0] && centre < spans[Fine / 2][1]);
      };
      const int pFrom = from / Fine, pTo = (to + Fine - 1) / Fine;
      const int innerFromPixel = whole ? pa : pTo, innerToPixel = whole ? pb : pTo;
      for (int p = pFrom; p < innerFromPixel; ++p)
        edge(p);
      for (int p = innerFromPixel; p < innerToPixel; ++p)
        note(p, Fine * Fine, true);
      for (int p = innerToPixel; p < pTo; ++p)
        edge(p);
    }
  }

  // How each pixel is sampled. A pixel covered by one cell, or by cells that are grid
  // neighbours of each other with one orientation (so they tile it without overlap) and
  // leave none of its samples bare, is seamless: its samples need not be looked at.
  if (b.owner.size() < std::size_t(sampleRows) * std::size_t(sampleCols))
    b.owner.resize(std::size_t(sampleRows) * std::size_t(sampleCols));
  b.needs.assign(std::size_t(rows) * std::size_t(W + 1), 0);
  b.centres.clear();
  b.others.clear();
  bool anyBySample = false;
  for (int r = 0; r < rows; ++r) {
    std::int32_t* needs = b.needs.data() + std::size_t(r) * std::size_t(W + 1);
    for (int p = 0; p < W; ++p) {
      const std::size_t q = std::size_t(r) * std::size_t(W) + std::size_t(p);
      needs[p + 1] = needs[p];
      if (b.touched[q] == 0)
        continue;  // white already
      const BandScratch::Note& note = b.notes[q];
      const bool full = note.covered == Fine * Fine;
      const bool same = b.touched[q] == 1 && full;
      const bool seamless =
        full && (note.sides == 1 || note.sides == 2) && note.maxX - note.minX <= 1 && note.maxY - note.minY <= 1;
      if (seamless && note.footprint <= CentreFootprint && note.centre >= 0) {
        b.centres.push_back({p, r});
      } else {
        b.others.push_back({p, r});
        if (!same) {
          ++needs[p + 1];
          anyBySample = true;
          for (int k = 0; k < Fine; ++k)
            std::fill_n(b.owner.begin() + std::ptrdiff_t((r * Fine + k) * sampleCols + p * Fine), Fine, -1);
        }
      }
    }
  }

  // The owner of every sample of the pixels that need them.
  const auto own = [&](std::int32_t cell, int k, int from, int to) {
    const std::int32_t* needs = b.needs.data() + std::size_t(k / Fine) * std::size_t(W + 1);
    const int p0 = from / Fine, p1 = (to - 1) / Fine;
    if (from >= to || needs[p1 + 1] == needs[p0])
      return;
    std::int32_t* row = b.owner.data() + std::size_t(k) * std::size_t(sampleCols);
    for (int p = p0; p <= p1; ++p) {
      if (needs[p + 1] == needs[p])
        continue;
      for (int q = std::max(from, p * Fine), qend = std::min(to, (p + 1) * Fine); q < qend; ++q)
        if (beats(cell, row[q]))
          row[q] = cell;
    }
  };
  if (anyBySample) {
    for (const BandScratch::RowSpans& s : b.rowSpans)
      for (int kk = 0; kk < Fine; ++kk)
        own(s.cell, s.row * Fine + kk, s.from[kk], s.to[kk]);
    for (const BandScratch::Span& s : b.spans)
      own(s.cell, s.row, s.from, s.to);
  }

  for (const BandScratch::Pixel o : b.others) {
    const int r = first + o.row, px = o.x;
    const std::int32_t pq = o.row * W + o.x;
    QRgb* out = out_ + qsizetype(r) * outStride_;
    const BandScratch::Note& note = b.notes[std::size_t(pq)];
    const bool sameCell = b.touched[std::size_t(pq)] == 1 && note.covered == Fine * Fine;
    {
      float rgb[3] = {0, 0, 0};
      int n = 0;
      {
        const std::int32_t* o =
          b.owner.data() + std::size_t(r - first) * Fine * std::size_t(sampleCols) + std::size_t(px) * Fine;
        const auto at = [o, sampleCols](int k, int j) {
          return o[std::size_t(k) * std::size_t(sampleCols) + std::size_t(j)];
        };
        const std::int32_t centre = sameCell ? note.centre : at(Fine / 2, Fine / 2);
        // The samples' owners: all covered by the central cell or its grid neighbours, where
        // the mapping runs on without a seam, the pixel is as smooth as one inside one cell.
        bool same = sameCell;
        if (!same) {
          same = true;
          for (int k = 0; k < Fine; ++k)
            for (int j = 0; j < Fine; ++j)
              same &= at(k, j) == centre;
        }
        bool seamless = centre >= 0;
        bool empty = centre < 0;
        double footprint = 0;
        if (same) {
          if (!seamless)
            continue;  // white already
          footprint = cells[std::size_t(centre)].footprint;
        } else if (seamless) {
          const Cell& c = cells[std::size_t(centre)];
          footprint = c.footprint;
          for (int k = 0; k < Fine && seamless; ++k)
            for (int j = 0; j < Fine; ++j) {
              const std::int32_t q = at(k, j);
              if (q == centre)
                continue;
              if (q < 0) {
                seamless = false;
                break;
              }
              const Cell& d = cells[std::size_t(q)];
              if (std::abs(d.gridX - c.gridX) > 1 || std::abs(d.gridY - c.gridY) > 1) {
                seamless = false;
                break;
              }
              footprint = std::max(footprint, double(d.footprint));
            }
        } else {
          for (int k = 0; k < Fine && empty; ++k)
            for (int j = 0; j < Fine; ++j)
              if (at(k, j) >= 0) {
                empty = false;
                break;
              }
        }
        if (empty)
          continue;  // white already
        if (seamless && footprint <= CentreFootprint) {
          Colour(cells[std::size_t(centre)], px + 0.5, r + 0.5, rgb, NeighbourReach);
          n = 1;
        } else if (seamless && footprint <= MagnifiedFootprint) {
          // Each of 2 x 2 samples in the cell of the 4 x 4 sample nearest it.
          for (int k = 0; k < Coarse; ++k)
            for (int j = 0; j < Coarse; ++j)
              Colour(cells[std::size_t(same ? centre : at(k * 2 + 1, j * 2 + 1))], px + (j + 0.5) / Coarse,
                     r + (k + 0.5) / Coarse, rgb, NeighbourReach);
          n = Coarse * Coarse;
        } else {
          for (int k = 0; k < Fine; ++k)
            for (int j = 0; j < Fine; ++j) {
              const std::int32_t c = same ? centre : at(k, j);
              if (c >= 0) {
                Colour(cells[std::size_t(c)], px + (j + 0.5) / Fine, r + (k + 0.5) / Fine, rgb, RootSlack);
                ++n;
              }
            }
        }
      }
      const float scale = 1.0f / float(n);
      const auto channel = [scale](float v) { return std::clamp(int(v * scale + 0.5f), 0, 255); };  // v >= 0
      out[px] = qRgb(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
    }
  }

  // The one-sample pixels in two tight passes, positions then reads, which keeps the
  // processor busy across pixels. Their cells are magnified: the full resolution, unblended.
  const std::size_t count = b.centres.size();
  b.positions.resize(2 * count);
  const auto cellOf = [&](BandScratch::Pixel p) -> const Cell& {
    return cells[std::size_t(b.notes[std::size_t(p.row) * std::size_t(W) + std::size_t(p.x)].centre)];
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 2 <= count; i += 2) {
    const BandScratch::Pixel p0 = b.centres[i], p1 = b.centres[i + 1];
    Positions(cellOf(p0), cellOf(p1), p0.x + 0.5, first + p0.row + 0.5, p1.x + 0.5, first + p1.row + 0.5,
              NeighbourReach, &b.positions[2 * i]);
  }
#endif
  for (; i < count; ++i) {
    const BandScratch::Pixel p = b.centres[i];
    Position(cellOf(p), p.x + 0.5, first + p.row + 0.5, NeighbourReach, b.positions[2 * i], b.positions[2 * i + 1]);
  }
  const Level& l = levels_.front();
  for (std::size_t i = 0; i < count; ++i) {
    // As Read does.
    const double fx = std::clamp(b.positions[2 * i] * l.invSx - 0.5, -1.0, double(l.w));
    const double fy = std::clamp(b.positions[2 * i + 1] * l.invSy - 0.5, -1.0, double(l.h));
    const int x0 = int(fx + 1) - 1, y0 = int(fy + 1) - 1;
    const int xa = std::clamp(x0, 0, l.w - 1), xb = std::clamp(x0 + 1, 0, l.w - 1);
    const QRgb* ra = l.bits + std::clamp(y0, 0, l.h - 1) * l.stride;
    const QRgb* rb = l.bits + std::clamp(y0 + 1, 0, l.h - 1) * l.stride;
    const BandScratch::Pixel p = b.centres[i];
    out_[qsizetype(first + p.row) * outStride_ + p.x] =
      Bilinear(ra[xa], ra[xb], rb[xa], rb[xb], float(fx - x0), float(fy - y0));
  }
}
