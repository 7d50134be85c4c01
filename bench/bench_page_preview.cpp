// The main window's page preview after a change: the reduced grid traced, its print
// painted, the pages planned and drawn. It must take well under 100 ms on two cores.

#include "anamorphosis/Anamorphosis.h"
#include "app/PagePreview.h"
#include "app/SceneFile.h"
#include "objects/Camera.h"
#include "platform/Parallel.h"
#include "scene/View.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>

#ifndef CATOPTRIC_SOURCE_DIR
#define CATOPTRIC_SOURCE_DIR "."
#endif

namespace {

const char* const kExamples[] = {"cylinder-mirror.json", "cone-mirror.json", "glass-sphere.json"};
constexpr int kPaneWidth = 240, kPaneHeight = 300;  // the pane's page area at its first size

struct Example {
  explicit Example(const char* name)
  {
    side.SetSize(SideViewWidth, SideViewHeight);
    view = std::make_unique<tView>(&side.Canvas(), 0.0L, 0.0L, StartZoom, SideViewWidth, SideViewHeight);
    OpenScene(*view, QStringLiteral(CATOPTRIC_SOURCE_DIR "/examples/") + QLatin1String(name));
  }
  tAnamorph& Anamorph() const { return static_cast<tAnamorph&>(*view->Anamorph); }
  TBitmap side;
  std::unique_ptr<tView> view;
};

// One update as the pane makes it, the camera moved a little each time as a drag moves it;
// cold: a new maker each time, so the picture is scaled down again (the first update after
// a picture is loaded).
void Update(benchmark::State& state, bool cold)
{
  SetThreadCount(int(state.range(1)));
  const Example example(kExamples[state.range(0)]);
  tAnamorph& a = example.Anamorph();
  const PageSetup setup;
  auto maker = std::make_unique<tPagePreviewMaker>();
  QImage image(kPaneWidth, kPaneHeight, QImage::Format_RGB32);
  const tVector eye = a.Camera->EyePoint;
  int pages = 0, step = 0;
  for (auto _ : state) {
    a.Camera->EyePoint.z = Ext(eye.z) + 0.01L * (step++ % 10);
    if (cold)
      maker = std::make_unique<tPagePreviewMaker>();
    const PagePreview preview = maker->Make(a, setup, SheetInfo{});
    DrawPreview(image, preview, setup);
    pages = preview.Pages();
  }
  a.Camera->EyePoint = eye;
  state.counters["pages"] = pages;
  state.SetLabel(kExamples[state.range(0)]);
  SetThreadCount(0);
}

}  // namespace

static void BM_PagePreviewUpdate(benchmark::State& state) { Update(state, false); }
BENCHMARK(BM_PagePreviewUpdate)
  ->ArgNames({"example", "threads"})
  ->ArgsProduct({{0, 1, 2}, {2}})
  ->UseRealTime()
  ->Unit(benchmark::kMillisecond);

static void BM_PagePreviewNewPicture(benchmark::State& state) { Update(state, true); }
BENCHMARK(BM_PagePreviewNewPicture)
  ->ArgNames({"example", "threads"})
  ->ArgsProduct({{0, 1, 2}, {2}})
  ->UseRealTime()
  ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
  // Text on the pages needs fonts, and so a GUI application; no screen is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
