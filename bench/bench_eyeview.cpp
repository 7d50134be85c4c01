/*
 * Builds a cylinder-mirror scene around a synthetic 1000 x 1000 picture, calculates its mapping
 * and paints its print once, then times only the eye-view simulation of that print. The cases
 * cross samples 1 and 2 with threads 1 and 0, one thread first, so ThreadsCase, keyed by the
 * sample count, can report each all-thread case's speed-up over the one-thread case with the same
 * samples.
 */
#include "app/EyeView.h"
#include "app/Render.h"
#include "objects/Camera.h"
#include "objects/Cylinder.h"
#include "objects/Plane.h"

#include "bench_threads.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

// The eye view of a 1000 x 1000 picture in a cylinder mirror, 2 x 2 rays per pixel.
static void BM_EyeViewCylinder(benchmark::State& state)
{
  tcamera camera(Vec(0, -9, 7), Vec(0, 1, -0.62L), XVec, NullVec);
  tCyl mirror(NullVec, 1.5L);
  tPlane paper(NullVec, ZVec);
  TBitmap picture;
  picture.SetSize(1000, 1000);
  for (int y = 0; y < 1000; ++y)
    for (int x = 0; x < 1000; ++x)
      picture.SetPixel(x, y, RGBColor(x % 256, y % 256, (x + y) % 256));
  auto a = std::make_unique<tAnamorph>(&camera, &mirror, &paper, picture, 1, 1.0L);
  a->Calculate();
  // Painter 1 (the rectangle painter) at 150 DPI, made once outside the timed loop.
  const std::unique_ptr<tPainter> print = PaintPrint(*a, 1, 150);
  const int samples = int(state.range(0));
  ThreadsCase threads(state, std::to_string(samples), int(state.range(1)));
  threads.Start();
  for (auto _ : state) {
    const EyeViewResult r = SimulateEyeView(*a, *print->Bitmap, PrintPlacement::Of(*print), samples);
    benchmark::DoNotOptimize(r.Covered);
    state.counters["coverage"] = r.Coverage;
    state.counters["psnr_dB"] = r.Psnr;
  }
  threads.Finish();
  // Items are the picture's 1000 x 1000 pixels, one million per simulation.
  state.SetItemsProcessed(state.iterations() * 1000000LL);
}
BENCHMARK(BM_EyeViewCylinder)
  ->ArgNames({"samples", "threads"})
  ->ArgsProduct({{1, 2}, {1, 0}})
  ->UseRealTime()
  ->Unit(benchmark::kMillisecond)
  ->Iterations(2);

BENCHMARK_MAIN();
