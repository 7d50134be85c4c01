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
#include <cstdlib>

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

TEST_F(PictureFiles, ExifOrientationTurnsThePictureUpright)
{
  // A 20 x 10 JPEG marked "turn 90 degrees clockwise to view" (orientation 6).
  const QByteArray jpeg = Encoded(Halves(20, 10), "jpeg");
  const QByteArray exif = QByteArray::fromHex("ffe10022"
                                              "457869660000"              // Exif
                                              "49492a0008000000"          // little-endian TIFF, IFD at 8
                                              "0100"                      // one entry
                                              "120103000100000006000000"  // orientation: 6
                                              "00000000");
  Write(Path("turned.jpg"), jpeg.left(2) + exif + jpeg.mid(2));
  TBitmap picture;
  LoadPicture(Path("turned.jpg"), picture);
  ASSERT_EQ(picture.Width(), 10);
  ASSERT_EQ(picture.Height(), 20);
  // The left half (red) is now on top.
  ExpectNear(picture.Image().pixel(5, 2), qRgb(230, 20, 20), 12, "top");
  ExpectNear(picture.Image().pixel(5, 17), qRgb(20, 20, 230), 12, "bottom");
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
  const struct {
    const char* file;
    QByteArray bytes;
  } cases[] = {
    {"corrupt.png", corrupt},
    {"truncated.png", png.left(png.size() / 2)},
    {"truncated.jpg", jpeg.left(jpeg.size() * 2 / 3)},
    {"header-only.jpg", jpeg.left(20)},
    {"words.png", "just some words"},
    {"empty.webp", ""},
  };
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
  // The missing file is named as well.
  TBitmap picture;
  EXPECT_THROW(LoadPicture(Path("missing.png"), picture), EFileError);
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
