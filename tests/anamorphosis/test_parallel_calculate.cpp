// The calculation on several threads: the same mapping bit for bit, the same
// progress protocol, and an error in any worker handled as on one thread.

#include "anamorph_fixture.h"
#include "objects/Cone.h"
#include "objects/Ellipsoid.h"
#include "support/threads.h"

#include <cstring>

namespace {

// Each row gives the camera's eye and direction, the value stored in camera->Projection, a mirror
// kind for MakeMirror, then the type, index and picture size that MakeScene hands to AddAnamorph.
struct SceneCase {
  const char* name;
  tVector eye, direction;
  int projection;
  int mirror;  // 0 none, 1 cylinder, 2 sphere, 3 cone, 4 ellipsoid
  int anaType;
  Ext index;
  int w, h;
};

// Row 3 (sphere, refraction, 64 x 48) is also the scene of the progress test, whose "max" entry
// must equal its width.
const SceneCase kScenes[] = {
  {"no mirror", Vec(0.5L, -5, 10), Vec(0, 1, -1), 0, 0, 1, 1.0L, 37, 23},
  {"cylinder, reflection", Vec(0, -6, 4), Vec(0, 5, -2), 0, 1, 1, 1.0L, 61, 40},
  {"sphere, reflection", Vec(0.3L, -6, 4), Vec(0, 6, -2.5L), 0, 2, 1, 1.0L, 45, 52},
  {"sphere, refraction", Vec(0, -6, 3), Vec(0, 6, -1.5L), 0, 2, 0, 1.5L, 64, 48},
  {"cylinder, refraction", Vec(0, -6, 3), Vec(0, 6, -1), 0, 1, 0, 1.33L, 33, 33},
  {"cone, reflection", Vec(0, -6, 5), Vec(0, 6, -3), 0, 3, 1, 1.0L, 40, 30},
  {"ellipsoid, refraction", Vec(0, -7, 3), Vec(0, 7, -1.5L), 0, 4, 0, 1.6L, 41, 29},
  {"parallel projection, sphere", Vec(0, -6, 3), Vec(0, 6, -1.5L), 1, 2, 1, 1.0L, 30, 30},
};

class ParallelCalculateTest : public AnamorphTest {
protected:
  // Kind 0, or any value outside 1 to 4, yields nullptr, which MakeScene passes on as "no mirror";
  // the others are added to the fixture so it owns them.
  tRayObject* MakeMirror(int kind)
  {
    switch (kind) {
    case 1: return Add(std::make_unique<tCyl>(Vec(0, 0, 0), 1.0L));
    case 2: return Add(std::make_unique<tSphere>(Vec(0, 0, 1.5L), 1.5L));
    case 3: return Add(std::make_unique<tCone>(Vec(0, 0, 0), 1.0L, 2.5L));
    case 4: return Add(std::make_unique<tEllips>(Vec(0, 0, 1.2L), 1.0L, 1.4L, 1.2L));
    default: return nullptr;
    }
  }
  // The paper is always the plane through the origin with normal ZVec; only camera, mirror and
  // picture size vary between rows.
  tAnamorph* MakeScene(const SceneCase& c)
  {
    tcamera* camera = AddCamera(c.eye, c.direction);
    camera->Projection = c.projection;
    tRayObject* mirror = MakeMirror(c.mirror);
    tPlane* paper = Add(std::make_unique<tPlane>(NullVec, ZVec));
    return AddAnamorph(camera, mirror, paper, c.w, c.h, c.anaType, c.index);
  }
};

// memcmp over the whole fixed-size arrays compares bytes, not values: cells beyond w x h count
// too, and −0 against +0 or differing NaNs would fail where == would not.
bool SameMapping(const tAnamorph& a, const tAnamorph& b)
{
  return std::memcmp(a.MapU, b.MapU, sizeof a.MapU) == 0 && std::memcmp(a.MapV, b.MapV, sizeof a.MapV) == 0 &&
         std::memcmp(a.MapHit, b.MapHit, sizeof a.MapHit) == 0;
}

TEST_F(ParallelCalculateTest, MappingIsTheSameOnAnyNumberOfThreads)
{
  for (const SceneCase& c : kScenes) {
    SCOPED_TRACE(c.name);
    tAnamorph* ana = MakeScene(c);
    std::unique_ptr<tAnamorph> single;
    {
      // The mapping made within this scope is the reference every other thread count must match.
      const ThreadsScope one(1);
      ana->Calculate();
      ASSERT_TRUE(ana->Calculated);
      // A separate holder with no camera, mirror or paper, so that recalculating ana cannot
      // overwrite the reference maps copied into it below.
      single = std::make_unique<tAnamorph>(nullptr, nullptr, nullptr, *ana->Picture, 1, 1.0L);
      std::memcpy(single->MapU, ana->MapU, sizeof ana->MapU);
      std::memcpy(single->MapV, ana->MapV, sizeof ana->MapV);
      std::memcpy(single->MapHit, ana->MapHit, sizeof ana->MapHit);
    }
    // The bounds are inclusive: a 61 x 40 picture has 62 x 41 corner points; at least one hit
    // keeps an all-miss scene from passing trivially.
    int hits = 0;
    for (int x = 0; x <= c.w; ++x)
      for (int y = 0; y <= c.h; ++y)
        hits += single->MapHit[x][y];
    EXPECT_GT(hits, 0);
    for (const int threads : ComparedThreadCounts) {
      SCOPED_TRACE(testing::Message() << threads << " threads");
      const ThreadsScope several(threads);
      // Start from another mapping, so that a corner point left out would show.
      for (int x = 0; x <= c.w; ++x)
        for (int y = 0; y <= c.h; ++y)
          ana->MapHit[x][y] = !ana->MapHit[x][y];
      // Marks the scene stale as an edit would; a successful Calculate sets Calculated and clears
      // Changed, as checked next.
      ana->Calculated = false;
      ana->Camera->Changed = true;
      ana->Calculate();
      EXPECT_TRUE(ana->Calculated);
      EXPECT_FALSE(ana->Camera->Changed);
      // Because MapHit was inverted first, any corner point a worker skipped keeps the wrong value
      // and fails this comparison.
      EXPECT_TRUE(SameMapping(*ana, *single));
    }
  }
}

// The progress window shows, counts up to the last column from the handler's thread, hides.
TEST_F(ParallelCalculateTest, ProgressRisesToTheLastColumn)
{
  tAnamorph* ana = MakeScene(kScenes[3]);
  for (const int threads : ComparedThreadCounts) {
    SCOPED_TRACE(threads);
    const ThreadsScope several(threads);
    progress.log.clear();
    ana->Calculate();
    // At least show, max, one position and hide.
    ASSERT_GE(progress.log.size(), 4);
    EXPECT_EQ(progress.log[0], QStringLiteral("show"));
    EXPECT_EQ(progress.log[1], QStringLiteral("max %1").arg(kScenes[3].w));
    EXPECT_EQ(progress.log[progress.log.size() - 2], QStringLiteral("pos %1").arg(kScenes[3].w));
    EXPECT_EQ(progress.log.last(), QStringLiteral("hide"));
    int previous = -1;
    // Entries between "max" and "hide" are "pos N"; mid(4) drops the four characters "pos ".
    // Positions must rise strictly, so no column is reported twice or out of order across threads.
    for (int i = 2; i < progress.log.size() - 1; ++i) {
      const int position = progress.log[i].mid(4).toInt();
      EXPECT_GT(position, previous) << progress.log[i].toStdString();
      previous = position;
    }
  }
}

// A glass sphere that fails for rays on one side, as an overflow deep in a worker would.
class FailingSphere : public tSphere {
public:
  using tSphere::tSphere;
  // The workers' copies must also be FailingSphere, or a copied mirror would trace without ever
  // throwing.
  std::unique_ptr<tRayObject> Clone() const override { return CloneOf(*this); }
  // Throws for rays whose direction has x above failBeyond, so only part of the picture's columns
  // fail.
  int Intersect(tRay Ray) override
  {
    if (Ext(Ray.Dir.x) > failBeyond)
      throw EOverflow(QStringLiteral("Floating point overflow in the sphere"));
    return tSphere::Intersect(Ray);
  }
  Ext failBeyond = 0.05L;
};

TEST_F(ParallelCalculateTest, ErrorInAWorkerStopsTheCalculationCleanly)
{
  tcamera* camera = AddCamera(Vec(0, -6, 3), Vec(0, 6, -1.5L));
  FailingSphere* mirror = Add(std::make_unique<FailingSphere>(Vec(0, 0, 1.5L), 1.5L));
  tPlane* paper = Add(std::make_unique<tPlane>(NullVec, ZVec));
  mirror->failBeyond = 10;  // the fit and a first calculation succeed
  tAnamorph* ana = AddAnamorph(camera, mirror, paper, 80, 60, 0, 1.5L);
  for (const int threads : {1, 2, 3, 7}) {
    SCOPED_TRACE(threads);
    const ThreadsScope several(threads);
    // Reset each round so that the first Calculate succeeds and leaves a valid mapping before the
    // failing one.
    mirror->failBeyond = 10;
    ana->Calculate();
    ASSERT_TRUE(ana->Calculated);
    // Only the right-hand columns fail: on several threads another worker is busy elsewhere.
    mirror->failBeyond = 0.05L;
    camera->Changed = mirror->Changed = true;
    progress.log.clear();
    int caught = 0;
    try {
      ana->Calculate();
    } catch (const EOverflow& e) {
      ++caught;
      EXPECT_EQ(e.Message, QStringLiteral("Floating point overflow in the sphere"));
    }
    // Exactly one exception reaches the caller, however many workers met a failing ray.
    EXPECT_EQ(caught, 1);
    // A failed calculation leaves Calculated false and both Changed flags set, so the next
    // Calculate recomputes.
    EXPECT_FALSE(ana->Calculated);
    EXPECT_TRUE(camera->Changed);
    EXPECT_TRUE(mirror->Changed);
    ASSERT_FALSE(progress.log.isEmpty());
    EXPECT_EQ(progress.log.first(), QStringLiteral("show"));
    EXPECT_EQ(progress.log.last(), QStringLiteral("hide"));
    // The progress window is hidden once, even when several workers fail.
    EXPECT_EQ(progress.log.count(QStringLiteral("hide")), 1);
  }
}

// Bodies that cannot be copied (here a scripted one) keep the calculation on one thread,
// in the one-thread order, with the same mapping.
TEST_F(ParallelCalculateTest, BodyThatCannotBeCopiedRunsOnOneThread)
{
  const ThreadsScope several(3);
  tcamera camera(Vec(0, -6, 3), Vec(0, 6, -1.5L), XVec, NullVec);
  tPlane paper(NullVec, ZVec);
  tSphere sphere(Vec(0, 0, 1.5L), 1.5L);
  // Delegates to a real sphere at the same place, so its mapping can be compared with the copyable
  // sphere's.
  ScriptedBody scripted([&](const tRay& ray, ScriptedBody& self) {
    const int hits = sphere.Intersect(ray);
    self.HitPoint = sphere.HitPoint;
    self.Normal = sphere.Normal;
    return hits;
  });
  // On the heap: each holds a whole mapping.
  const auto copied = std::make_unique<tAnamorph>(&camera, &sphere, &paper, MakePicture(9, 7), 0, 1.5L);
  const auto alone = std::make_unique<tAnamorph>(&camera, &scripted, &paper, MakePicture(9, 7), 0, 1.5L);
  // Asked for three tracers, it gives one, whose Mirror is the scripted body itself rather than a
  // copy.
  tWorkerTracers tracers(*alone, 3);
  EXPECT_EQ(tracers.Count(), 1);
  EXPECT_EQ(tracers[0].Mirror, &scripted);
  EXPECT_EQ(tWorkerTracers(*copied, 3).Count(), 3);
  copied->Calculate();
  alone->Calculate();
  EXPECT_TRUE(SameMapping(*copied, *alone));
  // A 9 x 7 picture has 10 x 8 = 80 corner points; more rays than that recorded on this body show
  // that all of them went through it.
  EXPECT_GT(scripted.rays.size(), std::size_t(10 * 8)) << "every corner point was traced through it";
}

}  // namespace
