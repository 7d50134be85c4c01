/*
 * Exercises TBitmap and its canvas: pixel reads and writes at and beyond the edges, the corner
 * conventions of rectangles, lines, ellipses and polygons, saving and loading bitmap files, and
 * refusing bad files and sizes. Picture turns a bitmap into text rows, so an expected image is
 * written as a list of strings and compared in one step. Blank gives a sized bitmap whose pixels
 * all read white, and each drawing test starts from one. The file tests share a fixture that owns
 * a temporary folder and writes raw bytes into it.
 */
#include "platform/Bitmap.h"
#include "platform/Errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The bitmap as text, '#' for black, '.' for white, '?' for anything else.
std::vector<std::string> Picture(const TBitmap& b)
{
  // Rows go top to bottom and characters left to right, so rows[y][x] is the pixel at (x, y).
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int x = 0; x < b.Width(); ++x) {
      const TColor c = b.Pixel(x, y);
      row += c == clBlack ? '#' : c == clWhite ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

TBitmap Blank(int w, int h)
{
  TBitmap b;
  b.SetSize(w, h);
  return b;
}

TEST(Canvas, PixelsOutsideAreDroppedAndReadWhite)
{
  TBitmap b = Blank(3, 2);
  // These three points lie just past the left, right and bottom edges, and none of them shows up
  // in the picture.
  b.SetPixel(-1, 0, clBlack);
  b.SetPixel(3, 0, clBlack);
  b.SetPixel(0, 2, clBlack);
  // A colour that is neither black nor white shows as '?', so this pixel must read back exactly.
  b.SetPixel(2, 1, RGBColor(10, 20, 30));
  EXPECT_EQ(Picture(b), (std::vector<std::string>{"...", "..?"}));
  EXPECT_EQ(b.Pixel(2, 1), RGBColor(10, 20, 30));
  EXPECT_EQ(RedOf(b.Pixel(2, 1)), 10);
  EXPECT_EQ(BlueOf(b.Pixel(2, 1)), 30);
  // Reads outside the bitmap give white rather than failing.
  EXPECT_EQ(b.Pixel(-1, -1), clWhite);
  EXPECT_EQ(b.Pixel(3, 0), clWhite);
}

TEST(Canvas, RectangleRightAndBottomEdgesAreExclusive)
{
  TBitmap b = Blank(6, 5);
  TCanvas& c = b.Canvas();
  c.SetBrushStyle(TBrushStyle::Solid);
  c.SetBrushColor(clBlack);
  // The corners are swapped here, and the fill covers x 1..3 and y 1..3, so the right and bottom
  // coordinates (4) are not painted.
  c.Rectangle(4, 4, 1, 1);  // corners in either order
  EXPECT_EQ(Picture(b), (std::vector<std::string>{"......", ".###..", ".###..", ".###..", "......"}));
}

TEST(Canvas, HollowBrushTurnsWhite)
{
  TBitmap b = Blank(4, 4);
  TCanvas& c = b.Canvas();
  c.SetBrushColor(clBlack);
  // The brush is set to Clear after being set to black, so Rectangle draws only the outline.
  c.SetBrushStyle(TBrushStyle::Clear);
  c.Rectangle(0, 0, 4, 4);  // outline only
  EXPECT_EQ(Picture(b), (std::vector<std::string>{"####", "#..#", "#..#", "####"}));
  c.SetBrushStyle(TBrushStyle::Solid);
  // The solid fill comes out white, not black: switching to the Clear style reset the brush colour
  // to white.
  c.FillRect(0, 0, 4, 4);
  EXPECT_EQ(Picture(b), (std::vector<std::string>{"....", "....", "....", "...."}));
}

TEST(Canvas, LineLeavesOutItsEndPixel)
{
  TBitmap b = Blank(5, 3);
  b.Canvas().MoveTo(0, 1);
  // The line from x 0 to x 4 paints 0..3, and the end point stays white.
  b.Canvas().LineTo(4, 1);
  EXPECT_EQ(Picture(b), (std::vector<std::string>{".....", "####.", "....."}));
  // Far-away ends are clipped, not walked pixel by pixel.
  TBitmap c = Blank(5, 3);
  c.Canvas().MoveTo(-2000000000, 1);
  c.Canvas().LineTo(2000000000, 1);
  EXPECT_EQ(Picture(c)[1], "#####");
}

TEST(Canvas, EllipseAcceptsCornersInEitherOrder)
{
  TBitmap a = Blank(20, 20), b = Blank(20, 20);
  a.Canvas().SetBrushStyle(TBrushStyle::Clear);
  b.Canvas().SetBrushStyle(TBrushStyle::Clear);
  a.Canvas().Ellipse(2, 3, 17, 15);
  b.Canvas().Ellipse(17, 15, 2, 3);
  EXPECT_EQ(Picture(a), Picture(b));
  EXPECT_EQ(a.Pixel(9, 9), clWhite) << "hollow inside";
  int black = 0;
  for (const std::string& row : Picture(a))
    black += int(std::count(row.begin(), row.end(), '#'));
  // More than 30 black pixels shows that an outline was really drawn, not just matching empty
  // pictures.
  EXPECT_GT(black, 30);
}

TEST(Canvas, HugeEllipsesAcrossTheCanvasAreDrawnWithoutOverflow)
{
  TBitmap a = Blank(20, 20);
  a.Canvas().SetBrushStyle(TBrushStyle::Clear);
  // Both ellipses span wider than an int can hold as a difference (2^30 - (-2^30) = 2^31), and the
  // centre pixel stays white.
  a.Canvas().Ellipse(-2000000000, -10, 2000000000, 30);
  a.Canvas().Ellipse(-1073741824, -1073741824, 1073741824, 1073741824);
  EXPECT_EQ(a.Pixel(10, 10), clWhite);
}

TEST(Canvas, PolygonIsFilledAndOutlined)
{
  TBitmap b = Blank(7, 7);
  TCanvas& c = b.Canvas();
  c.SetBrushStyle(TBrushStyle::Solid);
  c.SetBrushColor(clBlack);
  c.SetPenColor(clBlack);
  const std::vector<TPoint> square{{1, 1}, {1, 5}, {5, 5}, {5, 1}};
  // Unlike Rectangle, the polygon also covers x = 5 and y = 5, because the pen outlines the corner
  // points themselves.
  c.Polygon(square);
  EXPECT_EQ(Picture(b),
            (std::vector<std::string>{".......", ".#####.", ".#####.", ".#####.", ".#####.", ".#####.", "......."}));
}

class BitmapFiles : public ::testing::Test {
protected:
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  void Write(const QString& path, const QByteArray& data) const
  {
    QFile f(path);
    // ASSERT_TRUE in a void helper returns only from Write, so the test goes on after a failed
    // open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  QTemporaryDir dir;
};

TEST_F(BitmapFiles, SaveAndLoadKeepPixelsAndPrintResolution)
{
  TBitmap b = Blank(5, 4);
  b.SetPixel(1, 2, RGBColor(200, 100, 50));
  b.SetPixelsPerCm(118.11);
  b.SaveAsBitmap(Path("print.bmp"));
  TBitmap back;
  back.LoadFromFile(Path("print.bmp"));
  EXPECT_EQ(back.Width(), 5);
  EXPECT_EQ(back.Height(), 4);
  EXPECT_EQ(back.Pixel(1, 2), RGBColor(200, 100, 50));
  EXPECT_EQ(back.Pixel(0, 0), clWhite);
  // The tolerance allows for the resolution coming back slightly rounded from the file.
  EXPECT_NEAR(back.PixelsPerCm(), 118.11, 0.01);
  // A saved name with another ending still holds bitmap data.
  b.SaveAsBitmap(Path("print.jpg"));
  QFile f(Path("print.jpg"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.read(2), QByteArray("BM"));
}

TEST_F(BitmapFiles, BadFilesAreErrorsNamingTheFile)
{
  TBitmap good = Blank(8, 8);
  good.SaveAsBitmap(Path("good.bmp"));
  QFile f(Path("good.bmp"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // Only the first 40 bytes are kept, so the file ends inside its headers.
  Write(Path("truncated.bmp"), bytes.left(40));
  Write(Path("text.bmp"), "hello, not a bitmap");
  Write(Path("empty.bmp"), "");
  // A valid PNG is still refused, because LoadFromFile accepts only bitmap data.
  QImage png(4, 4, QImage::Format_RGB32);
  png.fill(Qt::red);
  png.save(Path("picture.png"), "PNG");

  for (const char* name : {"missing.bmp", "truncated.bmp", "text.bmp", "empty.bmp", "picture.png"}) {
    TBitmap b = Blank(2, 2);
    try {
      b.LoadFromFile(Path(name));
      ADD_FAILURE() << "loaded " << name;
    } catch (const EFileError& e) {
      EXPECT_TRUE(e.Message.contains(Path(name))) << e.what();
    }
    // The bitmap was 2 x 2 before the attempt, and a refused load must leave it so.
    EXPECT_EQ(b.Width(), 2) << "a failed load keeps the old picture: " << name;
  }
}

TEST_F(BitmapFiles, SavingIntoAMissingFolderFails)
{
  TBitmap b = Blank(2, 2);
  EXPECT_THROW(b.SaveAsBitmap(Path("no/such/folder/x.bmp")), EFileError);
}

TEST(Bitmap, ImpossibleSizesAreRefused)
{
  TBitmap b;
  EXPECT_THROW(b.SetSize(-1, 5), EUserError);
  // 100000 x 100000 is 10^10 pixels and is refused, as is a negative width.
  EXPECT_THROW(b.SetSize(100000, 100000), EUserError);
  b.SetSize(0, 0);
  EXPECT_TRUE(b.Empty());
}

}  // namespace
