// Golden prints: a hash of every painter's print of the three examples, pinned so that
// reworking a painter's code cannot change its bits unnoticed. Each print is the same
// on one thread and on two.

#include "app/Render.h"
#include "app/SceneFile.h"
#include "scene_fixture.h"
#include "support/paths.h"
#include "support/threads.h"

#include <cstdint>

namespace {

constexpr Ext GoldenDpi = 60;

// FNV-1a over the size and the red, green and blue of every pixel, row by row.
std::uint64_t PrintHash(const TBitmap& print)
{
  std::uint64_t h = 1469598103934665603ull;
  const auto add = [&h](std::uint32_t byte) {
    h ^= byte & 0xffu;
    h *= 1099511628211ull;
  };
  const QImage& image = print.Image();
  for (const int v : {image.width(), image.height()})
    for (int k = 0; k < 4; ++k)
      add(std::uint32_t(v) >> (8 * k));
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      for (const int shift : {16, 8, 0})
        add(line[x] >> shift);
  }
  return h;
}

struct GoldenCase {
  const char* file;
  std::uint64_t hash[4];  // by painter item index: plasma, rectangle, point, fine
};

class GoldenPrints : public SceneFixture {};

TEST_F(GoldenPrints, EveryPainterPaintsTheExamplesAsPinned)
{
  const GoldenCase cases[] = {
    {"cylinder-mirror.json",
     {0x813baff41384faabull, 0xad648301bb5110d5ull, 0xfcfda7d0b42268d2ull, 0xce7f22e28a40ed9eull}},
    {"cone-mirror.json", {0xdf73848ebfdfb4f1ull, 0xa0c07119f2071b65ull, 0x4df47b20b69a9e64ull, 0xa8ca7fb9ca96fe1dull}},
    {"glass-sphere.json", {0x702fb994c873cd6dull, 0x9f9e7c4816abfa8dull, 0x4284363c9fd7eb50ull, 0xaab770bb728515ecull}},
  };
  for (const GoldenCase& c : cases) {
    view = NewView();
    OpenScene(*view, catoptric::test::SourcePath("examples/") + QLatin1String(c.file));
    auto& a = static_cast<tAnamorph&>(*view->Anamorph);
    a.Calculate();
    for (int painter = 0; painter < 4; ++painter)
      for (const int threads : {1, 2}) {
        SCOPED_TRACE(testing::Message() << c.file << ", painter " << painter << ", " << threads << " threads");
        const ThreadsScope scope(threads);
        const std::unique_ptr<tPainter> p = PaintPrint(a, painter, GoldenDpi);
        const std::uint64_t h = PrintHash(*p->Bitmap);
        EXPECT_EQ(h, c.hash[painter]) << "0x" << std::hex << h << "ull";
      }
  }
}

}  // namespace
