// The fine painter on the three examples at 300 DPI, on one thread and on two; then how
// well the eye view at 300 DPI sees a test card of 1-px lines and text in the print of
// each painter (the counter psnr_dB): with no mirror (a body of index 1 the eye looks
// straight through) and on the cylinder example.

#include "anamorphosis/Anamorphosis.h"
#include "app/EyeView.h"
#include "app/Render.h"
#include "app/SceneFile.h"
#include "objects/Camera.h"
#include "objects/Plane.h"
#include "objects/Sphere.h"
#include "painters/Painter.h"
#include "painters/PainterTable.h"
#include "scene/View.h"

#include "bench_threads.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

#include <memory>
#include <string>

namespace {

const char* const Examples[] = {"cylinder-mirror.json", "cone-mirror.json", "glass-sphere.json"};

struct Scene {
  TBitmap canvas;
  std::unique_ptr<tView> view;
  tAnamorph& Ana() { return *static_cast<tAnamorph*>(view->Anamorph); }
};

std::unique_ptr<Scene> Open(const char* file)
{
  auto s = std::make_unique<Scene>();
  s->canvas.SetSize(SideViewWidth, SideViewHeight);
  s->view = std::make_unique<tView>(&s->canvas.Canvas(), 0.0L, 0.0L, StartZoom, SideViewWidth, SideViewHeight);
  OpenScene(*s->view, QStringLiteral(CATOPTRIC_SOURCE_DIR "/examples/") + QLatin1String(file));
  return s;
}

tAnamorph& Example(int i)
{
  static std::unique_ptr<Scene> scenes[3];
  if (!scenes[i]) {
    scenes[i] = Open(Examples[i]);
    scenes[i]->Ana().Calculate();
  }
  return scenes[i]->Ana();
}

void BM_FineExamples300(benchmark::State& state)
{
  const int example = int(state.range(0));
  tAnamorph& a = Example(example);
  const Scalar resolution = ResolutionFromDpi(300);
  ThreadsCase threads(state, Examples[example], int(state.range(1)));
  std::int64_t pixels = 0;
  threads.Start();
  for (auto _ : state) {
    std::unique_ptr<tPainter> painter(MakePainter(3, &a, resolution));
    painter->Paint();
    pixels = std::int64_t(painter->BmpWidth) * painter->BmpHeight;
    benchmark::DoNotOptimize(painter->Bitmap->Image().constBits());
  }
  threads.Finish();
  state.SetItemsProcessed(state.iterations() * pixels);
}

// White, with 1-px black lines (alone, in pairs, crossing, slanted), a 1-px checker and text.
TBitmap TestCard()
{
  QImage image(240, 180, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::black, 0));
  for (int i = 0; i < 8; ++i) {
    p.drawLine(10, 10 + 3 * i, 110, 10 + 3 * i);   // lines two pixels apart
    p.drawLine(130 + 3 * i, 10, 130 + 3 * i, 60);  // ... standing
    p.drawLine(10 + 12 * i, 50, 30 + 12 * i, 90);  // slanted
  }
  for (int y = 100; y < 130; ++y)
    for (int x = 10; x < 60; ++x)
      if ((x + y) % 2)
        image.setPixel(x, y, qRgb(0, 0, 0));
  p.setPen(QColor(200, 0, 0));
  p.drawRect(70, 100, 150, 70);
  p.setPen(Qt::black);
  QFont font;
  font.setPixelSize(11);
  p.setFont(font);
  p.drawText(75, 120, QStringLiteral("Catoptric 1-px lines"));
  p.drawText(75, 140, QStringLiteral("and small text: 0123456789"));
  p.end();
  TBitmap card;
  card.Assign(image);
  return card;
}

// The eye looks down through a large body of index 1 onto the paper: what it sees is
// the print itself, undistorted.
struct NoMirror {
  NoMirror() : camera(Vec(0, 0, 14), Vec(0, 0, -1), XVec, NullVec), body(Vec(0, 0, -45), 50), paper(NullVec, ZVec)
  {
    ana = std::make_unique<tAnamorph>(&camera, &body, &paper, TestCard(), atRefraction, 1.0L);
    ana->Calculate();
  }
  tcamera camera;
  tSphere body;
  tPlane paper;
  std::unique_ptr<tAnamorph> ana;
};

void BM_EyePsnrTestCard300(benchmark::State& state)
{
  static NoMirror flat;
  static std::unique_ptr<Scene> cylinder;
  if (!cylinder) {
    cylinder = Open("cylinder-mirror.json");
    cylinder->Ana().SetPicture(TestCard());
    cylinder->Ana().Calculate();
  }
  tAnamorph& a = state.range(0) == 0 ? *flat.ana : cylinder->Ana();
  const int painter = int(state.range(1));
  const PicturePixels pixels = state.range(2) == 1 ? PicturePixels::Smooth : PicturePixels::Sharp;
  double psnr = 0;
  for (auto _ : state) {
    const std::unique_ptr<tPainter> p = PaintPrint(a, painter, 300, pixels);
    psnr = SimulateEyeView(a, *p->Bitmap, PrintPlacement::Of(*p), 2).Psnr;
  }
  state.counters["psnr_dB"] = psnr;
}

}  // namespace

// Examples 0 cylinder, 1 cone, 2 glass sphere; threads 1, then 2.
BENCHMARK(BM_FineExamples300)
  ->ArgNames({"example", "threads"})
  ->ArgsProduct({{0, 1, 2}, {1, 2}})
  ->Unit(benchmark::kMillisecond)
  ->UseRealTime();
// Scene 0 no mirror, 1 cylinder; painter 1 rectangle, 3 fine; picture pixels 0 sharp, 1 smooth.
BENCHMARK(BM_EyePsnrTestCard300)
  ->ArgNames({"scene", "painter", "pixels"})
  ->ArgsProduct({{0, 1}, {1, 3}, {0, 1}})
  ->Iterations(1)
  ->Unit(benchmark::kMillisecond);

// Text on the test card needs the fonts of a GUI application (offscreen will do).
int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
