// The painter base: extent and bitmap size, corner placement and colour, the
// quad fill, resolution checks, the size message and the progress protocol.

#include "handmade.h"
#include "support/threads.h"

#include "painters/DotPainter.h"
#include "painters/FinePainter.h"
#include "painters/Painter.h"
#include "painters/PainterTable.h"
#include "painters/PlasmaPainter.h"
#include "painters/RectPainter.h"
#include "platform/Errors.h"
#include "platform/Services.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <climits>
#include <cmath>

namespace {

// One corner point (x, y) of the picture's pixel grid and the paper position (u, v) it maps to; x
// runs 0..W and y 0..H, so the last column and row of corner points can be given too.
struct Corner {
  int x, y;
  Ext u, v;
  bool hit = true;  // false: the values are stale ones the painter must ignore
};

// Builds a blank W x H picture and sets only the listed corner points; corner points not listed
// keep whatever HandMapping starts them with.
HandMapping MakeMapping(int W, int H, const std::vector<Corner>& corners)
{
  TBitmap picture;
  picture.SetSize(W, H);
  HandMapping m(picture);
  for (const Corner& c : corners) {
    m.Map(c.x, c.y, c.u, c.v);
    // Set after Map so that a false flag leaves u and v stored but marked as a miss, which is how
    // the stale-value cases are built.
    m.ana->MapHit[c.x][c.y] = c.hit;
  }
  return m;
}

// One extent case: the corner points, the print resolution in pixels per unit, the expected paper
// extent and the expected bitmap size in pixels.
struct ExtentCase {
  const char* name;
  int W, H;
  std::vector<Corner> corners;
  Ext resolution;
  Ext minU, maxU, minV, maxV;
  int width, height;
};

class Extent : public testing::TestWithParam<ExtentCase> {};

// The extent always takes in the paper origin, skips the last column and row of corner points and
// any missed corner, and the bitmap size is the extent times the resolution with halves rounded to
// even.
TEST_P(Extent, FollowsTheCornerPointsOfThePicturePixels)
{
  const ExtentCase& c = GetParam();
  HandMapping m = MakeMapping(c.W, c.H, c.corners);
  tDotPainter painter(m.get(), c.resolution);
  EXPECT_EQ(Ext(painter.MinU), c.minU);
  EXPECT_EQ(Ext(painter.MaxU), c.maxU);
  EXPECT_EQ(Ext(painter.MinV), c.minV);
  EXPECT_EQ(Ext(painter.MaxV), c.maxV);
  // ResU is compared after a round trip through Scalar, because that is the precision the painter
  // keeps the resolution in.
  EXPECT_EQ(Ext(painter.ResU), Ext(Scalar(c.resolution)));
  EXPECT_EQ(Ext(painter.ResV), Ext(painter.ResU));
  EXPECT_EQ(painter.BmpWidth, c.width);
  EXPECT_EQ(painter.BmpHeight, c.height);
  EXPECT_EQ(painter.Bitmap->Width(), c.width);
  EXPECT_EQ(painter.Bitmap->Height(), c.height);
  // Art writes '.' for a white pixel and ends each row with '\n', so any other character is a
  // painted pixel.
  EXPECT_EQ(Art(*painter.Bitmap).find_first_not_of(".\n"), std::string::npos) << "a new print is white";
  // The print resolution travels with the bitmap so that a saved file prints at true size.
  EXPECT_DOUBLE_EQ(painter.Bitmap->PixelsPerCm(), double(Ext(painter.ResU)));
}

// Worked cases: u over {2, 5, 3, 4} and v over {1, 1.5, 3, 2} give 0..5 by 0..3, so 50 x 30 pixels
// at 10; 0.3125 * 8 = 2.5 rounds to 2 and 0.4375 * 8 = 3.5 to 4; u = -3 at 2 px gives MinU = -3,
// MaxU = 0 and 6 pixels; corner points at x = W or y = H, or with hit false, change nothing.
INSTANTIATE_TEST_SUITE_P(
  Painter, Extent,
  testing::Values(
    ExtentCase{"StartsAtThePaperOrigin",
               2,
               2,
               {{0, 0, 2, 1}, {1, 0, 5, 1.5}, {0, 1, 3, 3}, {1, 1, 4, 2}},
               10,
               0,
               5,
               0,
               3,
               50,
               30},
    ExtentCase{"HalfPixelsRoundToEven", 1, 1, {{0, 0, 0.3125, 0.4375}}, 8, 0, 0.3125, 0, 0.4375, 2, 4},
    ExtentCase{"LastColumnAndRowStayOut",
               2,
               2,
               {{0, 0, 1, 1}, {1, 1, 0.5, 0.5}, {2, 0, 100, -100}, {2, 2, 100, 100}, {0, 2, -100, 100}},
               10,
               0,
               1,
               0,
               1,
               10,
               10},
    ExtentCase{"NegativeSide", 1, 1, {{0, 0, -3, -2}}, 2, -3, 0, -2, 0, 6, 4},
    ExtentCase{"UnmappedCornersStayOut", 2, 1, {{0, 0, 1, 1}, {1, 0, 50, -50, false}}, 10, 0, 1, 0, 1, 10, 10},
    ExtentCase{"NoHitGivesAnEmptyPrint", 3, 3, {{1, 1, 7, 7, false}}, 10, 0, 0, 0, 0, 0, 0}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(Painter, CornerPixelRoundsEachProductOnItsOwn)
{
  // At 4 px per unit: MinU * 4 = -2.5 and MaxV * 4 = 2.5 both round to even.
  HandMapping m = MakeMapping(2, 1, {{0, 0, -0.625, 0.625}, {1, 0, 0.625, -0.625}, {2, 0, 0.875, -0.875}});
  // Corner (2, 0) is in the last column and stays out of the extent, which is -0.625..0.625 both
  // ways, so 1.25 * 4 = 5 pixels each way.
  tDotPainter painter(m.get(), 4);
  ASSERT_EQ(painter.BmpWidth, 5);
  ASSERT_EQ(painter.BmpHeight, 5);
  // x counts from Round(MinU * Res) and y counts down from Round(MaxV * Res), so corner (0, 0),
  // which holds both extremes, lands on pixel (0, 0).
  EXPECT_EQ(painter.CornerPixel(0, 0), (TPoint{0, 0})) << "u = MinU, v = MaxV";
  // Round(2.5) - Round(-2.5) = 4, not Round(5): the far corner lands inside.
  EXPECT_EQ(painter.CornerPixel(1, 0), (TPoint{4, 4}));
  // Round(3.5) - Round(-2.5) = 6: just past the last column.
  EXPECT_EQ(painter.CornerPixel(2, 0), (TPoint{6, 6}));
}

// Corner point (x, y) takes picture pixel (x, H - 1 - y); with H = 3, corner row 0 reads picture
// row 2.
TEST(Painter, PictureColourTurnsThePictureUpsideDown)
{
  const TBitmap picture = ArtBitmap({"RG", "BK", "YC"});
  HandMapping m(picture);
  m.Map(0, 0, 1, 1);
  tDotPainter painter(m.get(), 1);
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 3; ++y)
      EXPECT_EQ(painter.PictureColour(x, y), picture.Pixel(x, 2 - y)) << "corner point " << x << ", " << y;
}

// A painter whose bitmap is w x h at 10 px per unit, for the quad fill; m maps a 1 x 1 picture.
std::unique_ptr<tPainter> BlankPrint(HandMapping& m, int w, int h)
{
  // Only corner (0, 0) counts for a 1 x 1 picture, so the extent is -w/10..0 by 0..h/10 and the
  // print is exactly w x h pixels at 10 per unit.
  m.Map(0, 0, -w / 10.0L, h / 10.0L);
  auto painter = std::make_unique<tDotPainter>(m.get(), 10);
  EXPECT_EQ(painter->BmpWidth, w);
  EXPECT_EQ(painter->BmpHeight, h);
  return painter;
}

struct QuadCase {
  const char* name;
  int w, h;
  std::vector<std::pair<TPoint, char>> drawn;  // the corners the caller drew
  // The four corners as x, y pairs in drawing order, passed to FillQuad unchanged.
  int q[8];
  std::vector<std::string> expected;
};

class FillQuad : public testing::TestWithParam<QuadCase> {};

// Only the corners in drawn are set beforehand; FillQuad reads them back and fills the pixels
// between them with blends.
TEST_P(FillQuad, WritesExactlyTheseBlends)
{
  const QuadCase& c = GetParam();
  HandMapping m(ArtBitmap({"."}));
  auto painter = BlankPrint(m, c.w, c.h);
  for (const auto& [p, colour] : c.drawn)
    painter->Bitmap->SetPixel(p.x, p.y, Legend().at(colour));
  painter->FillQuad(c.q[0], c.q[1], c.q[2], c.q[3], c.q[4], c.q[5], c.q[6], c.q[7]);
  EXPECT_EQ(Art(*painter->Bitmap), Art(c.expected));
}

// In CornersOutsideCountAsWhite the corners at x = 4 lie past the 4-pixel print and read as white,
// so column 3 blends red with white; in the three torn cases some corners lie 11 pixels apart,
// more than ResU = 10, and only the drawn corners stay.
INSTANTIATE_TEST_SUITE_P(
  Painter, FillQuad,
  testing::Values(
    // Red and blue blend to (127, 0, 127); the centre is the truncated mean of four.
    QuadCase{"TwoByTwoMidpointsAndCentre",
             4,
             4,
             {{{0, 0}, 'R'}, {{0, 2}, 'B'}, {{2, 2}, 'G'}, {{2, 0}, 'K'}},
             {0, 0, 0, 2, 2, 2, 2, 0},
             {"RrK.", "msg.", "BcG.", "...."}},
    QuadCase{"FourByFourRecursesIntoFourSquares",
             6,
             6,
             {{{0, 0}, 'R'}, {{0, 4}, 'R'}, {{4, 4}, 'R'}, {{4, 0}, 'R'}},
             {0, 0, 0, 4, 4, 4, 4, 0},
             {"RRRRR.", "RRRRR.", "RRRRR.", "RRRRR.", "RRRRR.", "......"}},
    QuadCase{"CornersOutsideCountAsWhite",
             4,
             4,
             {{{2, 0}, 'R'}, {{2, 2}, 'R'}},
             {2, 0, 2, 2, 4, 2, 4, 0},
             {"..Rp", "..Rp", "..Rp", "...."}},
    QuadCase{"TooWideDrawsNothing",
             12,
             3,
             {{{0, 0}, 'R'}, {{0, 2}, 'R'}, {{11, 2}, 'R'}, {{11, 0}, 'R'}},
             {0, 0, 0, 2, 11, 2, 11, 0},
             {"R..........R", "............", "R..........R"}},
    QuadCase{"TooHighDrawsNothing",
             3,
             12,
             {{{0, 0}, 'R'}, {{0, 11}, 'R'}, {{2, 11}, 'R'}, {{2, 0}, 'R'}},
             {0, 0, 0, 11, 2, 11, 2, 0},
             {"R.R", "...", "...", "...", "...", "...", "...", "...", "...", "...", "...", "R.R"}},
    QuadCase{"OneUnitDiagonalIsTornToo",
             12,
             12,
             {{{0, 0}, 'R'}, {{0, 2}, 'R'}, {{11, 11}, 'R'}, {{2, 0}, 'R'}},
             {0, 0, 0, 2, 11, 11, 2, 0},
             {"R.R.........", "............", "R...........", "............", "............", "............",
              "............", "............", "............", "............", "............", "...........R"}}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(Painter, FillQuadReadsBackWhatItJustWrote)
{
  HandMapping m(ArtBitmap({"."}));
  auto painter = BlankPrint(m, 6, 6);
  painter->Bitmap->SetPixel(0, 0, Legend().at('R'));
  painter->Bitmap->SetPixel(0, 4, Legend().at('B'));
  painter->Bitmap->SetPixel(4, 4, Legend().at('G'));
  painter->Bitmap->SetPixel(4, 0, Legend().at('K'));
  painter->FillQuad(0, 0, 0, 4, 4, 4, 4, 0);
  // The first sub-quad blends red, the red-blue midpoint (127, 0, 127), the centre
  // (63, 63, 63) and the black-red midpoint (127, 0, 0).
  EXPECT_EQ(painter->Bitmap->Pixel(1, 0), RGBColor(191, 0, 0));
  // The left edge is red (255, 0, 0) and the midpoint (127, 0, 127): (255 + 127) / 2 = 191, 0, 127
  // / 2 = 63.
  EXPECT_EQ(painter->Bitmap->Pixel(0, 1), RGBColor(191, 0, 63));
  // Mean of the four sub-quad corners: (255 + 127 + 63 + 127) / 4 = 143, 63 / 4 = 15, (127 + 63) /
  // 4 = 47, all truncated.
  EXPECT_EQ(painter->Bitmap->Pixel(1, 1), RGBColor(143, 15, 47));
}

TEST(Painter, FillQuadFarOutsideLeavesThePrintAlone)
{
  // Corners near the int limit: the means must not overflow.
  HandMapping m(ArtBitmap({"."}));
  auto painter = BlankPrint(m, 4, 4);
  // Each corner is far outside the 4 x 4 print, so every blend and midpoint is computed from
  // coordinates that would overflow a plain sum of two ints.
  painter->FillQuad(INT_MAX - 4, INT_MIN + 4, INT_MAX - 4, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MIN + 4);
  // The (0, 0) corner lies on the print and is white like the outside corners, so any blend
  // written there is white too; the check is that nothing else is painted.
  painter->FillQuad(-4, -4, -4, 0, 0, 0, 0, -4);
  EXPECT_EQ(Art(*painter->Bitmap), Art({"....", "....", "....", "...."}));
}

TEST(Painter, FillQuadWithinOneUnitIsDrawn)
{
  // Exactly ResU pixels apart is still within the guard.
  HandMapping m(ArtBitmap({"."}));
  // Corners 10 pixels apart on an 11-pixel-wide print at ResU = 10, so the span equals the guard
  // instead of exceeding it.
  auto painter = BlankPrint(m, 11, 3);
  for (const TPoint p : {TPoint{0, 0}, TPoint{0, 2}, TPoint{10, 2}, TPoint{10, 0}})
    painter->Bitmap->SetPixel(p.x, p.y, Legend().at('R'));
  painter->FillQuad(0, 0, 0, 2, 10, 2, 10, 0);
  // Every edge midpoint, the centre and a pixel from a deeper level of the subdivision all come
  // out red.
  for (const TPoint p : {TPoint{0, 1}, TPoint{5, 2}, TPoint{10, 1}, TPoint{5, 0}, TPoint{5, 1}, TPoint{2, 1}})
    EXPECT_EQ(painter->Bitmap->Pixel(p.x, p.y), Legend().at('R')) << p.x << ", " << p.y;
}

TEST(Painter, ResolutionMustBeAboveZero)
{
  // Zero, negative zero, negative, NaN and infinity all fail, so the check must reject non-finite
  // values as well as values not above zero.
  for (const Ext dpi : {0.0L, -72.0L, -0.0L, Ext(NAN), Ext(INFINITY)}) {
    EXPECT_THROW(CheckResolution(dpi), EUserError) << double(dpi);
    EXPECT_THROW(ResolutionFromDpi(dpi), EUserError) << double(dpi);
  }
  try {
    CheckResolution(-72);
    FAIL() << "no error";
  } catch (const EUserError& e) {
    // The error message quotes the bad value so the user sees what was refused.
    EXPECT_TRUE(e.Message.contains(QStringLiteral("-72"))) << e.Message.toStdString();
  }
  EXPECT_THROW(ResolutionFromDpi(1e-4000L), EUserError) << "too small to be stored";
  // Dots per inch times 1/2.54 inches per centimetre gives pixels per centimetre, rounded to
  // Scalar precision; 72 dpi gives about 28.35.
  EXPECT_EQ(Ext(ResolutionFromDpi(72)), Ext(Scalar(72 * 0.39370078740157480316L)));
  EXPECT_NEAR(double(Ext(ResolutionFromDpi(72))), 28.3464566929, 1e-9);

  HandMapping m = MakeMapping(1, 1, {{0, 0, 1, 1}});
  // Every painter kind checks the resolution on construction, and MakePainter refuses a null
  // mapping as a user error too.
  for (const Ext res : {0.0L, -10.0L})
    for (int kind = 0; kind < 3; ++kind)
      EXPECT_THROW((void)MakePainter(kind, m.get(), res), EUserError) << double(res);
  EXPECT_THROW((void)MakePainter(0, nullptr, 10), EUserError);
}

TEST(Painter, APrintTooLargeIsRefused)
{
  // Wider than any bitmap can be, and more pixels than one may hold.
  for (const Ext far : {1e7L, 1e30L}) {
    HandMapping wide = MakeMapping(1, 1, {{0, 0, far, 0}});
    // 1e7 units at 1000 pixels per unit is 1e10 pixels, past the int range of a bitmap width.
    EXPECT_THROW(tDotPainter(wide.get(), 1000), EUserError) << double(far);
  }
  HandMapping big = MakeMapping(1, 1, {{0, 0, 1e5, 1e5}});
  // 1e5 units at 1000 pixels per unit is 1e8 pixels each way, each side within int but 1e16 pixels
  // in all.
  EXPECT_THROW(tDotPainter(big.get(), 1000), EUserError);
}

TEST(Painter, MakePainterByItemIndex)
{
  HandMapping m = MakeMapping(1, 1, {{0, 0, 1, 1}});
  const struct {
    int index;
    const char* kind;
  } cases[] = {{0, "plasma"}, {1, "rect"}, {2, "dot"}, {3, "fine"}, {4, "plasma"}, {7, "plasma"}};
  for (const auto& c : cases) {
    std::unique_ptr<tPainter> p(MakePainter(c.index, m.get(), 10));
    // Identified by dynamic_cast in this order; a painter of none of the four kinds shows as "?".
    const std::string kind = dynamic_cast<tPlasmaPainter*>(p.get()) ? "plasma"
                             : dynamic_cast<tRectPainter*>(p.get()) ? "rect"
                             : dynamic_cast<tDotPainter*>(p.get())  ? "dot"
                             : dynamic_cast<tFinePainter*>(p.get()) ? "fine"
                                                                    : "?";
    EXPECT_EQ(kind, c.kind) << "item index " << c.index;
    EXPECT_EQ(p->Anamorph, m.get());
    EXPECT_EQ(Ext(p->ResU), 10);
  }
}

// The one list of painters the drawing options, the command line and the sheet read.
TEST(PainterTable, EachRowMakesItsPainterAndKnowsItAgain)
{
  HandMapping m = MakeMapping(1, 1, {{0, 0, 1, 1}});
  const struct {
    int index;
    const char* caption;
    const char* name;
  } expected[] = {{0, "Plasma", "plasma"}, {1, "Rectangl", "rect"}, {2, "Point", "point"}, {3, "Fine", "fine"}};
  // The table has exactly the four rows below, in index order.
  ASSERT_EQ(Painters().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const PainterKind& row = Painters()[i];
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(row.Index, expected[i].index);
    EXPECT_STREQ(row.Caption, expected[i].caption);
    EXPECT_STREQ(row.Name, expected[i].name);
    // PainterCaptions lists the captions in table order, so a row's position there is its item
    // index.
    EXPECT_EQ(PainterCaptions().value(int(i)), QLatin1String(expected[i].caption));
    // FindPainter returns the table row itself, not a copy, so pointers can be compared.
    EXPECT_EQ(FindPainter(QLatin1String(row.Name)), &row);
    const std::unique_ptr<tPainter> made = MakePainter(row.Index, m.get(), 10);
    EXPECT_EQ(&PainterKindOf(*made), &row) << "a print names the painter that made it";
    // Made is true only for the row that made the painter, so no two rows claim the same print.
    for (const PainterKind& other : Painters())
      EXPECT_EQ(other.Made(*made), &other == &row) << other.Name;
  }
  // The names joined with commas and a final "or", for messages listing the choices.
  EXPECT_EQ(PainterNameList(), QStringLiteral("plasma, rect, point or fine"));
}

TEST(PainterTable, UnknownNamesFindNoPainter)
{
  // Names match exactly and by case: a caption, another spelling, surrounding spaces or an index
  // number finds nothing.
  for (const char* name : {"", "Plasma", "dot", "rectangle", " plasma", "fine ", "4"})
    EXPECT_EQ(FindPainter(QString::fromLatin1(name)), nullptr) << '"' << name << '"';
}

TEST(Painter, SizeMessageGivesThePaperExtent)
{
  // Kept so the process-wide separator can be restored after the cases change it.
  const QChar separator = DecimalSeparator();
  const struct {
    const char* name;
    std::vector<Corner> corners;
    QChar separator;
    QString expected;
  } cases[] = {
    {"five by three", {{0, 0, 2, 1}, {0, 1, 5, 3}}, QLatin1Char('.'), QStringLiteral("Width  5 cm\rHeight3 cm")},
    {"comma", {{0, 0, -2.5, 0.75}}, QLatin1Char(','), QStringLiteral("Width  2,5 cm\rHeight0,75 cm")},
    {"no hit", {}, QLatin1Char('.'), QStringLiteral("Width  0 cm\rHeight0 cm")},
  };
  for (const auto& c : cases) {
    // The size message uses the current decimal separator, so each case sets its own.
    SetDecimalSeparator(c.separator);
    HandMapping m = MakeMapping(1, 2, c.corners);
    // With W = 1 and H = 2 only corners (0, 0) and (0, 1) count; in the first case they give u
    // over 0..5 and v over 0..3, so 5 by 3 cm whatever the resolution.
    tPlasmaPainter painter(m.get(), 7);
    EXPECT_EQ(SizeMessage(painter).toStdString(), c.expected.toStdString()) << c.name;
  }
  // Restored so later tests see the separator they started with.
  SetDecimalSeparator(separator);

  // Not the bitmap size over the resolution: 0.375 units at 4 px round to 2 px.
  HandMapping m = MakeMapping(1, 1, {{0, 0, 0.375, 0}});
  tDotPainter painter(m.get(), 4);
  EXPECT_EQ(painter.BmpWidth, 2);
  // 0.375 * 4 = 1.5 rounds to 2 pixels, and 2 / 4 would give 0.5; the printed width comes from the
  // extent, 0.375.
  EXPECT_EQ(PrintWidth(painter), 0.375L);
  EXPECT_EQ(PrintHeight(painter), 0);
}

TEST(Painter, CopyToDrawsTheBitmapAtTheTopLeft)
{
  const TBitmap picture = ArtBitmap({"RG", "BK"});
  HandMapping m(picture);
  // Corner rows at v = 0.25, 0.5 and 0.75 and columns at u = -0.75, -0.5 and -0.25, two pixels
  // apart at 8 px per unit.
  m.Grid(2, 2, -0.75, 0.25, 0.25, 0.25);  // a 6 x 4 print at 8 px per unit
  tRectPainter painter(m.get(), 8);
  painter.Paint();
  TBitmap target;
  // The target is two columns and one row larger than the print, so the yellow border shows where
  // the copy ends.
  target.SetSize(8, 5);
  target.Canvas().SetBrushColor(Legend().at('Y'));
  target.Canvas().FillRect(0, 0, 8, 5);
  painter.CopyTo(target.Canvas());
  // The 6 x 4 print fills the top-left corner, white pixels included, and the rest of the target
  // stays yellow.
  EXPECT_EQ(Art(target), Art({"RRGGG.YY", "BBKKK.YY", "BBKKK.YY", "......YY", "YYYYYYYY"}));
}

// Records each progress call as text, in order; SetPosition throws at stopAt to stop a paint part
// way.
class RecordingProgress : public IProgress {
public:
  void Show() override { events << QStringLiteral("show"); }
  void Hide() override { events << QStringLiteral("hide"); }
  void SetMax(int max) override { events << QStringLiteral("max %1").arg(max); }
  void SetPosition(int position) override
  {
    events << QStringLiteral("%1").arg(position);
    // Thrown after the position is recorded, so the stopping position shows in the events.
    if (position == stopAt)
      throw EUserError(QStringLiteral("stopped"));
  }
  QStringList events;
  int stopAt = -1;
};

struct ProgressInstalled {
  // Installs a service set in which only the progress slot is filled; the destructor resets it so
  // each case starts with none installed.
  explicit ProgressInstalled(IProgress* progress) { InstallServices({nullptr, nullptr, nullptr, progress}); }
  ~ProgressInstalled() { ResetServices(); }
};

TEST(Painter, ProgressShowsTheColumnsDone)
{
  // Plasma loops over columns 0..W - 2, rectangles over 0..W - 1, dots over 0..W.
  const struct {
    int kind;
    int stopAt;
    const char* expected;
  } cases[] = {
    {0, -1, "show,max 3,0,1,hide"}, {1, -1, "show,max 3,0,1,2,hide"}, {2, -1, "show,max 3,0,1,2,3,hide"},
    {0, 0, "show,max 3,0,hide"},    {1, 1, "show,max 3,0,1,hide"},    {2, 2, "show,max 3,0,1,2,hide"},
  };
  // With one thread the columns are reported one by one in order, so the event strings are exact.
  const ThreadsScope oneThread(1);  // one position per column, in order
  for (const auto& c : cases) {
    RecordingProgress progress;
    progress.stopAt = c.stopAt;
    ProgressInstalled installed(&progress);
    HandMapping m(ArtBitmap({"RGB", "KYC"}));
    m.Grid(3, 2, -1, 0.25, 0.25, 0.25);
    std::unique_ptr<tPainter> painter(MakePainter(c.kind, m.get(), 8));
    // The throw from SetPosition leaves Paint as an EUserError; the expected strings still end in
    // "hide", so Paint hides the progress on the way out.
    if (c.stopAt >= 0)
      EXPECT_THROW(painter->Paint(), EUserError);
    else
      painter->Paint();
    // "max 3" is the picture width for every painter; only the last column reported differs
    // between them.
    EXPECT_EQ(progress.events.join(QLatin1Char(',')).toStdString(), c.expected)
      << "painter " << c.kind << " stopping at " << c.stopAt;
  }
}

}  // namespace
