// Creating an anamorphosis: picture source, size checks, the picture-size fit.

#include "anamorph_fixture.h"

#include <QFile>

#include <cmath>
#include <memory>

namespace {

// The corner rays of a new camera just graze a sphere of radius 1 five units ahead.
constexpr double kGrazingPixelSize = 0.0028868;

// The fit picks the pixel size at which the picture's corner rays just graze the sphere, checked
// to half a percent against kGrazingPixelSize. The camera's HalfHeight is then half the picture
// height in scene units, 100 * PixelSize * 0.5.
TEST_F(AnamorphTest, CreateFitsPictureToSphereInFrontOfNewCamera)
{
  tcamera* camera = AddCamera(NullVec, YVec);
  tSphere* sphere = Add(std::make_unique<tSphere>(Vec(0, 5, 0), 1.0L));
  tPlane* plane = Add(std::make_unique<tPlane>(NullVec, ZVec));
  const QString file = WritePicture(QStringLiteral("p.bmp"), 100, 100);

  // The arguments after the picture name are the kind, stored as AnaType, and the refractive
  // index. The test owns the returned object through the unique_ptr.
  std::unique_ptr<tAnamorph> ana(tAnamorph::Create(camera, sphere, plane, file, 0, 1.33L));
  ASSERT_TRUE(ana);

  EXPECT_NEAR(Ext(ana->PixelSize), kGrazingPixelSize, kGrazingPixelSize * 0.005);
  // Exact equality holds because HalfHeight is set from the stored PixelSize itself, not from a
  // separately computed value.
  EXPECT_EQ(Ext(camera->HalfHeight), Ext(Scalar(100.0L * ana->PixelSize * 0.5L)));
  EXPECT_EQ(ana->Kind, okAnamorph);
  // A newly created anamorphosis is not yet calculated, whatever the pixel size came out as.
  EXPECT_FALSE(ana->Calculated);
  EXPECT_EQ(ana->Camera, camera);
  EXPECT_EQ(ana->Mirror, sphere);
  EXPECT_EQ(ana->Paper, plane);
  EXPECT_EQ(ana->AnaType, 0);
  EXPECT_EQ(Ext(ana->RefractIndex), Ext(Scalar(1.33L)));
  EXPECT_TRUE(SamePicture(*ana->Picture, MakePicture(100, 100)));
}

// A plane is hit from everywhere: the picture gets height 1 without a single ray.
TEST_F(AnamorphTest, PlaneTargetGivesOneOverHeight)
{
  struct Case {
    const char* name;
    bool planeIsMirror;
    int w, h;
  };
  const Case cases[] = {{"plane mirror", true, 5, 3},
                        {"plane paper, no mirror", false, 2, 7},
                        {"tall picture", false, 1, 1000}};
  tcamera* camera = AddCamera(NullVec, YVec);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each ScriptedBody counts its Intersect calls. Giving the plane the okPlane kind is what lets
    // Create skip the search entirely.
    ScriptedBody plane([](const tRay&, ScriptedBody&) { return 1; }, okPlane);
    ScriptedBody other([](const tRay&, ScriptedBody&) { return 1; }, okCylinder);
    tRayObject* mirror = c.planeIsMirror ? &plane : nullptr;
    tRayObject* paper = c.planeIsMirror ? static_cast<tRayObject*>(&other) : &plane;
    std::unique_ptr<tAnamorph> ana(
      tAnamorph::Create(camera, mirror, paper, WritePicture(QStringLiteral("p.bmp"), c.w, c.h), 1, 1.0L));
    // The picture is made exactly one unit high. For example, h = 7 gives PixelSize 1/7 and
    // HalfHeight 7 * (1/7) * 0.5 = 0.5.
    EXPECT_EQ(Ext(ana->PixelSize), Ext(Scalar(1.0L / c.h)));
    EXPECT_EQ(Ext(camera->HalfHeight), Ext(Scalar(c.h * ana->PixelSize * 0.5L)));
    // Zero calls in total shows that no ray reached either body, whichever of them is the mirror.
    EXPECT_EQ(plane.calls + other.calls, 0);
  }
}

