#include "app/EyeView.h"
#include "app/Render.h"
#include "app/SceneFile.h"
#include "app/View3D.h"
#include "platform/Errors.h"
#include "scene_fixture.h"
#include "support/paths.h"

#include <cmath>
#include <cstdio>

namespace {

class View3DTest : public SceneFixture {
protected:
  tAnamorph& Example(const char* name)
  {
    OpenScene(*view, catoptric::test::SourcePath("examples/%1").arg(QLatin1String(name)));
    auto& a = static_cast<tAnamorph&>(*view->Anamorph);
    a.Calculate();
    return a;
  }

  // A mirror of the given kind standing on the paper plane at (cx, cy), a camera in front.
  tAnamorph& MirrorOnPaper(int kind, Ext cx, Ext cy, Ext radius)
  {
    auto* camera = view->AddObject(std::make_unique<tcamera>(Vec(cx, cy - 9, 7), Vec(0, 1, -0.62L), XVec, NullVec));
    tRayObject* mirror = kind == okCone
                           ? view->AddObject<tRayObject>(std::make_unique<tCone>(Vec(cx, cy, 0), radius, 4))
                           : view->AddObject<tRayObject>(std::make_unique<tCyl>(Vec(cx, cy, 0), radius));
    auto* paper = view->AddObject(std::make_unique<tPlane>(NullVec, ZVec));
    TBitmap picture;
    picture.SetSize(20, 16);
    auto* a = view->SetAnamorph(std::make_unique<tAnamorph>(camera, mirror, paper, picture, 1, 1.0L));
    a->FitPixelSize();
    return *a;
  }

  static double Psnr(const QImage& a, const QImage& b, const TBitmap& mask, int& compared)
  {
    double sum = 0;
    compared = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        if (mask.Pixel(x, y) == EyeViewNoPrint)
          continue;
        const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
        const int d[3] = {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)};
        for (const int k : d)
          sum += double(k) * k;
        ++compared;
      }
    if (compared == 0)
      return 0;
    if (sum == 0)
      return INFINITY;
    return 10 * std::log10(255.0 * 255.0 / (sum / (3.0 * compared)));
  }
};

// From the eye point with the camera's view, the 3-D view shows the print as the eye
// view does: the same optics seen two ways.
TEST_F(View3DTest, FromTheEyePointTheViewAgreesWithTheEyeView)
{
  struct Case {
    const char* scene;
    int painter;
  };
  const Case cases[] = {{"cylinder-mirror.json", 0}, {"cone-mirror.json", 1}, {"glass-sphere.json", 0}};
  for (const Case& c : cases) {
    view = NewView();
    tAnamorph& a = Example(c.scene);
    const std::unique_ptr<tPainter> print = PaintPrint(a, c.painter, 100);
    const PrintPlacement placement = PrintPlacement::Of(*print);
    const EyeViewResult eye = SimulateEyeView(a, *print->Bitmap, placement, 2);
    ASSERT_GT(eye.Coverage, 0.5) << c.scene;

    View3DScene scene(*view, print->Bitmap.get(), &placement);
    ASSERT_TRUE(scene.HasPrint());
    QImage image;
    std::vector<View3DHit> hits;
    const int W = a.Picture->Width(), H = a.Picture->Height();
    ASSERT_TRUE(scene.Render(scene.EyeViewer(), W, H, View3DQuality{1, 2}, image, &hits));
    int compared = 0;
    const double psnr = Psnr(image, eye.View.Image(), eye.View, compared);
    EXPECT_GE(psnr, 30.0) << c.scene;
    std::printf("%s: PSNR %.1f dB over %d pixels\n", c.scene, psnr, compared);
    EXPECT_EQ(compared, eye.Covered) << c.scene;
    // The eye sees the mirror (not the marker of itself) where the eye view sees the print.
    int mirror = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        mirror += eye.View.Pixel(x, y) != EyeViewNoPrint && hits[std::size_t(y) * W + x] == View3DHit::Mirror;
    EXPECT_EQ(mirror, eye.Covered) << c.scene;
  }
}

