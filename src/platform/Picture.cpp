/*
 * Loads picture files into a TBitmap and scales images down by area averaging. LoadPicture checks
 * the file first, hands files beginning "BM" to the bitmap loader, and otherwise reads the bytes
 * once, lets Qt detect the format from content, rejects a JPEG cut short, decodes through
 * ReadUpright and lays transparency on white before assigning. AreaDownscale builds per-axis Spans
 * of overlap weights and sums each output row in a fixed order in a worker's own buffer, so the
 * result does not depend on the thread count.
 */
#include "platform/Picture.h"

#include "platform/Parallel.h"

#include "platform/Errors.h"
#include "platform/PictureExif.h"
#include "platform/SafeSave.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Every source pixel a new pixel overlaps, with the length of the overlap.
struct Span {
  int first = 0;
  std::vector<double> weights;
};

// New pixel i covers source interval [i*scale, (i+1)*scale), and each weight is its overlap with
// one unit source pixel, so a span's weights add up to scale. Example from=5, to=2: scale 2.5;
// pixel 0 gets first 0, weights 1, 1, 0.5; pixel 1 gets first 2, weights 0.5, 1, 1.
std::vector<Span> Spans(int from, int to)
{
  std::vector<Span> spans(std::size_t(std::max(to, 0)));
  const double scale = double(from) / to;
  for (int i = 0; i < to; ++i) {
    const double a = i * scale, b = std::min(double(from), (i + 1) * scale);
    Span& s = spans[std::size_t(i)];
    s.first = std::min(int(std::floor(a)), from - 1);
    for (int k = s.first; k < from && k < b; ++k)
      s.weights.push_back(std::min(b, k + 1.0) - std::max(a, double(k)));
  }
  return spans;
}

// Big-endian 16-bit value, the way JPEG segment lengths are stored: bytes 0x01 0x02 give 258.
unsigned Be16(const QByteArray& d, qsizetype i) { return (unsigned(uchar(d[i])) << 8) | uchar(d[i + 1]); }

QString FormatList() { return PictureFilePatterns().join(QLatin1Char(' ')); }

// Qt's readers refuse images above their allocation limit (128 MB in Qt 6.4): raised
// to the largest picture this program takes, in RGB32.
constexpr int kAllocationLimitMb = int(MaxBitmapPixels * 4 / (1024 * 1024)) + 1;

// Decoded and turned upright by its EXIF orientation; a picture beyond the program's
// limit is refused with its size before it is decoded.
QImage ReadUpright(const QString& fileName, const QByteArray& format, const QByteArray& data)
{
  QImageReader::setAllocationLimit(kAllocationLimitMb);
  QImageReader reader(fileName, format);
  reader.setAutoTransform(true);  // EXIF orientation where the reader knows it (JPEG, TIFF)
  QImage image;
  {
    const QuietDecoding quiet;
    // size() reads only the header, so an oversized picture is refused before its pixels are
    // allocated; when the header gives no valid size, this check is skipped.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > MaxBitmapPixels)
      throw EFileError(QStringLiteral("The picture \"%1\" has %2 x %3 pixels (%4 megapixels): more than the %5 "
                                      "megapixels this program takes")
                         .arg(fileName)
                         .arg(size.width())
                         .arg(size.height())
                         .arg(std::round(double(size.width()) * size.height() / 1e6))
                         .arg(MaxBitmapPixels / 1'000'000));
    // When the handler applied no orientation, transformation() is TransformationNone and the
    // orientation is read from the raw bytes; EmbeddedOrientation gives 1, which leaves the image
    // unchanged, for formats other than PNG and WebP.
    image = reader.read();
  }
  if (image.isNull())
    throw EFileError(QStringLiteral("Cannot read the picture \"%1\": %2").arg(fileName, reader.errorString()));
  // PNG and WebP carry the orientation too; Qt 6.4 turns neither.
  if (reader.transformation() == QImageIOHandler::TransformationNone)
    image = Upright(image, EmbeddedOrientation(data));
  return image;
}

}  // namespace

QStringList PictureFilePatterns()
{
  QStringList patterns;
  const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  for (const char* f : {"bmp", "png", "jpg", "jpeg", "gif", "webp", "tif", "tiff"})
    if (formats.contains(QByteArray(f)))
      patterns << QStringLiteral("*.") + QLatin1String(f);
  return patterns;
}

// Standalone markers (0x01, 0xD0 to 0xD7) have no length. Other markers are followed by a length
// that counts its own two bytes, so the next marker sits at i + 2 + length: a length of 16 at i =
// 2 moves i to 20. After marker 0xDA the entropy-coded data are skipped up to the next real
// marker.
bool JpegComplete(const QByteArray& d)
{
  const qsizetype n = d.size();
  if (n < 4 || uchar(d[0]) != 0xFF || uchar(d[1]) != 0xD8)
    return false;
  qsizetype i = 2;
  while (i + 1 < n) {
    if (uchar(d[i]) != 0xFF)
      return false;  // a marker was due here
    const uchar m = uchar(d[i + 1]);
    if (m == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (m == 0xD9)
      return true;
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      i += 2;
      continue;
    }
    if (i + 3 >= n)
      return false;
    i += 2 + qsizetype(Be16(d, i + 2));
    if (m != 0xDA)
      continue;
    // Entropy-coded data: a 0xFF in it is followed by 0 or a restart marker.
    while (i + 1 < n) {
      if (uchar(d[i]) == 0xFF) {
        const uchar next = uchar(d[i + 1]);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
          i += 2;
          continue;
        }
        if (next == 0xFF) {
          ++i;
          continue;
        }
        // Any other byte after 0xFF is a marker: i stays on it for the outer loop.
        break;
      }
      ++i;
    }
  }
  // The data ran out before the end-of-image marker, inside entropy data as well.
  return false;
}