// The fit's sequence of tested sizes: grow or shrink by 1/Step, Step one finer at
// every change between hitting and missing, 1 + 301 corner tests.
TEST_F(AnamorphTest, FitRefinesStepAtEveryChange)
{
  tcamera* camera = AddCamera(NullVec, YVec);
  // Hit when the ray leans at most 0.6 sideways: a 2 x 2 picture fits up to pixel size 0.6.
  ScriptedBody target(
    [](const tRay& r, ScriptedBody&) { return std::fabs(double(Ext(r.Dir.x) / r.Dir.y)) <= 0.6 + 1e-9 ? 1 : 0; });
  ScriptedBody paper([](const tRay&, ScriptedBody&) { return 0; }, okPlane);
  std::unique_ptr<tAnamorph> ana(
    tAnamorph::Create(camera, &target, &paper, WritePicture(QStringLiteral("p.bmp"), 2, 2), 1, 1.0L));

  // Every corner test starts with the (-, -) corner, at p = q = -pixel size.
  std::vector<double> tested;
  // Only the (-, -) corner ray is kept, one per corner test. Its |x / y| is the pixel size being
  // tried.
  for (const tRay& r : target.rays)
    if (r.Dir.x < 0 && r.Dir.z < 0)
      tested.push_back(-double(Ext(r.Dir.x) / r.Dir.y));
  // 302 corner tests in all: the first one plus 301 refinements.
  ASSERT_EQ(tested.size(), 302u);
  // Size 1 misses because 1 > 0.6. After that, 0.5 to 0.75 grows by a half, 0.75 back to 0.5
  // shrinks by a third, and 0.5 to 0.625 grows by a quarter. Each turn uses a finer step, so the
  // sizes close in on 0.6.
  const double expected[] = {
    1, 1, 0.5, 0.75, 0.5, 0.625, 0.5, 0.5 + 0.5 / 6, (0.5 + 0.5 / 6) * 8 / 7, (0.5 + 0.5 / 6) * 8 / 7 * 6 / 7};
  for (std::size_t i = 0; i < std::size(expected); ++i)
    EXPECT_NEAR(tested[i], expected[i], 1e-9) << "corner test " << i;
  // After all refinements the size lies within 1% of the 0.6 limit.
  EXPECT_NEAR(Ext(ana->PixelSize), 0.6, 0.6 * 0.01);
}

