#include "platform/Bitmap.h"

#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

inline QRgb ToRgb(TColor c) { return qRgb(RedOf(c), GreenOf(c), BlueOf(c)); }
inline TColor FromRgb(QRgb q) { return RGBColor(qRed(q), qGreen(q), qBlue(q)); }

constexpr long long kMaxBitmapPixels = MaxBitmapPixels;
constexpr double kCmPerMetre = 100.0;

// The pixels of a canvas, taken once per drawing call: a Qt call per pixel
// (scanLine detaches, width and height are out of line) would cost more than the pixel.
// Writes go only to rows [top, bottom); shapes are worked out on the whole canvas.
struct Surface {
  explicit Surface(QImage* image, int clipTop = 0, int clipBottom = INT_MAX)
  {
    if (image && !image->isNull()) {
      bits = reinterpret_cast<QRgb*>(image->bits());
      stride = image->bytesPerLine() / qsizetype(sizeof(QRgb));
      width = image->width();
      height = image->height();
      top = std::max(clipTop, 0);
      bottom = std::min(clipBottom, height);
    }
  }
  void Put(long long x, long long y, QRgb q) const
  {
    if (x >= 0 && y >= top && x < width && y < bottom)
      bits[y * stride + x] = q;
  }
  // [x1, x2] of row y, clipped.
  void Span(int y, int x1, int x2, QRgb q) const
  {
    if (y < top || y >= bottom)
      return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, width - 1);
    if (x1 > x2)
      return;
    QRgb* line = bits + y * stride;
    std::fill(line + x1, line + x2 + 1, q);
  }

  QRgb* bits = nullptr;
  qsizetype stride = 0;
  int width = 0;
  int height = 0;
  int top = 0;
  int bottom = 0;
};

// The pixels of the line from (ax, ay) to (bx, by), the end pixel only when last.
void BresenhamLine(const Surface& s, long long ax, long long ay, long long bx, long long by, bool last, QRgb c)
{
  const long long sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
  const long long adx = std::llabs(bx - ax), ady = std::llabs(by - ay);
  long long err = adx - ady;
  long long x = ax, y = ay;
  while (true) {
    const bool atEnd = x == bx && y == by;
    if (atEnd && !last)
      break;
    s.Put(x, y, c);
    if (atEnd)
      break;
    const long long e2 = 2 * err;
    if (e2 > -ady) {
      err -= ady;
      x += sx;
    }
    if (e2 < adx) {
      err += adx;
      y += sy;
    }
  }
}

// A line clipped first (one pixel of margin), so that far-away ends cost nothing.
void DrawClippedSegment(const Surface& s, long long x1, long long y1, long long x2, long long y2, bool last, QRgb c)
{
  double t0 = 0, t1 = 1;
  const double dx = double(x2 - x1), dy = double(y2 - y1);
  const double lo[2] = {-1.0, -1.0};
  const double hi[2] = {double(s.width), double(s.height)};
  const double p0[2] = {double(x1), double(y1)};
  const double d[2] = {dx, dy};
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0) {
      if (p0[k] < lo[k] || p0[k] > hi[k])
        return;
      continue;
    }
    double ta = (lo[k] - p0[k]) / d[k], tb = (hi[k] - p0[k]) / d[k];
    if (ta > tb)
      std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1)
      return;
  }
  long long ax = x1, ay = y1, bx = x2, by = y2;
  if (t0 > 0) {
    ax = std::llround(p0[0] + t0 * dx);
    ay = std::llround(p0[1] + t0 * dy);
  }
  if (t1 < 1) {
    bx = std::llround(p0[0] + t1 * dx);
    by = std::llround(p0[1] + t1 * dy);
    last = true;  // the true end lies outside anyway
  }
  BresenhamLine(s, ax, ay, bx, by, last, c);
}

// A Bresenham line. Ends within one pixel of the canvas need no clipping (it
// would keep them as they are); others are clipped first.
void DrawSegment(const Surface& s, long long x1, long long y1, long long x2, long long y2, bool last, QRgb c)
{
  if (!s.bits)
    return;
  const bool inside =
    x1 >= -1 && y1 >= -1 && x2 >= -1 && y2 >= -1 && x1 <= s.width && x2 <= s.width && y1 <= s.height && y2 <= s.height;
  if (inside)
    BresenhamLine(s, x1, y1, x2, y2, last, c);
  else
    DrawClippedSegment(s, x1, y1, x2, y2, last, c);
}

