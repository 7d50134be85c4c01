// The fine painter beside the rectangle painter on the cylinder example at 300 DPI, on
// one thread and on all. Items are print pixels. The fine painter's one-thread case
// reports its processor time over the rectangle painter's one-thread processor time as
// "vs_rectangle" (real times mean little on a busy machine).
// peak_MB is the process's peak after the case (meaningful with --benchmark_filter
// choosing one case per run). Then the picture scaling, 6000 x 4000 to 1000 x 667.

#include "anamorphosis/Anamorphosis.h"
#include "app/SceneFile.h"
#include "painters/FinePainter.h"
#include "painters/Painter.h"
#include "painters/PainterTable.h"
#include "platform/Picture.h"
#include "scene/View.h"

#include "bench_threads.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace {

double PeakRssMB()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Processor time of the calling thread, which does all the work of a one-thread case.
double ThreadSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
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
  const int kind = int(state.range(0));
  std::int64_t pixels = 0;
  double bitmapMB = 0;
  ThreadsCase threads(state, std::to_string(kind), int(state.range(1)));
  threads.Start();
  const double start = ThreadSeconds();
  for (auto _ : state) {
    std::unique_ptr<tPainter> painter(MakePainter(kind, &a, resolution));
    painter->Paint();
    pixels = std::int64_t(painter->BmpWidth) * painter->BmpHeight;
    bitmapMB = double(painter->Bitmap->Image().sizeInBytes()) / (1024.0 * 1024.0);
    benchmark::DoNotOptimize(painter->Bitmap->Image().constBits());
  }
  threads.Finish();
  const double seconds = (ThreadSeconds() - start) / double(state.iterations());
  static double rectangleOneThread = 0;
  if (state.range(1) == 1 && kind == 1)
    rectangleOneThread = seconds;
  if (state.range(1) == 1 && kind == 3 && rectangleOneThread > 0)
    state.counters["vs_rectangle"] = seconds / rectangleOneThread;
  state.SetItemsProcessed(state.iterations() * pixels);
  state.counters["bitmap_MB"] = bitmapMB;
  state.counters["picture_MB"] = double(a.FullResolution().Image().sizeInBytes()) / (1024.0 * 1024.0);
  state.counters["peak_growth_MB"] = PeakRssMB() - before;
  state.counters["peak_MB"] = PeakRssMB();
}

void BM_AreaDownscale(benchmark::State& state)
{
  static const QImage photo = [] {
    QImage image(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        line[x] = qRgb(x & 0xff, y & 0xff, (x ^ y) & 0xff);
    }
    return image;
  }();
  ThreadsCase threads(state, "scale", int(state.range(0)));
  threads.Start();
  for (auto _ : state) {
    const QImage scaled = AreaDownscale(photo, 1000, 667);
    benchmark::DoNotOptimize(scaled.constBits());
  }
  threads.Finish();
  state.SetItemsProcessed(state.iterations() * std::int64_t(photo.width()) * photo.height());
}

}  // namespace

// Painter 1: rectangle, 3: fine; threads 1, then 0 (all).
BENCHMARK(BM_Cylinder300)
  ->ArgNames({"painter", "threads"})
  ->Args({1, 1})
  ->Args({3, 1})
  ->Args({1, 0})
  ->Args({3, 0})
  ->Unit(benchmark::kMillisecond)
  ->UseRealTime();
BENCHMARK(BM_AreaDownscale)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
