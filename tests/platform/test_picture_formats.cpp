// Pictures as users have them: every format from a file the test writes, EXIF
// orientation, transparency on white, and damaged files refused by name.

#include "platform/Errors.h"
#include "platform/Parallel.h"
#include "platform/Picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class PictureFiles : public testing::Test {
protected:
  QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
  void Write(const QString& path, const QByteArray& bytes) const
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static QByteArray Encoded(const QImage& image, const char* format, int quality = 95)
  {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
  }
  // Left half red, right half blue.
  static QImage Halves(int w, int h)
  {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        image.setPixel(x, y, x < w / 2 ? qRgb(230, 20, 20) : qRgb(20, 20, 230));
    return image;
  }
  static void ExpectNear(QRgb got, QRgb want, int tolerance, const char* what)
  {
    EXPECT_LE(std::abs(qRed(got) - qRed(want)), tolerance) << what;
    EXPECT_LE(std::abs(qGreen(got) - qGreen(want)), tolerance) << what;
    EXPECT_LE(std::abs(qBlue(got) - qBlue(want)), tolerance) << what;
  }

  // A 4 x 2 bitmap in run-length encoded 8-bit pixels: a red row over a blue one.
  static QByteArray Rle8Bitmap()
  {
    const QByteArray palette("\x00\x00\xff\x00\xff\x00\x00\x00", 8);        // red, blue (B, G, R, 0)
    const QByteArray data("\x04\x01\x00\x00\x04\x00\x00\x00\x00\x01", 10);  // bottom row first
    const auto le = [](quint32 v, int bytes) {
      QByteArray b;
      for (int i = 0; i < bytes; ++i)
        b += char((v >> (8 * i)) & 0xFF);
      return b;
    };
    const quint32 offset = 14 + 40 + quint32(palette.size());
    return "BM" + le(offset + quint32(data.size()), 4) + le(0, 4) + le(offset, 4) + le(40, 4) + le(4, 4) + le(2, 4) +
           le(1, 2) + le(8, 2) + le(1, 4) /* RLE8 */ + le(quint32(data.size()), 4) + le(2835, 4) + le(2835, 4) +
           le(2, 4) + le(0, 4) + palette + data;
  }

  QTemporaryDir dir;
};