// The pixel data must start after the file and info headers and before the file's
// end; the reader would otherwise take headers or nothing as pixels.
// Little-endian integers of a file's header bytes; 0 past their end.
quint32 Le(const QByteArray& d, qsizetype at, int bytes)
{
  quint32 v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = v << 8 | (at + i < d.size() ? quint8(d[at + i]) : 0u);
  return v;
}

// Whether run-length encoded pixel data (RLE8 or RLE4) reach their end-of-bitmap
// code before the data end.
bool RleComplete(const QByteArray& d, qsizetype at, bool fourBits)
{
  while (at + 1 < d.size()) {
    const quint8 count = quint8(d[at]), code = quint8(d[at + 1]);
    at += 2;
    if (count > 0)
      continue;  // a run of count pixels
    if (code == 1)
      return true;  // end of bitmap
    if (code == 0)
      continue;  // end of line
    if (code == 2) {
      at += 2;  // a jump by two bytes' worth
      continue;
    }
    // code literal pixels, padded to an even number of bytes
    const qsizetype bytes = fourBits ? (code + 1) / 2 : code;
    at += bytes + (bytes & 1);
  }
  return false;
}

constexpr int kFileHeaderBytes = 14;
constexpr quint32 kCoreHeaderBytes = 12;  // the old OS/2 header: 16-bit sizes
enum : quint32 { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// Refuses pixel data that end before the picture does; Qt's reader fills the rest.
void CheckBitmapData(QFile& file, const QString& fileName, quint64 offset)
{
  const QByteArray head = file.peek(kFileHeaderBytes + 40);
  const quint32 info = Le(head, kFileHeaderBytes, 4);
  const bool core = info == kCoreHeaderBytes;
  const quint64 width = core ? Le(head, 18, 2) : quint64(qAbs(qint64(qint32(Le(head, 18, 4)))));
  const quint64 height = core ? Le(head, 20, 2) : quint64(qAbs(qint64(qint32(Le(head, 22, 4)))));
  const quint32 bits = core ? Le(head, 24, 2) : Le(head, 28, 2);
  const quint32 compression = core ? kRgb : Le(head, 30, 4);
  const QString truncated =
    QStringLiteral("Cannot read the bitmap \"%1\": its pixel data end too early (the file is truncated or damaged)")
      .arg(fileName);
  if (compression == kRle8 || compression == kRle4) {
    file.seek(0);
    const QByteArray all = file.readAll();
    file.seek(0);
    if (!RleComplete(all, qsizetype(offset), compression == kRle4))
      throw EFileError(truncated);
    return;
  }
  if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
    return;  // left to the reader, which refuses what it does not know
  const quint64 rowBytes = (width * bits + 31) / 32 * 4;
  if (bits > 0 && width <= quint64(INT_MAX) && height <= quint64(INT_MAX) &&
      offset + rowBytes * height > quint64(file.size()))
    throw EFileError(truncated);
}

void CheckBitmapHeader(QFile& file, const QString& fileName)
{
  const QByteArray head = file.peek(kFileHeaderBytes + 4);
  if (head.size() < kFileHeaderBytes + 4)
    throw EFileError(QStringLiteral("Cannot read the bitmap \"%1\": the file ends within its headers").arg(fileName));
  const quint64 offset = Le(head, 10, 4);
  const quint64 headers = kFileHeaderBytes + quint64(Le(head, kFileHeaderBytes, 4));
  if (offset < headers || offset >= quint64(file.size()))
    throw EFileError(
      QStringLiteral("Cannot read the bitmap \"%1\": its pixel data offset %2 lies %3")
        .arg(fileName)
        .arg(offset)
        .arg(offset < headers ? QStringLiteral("within its headers") : QStringLiteral("past the end of the file")));
  CheckBitmapData(file, fileName, offset);
}

}  // namespace

void TCanvas::SetBrushStyle(TBrushStyle style)
{
  style_ = style;
  if (style == TBrushStyle::Clear)
    brush_ = clWhite;
}

TColor TCanvas::Pixel(int x, int y) const
{
  if (!image_ || x < 0 || y < 0 || x >= image_->width() || y >= image_->height())
    return clWhite;
  return FromRgb(reinterpret_cast<const QRgb*>(image_->constScanLine(y))[x]);
}

void TCanvas::SetPixel(int x, int y, TColor c)
{
  if (!image_ || x < 0 || y < 0 || x >= image_->width() || y >= image_->height())
    return;
  reinterpret_cast<QRgb*>(image_->scanLine(y))[x] = ToRgb(c);
}

