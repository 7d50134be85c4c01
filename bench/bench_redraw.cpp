// One redraw of the side view: it runs on every mouse move while an object is
// selected, so a scene of 20 objects with an anamorphosis must redraw in well
// under 5 ms.

#include "anamorphosis/Anamorphosis.h"
#include "objects/Camera.h"
#include "objects/Cone.h"
#include "objects/Cylinder.h"
#include "objects/Ellipsoid.h"
#include "objects/Plane.h"
#include "objects/Sphere.h"
#include "scene/View.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = SideViewWidth;
constexpr int kHeight = SideViewHeight;

struct Scene {
  QImage image{kWidth, kHeight, QImage::Format_RGB32};
  TCanvas canvas{&image};
  tView view{&canvas, 0.0L, 0.0L, StartZoom, kWidth, kHeight};

  Scene()
  {
    auto* camera =
      view.AddObject(std::make_unique<tcamera>(Vec(0.0L, -6.0L, 4.0L), Vec(0.0L, 6.0L, -3.0L), XVec, NullVec));
    auto* mirror = view.AddObject(std::make_unique<tSphere>(Vec(0.0L, 0.0L, 1.0L), 1.0L));
    auto* paper = view.AddObject(std::make_unique<tPlane>(NullVec, ZVec));
    // Seventeen more bodies spread over the view: 20 objects besides the anamorphosis.
    for (int i = 0; i < 17; ++i) {
      const Ext y = -8.0L + i;
      const Ext z = (i % 5) - 2.0L;
      switch (i % 4) {
      case 0: view.AddObject(std::make_unique<tSphere>(Vec(0.0L, y, z), 0.5L)); break;
      case 1: view.AddObject(std::make_unique<tCyl>(Vec(0.0L, y, z), 0.4L)); break;
      case 2: view.AddObject(std::make_unique<tCone>(Vec(0.0L, y, z), 0.5L, 1.0L)); break;
      default: view.AddObject(std::make_unique<tEllips>(Vec(0.0L, y, z), 0.5L, 0.7L, 0.4L)); break;
      }
    }
    TBitmap picture;
    picture.SetSize(64, 48);
    auto ana = std::make_unique<tAnamorph>(camera, mirror, paper, picture, 1, 1.0L);
    ana->FitPixelSize();
    view.SetAnamorph(std::move(ana));
    view.Selected = mirror;
  }
};

void BM_Redraw(benchmark::State& state)
{
  Scene scene;
  for (auto _ : state) {
    scene.view.Redraw();
    benchmark::DoNotOptimize(scene.image.constBits());
  }
}
BENCHMARK(BM_Redraw)->Unit(benchmark::kMicrosecond);

// The full mouse move while dragging a handle: redraw plus the drag preview.
void BM_MouseMoveDrag(benchmark::State& state)
{
  Scene scene;
  scene.view.MouseDown(226, 173);  // the mirror's centre handle
  int x = 0;
  for (auto _ : state) {
    scene.view.MouseMove(200 + (x++ % 50), 170);
    benchmark::DoNotOptimize(scene.image.constBits());
  }
}
BENCHMARK(BM_MouseMoveDrag)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
