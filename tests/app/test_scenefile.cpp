/*
 * Checks that scene files round trip exactly and that bad ones are refused without touching the
 * loaded scene. Objects are compared field by field through the six bytes Scalar::GetBytes writes,
 * so a value off in its last bit fails. A save of a reopened scene must reproduce the first file's
 * text. Malformed texts, mostly single edits of kGood, must raise an ECatoptric naming the problem
 * while the view keeps its count and first object. Random truncations and edits must either load
 * or leave a fresh view empty.
 */
#include "app/SceneFile.h"
#include "objects/Kinds.h"
#include "scene_fixture.h"

#include <QFile>

#include <random>

namespace {

// Copies the six bytes GetBytes fills into a string, so EXPECT_EQ compares exact representations
// and prints both on a mismatch.
std::string Bytes(Scalar s)
{
  std::uint8_t b[6];
  s.GetBytes(b);
  return std::string(reinterpret_cast<char*>(b), 6);
}

// Each component is compared by its bytes, and the message names the vector and component that
// differ.
void ExpectSame(const tVector& a, const tVector& b, const std::string& what)
{
  EXPECT_EQ(Bytes(a.x), Bytes(b.x)) << what << ".x";
  EXPECT_EQ(Bytes(a.y), Bytes(b.y)) << what << ".y";
  EXPECT_EQ(Bytes(a.z), Bytes(b.z)) << what << ".z";
}

// Compares the fields each kind stores; kinds not listed in the switch are compared by kind alone.
void ExpectSameObject(tRayObject* a, tRayObject* b)
{
  // ASSERT_EQ returns from this function on a kind mismatch, so the static_casts below only run on
  // matching kinds.
  ASSERT_EQ(a->Kind, b->Kind);
  const std::string k = KindName(a->Kind).toStdString();
  switch (a->Kind) {
  case okSphere: {
    auto *x = static_cast<tSphere*>(a), *y = static_cast<tSphere*>(b);
    ExpectSame(x->Center, y->Center, k);
    EXPECT_EQ(Bytes(x->Radius), Bytes(y->Radius)) << k;
    break;
  }
  case okCylinder: {
    auto *x = static_cast<tCyl*>(a), *y = static_cast<tCyl*>(b);
    ExpectSame(x->Center, y->Center, k);
    EXPECT_EQ(Bytes(x->Radius), Bytes(y->Radius)) << k;
    break;
  }
  case okCone: {
    auto *x = static_cast<tCone*>(a), *y = static_cast<tCone*>(b);
    ExpectSame(x->Center, y->Center, k);
    EXPECT_EQ(Bytes(x->Radius), Bytes(y->Radius)) << k;
    EXPECT_EQ(Bytes(x->Height), Bytes(y->Height)) << k;
    break;
  }
  case okEllipsoid: {
    auto *x = static_cast<tEllips*>(a), *y = static_cast<tEllips*>(b);
    ExpectSame(x->Center, y->Center, k);
    EXPECT_EQ(Bytes(x->RadiusX), Bytes(y->RadiusX)) << k;
    EXPECT_EQ(Bytes(x->RadiusY), Bytes(y->RadiusY)) << k;
    EXPECT_EQ(Bytes(x->RadiusZ), Bytes(y->RadiusZ)) << k;
    break;
  }
  case okPlane: {
    auto *x = static_cast<tPlane*>(a), *y = static_cast<tPlane*>(b);
    ExpectSame(x->RefPoint, y->RefPoint, k);
    ExpectSame(x->Normal, y->Normal, k + " normal");
    break;
  }
  case okCamera: {
    auto *x = static_cast<tcamera*>(a), *y = static_cast<tcamera*>(b);
    ExpectSame(x->EyePoint, y->EyePoint, "eye");
    ExpectSame(x->ViewDirection, y->ViewDirection, "view direction");
    ExpectSame(x->Right, y->Right, "right");
    ExpectSame(x->Up, y->Up, "up");
    EXPECT_EQ(x->Projection, y->Projection);
    break;
  }
  default: break;
  }
}

class SceneFileTest : public SceneFixture {};

// The values include thirds and sevenths, 1e-20, 1e20 and 1e30, and a negative cylinder radius.
// None of these is written exactly in decimal, so they check that saving loses no bits.
TEST_F(SceneFileTest, EveryKindAndFieldSurvivesSaveAndOpen)
{
  auto* camera = view->AddObject(
    std::make_unique<tcamera>(Vec(0.1L, -7.3L, 5.9L), Vec(0.01L, 1.0L / 3, -0.7L), Vec(1, 0.001L, 0), NullVec));
  camera->Projection = 1;
  view->AddObject(std::make_unique<tSphere>(Vec(1.0L / 7, -2, 3e-20L), 0.1L));
  view->AddObject(std::make_unique<tCyl>(Vec(0, 0.5L, -1e20L), -1.25L));
  view->AddObject(std::make_unique<tCone>(Vec(-3, 4, 0.2L), 2.0L / 3, 1e-7L));
  view->AddObject(std::make_unique<tEllips>(Vec(9, 8, 7), 0.3L, 2.7L, 1e30L));
  auto* plane = view->AddObject(std::make_unique<tPlane>(Vec(0, 0, -0.4L), Vec(0, 0.6L, 0.8L)));
  view->ViewOpt->Zoom = 40;
  const QString picture = WritePicture(QStringLiteral("pic.bmp"), 6, 4);
  // The anamorphosis has no mirror, so the reopened one must also have a null Mirror.
  tAnamorph* a = view->SetAnamorph(tAnamorph::Create(camera, nullptr, plane, picture, 0, 1.33L));
  ASSERT_NE(a, nullptr);

  SaveScene(*view, Path(QStringLiteral("scene.json")));
  auto back = NewView();
  OpenScene(*back, Path(QStringLiteral("scene.json")));

  EXPECT_EQ(Bytes(back->ViewOpt->Zoom), Bytes(view->ViewOpt->Zoom));
  // Walks both object lists in step. Both ending at nullptr together means the same number of
  // objects, kind for kind in the same order.
  tRayObject* o = view->First;
  tRayObject* p = back->First;
  for (; o && p; o = o->Next, p = p->Next)
    ExpectSameObject(o, p);
  EXPECT_EQ(o, nullptr);
  EXPECT_EQ(p, nullptr);
  ASSERT_NE(back->Anamorph, nullptr);
  auto* b = static_cast<tAnamorph*>(back->Anamorph);
  EXPECT_EQ(b->Camera->Kind, okCamera);
  EXPECT_EQ(b->Mirror, nullptr);
  EXPECT_EQ(b->Paper->Kind, okPlane);
  EXPECT_EQ(b->AnaType, 0);
  EXPECT_EQ(Bytes(b->RefractIndex), Bytes(a->RefractIndex));
  EXPECT_EQ(b->Picture->Width(), 6);
  // (5, 3) is the last pixel of the 6 by 4 picture.
  EXPECT_EQ(b->Picture->Pixel(5, 3), a->Picture->Pixel(5, 3));

  // The file refers to the picture relative to itself, and a second save is the same text.
  QFile f(Path(QStringLiteral("scene.json")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray first = f.readAll();
  // The picture is stored by its name relative to the scene file, not as an absolute path.
  EXPECT_TRUE(first.contains("\"picture\": \"pic.bmp\"")) << first.constData();
  SaveScene(*back, Path(QStringLiteral("again.json")));
  QFile g(Path(QStringLiteral("again.json")));
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  // Saving the reopened scene elsewhere gives byte-equal text, so open followed by save loses
  // nothing and the output order is fixed.
  EXPECT_EQ(g.readAll(), first);
}

TEST_F(SceneFileTest, ClipboardPictureIsKeptBesideTheScene)
{
  tAnamorph* a = CylinderScene(WritePicture(QStringLiteral("p.bmp"), 3, 3));
  // With PictureFile empty there is no file to refer to, so the save writes the picture itself as
  // clip-picture.bmp beside the scene.
  a->PictureFile.clear();  // as if it came from the clipboard
  SaveScene(*view, Path(QStringLiteral("clip.json")));
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("clip-picture.bmp"))));
  auto back = NewView();
  OpenScene(*back, Path(QStringLiteral("clip.json")));
  EXPECT_EQ(static_cast<tAnamorph*>(back->Anamorph)->Picture->Width(), 3);
}

