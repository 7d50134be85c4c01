// Pictures as users have them: every format from a file the test writes, EXIF
// orientation, transparency on white, and damaged files refused by name.

#include "platform/Errors.h"
#include "platform/Picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    {"p.bmp", "bmp", 0}, {"p.png", "png", 0},   {"p.jpg", "jpeg", 12},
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
  EXPECT_EQ(scaled.pixel(0, 0), qRgb(30, 30, 30));    // (0 + 90 / 2) / 1.5
  EXPECT_EQ(scaled.pixel(1, 0), qRgb(190, 190, 190));  // (90 / 2 + 240) / 1.5
  const QImage same = AreaDownscale(image, 3, 1);
  EXPECT_EQ(same, image);
}

TEST(PictureScaling, JpegEndMarker)
{
  EXPECT_FALSE(JpegComplete(QByteArray()));
  EXPECT_FALSE(JpegComplete(QByteArray::fromHex("ffd8ffda000201")));
  EXPECT_TRUE(JpegComplete(QByteArray::fromHex("ffd8ffda000201ff00ffd0ffd9")));
}

}  // namespace
