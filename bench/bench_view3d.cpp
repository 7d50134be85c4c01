#include "app/Render.h"
#include "app/SceneFile.h"
#include "app/View3D.h"
#include "scene/View.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

#ifndef CATOPTRIC_SOURCE_DIR
#define CATOPTRIC_SOURCE_DIR "."
#endif

namespace {

// The cylinder example with its print (plasma, 150 dpi), seen in the overview on two threads.
struct CylinderExample {
  CylinderExample()
  {
    side.SetSize(SideViewWidth, SideViewHeight);
    view = std::make_unique<tView>(&side.Canvas(), 0.0L, 0.0L, StartZoom, SideViewWidth, SideViewHeight);
    OpenScene(*view, QStringLiteral(CATOPTRIC_SOURCE_DIR "/examples/cylinder-mirror.json"));
    auto& a = static_cast<tAnamorph&>(*view->Anamorph);
    a.Calculate();
    print = PaintPrint(a, 0, 150);
    placement = PrintPlacement::Of(*print);
    scene = std::make_unique<View3DScene>(*view, print->Bitmap.get(), &placement, 2);
  }
  TBitmap side;
  std::unique_ptr<tView> view;
  std::unique_ptr<tPainter> print;
  PrintPlacement placement{};
  std::unique_ptr<View3DScene> scene;
};

CylinderExample& Example()
{
  static CylinderExample example;
  return example;
}

void Frame(benchmark::State& state, int width, int height, View3DQuality quality, bool eye)
{
  View3DScene& scene = *Example().scene;
  const View3DViewer viewer = eye ? scene.EyeViewer() : scene.Overview();
  QImage image;
  for (auto _ : state)
    benchmark::DoNotOptimize(scene.Render(viewer, width, height, quality, image));
  state.SetItemsProcessed(state.iterations() * width * height);
}

}  // namespace

// What the window shows while the mouse moves: one ray per pixel at 320 x 240 ...
static void BM_View3DCoarse320(benchmark::State& state) { Frame(state, 320, 240, View3DQuality{1, 1}, state.range(0)); }
BENCHMARK(BM_View3DCoarse320)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ... and when it stops: 960 x 720, 2 x 2 rays where pixels differ from a neighbour (as
// the window does), and 2 x 2 rays in every pixel.
static void BM_View3DFine960(benchmark::State& state)
{
  Frame(state, 960, 720, View3DQuality{1, 2, true}, state.range(0));
}
BENCHMARK(BM_View3DFine960)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

static void BM_View3DFull960(benchmark::State& state)
{
  Frame(state, 960, 720, View3DQuality{1, 2, false}, state.range(0));
}
BENCHMARK(BM_View3DFull960)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