// A glass cone standing on the paper, seen from about 27 degrees above: every ray
// goes down through the glass and its open base onto the paper. The eye view and
// the 3-D view see the print there alike, and no ray is lost in the glass.
TEST_F(View3DTest, ThroughAGlassConeStandingOnThePaper)
{
  auto* camera = view->AddObject(std::make_unique<tcamera>(Vec(0, -6, 3.06L), Vec(0, 6, -2.06L), XVec, NullVec));
  auto* cone = view->AddObject(std::make_unique<tCone>(NullVec, 1, 2));
  auto* paper = view->AddObject(std::make_unique<tPlane>(NullVec, ZVec));
  constexpr int W = 40, H = 30;
  TBitmap picture;
  picture.SetSize(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      picture.SetPixel(x, y, RGBColor((x * 37) % 256, (y * 53) % 256, ((x / 5 + y / 5) % 2) * 200));
  auto* a = view->SetAnamorph(std::make_unique<tAnamorph>(camera, cone, paper, picture, 0, 1.5L));
  a->Calculate();
  int mapped = 0;
  for (int x = 0; x <= W; ++x)
    for (int y = 0; y <= H; ++y)
      mapped += a->MapHit[x][y];
  ASSERT_EQ(mapped, (W + 1) * (H + 1));

  const std::unique_ptr<tPainter> print = PaintPrint(*a, 0, 100);
  const PrintPlacement placement = PrintPlacement::Of(*print);
  const EyeViewResult eye = SimulateEyeView(*a, *print->Bitmap, placement, 2);
  EXPECT_GT(eye.Coverage, 0.9);

  View3DScene scene(*view, print->Bitmap.get(), &placement);
  QImage image;
  std::vector<View3DHit> hits;
  ASSERT_TRUE(scene.Render(scene.EyeViewer(), W, H, View3DQuality{1, 2}, image, &hits));
  int compared = 0, seen = 0, lost = 0;
  const QRgb lostRgb = qRgb(View3DLostColour & 0xff, (View3DLostColour >> 8) & 0xff, (View3DLostColour >> 16) & 0xff);
  const double psnr = Psnr(image, eye.View.Image(), eye.View, compared);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      seen += eye.View.Pixel(x, y) != EyeViewNoPrint && hits[std::size_t(y) * W + x] == View3DHit::Mirror;
      lost += (image.pixel(x, y) & 0xffffff) == (lostRgb & 0xffffff);
    }
  std::printf("glass cone: PSNR %.1f dB over %d pixels, coverage %.3f\n", psnr, compared, eye.Coverage);
  EXPECT_GE(psnr, 25.0);
  EXPECT_EQ(seen, eye.Covered);
  EXPECT_EQ(lost, 0);
}

// From straight above, the mirror covers the paper exactly where its base circle lies.
TEST_F(View3DTest, FromAboveTheMirrorStandsOnItsBaseCircle)
{
  struct Case {
    int kind;
    bool parallel;
  };
  const Case cases[] = {{okCylinder, true}, {okCone, true}, {okCone, false}};
  constexpr int Side = 160;
  const Ext cx = 0.35L, cy = -0.6L, radius = 1.5L, height = 30;
  for (const Case& c : cases) {
    view = NewView();
    MirrorOnPaper(c.kind, cx, cy, radius);
    View3DScene scene(*view);
    View3DViewer viewer;
    Ext pixelsPerUnit;
    if (c.parallel) {
      viewer.From = Vec(cx, cy, height);
      viewer.Forward = Vec(0, 0, -1);
      viewer.Right = XVec;
      viewer.Up = YVec;
      viewer.HalfHeight = 4;
      viewer.Parallel = true;
      pixelsPerUnit = Side / 8.0L;
    } else {
      viewer = View3DViewer::LookAt(Vec(cx, cy, height), Vec(cx, cy, 0), 20, YVec);
      // The paper lies `height` below the eye; the picture plane at distance 1.
      pixelsPerUnit = Side / (2 * Ext(viewer.HalfHeight) * height);
    }
    QImage image;
    std::vector<View3DHit> hits;
    ASSERT_TRUE(scene.Render(viewer, Side, Side, View3DQuality{}, image, &hits));
    const auto mirrorAt = [&](int x, int y) { return hits[std::size_t(y) * Side + x] == View3DHit::Mirror; };
    // Pixel i's centre lies (i + 0.5 - Side / 2) pixels from the axis: the base circle's
    // edges fall between expected first and last mirror pixels.
    const double r = double(radius * pixelsPerUnit);
    const int first = int(std::ceil(Side / 2.0 - 0.5 - r)), last = int(std::floor(Side / 2.0 - 0.5 + r));
    for (const bool across : {true, false}) {
      int lo = -1, hi = -1;
      for (int i = 0; i < Side; ++i)
        if (across ? mirrorAt(i, Side / 2) : mirrorAt(Side / 2, i)) {
          if (lo < 0)
            lo = i;
          hi = i;
        }
      EXPECT_NEAR(lo, first, 1) << "kind " << c.kind << " parallel " << c.parallel << " across " << across;
      EXPECT_NEAR(hi, last, 1) << "kind " << c.kind << " parallel " << c.parallel << " across " << across;
      // Just outside the circle lies the paper (the grid sheet or the table).
      const int outside = std::max(0, lo - 2);
      const View3DHit beside =
        across ? hits[std::size_t(Side / 2) * Side + outside] : hits[std::size_t(outside) * Side + Side / 2];
      EXPECT_TRUE(beside == View3DHit::Paper || beside == View3DHit::Floor) << int(beside);
    }
  }
}