QImage OnWhite(const QImage& image)
{
  if (!image.hasAlphaChannel())
    return image.convertToFormat(QImage::Format_RGB32);
  QImage out(image.size(), QImage::Format_RGB32);
  // A null result means the allocation failed; LoadPicture reports it as lack of memory.
  if (out.isNull())
    return out;
  out.fill(Qt::white);
  QPainter p(&out);
  p.drawImage(0, 0, image);
  return out;
}

// Each output channel is the sum of rowWeight * colWeight * value over the covered source pixels,
// divided by area, the product of both scales and so the total weight. Example: 4x4 to 2x2 gives
// all weights 1 and area 4, the mean of a 2x2 block.
QImage AreaDownscale(const QImage& source, int width, int height)
{
  const QImage src = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
  QImage out(width, height, QImage::Format_RGB32);
  if (out.isNull() || src.isNull())
    return out;
  const std::vector<Span> cols = Spans(src.width(), width), rows = Spans(src.height(), height);
  const double area = (double(src.width()) / width) * (double(src.height()) / height);
  // Rows of the result on all cores; each row is summed the same way on any thread.
  const int threads = ParallelThreads(height);
  std::vector<std::vector<double>> sums(std::size_t(threads), std::vector<double>(std::size_t(width) * 3));
  const uchar* srcBits = src.constBits();
  const qsizetype srcStride = src.bytesPerLine();
  uchar* outBits = out.bits();
  const qsizetype outStride = out.bytesPerLine();
  ParallelFor(
    height,
    [&](int y, int worker) {
      // Reused for all rows this worker takes, so it is cleared first.
      std::vector<double>& sum = sums[std::size_t(worker)];
      std::fill(sum.begin(), sum.end(), 0.0);
      const Span& r = rows[std::size_t(y)];
      for (std::size_t k = 0; k < r.weights.size(); ++k) {
        const QRgb* line = reinterpret_cast<const QRgb*>(srcBits + qsizetype(r.first + int(k)) * srcStride);
        for (int x = 0; x < width; ++x) {
          const Span& c = cols[std::size_t(x)];
          double red = 0, green = 0, blue = 0;
          for (std::size_t j = 0; j < c.weights.size(); ++j) {
            const QRgb q = line[c.first + int(j)];
            red += c.weights[j] * qRed(q);
            green += c.weights[j] * qGreen(q);
            blue += c.weights[j] * qBlue(q);
          }
          const double w = r.weights[k];
          sum[3 * std::size_t(x)] += w * red;
          sum[3 * std::size_t(x) + 1] += w * green;
          sum[3 * std::size_t(x) + 2] += w * blue;
        }
      }
      // Each row writes only its own output line; workers share no output bytes.
      QRgb* outLine = reinterpret_cast<QRgb*>(outBits + qsizetype(y) * outStride);
      const auto channel = [&](std::size_t i) { return std::clamp(int(std::lround(sum[i] / area)), 0, 255); };
      for (int x = 0; x < width; ++x)
        outLine[x] =
          qRgb(channel(3 * std::size_t(x)), channel(3 * std::size_t(x) + 1), channel(3 * std::size_t(x) + 2));
    },
    nullptr, threads);
  return out;
}

void LoadPicture(const QString& fileName, TBitmap& Picture)
{
  QFile file(fileName);
  if (!file.exists())
    throw EFileError(QStringLiteral("Cannot open file \"%1\". The file does not exist.").arg(fileName));
  // A device or a pipe would be read forever, or opened never.
  CheckReadableFile(fileName, MaxPictureFileBytes, QStringLiteral("picture"));
  if (!file.open(QIODevice::ReadOnly))
    throw EFileError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
  if (file.peek(2) == QByteArrayLiteral("BM")) {
    file.close();
    Picture.LoadFromFile(fileName);  // the bitmap loader and its checks
    return;
  }
  const QByteArray data = file.readAll();
  file.close();
  // The format comes from the content, not the extension; empty means no installed plugin
  // recognises it.
  QImageReader probe(fileName);
  probe.setDecideFormatFromContent(true);
  const QByteArray format = probe.format();
  if (format.isEmpty())
    throw EFileError(
      QStringLiteral("\"%1\" is not a picture in a format this program reads (%2)").arg(fileName, FormatList()));
  // Qt fills the missing part of a cut-off JPEG with grey and reports nothing.
  if ((format == "jpeg" || format == "jpg") && !JpegComplete(data))
    throw EFileError(QStringLiteral("Cannot read the picture \"%1\": the JPEG data end too early (the file is "
                                    "truncated or damaged)")
                       .arg(fileName));
  const QImage image = ReadUpright(fileName, format, data);
  if (image.width() < 1 || image.height() < 1)
    throw EFileError(QStringLiteral("The picture \"%1\" has no pixels").arg(fileName));
  const QImage onWhite = OnWhite(image);
  if (onWhite.isNull())
    throw EFileError(QStringLiteral("Not enough memory for the picture \"%1\" (%2 x %3 pixels)")
                       .arg(fileName)
                       .arg(image.width())
                       .arg(image.height()));
  Picture.Assign(onWhite);
  // Dots per metre / 100 gives dots per cm (3780 gives 37.8); 0 when the file records none.
  Picture.SetPixelsPerCm(image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() / 100.0 : 0);
}
