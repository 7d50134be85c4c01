// Painting a 1000 x 1000 picture's mapping at 300 DPI with each painter. Items are
// output pixels (the print's width times height); the target is 20 million a second.

#include "anamorphosis/Anamorphosis.h"
#include "painters/Painter.h"
#include "painters/PainterTable.h"

#include "bench_threads.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr int PictureSize = 1000;
constexpr Ext PrintDpi = 300;

// A mildly curved map spanning about 20 x 20 paper units (cm): a grid bent by a
// slow wave in each direction, as a real mirror would bend it.
std::unique_ptr<tAnamorph> CurvedMapping()
{
  TBitmap picture;
  picture.SetSize(PictureSize, PictureSize);
  for (int x = 0; x < PictureSize; ++x)
    for (int y = 0; y < PictureSize; ++y)
      picture.SetPixel(x, y, RGBColor(x % 256, y % 256, (x + y) % 256));
  auto ana = std::make_unique<tAnamorph>(nullptr, nullptr, nullptr, picture, 1, 1.0L);
  for (int x = 0; x <= PictureSize; ++x)
    for (int y = 0; y <= PictureSize; ++y) {
      const Ext s = Ext(x) / PictureSize, t = Ext(y) / PictureSize;
      ana->MapHit[x][y] = true;
      ana->MapU[x][y] = -10 + 20 * s + 0.8L * std::sin(3 * t);
      ana->MapV[x][y] = -10 + 20 * t + 0.8L * std::sin(3 * s);
    }
  return ana;
}

double PeakRssMB()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_Paint(benchmark::State& state)
{
  static const std::unique_ptr<tAnamorph> ana = CurvedMapping();
  static const double peakBefore = PeakRssMB();  // with the mapping, before any painting
  const Scalar resolution = ResolutionFromDpi(Ext(state.range(1)));
  std::int64_t pixels = 0;
  double bitmapMB = 0;
  ThreadsCase threads(state, std::to_string(state.range(0)) + "/" + std::to_string(state.range(1)),
                      int(state.range(2)));
  threads.Start();
  for (auto _ : state) {
    std::unique_ptr<tPainter> painter(MakePainter(int(state.range(0)), ana.get(), resolution));
    painter->Paint();
    pixels = std::int64_t(painter->BmpWidth) * painter->BmpHeight;
    bitmapMB = double(painter->Bitmap->Image().sizeInBytes()) / (1024.0 * 1024.0);
    benchmark::DoNotOptimize(painter->Bitmap->Image().constBits());
  }
  threads.Finish();
  state.SetItemsProcessed(state.iterations() * pixels);
  state.counters["bitmap_MB"] = bitmapMB;
  // What painting added to the process's peak; meaningful when one case runs
  // alone in its process (--benchmark_filter), since the peak only grows.
  state.counters["peak_growth_MB"] = PeakRssMB() - peakBefore;
}

// The painter's set-up alone: the extent over the mapping and the white bitmap.
void BM_Setup(benchmark::State& state)
{
  static const std::unique_ptr<tAnamorph> ana = CurvedMapping();
  const Scalar resolution = ResolutionFromDpi(PrintDpi);
  std::int64_t pixels = 0;
  for (auto _ : state) {
    std::unique_ptr<tPainter> painter(MakePainter(0, ana.get(), resolution));
    pixels = std::int64_t(painter->BmpWidth) * painter->BmpHeight;
    benchmark::DoNotOptimize(painter->Bitmap->Image().constBits());
  }
  state.SetItemsProcessed(state.iterations() * pixels);
}

}  // namespace

BENCHMARK(BM_Setup)->Unit(benchmark::kMillisecond);
// 300 DPI is the target; 30 DPI (a print that stays in the cache) shows the cost per cell.
// Each case on one thread, then on all (threads 0).
BENCHMARK(BM_Paint)
  ->ArgNames({"painter", "dpi", "threads"})
  ->ArgsProduct({{0, 1, 2}, {300}, {1, 0}})
  ->ArgsProduct({{0, 1, 2}, {30}, {1, 0}})
  ->UseRealTime()
  ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
