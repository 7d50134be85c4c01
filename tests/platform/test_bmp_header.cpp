// Bitmap files whose pixel data offset does not point between the headers and
// the file's end are refused, not read from the headers or from nothing.

#include "platform/Bitmap.h"
#include "platform/Errors.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Qt encodes a 4 x 3 red image as BMP in memory, so each case starts from a well-formed file.
QByteArray SmallBmp()
{
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "BMP"));
  return data;
}

// Writes the offset little-endian into bytes 10..13, the BMP file header's pixel data offset:
// 0x01020304 becomes 04 03 02 01.
void SetOffset(QByteArray& bmp, quint32 offset)
{
  for (int i = 0; i < 4; ++i)
    bmp[10 + i] = char((offset >> (8 * i)) & 0xFF);
}

TEST(BitmapHeader, PixelDataOffsetOutsideTheFileIsRefused)
{
  QTemporaryDir dir;
  const QByteArray good = SmallBmp();
  const quint32 size = quint32(good.size());
  // Offsets below the end of the headers expect "within its headers", and those at or beyond the
  // file size expect "past the end", up to the largest 32-bit value.
  const struct {
    const char* name;
    quint32 offset;
    const char* message;
  } cases[] = {
    {"zero", 0, "within its headers"},
    {"inside the file header", 10, "within its headers"},
    {"inside the info header", 20, "within its headers"},
    {"at the end", size, "past the end"},
    {"past the end", size + 100, "past the end"},
    {"all ones", 0xFFFFFFFFu, "past the end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray bad = good;
    SetOffset(bad, c.offset);
    const QString name = dir.filePath(QStringLiteral("bad.bmp"));
    QFile f(name);
    // Truncate makes each case replace the previous case's file entirely.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bad);
    f.close();
    TBitmap b;
    try {
      b.LoadFromFile(name);
      ADD_FAILURE() << "accepted";
    } catch (const EFileError& e) {
      EXPECT_TRUE(e.Message.contains(QLatin1String(c.message))) << e.what();
      EXPECT_TRUE(e.Message.contains(name)) << e.what();
    }
  }
  // The file as written loads.
  const QString name = dir.filePath(QStringLiteral("good.bmp"));
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(good);
  f.close();
  TBitmap b;
  // The unchanged bytes load, so the refusals above come from the offset alone.
  b.LoadFromFile(name);
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.Pixel(0, 0), RGBColor(255, 0, 0));
}

}  // namespace
