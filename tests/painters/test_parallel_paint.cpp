// Every painter on several threads paints the one-thread print bit for bit: on
// mappings from real mirrors and on hand-made ones whose cells overlap, fold back,
// tear, run far off the print and straddle the bands' edges.

#include "handmade.h"
#include "support/threads.h"

#include "anamorphosis/Anamorphosis.h"
#include "objects/Camera.h"
#include "objects/Cylinder.h"
#include "objects/Plane.h"
#include "objects/Sphere.h"
#include "painters/Painter.h"
#include "painters/PainterTable.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

// A picture whose colour changes from pixel to pixel in every channel, so a sample taken from the
// wrong pixel changes the print.
TBitmap Picture(int w, int h)
{
  TBitmap b;
  b.SetSize(w, h);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      b.SetPixel(x, y, RGBColor((x * 53) & 255, (y * 29) & 255, (x * y + 7) & 255));
  return b;
}

// A named way to make a mapping and the dpi values each painter is tried at on it.
struct MappingCase {
  const char* name;
  std::function<std::unique_ptr<tAnamorph>()> make;
  std::vector<Ext> dpis;
};

// A real scene, calculated on one thread.
struct RealScene {
  RealScene(tRayObject* mirror, tVector eye, tVector direction, int anaType, Ext index, int w, int h)
    : camera(eye, direction, XVec, NullVec), mirror(mirror), paper(NullVec, ZVec)
  {
    // The scene's camera, mirror and paper are members declared before ana, so they exist when the
    // mapping is built from their addresses.
    ana = std::make_unique<tAnamorph>(&camera, mirror, &paper, Picture(w, h), anaType, index);
    // Calculated on one thread, so the mapping is the same whatever thread count the paint is
    // later compared at.
    const ThreadsScope one(1);
    ana->Calculate();
  }
  tcamera camera;
  std::unique_ptr<tRayObject> mirror;
  tPlane paper;
  std::unique_ptr<tAnamorph> ana;
};

// A hand-made mapping filled by f(x, y, u, v) -> hit.
std::unique_ptr<tAnamorph> Hand(int w, int h, const std::function<bool(int, int, Ext&, Ext&)>& f)
{
  // A mapping with no camera, mirror or paper, whose corner points are set directly below.
  auto ana = std::make_unique<tAnamorph>(nullptr, nullptr, nullptr, Picture(w, h), 1, 1.0L);
  // The loops run to w and h inclusive, covering the (w + 1) x (h + 1) corner points, last column
  // and row included.
  for (int x = 0; x <= w; ++x)
    for (int y = 0; y <= h; ++y) {
      // Zeroed first, so f may leave u or v untouched on a miss.
      Ext u = 0, v = 0;
      ana->MapHit[x][y] = f(x, y, u, v);
      ana->MapU[x][y] = u;
      ana->MapV[x][y] = v;
    }
  return ana;
}

class ParallelPaint : public testing::TestWithParam<int> {};

