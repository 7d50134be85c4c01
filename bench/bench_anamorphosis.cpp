#include "anamorphosis/Anamorphosis.h"
#include "objects/Camera.h"
#include "objects/Cylinder.h"
#include "objects/Plane.h"
#include "objects/Sphere.h"
#include "scene/View.h"

#include "bench_threads.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

// Counts every allocation of the program, so the benchmarks can show that a
// calculation allocates nothing per ray.
static std::atomic<long> g_allocations{0};

void* operator new(std::size_t size)
{
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

static_assert(sizeof(tAnamorph) < 16 * 1024 * 1024, "one anamorphosis must stay under 16 MB");

namespace {

// A camera above and in front of the mirror, looking down at it; the paper is the default plane.
struct Scene {
  explicit Scene(tRayObject* mirror, int anaType, Ext index)
    : camera(Vec(0, -6, 4), Vec(0, 5, -2.5L), XVec, NullVec), mirror(mirror), paper(NullVec, ZVec)
  {
    TBitmap picture;
    picture.SetSize(MaxPictureSize, MaxPictureSize);
    ana = std::make_unique<tAnamorph>(&camera, mirror, &paper, picture, anaType, index);
  }
  tcamera camera;
  std::unique_ptr<tRayObject> mirror;
  tPlane paper;
  std::unique_ptr<tAnamorph> ana;
};

void RunCalculate(benchmark::State& state, Scene& scene, const char* key)
{
  ThreadsCase threads(state, key, int(state.range(0)));
  long allocations = 0;
  threads.Start();
  for (auto _ : state) {
    const long before = g_allocations;
    scene.ana->Calculate();
    allocations = g_allocations - before;
    benchmark::DoNotOptimize(scene.ana->MapU[500][500]);
  }
  threads.Finish();
  int hits = 0;
  for (int x = 0; x <= MaxPictureSize; ++x)
    for (int y = 0; y <= MaxPictureSize; ++y)
      hits += scene.ana->MapHit[x][y];
  state.SetItemsProcessed(state.iterations() * std::int64_t(MapPoints) * MapPoints);
  state.counters["allocations"] = double(allocations);
  state.counters["paper_hits"] = hits;
  state.counters["object_MB"] = double(sizeof(tAnamorph)) / (1024 * 1024);
}

// 1001 x 1001 corner points reflected by an upright cylinder onto the plane.
void BM_CalculateCylinderReflection(benchmark::State& state)
{
  Scene scene(new tCyl(Vec(0, 0, 0), 1.0L), 1, 1.0L);
  RunCalculate(state, scene, "cylinder");
}
BENCHMARK(BM_CalculateCylinderReflection)
  ->ArgName("threads")
  ->Arg(1)
  ->Arg(0)
  ->UseRealTime()
  ->Unit(benchmark::kMillisecond);

// 1001 x 1001 corner points refracted through a glass sphere onto the plane.
void BM_CalculateSphereRefraction(benchmark::State& state)
{
  Scene scene(new tSphere(Vec(0, 0, 1.5L), 1.5L), 0, 1.5L);
  RunCalculate(state, scene, "sphere");
}
BENCHMARK(BM_CalculateSphereRefraction)
  ->ArgName("threads")
  ->Arg(1)
  ->Arg(0)
  ->UseRealTime()
  ->Unit(benchmark::kMillisecond);

// One redraw of the anamorphosis: the refit and the three display rays.
void BM_DrawRefraction(benchmark::State& state)
{
  Scene scene(new tSphere(Vec(0, 0, 1.5L), 1.5L), 0, 1.5L);
  TBitmap canvas;
  canvas.SetSize(SideViewWidth, SideViewHeight);
  tViewOpt view;
  view.Zoom = StartZoom;
  view.Canvas = &canvas.Canvas();
  view.Width = SideViewWidth;
  view.Height = SideViewHeight;
  scene.ana->ViewOpt = &view;
  long allocations = 0;
  for (auto _ : state) {
    const long before = g_allocations;
    scene.ana->Draw();
    allocations = g_allocations - before;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["allocations"] = double(allocations);
}
BENCHMARK(BM_DrawRefraction)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
