// The 3-D view of the example scenes, pinned bit for bit: with the print and with the
// picture's grid, from the overview and from the eye point, sampled once and 2 x 2
// (adaptively), on one thread and on two. A change to the tracer that moves one pixel
// or one hit shows here.

#include "app/Render.h"
#include "app/SceneFile.h"
#include "app/View3D.h"
#include "scene_fixture.h"
#include "support/paths.h"

#include <cstdint>

namespace {

// FNV-1a over every pixel's colour and what its first ray met.
std::uint64_t FrameHash(const QImage& image, const std::vector<View3DHit>& hits)
{
  std::uint64_t h = 0xcbf29ce484222325ULL;
  const auto add = [&](std::uint8_t byte) { h = (h ^ byte) * 0x100000001b3ULL; };
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      add(std::uint8_t(qRed(c)));
      add(std::uint8_t(qGreen(c)));
      add(std::uint8_t(qBlue(c)));
      add(std::uint8_t(hits[std::size_t(y) * image.width() + x]));
    }
  return h;
}

struct GoldenCase {
  const char* scene;
  bool print;     // the painted print on the paper, else the picture's grid
  bool eye;       // from the eye point, else the overview
  bool twoByTwo;  // adaptive 2 x 2 rays where pixels differ, else one ray per pixel
  std::uint64_t hash;
};

class View3DGolden : public SceneFixture, public testing::WithParamInterface<GoldenCase> {};

TEST_P(View3DGolden, FrameIsTheSameBitForBitOnOneAndTwoThreads)
{
  const GoldenCase& c = GetParam();
  OpenScene(*view, catoptric::test::SourcePath("examples/") + QLatin1String(c.scene));
  auto& a = static_cast<tAnamorph&>(*view->Anamorph);
  a.Calculate();
  std::unique_ptr<tPainter> print;
  PrintPlacement placement{};
  if (c.print) {
    print = PaintPrint(a, 0, 30);
    placement = PrintPlacement::Of(*print);
  }
  const View3DQuality quality{1, c.twoByTwo ? 2 : 1, c.twoByTwo};
  for (const int threads : {1, 2}) {
    View3DScene scene(*view, print ? print->Bitmap.get() : nullptr, print ? &placement : nullptr, threads);
    ASSERT_EQ(scene.Threads(), threads);
    QImage image;
    std::vector<View3DHit> hits;
    ASSERT_TRUE(scene.Render(c.eye ? scene.EyeViewer() : scene.Overview(), 96, 72, quality, image, &hits));
    EXPECT_EQ(FrameHash(image, hits), c.hash)
      << c.scene << " on " << threads << " thread(s): 0x" << std::hex << FrameHash(image, hits);
  }
}

void PrintTo(const GoldenCase& c, std::ostream* os)
{
  *os << c.scene << (c.print ? " print" : " grid") << (c.eye ? " eye" : " overview") << (c.twoByTwo ? " 2x2" : "");
}

INSTANTIATE_TEST_SUITE_P(Examples, View3DGolden,
                         testing::Values(GoldenCase{"cylinder-mirror.json", true, false, false, 0xe5dac5c401db4c98ULL},
                                         GoldenCase{"cylinder-mirror.json", true, true, true, 0xaaff9e8264b6b529ULL},
                                         GoldenCase{"cylinder-mirror.json", false, false, true, 0x0a26e248d229f4c8ULL},
                                         GoldenCase{"cone-mirror.json", true, false, true, 0x379006a21e3a49baULL},
                                         GoldenCase{"cone-mirror.json", true, true, false, 0x770d8debcff704feULL},
                                         GoldenCase{"cone-mirror.json", false, true, false, 0x541364d271ce74a0ULL},
                                         GoldenCase{"glass-sphere.json", true, false, false, 0xaaf42d5e358fc0cdULL},
                                         GoldenCase{"glass-sphere.json", true, true, true, 0x4c049267902d86acULL},
                                         GoldenCase{"glass-sphere.json", false, false, true, 0xe5449207a4628d6aULL}));

}  // namespace
