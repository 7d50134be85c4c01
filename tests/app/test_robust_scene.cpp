// Scene files under bad conditions: failed saves, names already taken, inputs
// that are no files, deep nesting, numbers that overflow later, both zoom ends.

#include "app/Render.h"
#include "app/SceneFile.h"
#include "painters/PrintSize.h"
#include "platform/SafeSave.h"
#include "scene_fixture.h"
#include "support/files.h"

#include <QFile>

#include <sys/stat.h>

namespace {

using catoptric::test::ReadFile;

// Fixture whose destructor passes -1 to InjectSaveFailureAfter, so a test that stops between
// injecting a failure and clearing it cannot leave later saves failing.
class RobustScene : public SceneFixture {
protected:
  ~RobustScene() override { InjectSaveFailureAfter(-1); }
};

TEST_F(RobustScene, FailedSaveLeavesTheOldSceneFile)
{
  CylinderScene(WritePicture(QStringLiteral("pic.bmp"), 4, 4));
  const QString name = Path(QStringLiteral("s.json"));
  SaveScene(*view, name);
  const QByteArray old = ReadFile(name);
  view->ViewOpt->Zoom = 40.0L;
  // The save is made to fail after 0 bytes, after 10 bytes, and one byte short of the old file's
  // size. Each time SaveScene throws EFileError and the file still reads back as the old text,
  // although zoom 40 would make the new text differ.
  for (const qint64 after : {qint64(0), qint64(10), qint64(old.size() - 1)}) {
    SCOPED_TRACE(after);
    InjectSaveFailureAfter(after);
    EXPECT_THROW(SaveScene(*view, name), EFileError);
    InjectSaveFailureAfter(-1);
    EXPECT_EQ(ReadFile(name), old);
  }
  // With no failure injected, the save goes through and the changed zoom shows in the file.
  SaveScene(*view, name);
  EXPECT_NE(ReadFile(name), old);
}

// A clipboard picture never overwrites a file that is there, and a second save reuses its own.
TEST_F(RobustScene, ClipboardPictureTakesAFreeName)
{
  tAnamorph* a = CylinderScene(WritePicture(QStringLiteral("p.bmp"), 3, 3));
  a->PictureFile.clear();
  // clip-picture.bmp is already taken by another file, so the save must write the picture as
  // clip-picture-2.bmp and put that name in the scene.
  const QString taken = Path(QStringLiteral("clip-picture.bmp"));
  QFile other(taken);
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("another scene's picture");
  other.close();

  SaveScene(*view, Path(QStringLiteral("clip.json")));
  EXPECT_EQ(ReadFile(taken), QByteArray("another scene's picture"));
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("clip-picture-2.bmp"))));
  EXPECT_TRUE(ReadFile(Path(QStringLiteral("clip.json"))).contains("clip-picture-2.bmp"));
  // A second save of the same scene reuses clip-picture-2.bmp, so no clip-picture-3.bmp appears.
  SaveScene(*view, Path(QStringLiteral("clip.json")));
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("clip-picture-3.bmp"))));

  auto back = NewView();
  OpenScene(*back, Path(QStringLiteral("clip.json")));
  // Reopening reads the 3-pixel-wide picture from the chosen name.
  EXPECT_EQ(static_cast<tAnamorph*>(back->Anamorph)->Picture->Width(), 3);
}

TEST_F(RobustScene, SavingTheSceneOverItsPictureIsRefused)
{
  const QString picture = WritePicture(QStringLiteral("p.bmp"), 3, 3);
  CylinderScene(picture);
  const QByteArray old = ReadFile(picture);
  // The scene's path is the picture's own path: the save throws EFileError and the picture's bytes
  // stay as they were.
  EXPECT_THROW(SaveScene(*view, picture), EFileError);
  EXPECT_EQ(ReadFile(picture), old);
}