TEST_F(PictureFiles, EveryFormatLoads)
{
  const struct {
    const char* file;
    const char* format;
    int tolerance;  // lossy formats
  } cases[] = {
    {"p.bmp", "bmp", 0},    {"p.png", "png", 0},  {"p.jpg", "jpeg", 12},
    {"p.webp", "webp", 12}, {"p.tif", "tiff", 0}, {"p.tiff", "tiff", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Write(Path(c.file), Encoded(Halves(32, 16), c.format));
    TBitmap picture;
    LoadPicture(Path(c.file), picture);
    ASSERT_EQ(picture.Width(), 32);
    ASSERT_EQ(picture.Height(), 16);
    ExpectNear(picture.Image().pixel(4, 8), qRgb(230, 20, 20), c.tolerance, "left");
    ExpectNear(picture.Image().pixel(28, 8), qRgb(20, 20, 230), c.tolerance, "right");
    EXPECT_TRUE(PictureFilePatterns().contains(QStringLiteral("*.") + QString::fromLatin1(c.file).section('.', 1)));
  }
  // Qt writes no GIF: a 2 x 1 one by hand, red then blue from its colour table.
  const QByteArray gif = QByteArray::fromHex("47494638396102000100810000"
                                             "ff0000"
                                             "0000ff"
                                             "000000"
                                             "000000"
                                             "2c0000000002000100000202"
                                             "440a"
                                             "00"
                                             "3b");
  Write(Path("p.gif"), gif);
  TBitmap picture;
  LoadPicture(Path("p.gif"), picture);
  ASSERT_EQ(picture.Width(), 2);
  ASSERT_EQ(picture.Height(), 1);
  EXPECT_EQ(picture.Image().pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(picture.Image().pixel(1, 0), qRgb(0, 0, 255));
}

// Four flat quarters, top left, top right, bottom left, bottom right.
constexpr QRgb kRed = qRgb(230, 20, 20), kBlue = qRgb(20, 20, 230), kGreen = qRgb(20, 200, 20),
               kYellow = qRgb(230, 220, 20);
QImage Quarters(int w, int h)
{
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, y < h / 2 ? (x < w / 2 ? kRed : kBlue) : (x < w / 2 ? kGreen : kYellow));
  return image;
}

QByteArray Bytes(std::initializer_list<unsigned> values)
{
  QByteArray out;
  for (const unsigned v : values)
    out.append(char(v & 0xFF));
  return out;
}

quint32 Crc32(const QByteArray& bytes)
{
  quint32 crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= uchar(c);
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

QByteArray Be32(quint32 v) { return Bytes({v >> 24, v >> 16, v >> 8, v}); }
QByteArray Le32(quint32 v) { return Bytes({v, v >> 8, v >> 16, v >> 24}); }

QByteArray PngChunk(const char* type, const QByteArray& data)
{
  const QByteArray body = QByteArray(type) + data;
  return Be32(quint32(data.size())) + body + Be32(Crc32(body));
}

// A little-endian TIFF block holding only the orientation tag.
QByteArray OrientationTiff(int orientation)
{
  return QByteArray::fromHex("49492a0008000000"  // little-endian TIFF, directory at 8
                             "0100"              // one entry
                             "1201030001000000") +
         Bytes({unsigned(orientation), 0, 0, 0}) + QByteArray(4, 0);
}

// The encoded picture with an EXIF orientation, where each format keeps it.
QByteArray WithOrientation(const QByteArray& encoded, const char* format, int orientation)
{
  const QByteArray tiff = OrientationTiff(orientation);
  if (qstrcmp(format, "jpeg") == 0) {
    const QByteArray app1 = QByteArrayLiteral("Exif\0\0") + tiff;
    const unsigned length = unsigned(app1.size()) + 2;
    return encoded.left(2) + Bytes({0xFF, 0xE1, length >> 8, length}) + app1 + encoded.mid(2);
  }
  if (qstrcmp(format, "png") == 0)  // after the header chunk
    return encoded.left(33) + PngChunk("eXIf", tiff) + encoded.mid(33);
  // WebP: the extended header that announces EXIF, the image's own chunks, the EXIF chunk.
  const QImage image = QImage::fromData(encoded);
  const auto u24 = [](int v) { return Bytes({unsigned(v), unsigned(v) >> 8, unsigned(v) >> 16}); };
  const QByteArray vp8x =
    QByteArrayLiteral("VP8X") + Le32(10) + Bytes({8, 0, 0, 0}) + u24(image.width() - 1) + u24(image.height() - 1);
  const QByteArray body =
    QByteArrayLiteral("WEBP") + vp8x + encoded.mid(12) + QByteArrayLiteral("EXIF") + Le32(quint32(tiff.size())) + tiff;
  return QByteArrayLiteral("RIFF") + Le32(quint32(body.size())) + body;
}

// Every format that carries an EXIF orientation is turned upright by it, all eight ways.
TEST_F(PictureFiles, ExifOrientationTurnsThePictureUpright)
{
  const struct {
    int orientation;
    QRgb topLeft, topRight, bottomLeft, bottomRight;
  } turns[] = {
    {1, kRed, kBlue, kGreen, kYellow}, {2, kBlue, kRed, kYellow, kGreen}, {3, kYellow, kGreen, kBlue, kRed},
    {4, kGreen, kYellow, kRed, kBlue}, {5, kRed, kGreen, kBlue, kYellow}, {6, kGreen, kRed, kYellow, kBlue},
    {7, kYellow, kBlue, kGreen, kRed}, {8, kBlue, kYellow, kRed, kGreen},
  };
  for (const char* format : {"jpeg", "png", "webp"}) {
    const QByteArray encoded = Encoded(Quarters(40, 20), format);
    for (const auto& t : turns) {
      SCOPED_TRACE(testing::Message() << format << " orientation " << t.orientation);
      const QString file = Path("turned.") + QLatin1String(format);
      Write(file, WithOrientation(encoded, format, t.orientation));
      TBitmap picture;
      LoadPicture(file, picture);
      const bool across = t.orientation >= 5;
      ASSERT_EQ(picture.Width(), across ? 20 : 40);
      ASSERT_EQ(picture.Height(), across ? 40 : 20);
      const int w = picture.Width(), h = picture.Height();
      const QImage& image = picture.Image();
      ExpectNear(image.pixel(w / 4, h / 4), t.topLeft, 40, "top left");
      ExpectNear(image.pixel(3 * w / 4, h / 4), t.topRight, 40, "top right");
      ExpectNear(image.pixel(w / 4, 3 * h / 4), t.bottomLeft, 40, "bottom left");
      ExpectNear(image.pixel(3 * w / 4, 3 * h / 4), t.bottomRight, 40, "bottom right");
    }
  }
}

// A phone's 48-megapixel photo is larger than Qt's own reading limit; it loads. A
// picture beyond the program's limit is refused with its size and the limit.
TEST_F(PictureFiles, LargePhotosLoadAndTooLargeOnesSaySo)
{
  QImage photo(8000, 6000, QImage::Format_RGB32);
  photo.fill(qRgb(40, 90, 200));
  Write(Path("phone.jpg"), Encoded(photo, "jpeg", 30));
  photo = QImage();
  TBitmap picture;
  LoadPicture(Path("phone.jpg"), picture);
  EXPECT_EQ(picture.Width(), 8000);
  EXPECT_EQ(picture.Height(), 6000);
  ExpectNear(picture.Image().pixel(7999, 5999), qRgb(40, 90, 200), 6, "corner");
  picture = TBitmap();

  // Only the header of a 30000 x 20000 PNG: it is refused before anything is decoded.
  QByteArray header(13, 0);
  header.replace(0, 8, Be32(30000) + Be32(20000));
  header[8] = 8;  // bits per channel
  header[9] = 2;  // RGB
  Write(Path("huge.png"), QByteArrayLiteral("\x89PNG\r\n\x1a\n") + PngChunk("IHDR", header) +
                            PngChunk("IDAT", QByteArray::fromHex("789c030000000001")) + PngChunk("IEND", {}));
  try {
    LoadPicture(Path("huge.png"), picture);
    ADD_FAILURE() << "loaded";
  } catch (const EFileError& e) {
    EXPECT_TRUE(e.Message.contains(Path("huge.png")) && e.Message.contains(QStringLiteral("30000 x 20000")) &&
                e.Message.contains(QStringLiteral("600 megapixels")) &&
                e.Message.contains(QStringLiteral("more than the 400 megapixels")))
      << e.Message.toStdString();
  }
}

TEST_F(PictureFiles, TransparentPartsLieOnWhite)
{
  QImage image(3, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(0, 0, 0, 0));
  image.setPixel(1, 0, qRgba(255, 0, 0, 128));
  image.setPixel(2, 0, qRgba(0, 0, 255, 255));
  Write(Path("clear.png"), Encoded(image, "png"));
  TBitmap picture;
  LoadPicture(Path("clear.png"), picture);
  EXPECT_EQ(picture.Image().pixel(0, 0), qRgb(255, 255, 255));
  ExpectNear(picture.Image().pixel(1, 0), qRgb(255, 127, 127), 1, "half red");
  EXPECT_EQ(picture.Image().pixel(2, 0), qRgb(0, 0, 255));
}

TEST_F(PictureFiles, DamagedFilesAreRefusedByName)
{
  const QByteArray png = Encoded(Halves(64, 64), "png");
  QByteArray corrupt = png;
  for (qsizetype i = 60; i < corrupt.size() - 20; ++i)
    corrupt[i] = char(corrupt[i] ^ 0x5a);
  const QByteArray jpeg = Encoded(Halves(64, 64), "jpeg");
  const QByteArray bmp = Encoded(Halves(64, 64), "bmp");
  const QByteArray bmp8 = Encoded(Halves(64, 64).convertToFormat(QImage::Format_Indexed8), "bmp");
  const QByteArray rle = Rle8Bitmap();
  const struct {
    const char* file;
    QByteArray bytes;
  } cases[] = {
    {"corrupt.png", corrupt},
    {"truncated.png", png.left(png.size() / 2)},
    {"truncated.bmp", bmp.left(bmp.size() / 2)},
    {"one-byte-short.bmp", bmp.left(bmp.size() - 1)},
    {"truncated-8bit.bmp", bmp8.left(bmp8.size() - 64)},
    {"truncated-rle.bmp", rle.left(rle.size() - 2)},
    {"truncated.jpg", jpeg.left(jpeg.size() * 2 / 3)},
    {"header-only.jpg", jpeg.left(20)},
    {"words.png", "just some words"},
    {"empty.webp", ""},
  };
  // The decoders' own lines ("libpng error: Read Error") stay off the terminal: the
  // program's message says it all.
  static QStringList logged;
  logged.clear();
  const QtMessageHandler previous =
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
  std::fflush(stderr);
  std::FILE* terminal = std::tmpfile();
  ASSERT_NE(terminal, nullptr);
  const int savedStderr = ::dup(STDERR_FILENO);
  ASSERT_GE(::dup2(::fileno(terminal), STDERR_FILENO), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Write(Path(c.file), c.bytes);
    TBitmap picture;
    picture.SetSize(2, 2);
    try {
      LoadPicture(Path(c.file), picture);
      ADD_FAILURE() << "loaded";
    } catch (const EFileError& e) {
      EXPECT_TRUE(e.Message.contains(Path(c.file))) << e.Message.toStdString();
    }
    EXPECT_EQ(picture.Width(), 2) << "a failed load keeps the old picture";
  }
  qWarning("after the pictures");
  std::fputs("the program's own line\n", stderr);
  std::fflush(stderr);
  ::dup2(savedStderr, STDERR_FILENO);
  ::close(savedStderr);
  qInstallMessageHandler(previous);
  EXPECT_EQ(logged, QStringList{QStringLiteral("after the pictures")});
  std::rewind(terminal);
  QFile written;
  ASSERT_TRUE(written.open(terminal, QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("the program's own line\n"));
  written.close();
  std::fclose(terminal);
  // The missing file is named as well.
  TBitmap picture;
  EXPECT_THROW(LoadPicture(Path("missing.png"), picture), EFileError);
}

// Whole bitmap files load, the run-length encoded ones too: the check for truncated
// pixel data refuses only what ends early.
TEST_F(PictureFiles, CompleteBitmapsOfEveryDepthLoad)
{
  const struct {
    const char* file;
    QByteArray bytes;
    QRgb topLeft;
  } cases[] = {
    {"rgb.bmp", Encoded(Halves(63, 5), "bmp"), qRgb(230, 20, 20)},
    {"indexed.bmp", Encoded(Halves(63, 5).convertToFormat(QImage::Format_Indexed8), "bmp"), qRgb(230, 20, 20)},
    {"mono.bmp", Encoded(Halves(63, 5).convertToFormat(QImage::Format_Mono), "bmp"), qRgb(0, 0, 0)},
    {"rle.bmp", Rle8Bitmap(), qRgb(255, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Write(Path(c.file), c.bytes);
    TBitmap picture;
    LoadPicture(Path(c.file), picture);
    EXPECT_EQ(picture.Image().pixel(0, 0) | 0xff000000u, c.topLeft | 0xff000000u);
  }
}

// A device, a pipe or a folder as the picture is refused at once, naming it: read, a
// device never ends and a pipe without a writer never opens.
TEST_F(PictureFiles, NoRegularFileIsRefusedAtOnce)
{
  const QString fifo = Path("fifo.png");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& name : {QStringLiteral("/dev/zero"), fifo, dir.path()}) {
    SCOPED_TRACE(name.toStdString());
    TBitmap picture;
    try {
      LoadPicture(name, picture);
      ADD_FAILURE() << "loaded";
    } catch (const EFileError& e) {
      EXPECT_TRUE(e.Message.contains(name) && e.Message.contains(QLatin1String("not a regular file")))
        << e.Message.toStdString();
    }
  }
}

TEST(PictureScaling, AreaAveragesExactly)
{
  // 3 x 1 to 2 x 1: each new pixel is 1.5 old ones.
  QImage image(3, 1, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(0, 0, 0));
  image.setPixel(1, 0, qRgb(90, 90, 90));
  image.setPixel(2, 0, qRgb(240, 240, 240));
  const QImage scaled = AreaDownscale(image, 2, 1);
  EXPECT_EQ(scaled.pixel(0, 0), qRgb(30, 30, 30));     // (0 + 90 / 2) / 1.5
  EXPECT_EQ(scaled.pixel(1, 0), qRgb(190, 190, 190));  // (90 / 2 + 240) / 1.5
  const QImage same = AreaDownscale(image, 3, 1);
  EXPECT_EQ(same, image);
}

// A picture whose neighbouring pixels all differ, so a row summed from the wrong source
// rows or with another row's partial sums shows.
QImage Varied(int w, int h)
{
  QImage image(w, h, QImage::Format_RGB32);
  std::uint32_t state = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      image.setPixel(x, y, qRgb(int(state >> 24), int((state >> 16) & 0xff), (x * 7 + y * 13) & 0xff));
    }
  return image;
}

// Split over any number of threads, the scaling gives the one-thread picture bit for bit;
// at whole ratios every pixel is the rounded mean of its block.
TEST(PictureScaling, AnyThreadCountGivesTheOneThreadPicture)
{
  const struct {
    int w, h, toW, toH;
  } cases[] = {
    {600, 400, 100, 50},  // whole ratios 6 x 8
    {601, 401, 100, 67},  // fractional
    {37, 53, 5, 3},       // fewer rows than threads
    {1000, 3, 999, 1},    // one row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " -> " << c.toW << " x " << c.toH);
    const QImage image = Varied(c.w, c.h);
    SetThreadCount(1);
    const QImage one = AreaDownscale(image, c.toW, c.toH);
    ASSERT_EQ(one.size(), QSize(c.toW, c.toH));
    for (const int threads : {2, 3, 7}) {
      SetThreadCount(threads);
      EXPECT_TRUE(AreaDownscale(image, c.toW, c.toH) == one) << threads << " threads";
    }
    SetThreadCount(0);
    if (c.w % c.toW == 0 && c.h % c.toH == 0) {
      const int bw = c.w / c.toW, bh = c.h / c.toH;
      for (int y = 0; y < c.toH; ++y)
        for (int x = 0; x < c.toW; ++x) {
          int sum[3] = {0, 0, 0};
          for (int j = 0; j < bh; ++j)
            for (int i = 0; i < bw; ++i) {
              const QRgb q = image.pixel(x * bw + i, y * bh + j);
              sum[0] += qRed(q);
              sum[1] += qGreen(q);
              sum[2] += qBlue(q);
            }
          const auto mean = [&](int s) { return int(std::lround(double(s) / (bw * bh))); };
          ASSERT_EQ(one.pixel(x, y), qRgb(mean(sum[0]), mean(sum[1]), mean(sum[2]))) << x << ", " << y;
        }
    }
  }
}

TEST(PictureScaling, JpegEndMarker)
{
  EXPECT_FALSE(JpegComplete(QByteArray()));
  EXPECT_FALSE(JpegComplete(QByteArray::fromHex("ffd8ffda000201")));
  EXPECT_TRUE(JpegComplete(QByteArray::fromHex("ffd8ffda000201ff00ffd0ffd9")));
}

}  // namespace