void TCanvas::HLine(int y, int x1, int x2, TColor c)
{
  Surface(image_, clipTop_, clipBottom_).Span(y, x1, x2, ToRgb(c));
}

void TCanvas::FillRect(int x1, int y1, int x2, int y2)
{
  if (x1 > x2)
    std::swap(x1, x2);
  if (y1 > y2)
    std::swap(y1, y2);
  for (int y = std::max(y1, 0); y < std::min(y2, Height()); ++y)
    HLine(y, x1, x2 - 1, brush_);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
  if (x1 > x2)
    std::swap(x1, x2);
  if (y1 > y2)
    std::swap(y1, y2);
  if (x2 - x1 < 1 || y2 - y1 < 1)
    return;
  if (style_ == TBrushStyle::Solid)
    for (int y = std::max(y1 + 1, 0); y < std::min(y2 - 1, Height()); ++y)
      HLine(y, x1 + 1, x2 - 2, brush_);
  HLine(y1, x1, x2 - 1, pen_);
  HLine(y2 - 1, x1, x2 - 1, pen_);
  for (int y = std::max(y1, 0); y < std::min(y2, Height()); ++y) {
    SetPixel(x1, y, pen_);
    SetPixel(x2 - 1, y, pen_);
  }
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
  if (!image_)
    return;
  if (x1 > x2)
    std::swap(x1, x2);
  if (y1 > y2)
    std::swap(y1, y2);
  // Far outside the canvas nothing shows; keep the painter's coordinates sane.
  constexpr int kFar = 1 << 22;
  if (x2 < -kFar || x1 > kFar || y2 < -kFar || y1 > kFar)
    return;
  QPainter p(image_);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(ToRgb(pen_)), 0));
  if (style_ == TBrushStyle::Solid)
    p.setBrush(QColor(ToRgb(brush_)));
  else
    p.setBrush(Qt::NoBrush);
  // A one-pixel outline covers width + 1 columns: draw inside [x1, x2) as the rectangle does.
  // Boxes too large for QRect's int arithmetic go through floating point.
  if ((long long)x2 - x1 < kFar && (long long)y2 - y1 < kFar)
    p.drawEllipse(QRect(QPoint(x1, y1), QPoint(x2 - 2, y2 - 2)));
  else
    p.drawEllipse(QRectF(QPointF(x1, y1), QPointF(double(x2) - 1, double(y2) - 1)));
}

void TCanvas::Segment(long long x1, long long y1, long long x2, long long y2, bool last, TColor c)
{
  DrawSegment(Surface(image_, clipTop_, clipBottom_), x1, y1, x2, y2, last, ToRgb(c));
}

void TCanvas::LineTo(int x, int y)
{
  Segment(pos_.x, pos_.y, x, y, false, pen_);
  pos_ = {x, y};
}