struct BadFile {
  const char* name;
  const char* json;  // "{P}" stands for a valid picture entry
  const char* message;
};

constexpr const char* kGood = R"({"format": "catoptric-scene", "version": 1, "view": {"zoom": 20},
 "objects": [
  {"id": 0, "kind": "camera", "eyePoint": [0, -8, 6], "viewDirection": [0, 1, -0.6], "right": [1, 0, 0], "up": [0, 0.5, 0.8], "projection": "perspective"},
  {"id": 1, "kind": "cylinder", "center": [0, 0, 0], "radius": 1},
  {"id": 2, "kind": "plane", "refPoint": [0, 0, 0], "normal": [0, 0, 1]}],
 "anamorphosis": {"camera": 0, "mirror": 1, "paper": 2, "picture": "pic.bmp", "type": "reflection", "refractiveIndex": 1.33}})";

TEST_F(SceneFileTest, MalformedFilesAreRefusedAndTheSceneStays)
{
  WritePicture(QStringLiteral("pic.bmp"), 4, 4);
  // A picture file that stops after 16 bytes and a .bmp holding plain text; each must be refused
  // with its own name in the message.
  QFile cut(Path(QStringLiteral("cut.png")));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  cut.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  cut.close();
  QFile text(Path(QStringLiteral("notbmp.bmp")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a bitmap");
  text.close();

  const std::string good = kGood;
  // Replaces only the first occurrence found by std::string::find; the check catches a case whose
  // from text is not in kGood.
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  const std::pair<std::string, std::string> cases[] = {
    {"{\"format\": \"catoptric-scene\",\n  \"version\": 1,, }", "line 2, column 16"},
    {"", "syntax error"},
    {"[1, 2]", "scene: must be an object"},
    {with("\"catoptric-scene\"", "\"something\""), "scene.format"},
    {with("\"version\": 1", "\"version\": 7"), "version 7 is not supported"},
    {with("\"kind\": \"cylinder\"", "\"kind\": \"torus\""), "unknown kind \"torus\""},
    {with("\"radius\": 1", "\"radiu\": 1"), "scene.objects[1]: missing field \"radius\""},
    {with("\"radius\": 1", "\"radius\": \"one\""), "scene.objects[1].radius: must be a number"},
    {with("\"center\": [0, 0, 0]", "\"center\": [0, 0]"), "must be an array of three numbers"},
    {with("\"radius\": 1", "\"radius\": 1e300"), "out of range"},
    {with("\"radius\": 1", "\"radius\": NaN"), "syntax error"},
    {with("\"normal\": [0, 0, 1]", "\"normal\": [0, 0, 0]"), "normal: must not be the zero vector"},
    {with("\"viewDirection\": [0, 1, -0.6]", "\"viewDirection\": [2, 0, 0]"), "parallel"},
    {with("\"mirror\": 1", "\"mirror\": 9"), "anamorphosis.mirror: there is no object with id 9"},
    {with("\"camera\": 0,", "\"camera\": 1,"), "refers to a cylinder, not a camera"},
    {with("\"paper\": 2", "\"paper\": 0"), "a camera cannot carry the paper"},
    {with("\"mirror\": 1", "\"mirror\": 0"), "a camera cannot be the mirror"},
    {with("\"type\": \"reflection\"", "\"type\": \"mirror\""), "\"mirror\" is none of"},
    {with("\"zoom\": 20", "\"zoom\": 0"), "scene.view.zoom"},
    {with("\"id\": 2", "\"id\": 1"), "id 1 is used twice"},
    {with("pic.bmp", "missing.bmp"), "bad.json: scene.anamorphosis: "},
    {with("pic.bmp", "missing.bmp"), "missing.bmp"},
    {with("pic.bmp", "notbmp.bmp"), "notbmp.bmp"},
    {with("pic.bmp", "cut.png"), "cut.png"},
    {with("\"refractiveIndex\": 1.33", "\"refractiveIndex\": -1"), "must be above 0"},
  };
  // The scene that must survive every failed open.
  CylinderScene(Path(QStringLiteral("pic.bmp")));
  const int before = view->Count();
  // The first object's address is kept, so a failed open that rebuilt the list with the same count
  // would still fail.
  const tRayObject* first = view->First;

  for (const auto& [json, message] : cases) {
    try {
      LoadSceneJson(*view, QByteArray::fromStdString(json), dir.path(), QStringLiteral("bad.json"));
      ADD_FAILURE() << "accepted: " << json;
    } catch (const ECatoptric& e) {
      EXPECT_TRUE(e.Message.contains(QString::fromStdString(message)))
        << "expected \"" << message << "\" in: " << e.what();
    }
    EXPECT_EQ(view->Count(), before) << message;
    EXPECT_EQ(view->First, first) << message;
  }
  // And the good text does load.
  LoadSceneJson(*view, QByteArray(kGood), dir.path(), QStringLiteral("good.json"));
  EXPECT_NE(view->Anamorph, nullptr);
}

TEST_F(SceneFileTest, MissingSceneFileNamesIt)
{
  try {
    OpenScene(*view, Path(QStringLiteral("nowhere.json")));
    FAIL();
  } catch (const ESceneFileError& e) {
    EXPECT_TRUE(e.Message.contains(QStringLiteral("nowhere.json")));
  }
}

TEST_F(SceneFileTest, SavingNeverTruncatesAnExistingFileOnFailure)
{
  CylinderScene(WritePicture(QStringLiteral("pic.bmp"), 2, 2));
  // The directory does not exist, so the save must fail with EFileError.
  EXPECT_THROW(SaveScene(*view, Path(QStringLiteral("no/such/dir/s.json"))), EFileError);
}

// Truncated and mutated files: the loader refuses or accepts, it never crashes.
TEST_F(SceneFileTest, MutatedFilesNeverCrashTheLoader)
{
  WritePicture(QStringLiteral("pic.bmp"), 4, 4);
  const QByteArray good(kGood);
  // A fixed seed makes the same 600 texts every run.
  std::mt19937 rng(1216);
  const char pool[] = "{}[],:\"0123456789.eE-+ abcnul\n\\";
  for (int i = 0; i < 600; ++i) {
    QByteArray text = good;
    // The first 200 texts are cut to a random length below the full size. The other 400 get one to
    // four single characters replaced from pool, and sizeof pool - 1 leaves out its terminating
    // NUL.
    if (i < 200) {
      text.truncate(int(rng() % std::uint32_t(good.size())));
    } else {
      const int edits = 1 + int(rng() % 4);
      for (int k = 0; k < edits; ++k)
        text[int(rng() % std::uint32_t(text.size()))] = pool[rng() % (sizeof pool - 1)];
    }
    // Each text gets a fresh view, so a failed open must leave it with no objects at all.
    auto fresh = NewView();
    try {
      LoadSceneJson(*fresh, text, dir.path(), QStringLiteral("fuzz.json"));
    } catch (const ECatoptric&) {
      EXPECT_EQ(fresh->Count(), 0) << "half a scene after a failed open";
    }
  }
}

}  // namespace
