// The three painters on small hand-made mappings, compared pixel by pixel with
// the expected print. Picture rows are given top to bottom; the painters turn
// the picture upside down onto the corner points, so with v growing with the
// corner row the print shows the picture upright.

#include "handmade.h"

#include "painters/DotPainter.h"
#include "painters/Painter.h"
#include "painters/PainterTable.h"
#include "painters/PlasmaPainter.h"
#include "painters/RectPainter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

enum Kind { Plasma = 0, Rect = 1, Dot = 2 };

struct PaintCase {
  const char* name;
  Kind kind;
  std::vector<std::string> picture;
  std::function<void(HandMapping&)> map;
  Ext resolution;
  std::vector<std::string> expected;
};

class Paint : public testing::TestWithParam<PaintCase> {};

TEST_P(Paint, DrawsTheExpectedPrint)
{
  const PaintCase& c = GetParam();
  HandMapping m(ArtBitmap(c.picture));
  c.map(m);
  std::unique_ptr<tPainter> painter(MakePainter(c.kind, m.get(), c.resolution));
  painter->Paint();
  EXPECT_EQ(Art(*painter->Bitmap), Art(c.expected));
}

// Corner points 0..1 by 0..1 two pixels apart at 8 px per unit, in the negative u
// half so that the far samples still lie inside the 4 x 4 print.
void TwoByTwo(HandMapping& m) { m.Grid(1, 1, -0.5, 0.25, 0.25, 0.25); }

// The same, two units apart at 1 px per unit: every quad is torn.
void TwoByTwoTorn(HandMapping& m) { m.Grid(1, 1, -4, 2, 2, 2); }

// Corner points 0..2 by 0..2 two pixels apart at 8 px per unit: a 6 x 4 print
// whose top row of cells is clipped to one pixel.
void Cells(HandMapping& m) { m.Grid(2, 2, -0.75, 0.25, 0.25, 0.25); }

// Corner points three units apart at 1 px per unit, last column and row mapped
// onto pixels (1, 2) and (2, 1).
void Spaced(HandMapping& m)
{
  m.Grid(2, 1, -7, 3, 2, 3);
  for (int y = 0; y <= 2; ++y)
    m.Map(3, y, -6, 3);
  for (int x = 0; x <= 3; ++x)
    m.Map(x, 2, -5, 4);
}