void TCanvas::Polygon(const TPoint* pts, int count)
{
  if (!image_ || count < 2)
    return;
  const Surface surface(image_, clipTop_, clipBottom_);
  if (style_ == TBrushStyle::Solid && count >= 3) {
    // Even-odd scanline fill through the pixel centres.
    int ymin = pts[0].y, ymax = pts[0].y;
    for (int i = 1; i < count; ++i) {
      ymin = std::min(ymin, pts[i].y);
      ymax = std::max(ymax, pts[i].y);
    }
    ymin = std::max(ymin, surface.top);
    ymax = std::min(ymax, surface.bottom - 1);
    const QRgb brush = ToRgb(brush_);
    // Crossings beyond the canvas are held just outside it, so they convert to int safely.
    const double left = -1.0, right = double(surface.width) + 1;
    const auto span = [&](int y, double a, double b) {
      a = std::clamp(a, left, right);
      b = std::clamp(b, left, right);
      surface.Span(y, int(std::ceil(a - 0.5)), int(std::ceil(b - 0.5)) - 1, brush);
    };
    double xs[64];
    std::vector<double> more;
    for (int y = ymin; y <= ymax; ++y) {
      const double cy = y + 0.5;
      int n = 0;
      more.clear();
      for (int i = 0; i < count; ++i) {
        const TPoint a = pts[i], b = pts[i + 1 < count ? i + 1 : 0];
        if ((a.y <= cy) == (b.y <= cy))
          continue;
        const double x = a.x + (cy - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
        if (n < 64)
          xs[n++] = x;
        else
          more.push_back(x);
      }
      if (!more.empty()) {
        more.insert(more.end(), xs, xs + n);
        std::sort(more.begin(), more.end());
        for (std::size_t k = 0; k + 1 < more.size(); k += 2)
          span(y, more[k], more[k + 1]);
        continue;
      }
      if (n == 2) {
        span(y, std::min(xs[0], xs[1]), std::max(xs[0], xs[1]));
        continue;
      }
      std::sort(xs, xs + n);
      for (int k = 0; k + 1 < n; k += 2)
        span(y, xs[k], xs[k + 1]);
    }
  }
  const QRgb pen = ToRgb(pen_);
  for (int i = 0; i < count; ++i) {
    const TPoint a = pts[i], b = pts[i + 1 < count ? i + 1 : 0];
    DrawSegment(surface, a.x, a.y, b.x, b.y, true, pen);
  }
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap)
{
  if (!image_ || bitmap.Empty())
    return;
  QPainter p(image_);
  p.drawImage(QPoint(x, y), bitmap.Image());
}

TBitmap::TBitmap() : image_(0, 0, QImage::Format_RGB32), canvas_(&image_) {}

TBitmap::TBitmap(const TBitmap& other) : image_(other.image_.copy()), canvas_(&image_), pixelsPerCm_(other.pixelsPerCm_)
{}

TBitmap& TBitmap::operator=(const TBitmap& other)
{
  if (this != &other) {
    image_ = other.image_.copy();
    pixelsPerCm_ = other.pixelsPerCm_;
    canvas_.SetImage(&image_);
  }
  return *this;
}

void TBitmap::SetSize(int width, int height, bool white)
{
  if (width < 0 || height < 0 || (long long)width * height > kMaxBitmapPixels)
    throw EUserError(QStringLiteral("A bitmap of %1 x %2 pixels is too large to be made").arg(width).arg(height));
  if (width == Width() && height == Height() && !image_.isNull())
    return;
  QImage next(width, height, QImage::Format_RGB32);
  if (width > 0 && height > 0 && next.isNull())
    throw EUserError(QStringLiteral("Not enough memory for a bitmap of %1 x %2 pixels").arg(width).arg(height));
  if (white || !image_.isNull())
    next.fill(Qt::white);
  if (!image_.isNull() && Width() > 0 && Height() > 0 && width > 0 && height > 0) {
    QPainter p(&next);
    p.drawImage(0, 0, image_);
  }
  image_ = next;
  SetPixelsPerCm(pixelsPerCm_);
  canvas_.SetImage(&image_);
}

void TBitmap::Assign(const QImage& image)
{
  image_ = image.convertToFormat(QImage::Format_RGB32);
  canvas_.SetImage(&image_);
}

void TBitmap::SetPixelsPerCm(double ppcm)
{
  pixelsPerCm_ = ppcm;
  if (ppcm > 0) {
    image_.setDotsPerMeterX(int(std::lround(ppcm * kCmPerMetre)));
    image_.setDotsPerMeterY(int(std::lround(ppcm * kCmPerMetre)));
  }
}

void TBitmap::LoadFromFile(const QString& fileName)
{
  QFile file(fileName);
  if (!file.exists())
    throw EFileError(QStringLiteral("Cannot open file \"%1\". The file does not exist.").arg(fileName));
  CheckReadableFile(fileName, MaxPictureFileBytes, QStringLiteral("picture"));
  if (!file.open(QIODevice::ReadOnly))
    throw EFileError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
  const QByteArray head = file.peek(2);
  if (head != QByteArrayLiteral("BM"))
    throw EFileError(QStringLiteral("\"%1\" is not a bitmap file").arg(fileName));
  CheckBitmapHeader(file, fileName);
  QImageReader reader(&file, "bmp");
  QImage img = reader.read();
  if (img.isNull())
    throw EFileError(QStringLiteral("Cannot read the bitmap \"%1\": %2").arg(fileName, reader.errorString()));
  Assign(img);
  pixelsPerCm_ = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() / kCmPerMetre : 0;
}

void TBitmap::SaveAsBitmap(const QString& fileName) const { SaveImageSafely(fileName, image_, "BMP"); }

void TBitmap::SaveToFile(const QString& fileName) const
{
  if (!QFileInfo(fileName).suffix().compare(QStringLiteral("png"), Qt::CaseInsensitive)) {
    SaveImageSafely(fileName, image_, "PNG");
    return;
  }
  SaveAsBitmap(fileName);
}