// Opening brackets followed by as many closing ones; Nested(3) is "[[[]]]".
QByteArray Nested(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

TEST_F(RobustScene, DeepNestingIsRefusedWithLineAndColumn)
{
  const struct {
    const char* name;
    QByteArray text;
    const char* where;
  } cases[] = {
    {"100000 arrays", Nested(100000), "line 1, column 33"},
    {"objects in a field", QByteArray("{\n \"format\": ") + QByteArray(40, '{'), "line 2, column 43"},
    {"brackets in a text do not count", QByteArray("{\"a\": \"") + QByteArray(100, '[') + "\", \"b\":" + Nested(40),
     "line 1, column 146"},
  };
  CylinderScene(WritePicture(QStringLiteral("pic.bmp"), 4, 4));
  // The loaded scene's object count must be unchanged after each refused text.
  const int before = view->Count();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      LoadSceneJson(*view, c.text, dir.path(), QStringLiteral("deep.json"));
      ADD_FAILURE() << "accepted";
    } catch (const ESceneFileError& e) {
      EXPECT_TRUE(e.Message.contains(QLatin1String(c.where))) << e.what();
      EXPECT_TRUE(e.Message.contains(QStringLiteral("deep.json"))) << e.what();
      EXPECT_TRUE(e.Message.contains(QStringLiteral("nest deeper"))) << e.what();
    }
    EXPECT_EQ(view->Count(), before);
  }
}

TEST_F(RobustScene, ScenesThatAreNoFilesOrTooLargeAreRefused)
{
  const QString fifo = Path(QStringLiteral("fifo.json"));
  // mkfifo makes a named pipe, which is a path but not a regular file.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString big = Path(QStringLiteral("big.json"));
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over MaxSceneFileBytes, so the message must name that size; resize leaves the file
    // sparse, so no real data is written.
    ASSERT_TRUE(f.resize(MaxSceneFileBytes + 1));  // sparse
  }
  const struct {
    QString file;
    const char* message;
  } cases[] = {
    {QStringLiteral("/dev/zero"), "not a regular file"},
    {fifo, "not a regular file"},
    {dir.path(), "not a regular file"},
    {big, "67108865 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    try {
      OpenScene(*view, c.file);
      ADD_FAILURE() << "accepted";
    } catch (const ESceneFileError& e) {
      EXPECT_TRUE(e.Message.contains(QLatin1String(c.message))) << e.what();
      EXPECT_TRUE(e.Message.contains(c.file)) << e.what();
    }
  }
}

// A valid refraction scene with ids 0 to 2, used as the base for the number edits below.
constexpr const char* kScene = R"({"format": "catoptric-scene", "version": 1, "view": {"zoom": 20},
 "objects": [
  {"id": 0, "kind": "camera", "eyePoint": [0, -8, 6], "viewDirection": [0, 1, -0.6], "right": [1, 0, 0], "up": [0, 0.5, 0.8], "projection": "perspective"},
  {"id": 1, "kind": "cylinder", "center": [0, 0, 0], "radius": 1},
  {"id": 2, "kind": "plane", "refPoint": [0, 0, 0], "normal": [0, 0, 1]}],
 "anamorphosis": {"camera": 0, "mirror": 1, "paper": 2, "picture": "pic.bmp", "type": "refraction", "refractiveIndex": 1.33}})";

// Numbers the format allows one by one that could not be computed with are refused where they are read.
TEST_F(RobustScene, AllowedNumbersThatOverflowLaterAreNamed)
{
  WritePicture(QStringLiteral("pic.bmp"), 4, 4);
  // Replaces every occurrence of from with to in a copy of kScene. It first checks that from
  // occurs, so a mistyped case cannot pass by leaving the scene valid.
  const auto with = [](const char* from, const char* to) {
    QByteArray s(kScene);
    EXPECT_TRUE(s.contains(from)) << from;
    return s.replace(from, to);
  };
  // Right components of 1.7e38 and indices of 1e30 or 1e-30 are each readable numbers, refused by
  // the path of the field holding them. 1e400 cannot be read as a number at all, so it is named by
  // line and column.
  const struct {
    const char* name;
    QByteArray text;
    const char* message;
  } cases[] = {
    {"right of 1.7e38", with("\"right\": [1, 0, 0]", "\"right\": [1.7e38, 1.7e38, 0]"), "scene.objects[0]"},
    {"index of 1e30", with("1.33", "1e30"), "scene.anamorphosis.refractiveIndex"},
    {"index of 1e-30", with("1.33", "1e-30"), "scene.anamorphosis.refractiveIndex"},
    {"1e400", with("\"radius\": 1", "\"radius\": 1e400"), "line 4, column"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      LoadSceneJson(*view, c.text, dir.path(), QStringLiteral("num.json"));
      ADD_FAILURE() << "accepted";
    } catch (const ESceneFileError& e) {
      EXPECT_TRUE(e.Message.contains(QLatin1String(c.message))) << e.what();
      // Every message begins with the file name given to LoadSceneJson.
      EXPECT_TRUE(e.Message.startsWith(QStringLiteral("num.json: "))) << e.what();
    }
  }
  // The unedited text loads, so each refusal above comes from its edit.
  EXPECT_NO_THROW(LoadSceneJson(*view, QByteArray(kScene), dir.path(), QStringLiteral("num.json")));
}

