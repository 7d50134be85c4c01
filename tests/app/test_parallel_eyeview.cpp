// The eye view on several threads: the same picture, counts and figures bit for bit,
// for reflection and refraction and both sample grids.

#include "app/EyeView.h"
#include "app/Render.h"
#include "scene_fixture.h"
#include "support/threads.h"

namespace {

// Fixture whose Scene builds a camera, mirror and paper scene and calculates its mapping once, on
// one thread, so every later comparison starts from the same mapping.
class ParallelEyeView : public SceneFixture {
protected:
  // Adds the camera, the given body as the mirror and a plane through the origin with normal ZVec
  // as the paper. It then writes a w by h picture p.bmp and creates the anamorphosis of type
  // anaType with refractive index index. The returned anamorphosis is already calculated.
  tAnamorph* Scene(std::unique_ptr<tRayObject> body, tVector eye, tVector direction, int anaType, Ext index, int w,
                   int h)
  {
    auto* camera = view->AddObject(std::make_unique<tcamera>(eye, direction, XVec, NullVec));
    tRayObject* mirror = view->AddObject(std::move(body));
    auto* paper = view->AddObject(std::make_unique<tPlane>(NullVec, ZVec));
    tAnamorph* a = view->SetAnamorph(
      tAnamorph::Create(camera, mirror, paper, WritePicture(QStringLiteral("p.bmp"), w, h), anaType, index));
    // The mapping is calculated on a single thread, so only SimulateEyeView's own thread count
    // differs between the runs compared below.
    const ThreadsScope one(1);
    a->Calculate();
    return a;
  }
};

// Every field is compared with exact equality, the two images included, and last the figures text
// built from each result.
void ExpectSame(const EyeViewResult& a, const EyeViewResult& b)
{
  // Image equality is pixel for pixel, so one differing pixel from a thread split fails.
  EXPECT_TRUE(a.View.Image() == b.View.Image());
  EXPECT_TRUE(a.Difference.Image() == b.Difference.Image());
  EXPECT_EQ(a.Pixels, b.Pixels);
  EXPECT_EQ(a.MissedMirror, b.MissedMirror);
  EXPECT_EQ(a.MissedPaper, b.MissedPaper);
  EXPECT_EQ(a.OutsidePrint, b.OutsidePrint);
  EXPECT_EQ(a.Covered, b.Covered);
  // Exactly equal, not near: the squared error is reduced in a fixed order.
  EXPECT_EQ(a.Coverage, b.Coverage);
  EXPECT_EQ(a.WithinTolerance, b.WithinTolerance);
  EXPECT_EQ(a.Psnr, b.Psnr);
  EXPECT_EQ(EyeViewFigures(a), EyeViewFigures(b));
}

TEST_F(ParallelEyeView, SameViewOnAnyNumberOfThreads)
{
  struct Case {
    const char* name;
    std::function<tAnamorph*()> make;
  };
  const Case cases[] = {
    {"cylinder, reflection",
     [&] { return Scene(std::make_unique<tCyl>(NullVec, 1.0L), Vec(0, -8, 6), Vec(0, 1, -0.6L), 1, 1.0L, 70, 50); }},
    {"sphere, refraction",
     [&] {
       return Scene(std::make_unique<tSphere>(Vec(0, 0, 1.5L), 1.5L), Vec(0, -2, 8), Vec(0, 2, -6.5L), 0, 1.5L, 60, 45);
     }},
  };
  for (const Case& c : cases) {
    tAnamorph* a = c.make();
    // Painter indices 0, 1 and 2 are passed to PaintPrint; each print is painted once at 120 DPI
    // on one thread and shared by both sample counts.
    for (int painter = 0; painter < 3; ++painter) {
      const std::unique_ptr<tPainter> print = [&] {
        const ThreadsScope one(1);
        return PaintPrint(*a, painter, 120);
      }();
      for (const int samples : {1, 2}) {
        SCOPED_TRACE(testing::Message() << c.name << ", painter " << painter << ", " << samples << " samples");
        EyeViewResult single;
        {
          const ThreadsScope one(1);
          single = SimulateEyeView(*a, *print->Bitmap, PrintPlacement::Of(*print), samples);
        }
        // A view that covers nothing would trivially match on any thread count, so some coverage
        // is required first.
        EXPECT_GT(single.Covered, 0);
        // Each thread count in ComparedThreadCounts is measured against the one-thread result, not
        // against the previous count.
        for (const int threads : ComparedThreadCounts) {
          SCOPED_TRACE(testing::Message() << threads << " threads");
          const ThreadsScope several(threads);
          ExpectSame(SimulateEyeView(*a, *print->Bitmap, PrintPlacement::Of(*print), samples), single);
        }
      }
    }
  }
}

}  // namespace