// Two ways the fit fails: a sphere beside the view is never met, and a camera inside a sphere of
// radius 10 meets it at every size, so no grazing size exists. Each failure has its own EUserError
// message.
TEST_F(AnamorphTest, FitThatNeverOrAlwaysHitsIsRefused)
{
  struct Case {
    const char* name;
    tVector center;
    Ext radius;
    const char* message;
  };
  const Case cases[] = {
    {"sphere beside the view", Vec(0, 5, 10), 1.0L, "never meet the mirror (sphere)"},
    {"camera inside the sphere", Vec(0, 0, 0), 10.0L, "at every size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tcamera* camera = AddCamera(NullVec, YVec);
    tSphere* sphere = Add(std::make_unique<tSphere>(c.center, c.radius));
    tPlane* plane = Add(std::make_unique<tPlane>(NullVec, ZVec));
    // The count is taken after the camera, sphere and plane are added, so it changes only if
    // Create itself adds something.
    const int before = view->Count();
    try {
      (void)tAnamorph::Create(camera, sphere, plane, WritePicture(QStringLiteral("p.bmp"), 10, 10), 1, 1.0L);
      ADD_FAILURE() << "no error";
    } catch (const EUserError& e) {
      EXPECT_TRUE(e.Message.contains(QLatin1String(c.message))) << e.Message.toStdString();
    }
    // A refused fit leaves HalfHeight at 1.
    EXPECT_EQ(Ext(camera->HalfHeight), 1.0L);
    EXPECT_EQ(view->Count(), before);
  }
}

// Create returns nullptr instead of throwing when its first argument is not a camera or is null.
TEST_F(AnamorphTest, CreateWithoutCameraMakesNothing)
{
  tSphere* notCamera = Add(std::make_unique<tSphere>(Vec(0, 5, 0), 1.0L));
  tPlane* plane = Add(std::make_unique<tPlane>(NullVec, ZVec));
  // Refused before the picture is even looked at.
  EXPECT_EQ(tAnamorph::Create(notCamera, nullptr, plane, QStringLiteral("/no/such/file.bmp"), 1, 1.0L), nullptr);
  EXPECT_EQ(tAnamorph::Create(nullptr, nullptr, plane, QStringLiteral("/no/such/file.bmp"), 1, 1.0L), nullptr);
}

TEST_F(AnamorphTest, ClipboardPictureIsCopied)
{
  tcamera* camera = AddCamera(NullVec, YVec);
  tSphere* sphere = Add(std::make_unique<tSphere>(Vec(0, 5, 0), 1.0L));
  tPlane* plane = Add(std::make_unique<tPlane>(NullVec, ZVec));
  // The clipboard bitmap is what Create reads when the name is ClipboardPictureName.
  clipboard.SetBitmap(MakePicture(30, 20));
  std::unique_ptr<tAnamorph> ana(tAnamorph::Create(camera, sphere, plane, ClipboardPictureName, 1, 1.0L));
  ASSERT_TRUE(ana);
  EXPECT_TRUE(SamePicture(*ana->Picture, MakePicture(30, 20)));
  // The picture's height of 20 rows sets HalfHeight to 20 * PixelSize / 2.
  EXPECT_EQ(Ext(camera->HalfHeight), Ext(Scalar(20 * ana->PixelSize * 0.5L)));
  // The name is compared exactly: anything else is a file name.
  EXPECT_THROW(tAnamorph::Create(camera, sphere, plane, QStringLiteral("zwischenablage"), 1, 1.0L), EFileError);
}

// Bad pictures are refused where they enter; nothing is made and the scene is as it was.
TEST_F(AnamorphTest, BadPictureIsRefusedWithClearError)
{
  enum class Error { File, User };
  struct Case {
    const char* name;
    std::function<QString(AnamorphTest&)> source;  // sets up and returns the picture name
    Error error;
    const char* message;
  };
  const Case cases[] = {
    {"missing file", [](AnamorphTest& t) { return t.dir.filePath(QStringLiteral("none.bmp")); }, Error::File,
     "none.bmp"},
    {"corrupt PNG",
     [](AnamorphTest& t) {
       const QString path = t.WritePicture(QStringLiteral("p.png"), 5, 5, "PNG");
       QFile f(path);
       EXPECT_TRUE(f.open(QIODevice::ReadWrite));
       QByteArray bytes = f.readAll();
       // Every byte is inverted except the first 40 and the last 12, so the file keeps its start
       // and end but its body is garbage.
       for (qsizetype i = 40; i < bytes.size() - 12; ++i)
         bytes[i] = char(~bytes[i]);
       // The inverted bytes overwrite the file in place at the same length.
       f.seek(0);
       f.write(bytes);
       return path;
     },
     Error::File, "p.png"},
    {"not a picture",
     [](AnamorphTest& t) {
       QFile f(t.dir.filePath(QStringLiteral("notes.jpg")));
       EXPECT_TRUE(f.open(QIODevice::WriteOnly));
       f.write("just some words");
       return f.fileName();
     },
     Error::File, "notes.jpg"},
    {"empty clipboard", [](AnamorphTest&) { return ClipboardPictureName; }, Error::User, "0 x 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the clipboard for every case keeps a picture from an earlier case out of this one.
    clipboard.has = false;
    tcamera* camera = AddCamera(NullVec, YVec);
    tSphere* sphere = Add(std::make_unique<tSphere>(Vec(0, 5, 0), 1.0L));
    tPlane* plane = Add(std::make_unique<tPlane>(NullVec, ZVec));
    // The source runs after the scene objects exist, so the count taken next covers everything
    // except what Create adds.
    const QString name = c.source(*this);
    const int before = view->Count();
    try {
      (void)tAnamorph::Create(camera, sphere, plane, name, 1, 1.0L);
      ADD_FAILURE() << "no error";
    } catch (const ECatoptric& e) {
      // Catching the common base ECatoptric, the two checks together require exactly the expected
      // subclass.
      EXPECT_EQ(c.error == Error::File, dynamic_cast<const EFileError*>(&e) != nullptr) << e.Message.toStdString();
      EXPECT_EQ(c.error == Error::User, dynamic_cast<const EUserError*>(&e) != nullptr) << e.Message.toStdString();
      EXPECT_TRUE(e.Message.contains(QLatin1String(c.message))) << e.Message.toStdString();
    }
    EXPECT_EQ(Ext(camera->HalfHeight), 1.0L);
    EXPECT_EQ(view->Count(), before);
    // A refused picture leaves the view without an anamorphosis.
    EXPECT_EQ(view->Anamorph, nullptr);
  }
}

// A picture larger than the mapping holds gets a grid of its shape; the picture itself is kept.
TEST_F(AnamorphTest, LargePicturesGetAGridOfTheirShape)
{
  // A grid keeps the picture's shape and caps a side at 1000. For example, 6000 x 4000 becomes
  // 1000 x 667, 1200 x 3 becomes 1000 x 3, and 1000 x 999 is kept as it is.
  const struct {
    const char* name;
    int w, h;          // the picture
    int gridW, gridH;  // its grid
    bool clipboard;
  } cases[] = {
    {"too wide", 1001, 10, 1000, 10, false}, {"too high", 10, 1001, 10, 1000, false},
    {"photo", 6000, 4000, 1000, 667, false}, {"clipboard", 1200, 3, 1000, 3, true},
    {"fits", 1000, 999, 1000, 999, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tcamera* camera = AddCamera(NullVec, YVec);
    tSphere* sphere = Add(std::make_unique<tSphere>(Vec(0, 5, 0), 1.0L));
    tPlane* plane = Add(std::make_unique<tPlane>(NullVec, ZVec));
    QString name = ClipboardPictureName;
    // Pictures under a million pixels are written as PNG through WritePicture, while larger ones
    // are saved directly as a single-colour JPEG.
    if (c.clipboard)
      clipboard.SetBitmap(MakePicture(c.w, c.h));
    else if (c.w * c.h < 1000000)
      name = WritePicture(QStringLiteral("big.png"), c.w, c.h, "PNG");
    else {  // a photo's size: one colour, quick to write
      QImage photo(c.w, c.h, QImage::Format_RGB32);
      photo.fill(qRgb(200, 120, 40));
      name = dir.filePath(QStringLiteral("photo.jpg"));
      EXPECT_TRUE(photo.save(name, "JPEG"));
    }
    std::unique_ptr<tAnamorph> a(tAnamorph::Create(camera, sphere, plane, name, 1, 1.0L));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Picture->Width(), c.gridW);
    EXPECT_EQ(a->Picture->Height(), c.gridH);
    // FullResolution reports the original size, while Picture holds the grid. FullPicture is set
    // only when the two differ.
    EXPECT_EQ(a->FullResolution().Width(), c.w);
    EXPECT_EQ(a->FullResolution().Height(), c.h);
    EXPECT_EQ(a->FullPicture != nullptr, c.w != c.gridW || c.h != c.gridH);
    // HalfHeight follows the grid's height, not the original picture's.
    EXPECT_EQ(Ext(camera->HalfHeight), Ext(Scalar(c.gridH * a->PixelSize * 0.5L)));
  }
}

TEST_F(AnamorphTest, UsesItsCameraMirrorAndPaperOnly)
{
  tcamera* camera = AddCamera(NullVec, YVec);
  tSphere* sphere = Add(std::make_unique<tSphere>(Vec(0, 5, 0), 1.0L));
  tPlane* plane = Add(std::make_unique<tPlane>(NullVec, ZVec));
  tSphere* bystander = Add(std::make_unique<tSphere>(Vec(0, -5, 0), 1.0L));
  tAnamorph* ana = AddAnamorph(camera, sphere, plane, 10, 10);

  EXPECT_TRUE(ana->Uses(camera));
  EXPECT_TRUE(ana->Uses(sphere));
  EXPECT_TRUE(ana->Uses(plane));
  EXPECT_FALSE(ana->Uses(bystander));
  // Uses is false for the anamorphosis itself and for nullptr.
  EXPECT_FALSE(ana->Uses(ana));
  EXPECT_FALSE(ana->Uses(nullptr));

  // No handles, never picked, no editing of its own.
  EXPECT_FALSE(ana->HitTest(226, 193));
  // HitTest fails everywhere, and MouseAction and Intersect throw EAbstractError.
  EXPECT_FALSE(ana->HitTest(0, 0));
  EXPECT_THROW(ana->MouseAction(0, 0, 0), EAbstractError);
  tRay ray{YVec, NullVec};
  EXPECT_THROW(ana->Intersect(ray), EAbstractError);

  // Removing the mirror takes the anamorphosis out first: nothing keeps the freed sphere.
  const int before = view->Count();
  // Removing the mirror drops the sphere and the anamorphosis together, so Count falls by 2. The
  // Redraw after it must then run without the sphere.
  view->RemoveObject(sphere);
  EXPECT_EQ(view->Anamorph, nullptr);
  EXPECT_EQ(view->Count(), before - 2);
  view->Redraw();
}

TEST_F(AnamorphTest, NoMirrorUsesPaperOnly)
{
  tcamera* camera = AddCamera(Vec(0, 0, 10), Vec(0, 0, -1));
  tPlane* plane = Add(std::make_unique<tPlane>(NullVec, ZVec));
  tAnamorph* ana = AddAnamorph(camera, nullptr, plane, 4, 3);
  EXPECT_FALSE(ana->Uses(nullptr));
  EXPECT_TRUE(ana->Uses(plane));
  // Removing the camera also takes out the anamorphosis, leaving only the plane, so Count is 1.
  view->RemoveObject(camera);
  EXPECT_EQ(view->Anamorph, nullptr);
  EXPECT_EQ(view->Count(), 1);
}

}  // namespace