INSTANTIATE_TEST_SUITE_P(
  Painters, Paint,
  testing::Values(
    // Samples A, D, C, B carry picture pixels (0, 1), (0, 0), (1, 0), (1, 1); the
    // midpoints and the centre blend them.
    PaintCase{"PlasmaTwoByTwo", Plasma, {"RG", "BK"}, TwoByTwo, 8, {"RyG.", "msg.", "BbK.", "...."}},
    PaintCase{"PlasmaTornQuadLeavesFourDots", Plasma, {"RG", "BK"}, TwoByTwoTorn, 1, {"R.G.", "....", "B.K.", "...."}},
    PaintCase{"PlasmaUnmappedCornerDrawsNothing",
              Plasma,
              {"RG", "BK"},
              [](HandMapping& m) {
                TwoByTwo(m);
                m.ana->MapHit[1][1] = false;
              },
              8,
              {"....", "....", "....", "...."}},
    PaintCase{"PlasmaOnePixelWideHasNoQuad",
              Plasma,
              {"R", "G", "B"},
              [](HandMapping& m) { m.Grid(1, 3, -0.5, 0.25, 0.25, 0.25); },
              8,
              {"....", "....", "....", "....", "....", "...."}},
    // Later cells (larger x, then larger y) cover the shared edges of earlier ones.
    PaintCase{"RectCellsInLoopOrder", Rect, {"RG", "BK"}, Cells, 8, {"RRGGG.", "BBKKK.", "BBKKK.", "......"}},
    PaintCase{"RectOnePixel",
              Rect,
              {"G"},
              [](HandMapping& m) { m.Grid(1, 1, -0.75, 0.25, 0.75, -0.25); },
              8,
              {"GGG...", "GGG...", "GGG...", "......", "......", "......"}},
    PaintCase{"RectUnmappedCornerDrawsNothing",
              Rect,
              {"G"},
              [](HandMapping& m) {
                m.Grid(1, 1, -0.75, 0.25, 0.75, -0.25);
                m.ana->MapHit[0][1] = false;
              },
              8,
              {"......", "......", "......", "......", "......", "......"}},
    PaintCase{"RectLaterCellCoversEarlier",
              Rect,
              {"RG"},
              [](HandMapping& m) {
                for (int y = 0; y <= 1; ++y) {
                  const Ext v = 0.5 - 0.25 * y;
                  m.Map(0, y, -0.5, v);
                  m.Map(1, y, -0.25, v);
                  m.Map(2, y, -0.5, v);  // cell 1 folds back onto cell 0
                }
              },
              8,
              {"GGG.", "GGG.", "GGG.", "...."}},
    // The last column of corner points runs far off along u: long slivers, clipped.
    PaintCase{"RectFarCornersAreClipped",
              Rect,
              {"RG", "BK"},
              [](HandMapping& m) {
                Cells(m);
                for (int y = 0; y <= 2; ++y)
                  m.Map(2, y, 1e30, 0.25 + 0.25 * y);
              },
              8,
              {"RRGGGG", "BBKKKK", "BBKKKK", "......"}},
    // Cell (1, 0) twisted into a bow tie whose far corners lie a billion pixels
    // to either side: its edges span more than an int.
    PaintCase{"RectCornersAcrossTheIntRange",
              Rect,
              {"RG", "BK"},
              [](HandMapping& m) {
                Cells(m);
                m.Map(2, 1, 1.3e8, 0.5);
                m.Map(2, 0, -1.3e8, 0.25);
                m.ana->MapHit[2][2] = false;
              },
              8,
              {"RRKKKK", "KKKKKK", "KKK...", "......"}},
    // Two white pixels between neighbouring dots; the last column and row give none.
    PaintCase{"DotSpacing", Dot, {"RGB", "KYC"}, Spaced, 1, {"R..G..B", ".......", ".......", "K..Y..C", "......."}},
    PaintCase{"DotUnmappedCornerIgnoresStaleValues",
              Dot,
              {"RGB", "KYC"},
              [](HandMapping& m) {
                Spaced(m);
                m.ana->MapU[1][1] = -6;  // would land on (1, 1)
                m.ana->MapV[1][1] = 4;
                m.ana->MapHit[1][1] = false;
              },
              1,
              {"R.....B", ".......", ".......", "K..Y..C", "......."}},
    PaintCase{"DotLaterWins",
              Dot,
              {"RG"},
              [](HandMapping& m) {
                m.Map(0, 0, -0.5, 0.5);
                m.Map(1, 0, -0.5, 0.5);
              },
              2,
              {"G"}}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(RectPainter, LeavesWhiteBrushAndBlackPen)
{
  HandMapping m(ArtBitmap({"RG", "BK"}));
  Cells(m);
  tRectPainter painter(m.get(), 8);
  painter.Paint();
  EXPECT_EQ(painter.Bitmap->Canvas().BrushColor(), clWhite);
  EXPECT_EQ(painter.Bitmap->Canvas().PenColor(), clBlack);
}

TEST(RectPainter, FarCornersKeepTheirDirection)
{
  // The last column of corner points runs off along (4, 1) pixels per step from
  // its neighbours (no pixel centre lies on such an edge); however far, the
  // slivers cross the print the same way.
  std::string reference;
  for (const Ext k : {1e5L, 1e12L, 1e28L}) {
    HandMapping m(ArtBitmap({"RG", "BK"}));
    Cells(m);
    for (int y = 0; y <= 2; ++y)
      m.Map(2, y, -0.5 + 4 * k / 8, 0.25 + 0.25 * y - k / 8);
    tRectPainter painter(m.get(), 8);
    painter.Paint();
    if (reference.empty())
      reference = Art(*painter.Bitmap);
    else
      EXPECT_EQ(Art(*painter.Bitmap), reference) << "corners " << double(k) << " steps away";
  }
  EXPECT_NE(reference.find("KKK"), std::string::npos) << reference;
}

}  // namespace
