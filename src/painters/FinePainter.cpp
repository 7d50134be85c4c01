#include "painters/FinePainter.h"

#include "anamorphosis/Anamorphosis.h"
#include "painters/PrintGrid.h"
#include "platform/Parallel.h"
#include "platform/Picture.h"
#include "platform/Services.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Here rather than beside the grid: only the fine painter reads its picture smoothly.
tPrintGrid tPrintGrid::Of(const tPainter& painter)
{
  const auto* fine = dynamic_cast<const tFinePainter*>(&painter);
  return tPrintGrid{painter.MinU, painter.MaxV, painter.ResU, painter.ResV, fine ? fine->Pixels : PicturePixels::Sharp};
}

namespace {

// Corner points further away than this are held here: their cells are torn anyway.
constexpr double FarAway = 1e9;
// Picture positions may stray this far outside their cell (in cell units), by rounding.
constexpr double RootSlack = 1e-6;

inline double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

int Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Solves (1/8, 3/4, 1/8) * out = in along one line of n values (an edge value is its
// own outer neighbour, as the bilinear read clamps), by the Thomas algorithm. Its
// coefficients depend on n only: tUnblur makes them once for every line of that length.
struct tUnblur {
  static constexpr double side = 1.0 / 8, middle = 3.0 / 4;
  explicit tUnblur(int n) : c(std::size_t(n)), denom(std::size_t(n))
  {
    for (int i = 0; i < n; ++i) {
      const double b = (i == 0 || i == n - 1) ? middle + side : middle;
      denom[std::size_t(i)] = i == 0 ? b : b - side * c[std::size_t(i) - 1];
      c[std::size_t(i)] = side / denom[std::size_t(i)];
    }
  }
  void operator()(float* v, std::ptrdiff_t step, std::vector<double>& d) const
  {
    const int n = int(c.size());
    if (n == 1)
      return;
    d.resize(std::size_t(n));
    for (int i = 0; i < n; ++i)
      d[std::size_t(i)] = (v[i * step] - (i == 0 ? 0.0 : side * d[std::size_t(i) - 1])) / denom[std::size_t(i)];
    v[(n - 1) * step] = float(d[std::size_t(n) - 1]);
    for (int i = n - 2; i >= 0; --i)
      v[i * step] = float(d[std::size_t(i)] - c[std::size_t(i)] * v[(i + 1) * step]);
  }
  std::vector<double> c, denom;
};

// The picture whose bilinear interpolation has each pixel's own colour as its mean over
// the pixel (per direction, the mean of the tent over a pixel weighs it 3/4 and each
// neighbour 1/8): a smooth print whose every cell still averages to its pixel.
QImage AreaPreserving(const QImage& picture)
{
  const QImage src = picture.convertToFormat(QImage::Format_RGB32);
  const int w = src.width(), h = src.height();
  QImage out(w, h, QImage::Format_RGB32);
  std::vector<float> channel(std::size_t(w) * std::size_t(h));
  const tUnblur alongX(w), alongY(h);
  std::vector<double> d;
  for (int k = 0; k < 3; ++k) {
    for (int y = 0; y < h; ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
      for (int x = 0; x < w; ++x)
        channel[std::size_t(y) * std::size_t(w) + std::size_t(x)] = float((line[x] >> (16 - 8 * k)) & 0xff);
    }
    for (int y = 0; y < h; ++y)
      alongX(channel.data() + std::size_t(y) * std::size_t(w), 1, d);
    for (int x = 0; x < w; ++x)
      alongY(channel.data() + x, w, d);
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

  // Corner points as print positions, unrounded: tPrintGrid::PrintX and PrintY, their
  // origins (rounded with a slow change of the x87 rounding mode) taken out of the loop.
  const tPrintGrid grid = tPrintGrid::Of(*this);
  const Ext originX = grid.OriginX(), originY = grid.OriginY(), resU = grid.ResU, resV = grid.ResV;
  corners_.assign(std::size_t(gridW_ + 1) * std::size_t(gridH_ + 1), Corner{0, 0});
  for (int x = 0; x <= gridW_; ++x)
    for (int y = 0; y <= gridH_; ++y)
      if (Anamorph->MapHit[x][y]) {
        const double X = double(Ext(Anamorph->MapU[x][y]) * resU - originX + tPrintGrid::HalfPixel);
        const double Y = double(originY - Ext(Anamorph->MapV[x][y]) * resV + tPrintGrid::HalfPixel);
        corners_[std::size_t(x) * std::size_t(gridH_ + 1) + std::size_t(y)] = {float(std::clamp(X, -FarAway, FarAway)),
                                                                               float(std::clamp(Y, -FarAway, FarAway))};
      }
  TakeBits();  // the picture's pixels, for the cells' flat colours
  TornCells();
  IndexCells();
  BuildLevels();
  QImage* image = Bitmap->Canvas().Image();
  if (image && !image->isNull()) {
    out_ = reinterpret_cast<QRgb*>(image->bits());  // detaches once, here
    outStride_ = image->bytesPerLine() / qsizetype(sizeof(QRgb));
  }
  prepared_ = true;
}

// The one rule for torn cells (see FinePainter.h): the cells a mapping tore apart are
// left white instead of painting slivers across the print.
void tFinePainter::TornCells()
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

  // The median cell's extent, of the cells that reached the paper unfolded.
  std::vector<float> sizes;
  for (std::size_t i = 0; i < n; ++i)
    if (orient[i] != 0)
      sizes.push_back(extent[i]);
  float median = 0;
  if (!sizes.empty()) {
    std::nth_element(sizes.begin(), sizes.begin() + std::ptrdiff_t(sizes.size() / 2), sizes.end());
    median = sizes[sizes.size() / 2];
  }
  const double largest = TornMedianFactor * double(median) + 0.5;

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
      // Stretched across the print: around a cone's apex the neighbours are stretched too.
      if (double(extent[i]) > largest)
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
  // Picture pixels per print pixel: beyond one, a smaller copy.
  const double spacing = footprint;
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
  const QRgb flat = Sample(x, y);
  c.flat[0] = float(qRed(flat));
  c.flat[1] = float(qGreen(flat));
  c.flat[2] = float(qBlue(flat));
  // Where the picture is not magnified, every part takes the cell's pixel (or, from a
  // larger picture, its prefiltered copy); where it is, Sharp keeps the pixel flat.
  const bool magnified = footprint < 1;
  c.readFlat = !Anamorph->FullPicture && (!magnified || Pixels == PicturePixels::Sharp);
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

void tFinePainter::ColourAt(const Cell& c, double px, double py, float rgb[3]) const
{
  rgb[0] = rgb[1] = rgb[2] = 0;
  if (Pixels == PicturePixels::Sharp && c.footprint < 1) {
    const Level& l = levels_.front();
    const int ix = std::clamp(int(std::clamp(px, 0.0, double(l.w))), 0, l.w - 1);
    const int iy = std::clamp(int(std::clamp(py, 0.0, double(l.h))), 0, l.h - 1);
    const QRgb q = l.bits[iy * l.stride + ix];
    rgb[0] = float(qRed(q));
    rgb[1] = float(qGreen(q));
    rgb[2] = float(qBlue(q));
    return;
  }
  const Level& l = levels_[std::size_t(c.level)];
  if (c.blend == 0) {
    Read(l, px, py, 1.0f, rgb);
  } else {
    Read(l, px, py, 1 - c.blend, rgb);
    Read(levels_[std::size_t(c.level) + 1], px, py, c.blend, rgb);
  }
}

void tFinePainter::PartColour(const Cell& c, double X, double Y, float rgb[3]) const
{
  if (c.readFlat) {
    std::copy(c.flat, c.flat + 3, rgb);
    return;
  }
  double px = 0, py = 0;
  Position(c, X, Y, RootSlack, px, py);
  ColourAt(c, px, py, rgb);
}
