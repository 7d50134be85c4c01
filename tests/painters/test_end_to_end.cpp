// From scene to print: a plane paper without a mirror, seen by a camera looking
// straight down, maps the picture to an undistorted, scaled copy.

#include "handmade.h"

#include "anamorphosis/Anamorphosis.h"
#include "objects/Camera.h"
#include "objects/Plane.h"
#include "painters/Painter.h"
#include "painters/PainterTable.h"

#include <gtest/gtest.h>

namespace {

constexpr int W = 8;
constexpr int H = 6;
// Eye 4 units above the paper, picture plane 1 unit below the eye, picture height
// 1 there: the paper copy is 4 units high, 2/3 unit per picture pixel, so the
// plasma painter's quads stay within one unit.
constexpr Ext EyeHeight = 4;
constexpr Ext UnitsPerPixel = EyeHeight / H;
// 3 print pixels per picture pixel: 4.5 px per unit.
constexpr Ext Resolution = 3 / UnitsPerPixel;

TColor PictureAt(int i, int j) { return RGBColor(30 * i, 40 * j, 100); }

struct DownwardScene {
  DownwardScene() : camera(Vec(0, 0, EyeHeight), Vec(0, 0, -1), XVec, YVec), paper(NullVec, ZVec)
  {
    TBitmap picture;
    picture.SetSize(W, H);
    for (int i = 0; i < W; ++i)
      for (int j = 0; j < H; ++j)
        picture.SetPixel(i, j, PictureAt(i, j));
    ana = std::make_unique<tAnamorph>(&camera, nullptr, &paper, picture, 1, 1.0L);
    ana->Calculate();
  }
  tcamera camera;
  tPlane paper;
  std::unique_ptr<tAnamorph> ana;
};

TEST(EndToEnd, PlaneSeenStraightDownIsAScaledCopy)
{
  DownwardScene scene;
  for (int x = 0; x <= W; ++x)
    for (int y = 0; y <= H; ++y) {
      ASSERT_TRUE(scene.ana->MapHit[x][y]) << x << ", " << y;
      EXPECT_NEAR(double(Ext(scene.ana->MapU[x][y])), double((x - W / 2) * UnitsPerPixel), 1e-9) << x << ", " << y;
      EXPECT_NEAR(double(Ext(scene.ana->MapV[x][y])), double((y - H / 2) * UnitsPerPixel), 1e-9) << x << ", " << y;
    }
}

// The print spans corner points 0..W - 1 by 0..H - 1: 21 x 15 pixels, corner point
// (x, y) at (3x, 15 - 3y). The right column and top row of the picture lie past it.
TEST(EndToEnd, DotPrintPlacesEveryPixelOfThePicture)
{
  DownwardScene scene;
  std::unique_ptr<tPainter> painter(MakePainter(2, scene.ana.get(), Resolution));
  painter->Paint();
  ASSERT_EQ(painter->BmpWidth, 21);
  ASSERT_EQ(painter->BmpHeight, 15);
  for (int X = 0; X < 21; ++X)
    for (int Y = 0; Y < 15; ++Y) {
      const bool dot = X % 3 == 0 && Y % 3 == 0;
      const TColor expected = dot ? PictureAt(X / 3, Y / 3) : clWhite;
      EXPECT_EQ(painter->Bitmap->Pixel(X, Y), expected) << X << ", " << Y;
    }
}

TEST(EndToEnd, RectanglePrintShowsThePictureAsBlocks)
{
  DownwardScene scene;
  std::unique_ptr<tPainter> painter(MakePainter(1, scene.ana.get(), Resolution));
  painter->Paint();
  ASSERT_EQ(painter->BmpWidth, 21);
  ASSERT_EQ(painter->BmpHeight, 15);
  // Picture pixel (i, j) covers X 3i..3i + 3 and Y 3j - 3..3j; inside its outline
  // no other cell reaches.
  for (int i = 0; i < 7; ++i)
    for (int j = 1; j < H; ++j)
      for (const TPoint p : {TPoint{3 * i + 1, 3 * j - 2}, TPoint{3 * i + 2, 3 * j - 1}})
        EXPECT_EQ(painter->Bitmap->Pixel(p.x, p.y), PictureAt(i, j)) << "picture pixel " << i << ", " << j;
  // Nothing of the print is left white.
  EXPECT_EQ(Art(*painter->Bitmap).find('.'), std::string::npos);
}

TEST(EndToEnd, PlasmaPrintMatchesTheExactMapping)
{
  DownwardScene scene;
  std::unique_ptr<tPainter> painter(MakePainter(0, scene.ana.get(), Resolution));
  painter->Paint();

  HandMapping exact(*scene.ana->Picture);
  exact.Grid(W, H, -(W / 2) * UnitsPerPixel, UnitsPerPixel, -(H / 2) * UnitsPerPixel, UnitsPerPixel);
  std::unique_ptr<tPainter> reference(MakePainter(0, exact.get(), Resolution));
  reference->Paint();
  ASSERT_EQ(painter->Bitmap->Width(), reference->Bitmap->Width());
  ASSERT_EQ(painter->Bitmap->Height(), reference->Bitmap->Height());
  EXPECT_TRUE(painter->Bitmap->Image() == reference->Bitmap->Image());
  // Every quad lies within one unit, so the blends cover the whole print.
  EXPECT_EQ(Art(*painter->Bitmap).find('.'), std::string::npos);
}

}  // namespace