// Before any print the paper shows the picture's grid lines as the mirror maps them.
TEST_F(View3DTest, WithoutAPrintThePaperShowsTheGrid)
{
  tAnamorph& a = Example("cylinder-mirror.json");
  View3DScene scene(*view);
  EXPECT_FALSE(scene.HasPrint());
  QImage image;
  std::vector<View3DHit> hits;
  ASSERT_TRUE(scene.Render(scene.Overview(), 200, 150, View3DQuality{}, image, &hits));
  int paper = 0, lines = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x)
      if (hits[std::size_t(y) * 200 + x] == View3DHit::Paper) {
        ++paper;
        lines += image.pixel(x, y) !=
                 (0xff000000u | qRgb(RedOf(View3DPaperColour), GreenOf(View3DPaperColour), BlueOf(View3DPaperColour)));
      }
  EXPECT_GT(paper, 500);
  EXPECT_GT(lines, 50);
  (void)a;
}

// The same frame on one thread and on two; a cancelled render stops.
TEST_F(View3DTest, DeterministicOnAnyNumberOfThreadsAndCancellable)
{
  Example("cylinder-mirror.json");
  const std::unique_ptr<tPainter> print = PaintPrint(static_cast<tAnamorph&>(*view->Anamorph), 0, 60);
  const PrintPlacement placement = PrintPlacement::Of(*print);
  View3DScene one(*view, print->Bitmap.get(), &placement, 1), two(*view, print->Bitmap.get(), &placement, 2);
  EXPECT_EQ(one.Threads(), 1);
  EXPECT_EQ(two.Threads(), 2);
  for (const View3DQuality q : {View3DQuality{1, 1}, View3DQuality{4, 1}, View3DQuality{1, 2}}) {
    QImage a, b;
    ASSERT_TRUE(one.Render(one.Overview(), 97, 61, q, a));
    ASSERT_TRUE(two.Render(two.Overview(), 97, 61, q, b));
    EXPECT_TRUE(a == b) << q.Step << " " << q.Samples;
  }
  std::atomic<bool> cancel{true};
  QImage c;
  EXPECT_FALSE(two.Render(two.Overview(), 97, 61, View3DQuality{}, c, nullptr, &cancel));
}

// The scene may change or go while its snapshot renders.
TEST_F(View3DTest, TheSnapshotOutlivesTheScene)
{
  Example("cone-mirror.json");
  View3DScene scene(*view);
  QImage before, after;
  ASSERT_TRUE(scene.Render(scene.Overview(), 80, 60, View3DQuality{}, before));
  view.reset();
  ASSERT_TRUE(scene.Render(scene.Overview(), 80, 60, View3DQuality{}, after));
  EXPECT_TRUE(before == after);
}

// Arithmetic faults colour their pixels neutrally; they never stop the frame.
TEST_F(View3DTest, RaysThatOverflowGiveTheNeutralColour)
{
  view->AddObject(std::make_unique<tSphere>(Vec(0, 1e36L, 0), 1e36L));
  View3DScene scene(*view);
  const View3DViewer viewer = View3DViewer::LookAt(Vec(0, -10, 0), Vec(0, 1e36L, 0));
  QImage image;
  std::vector<View3DHit> hits;
  ASSERT_NO_THROW(scene.Render(viewer, 40, 30, View3DQuality{}, image, &hits));
  const auto failed = std::count(hits.begin(), hits.end(), View3DHit::Failed);
  EXPECT_GT(failed, 0);
  const std::size_t i = std::find(hits.begin(), hits.end(), View3DHit::Failed) - hits.begin();
  EXPECT_EQ(image.pixel(int(i % 40), int(i / 40)) & 0xffffff,
            qRgb(RedOf(View3DFailedColour), GreenOf(View3DFailedColour), BlueOf(View3DFailedColour)) & 0xffffff);
}

TEST_F(View3DTest, BadViewersAreRefusedNamingTheValues)
{
  try {
    View3DViewer::LookAt(Vec(1, 2, 3), Vec(1, 2, 3));
    FAIL() << "looking at the view point itself";
  } catch (const EUserError& e) {
    EXPECT_TRUE(e.Message.contains(QStringLiteral("(1, 2, 3)"))) << e.Message.toStdString();
  }
  EXPECT_THROW(View3DViewer::LookAt(Vec(0, 0, 0), Vec(0, 1, 0), 0), EUserError);
  EXPECT_THROW(View3DViewer::LookAt(Vec(0, 0, 0), Vec(0, 1, 0), 180), EUserError);
  // Straight down along the default up: a valid view all the same.
  const View3DViewer down = View3DViewer::LookAt(Vec(0, 0, 5), Vec(0, 0, 0));
  EXPECT_NEAR(double(Ext(VecLength(down.Right))), 1.0, 1e-9);
  Example("cylinder-mirror.json");
  View3DScene scene(*view);
  QImage image;
  EXPECT_THROW(scene.Render(scene.Overview(), 0, 10, View3DQuality{}, image), EUserError);
}

}  // namespace