TEST_P(ParallelPaint, SamePrintOnAnyNumberOfThreads)
{
  const int painterIndex = GetParam();
  // Scenes are kept alive with their mapping.
  std::vector<std::unique_ptr<RealScene>> scenes;
  const MappingCase cases[] = {
    {"cylinder, reflection",
     [&] {
       scenes.push_back(
         std::make_unique<RealScene>(new tCyl(NullVec, 1.0L), Vec(0, -8, 6), Vec(0, 1, -0.6L), 1, 1.0L, 90, 70));
       // Only the mapping is moved out; the scene stays in scenes until the test ends.
       return std::move(scenes.back()->ana);
     },
     {40, 150}},
    {"sphere, refraction",
     [&] {
       scenes.push_back(std::make_unique<RealScene>(new tSphere(Vec(0, 0, 1.5L), 1.5L), Vec(0, -2, 8), Vec(0, 2, -6.5L),
                                                    0, 1.5L, 80, 60));
       return std::move(scenes.back()->ana);
     },
     {20, 60}},
    {"folded: the cells overlap, later ones over earlier ones",
     [] {
       // The sine makes u rise and fall along x, so later cells fold back over earlier ones.
       return Hand(60, 50, [](int x, int y, Ext& u, Ext& v) {
         u = 2.0L * std::sin(x * 0.11L) + 0.05L * y;
         v = 1.5L * std::cos(y * 0.13L) + 0.04L * x;
         return true;
       });
     },
     {50, 150}},
    {"tall and narrow: the work counted in bins of several rows",
     [] {
       // Twelve pixels wide by sixty high, so each thread's share of columns is small against the
       // rows.
       return Hand(12, 60, [](int x, int y, Ext& u, Ext& v) {
         u = 0.02L * x + 0.01L * std::sin(y * 0.3L);
         v = 0.5L * y + 0.1L * std::sin(x * 0.7L);
         return true;
       });
     },
     {400}},
    {"jittered, torn, with misses and far corners",
     [] {
       // A fixed seed, so every run builds the same mapping.
       std::mt19937 random(17);
       std::uniform_real_distribution<double> jitter(-0.08, 0.08);
       return Hand(70, 55, [&](int x, int y, Ext& u, Ext& v) {
         u = 0.05L * x + jitter(random);
         v = 0.06L * y + jitter(random);
         // Shifting one corner point by 3 units stretches its four cells far beyond a unit, so
         // they are torn.
         if ((x * 7 + y * 3) % 41 == 0)
           u += 3;  // a torn cell
         if (x == 70 || y == 55) {
           u = x == 70 ? 1e12L : u;  // the last corner points run far off the print
           v = y == 55 ? -3e11L : v;
         }
         // Roughly one corner point in 37 is a miss, (0, 0) among them.
         return (x * 13 + y * 5) % 37 != 0;
       });
     },
     {30, 120, 400}},
  };
  for (const MappingCase& c : cases) {
    const std::unique_ptr<tAnamorph> ana = c.make();
    for (const Ext dpi : c.dpis) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << double(dpi) << " dpi");
      const Scalar resolution = ResolutionFromDpi(dpi);
      {
        // At 1 dpi the resolution is a pixel per 2.54 cm, and PrintWidth and PrintHeight give the
        // paper size, checked before painting at full resolution.
        const std::unique_ptr<tPainter> sizing(MakePainter(painterIndex, ana.get(), ResolutionFromDpi(1)));
        ASSERT_LT(PrintWidth(*sizing) * PrintHeight(*sizing), 2000) << "a print of modest size (cm²)";
      }
      std::unique_ptr<tPainter> single;
      {
        SCOPED_TRACE("one thread");
        const ThreadsScope one(1);
        // The one-thread print is the reference every other thread count is compared with.
        single = MakePainter(painterIndex, ana.get(), resolution);
        single->Paint();
      }
      ASSERT_FALSE(single->Bitmap->Empty());
      // Guards against comparing two blank prints, which would match trivially.
      ASSERT_NE(Art(*single->Bitmap).find_first_not_of(".\n"), std::string::npos) << "something is painted";
      for (const int threads : ComparedThreadCounts) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const ThreadsScope several(threads);
        std::unique_ptr<tPainter> painter(MakePainter(painterIndex, ana.get(), resolution));
        painter->Paint();
        ASSERT_EQ(painter->Bitmap->Image().size(), single->Bitmap->Image().size());
        // Counting differences instead of asserting per pixel gives one failure with a count.
        int differing = 0;
        for (int y = 0; y < painter->BmpHeight; ++y)
          for (int x = 0; x < painter->BmpWidth; ++x)
            differing += painter->Bitmap->Pixel(x, y) != single->Bitmap->Pixel(x, y);
        EXPECT_EQ(differing, 0);
        // The rectangle painter leaves the canvas as it found it.
        EXPECT_EQ(painter->Bitmap->Canvas().BrushColor(), single->Bitmap->Canvas().BrushColor());
        // Checked against the one-thread painter, so threaded painting must leave the canvas pen
        // and brush the same way.
        EXPECT_EQ(painter->Bitmap->Canvas().PenColor(), single->Bitmap->Canvas().PenColor());
      }
    }
  }
}

// The parameter is the painter's item index; each name shows in the test name.
INSTANTIATE_TEST_SUITE_P(EveryPainter, ParallelPaint, testing::Values(0, 1, 2, 3), [](const auto& info) {
  return std::string(info.param == 0 ? "Plasma" : info.param == 1 ? "Rectangle" : info.param == 2 ? "Dot" : "Fine");
});

// Records the progress protocol.
class LogProgress : public IProgress {
public:
  // Show and Hide are logged as -1 and -2, which no column position can be.
  void Show() override { log.push_back(-1); }
  void Hide() override { log.push_back(-2); }
  void SetMax(int m) override { max = m; }
  void SetPosition(int p) override { log.push_back(p); }
  std::vector<int> log;
  int max = 0;
};

// On several threads the progress window still rises to the last column and hides.
TEST(ParallelPaintProgress, RisesAndHides)
{
  LogProgress progress;
  // Installed by hand and reset at the end, so every painter below reports to this log.
  InstallServices(Services{nullptr, nullptr, nullptr, &progress});
  const std::unique_ptr<tAnamorph> ana = Hand(40, 30, [](int x, int y, Ext& u, Ext& v) {
    u = 0.1L * x;
    v = 0.1L * y;
    return true;
  });
  // Plasma reports columns up to W - 2, rectangles up to W - 1 and dots up to W, as in the
  // one-thread progress test.
  const int lastColumn[3] = {40 - 2, 40 - 1, 40};  // plasma, rectangle, dot
  for (int painterIndex = 0; painterIndex < 3; ++painterIndex) {
    SCOPED_TRACE(painterIndex);
    const ThreadsScope several(3);
    progress.log.clear();
    std::unique_ptr<tPainter> painter(MakePainter(painterIndex, ana.get(), ResolutionFromDpi(100)));
    painter->Paint();
    // At least show, one position and hide.
    ASSERT_GE(progress.log.size(), 3u);
    EXPECT_EQ(progress.log.front(), -1);
    EXPECT_EQ(progress.log.back(), -2);
    // The maximum is the picture width, 40, for every painter.
    EXPECT_EQ(progress.max, 40);
    // The entry before the final hide is the last column, so the bar reaches the end.
    EXPECT_EQ(progress.log[progress.log.size() - 2], lastColumn[painterIndex]);
    // From the second position on, each is strictly above the one before, so threads never report
    // a column out of order or twice.
    for (std::size_t i = 2; i + 1 < progress.log.size(); ++i)
      EXPECT_GT(progress.log[i], progress.log[i - 1]);
  }
  ResetServices();
}

}  // namespace