// Every zoom the zoom commands reach is saved and opened again.
TEST_F(RobustScene, SceneSavedAtEitherEndOfTheZoomOpensAgain)
{
  CylinderScene(WritePicture(QStringLiteral("pic.bmp"), 4, 4));
  // Both ends of the zoom range must read back as exactly the same Ext after a save and an open.
  for (const Ext zoom : {MinViewZoom, MaxViewZoom}) {
    SCOPED_TRACE(double(zoom));
    view->ViewOpt->Zoom = zoom;
    SaveScene(*view, Path(QStringLiteral("z.json")));
    auto back = NewView();
    OpenScene(*back, Path(QStringLiteral("z.json")));
    EXPECT_EQ(Ext(back->ViewOpt->Zoom), zoom);
  }
}

// Freeing the scene announces each object while the view settings still exist.
TEST_F(RobustScene, ViewSettingsOutliveTheObjects)
{
  auto scene = NewView();
  scene->AddObject(std::make_unique<tSphere>(NullVec, 1.0L));
  scene->AddObject(std::make_unique<tPlane>(NullVec, ZVec));
  int seen = 0;
  // The removal callback reads each object's ViewOpt while the scene is being freed.
  const auto subscription = scene->SubscribeRemoval([&](tRayObject* o) {
    // Under the address sanitizer this read fails when the settings went first.
    EXPECT_EQ(Ext(o->ViewOpt->Zoom), 20.0L);
    ++seen;
  });
  scene.reset();
  // Two objects were added, so both must have been announced before the reset returned.
  EXPECT_EQ(seen, 2);
}

TEST_F(RobustScene, PrintSizeIsKnownBeforePainting)
{
  tAnamorph* a = CylinderScene(WritePicture(QStringLiteral("pic.bmp"), 24, 16));
  a->Calculate();
  // With painter 1 at 1, 37 and 150 DPI, the estimated width and height equal the painted
  // bitmap's.
  for (const double dpi : {1.0, 37.0, 150.0}) {
    SCOPED_TRACE(dpi);
    const PrintSize size = EstimatePrint(*a, ResolutionFromDpi(dpi));
    const std::unique_ptr<tPainter> painter = PaintPrint(*a, 1, dpi);
    EXPECT_EQ(size.Width, painter->BmpWidth);
    EXPECT_EQ(size.Height, painter->BmpHeight);
  }
  try {
    // At 1e6 DPI, PaintPrint throws EUserError naming megapixels and the same size text
    // EstimatePrint gives.
    PaintPrint(*a, 0, 1e6);
    ADD_FAILURE() << "painted";
  } catch (const EUserError& e) {
    EXPECT_TRUE(e.Message.contains(QStringLiteral("megapixels"))) << e.what();
    EXPECT_TRUE(e.Message.contains(PrintSizeText(EstimatePrint(*a, ResolutionFromDpi(1e6))))) << e.what();
  }
  // The pairs sit on either side of 1e8 pixels (10000 by 10000 is Fine, one more row is Large) and
  // of 5e8 pixels (20000 by 25000 is Large, one more row is TooLarge).
  const struct {
    double w, h;
    PrintVerdict verdict;
  } cases[] = {
    {1000, 1000, PrintVerdict::Fine},    {10000, 10000, PrintVerdict::Fine},     {10000, 10001, PrintVerdict::Large},
    {20000, 25000, PrintVerdict::Large}, {20000, 25001, PrintVerdict::TooLarge}, {1e9, 1, PrintVerdict::TooLarge},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JudgePrint(PrintSize{c.w, c.h}), c.verdict) << c.w << " x " << c.h;
}

}  // namespace
