// The fine painter beside the rectangle painter on the cylinder example at 300 DPI,
// one core. Items are print pixels. peak_MB is the process's peak after the case
// (meaningful with --benchmark_filter choosing one case per run).

#include "anamorphosis/Anamorphosis.h"
#include "scene/View.h"
#include "painters/FinePainter.h"
#include "painters/Painter.h"
#include "painters/PainterTable.h"
#include "app/SceneFile.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

namespace {

double PeakRssMB()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The example, calculated once.
tAnamorph& Cylinder()
{
  static TBitmap canvas;
  static std::unique_ptr<tView> view;
  if (!view) {
    canvas.SetSize(SideViewWidth, SideViewHeight);
    view = std::make_unique<tView>(&canvas.Canvas(), 0.0L, 0.0L, StartZoom, SideViewWidth, SideViewHeight);
    OpenScene(*view, QStringLiteral(CATOPTRIC_SOURCE_DIR "/examples/cylinder-mirror.json"));
    static_cast<tAnamorph*>(view->Anamorph)->Calculate();
  }
  return *static_cast<tAnamorph*>(view->Anamorph);
}

void BM_Cylinder300(benchmark::State& state)
{
  tAnamorph& a = Cylinder();
  const double before = PeakRssMB();
  const Scalar resolution = ResolutionFromDpi(300);
  std::int64_t pixels = 0;
  double bitmapMB = 0;
  for (auto _ : state) {
    std::unique_ptr<tPainter> painter(MakePainter(int(state.range(0)), &a, resolution));
    painter->Paint();
    pixels = std::int64_t(painter->BmpWidth) * painter->BmpHeight;
    bitmapMB = double(painter->Bitmap->Image().sizeInBytes()) / (1024.0 * 1024.0);
    benchmark::DoNotOptimize(painter->Bitmap->Image().constBits());
  }
  state.SetItemsProcessed(state.iterations() * pixels);
  state.counters["bitmap_MB"] = bitmapMB;
  state.counters["picture_MB"] = double(a.FullResolution().Image().sizeInBytes()) / (1024.0 * 1024.0);
  state.counters["peak_growth_MB"] = PeakRssMB() - before;
  state.counters["peak_MB"] = PeakRssMB();
}

}  // namespace

// 1: rectangle, 3: fine.
BENCHMARK(BM_Cylinder300)->ArgName("painter")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
