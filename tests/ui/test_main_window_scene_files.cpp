// "File > Open scene ..." and "File > Save scene ...".

#include "app/SceneFile.h"
#include "objects/Sphere.h"
#include "support/files.h"
#include "ui/DrawingOptions.h"
#include "ui/EyeViewWindow.h"
#include "ui/OutputWindow.h"
#include "ui/PropertiesForm.h"
#include "ui/View3DWindow.h"
#include "ui_support.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace {

using catoptric::test::ReadFile;

// Writes text to path as a whole; if the open fails or fewer bytes are written, the test fails,
// but the ASSERT only returns from this helper, so the calling test goes on.
void WriteAll(const QString& path, const QByteArray& text)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(f.write(text), text.size());
}

class SceneFileTest : public UiTest {
protected:
  // The base set-up runs first, then CopyExamples, so the scene files the tests open by
  // dir.filePath are in place before any test body runs.
  void SetUp() override
  {
    UiTest::SetUp();
    CopyExamples();
  }
  // An unchecked static_cast: a view without an anamorphosis gives nullptr, which the tests check
  // for before use.
  tAnamorph* Anamorph() { return static_cast<tAnamorph*>(View().Anamorph); }
  // The scene as its file would hold it, every field of every object, with the
  // objects numbered by their place: an opened scene's objects get new numbers.
  QByteArray Snapshot()
  {
    // Parses SceneToJson's text and gives every object its index in the list as its id, noting old
    // id to index in place. For example, ids 7, 3, 9 become 0, 1, 2, and a mirror reference of 3
    // becomes 1. Two scenes with equal content then compare equal byte for byte even after an open
    // has renumbered the objects.
    QJsonObject doc = QJsonDocument::fromJson(SceneToJson(View(), dir.path()).toUtf8()).object();
    QJsonArray objects = doc["objects"].toArray();
    std::map<int, int> place;
    for (qsizetype i = 0; i < objects.size(); ++i) {
      QJsonObject o = objects[i].toObject();
      place[o["id"].toInt()] = int(i);
      o["id"] = int(i);
      objects[i] = o;
    }
    doc["objects"] = objects;
    // Null references are left as they are; place.at throws if a reference names an id that is not
    // in the object list.
    if (doc["anamorphosis"].isObject()) {
      QJsonObject a = doc["anamorphosis"].toObject();
      for (const char* key : {"camera", "mirror", "paper"})
        if (!a[key].isNull())
          a[key] = place.at(a[key].toInt());
      doc["anamorphosis"] = a;
    }
    return QJsonDocument(doc).toJson();
  }
  // The visible windows that show a print or the set-up: output, eye view, 3-D view.
  static QList<QPointer<QWidget>> OpenSceneWindows()
  {
    // Returned as QPointer so that a caller holding the list can later see which windows were
    // deleted, because those pointers become null.
    QList<QPointer<QWidget>> found;
    for (QWidget* w : QApplication::allWidgets())
      if (w->isWindow() && w->isVisible() &&
          (qobject_cast<TAusgabe*>(w) || qobject_cast<TEyeViewWindow*>(w) || qobject_cast<TView3DWindow*>(w)))
        found << w;
    return found;
  }
  // Non-fatal, and it prints every collected error on its own line so a failure shows them all.
  void ExpectNoErrors() { EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString(); }
};

}  // namespace

TEST_F(SceneFileTest, OpensTheExamplesAndEachReplacesTheScene)
{
  const struct {
    const char* file;
    int mirrorKind;
    int anaType;
    Ext eyeZ;
  } cases[] = {
    {"cylinder-mirror.json", okCylinder, 1, 7},
    {"cone-mirror.json", okCone, 1, 14},
    {"glass-sphere.json", okSphere, 0, 20},
  };
  // The example files must replace the scene, not add to it; the ellipsoid made here shows whether
  // old objects were removed.
  Trigger("Ellipsoid1");  // an object of no example: it must go
  TBitmap picture;
  // The reference picture is loaded once from the copied examples, and each example's anamorphosis
  // must use this same image.
  picture.LoadFromFile(dir.filePath("picture.bmp"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Each open lands on the previous example's scene, so the checks below also show that one
    // opened file fully replaces another.
    OpenSceneThroughMenu(dir.filePath(c.file));
    ExpectNoErrors();
    EXPECT_EQ(View().Count(), 4) << "camera, mirror, paper and anamorphosis";
    for (tRayObject* o = View().First; o; o = o->Next)
      EXPECT_NE(o->Kind, okEllipsoid);
    tAnamorph* a = Anamorph();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->Camera, nullptr);
    ASSERT_NE(a->Mirror, nullptr);
    ASSERT_NE(a->Paper, nullptr);
    EXPECT_EQ(Ext(a->Camera->EyePoint.z), c.eyeZ);
    EXPECT_EQ(a->Mirror->Kind, c.mirrorKind);
    EXPECT_EQ(a->Paper->Kind, okPlane);
    EXPECT_EQ(a->AnaType, c.anaType);
    EXPECT_EQ(a->Picture->Image(), picture.Image());
  }
}

TEST_F(SceneFileTest, ABadSceneFileIsReportedAndTheSceneStays)
{
  // Every bad case is built from this good file, so only the one fault it names differs.
  const QByteArray good = ReadFile(dir.filePath("cylinder-mirror.json"));
  ASSERT_FALSE(good.isEmpty());
  const struct {
    const char* name;
    QByteArray text;  // empty: the file does not exist
    const char* shown;
  } cases[] = {
    {"cut short", good.left(good.size() / 2), "line"},
    {"unknown kind", QByteArray(good).replace("\"cylinder\"", "\"cylindre\""), "cylindre"},
    {"missing picture", QByteArray(good).replace("picture.bmp", "missing.bmp"), "missing.bmp"},
    {"not there", QByteArray(), "does not exist"},
  };
  Scene s = AddScene();
  tAnamorph* a = MakeAnamorphosis(s);
  ASSERT_NE(a, nullptr);
  // The zoom belongs to the snapshot, so an open that failed partway and reframed the view would
  // also break the comparison.
  Trigger("ZoomIn1");
  const QByteArray before = Snapshot();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is named after the case's index (&c - cases, 0 to 3). The last case writes nothing,
    // so bad-3.json never exists.
    const QString path = dir.filePath(QStringLiteral("bad-%1.json").arg(&c - cases));
    if (!c.text.isEmpty())
      WriteAll(path, c.text);
    // Cleared for each case so that the count of one below belongs to this case alone.
    messages.Errors.clear();
    OpenSceneThroughMenu(path);
    ASSERT_EQ(messages.Errors.size(), 1);
    EXPECT_TRUE(messages.Errors.front().contains(path)) << messages.Errors.front().toStdString();
    EXPECT_TRUE(messages.Errors.front().contains(c.shown)) << messages.Errors.front().toStdString();
    // The scene, the anamorphosis pointer and the first object must all be the ones from before: a
    // failed open must not rebuild the object list.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(View().Anamorph, a);
    EXPECT_EQ(View().First, s.camera);
  }
}

TEST_F(SceneFileTest, SaveThenOpenGivesTheSceneBack)
{
  Scene s = AddScene();
  s.sphere->Radius = 1.25L;
  ASSERT_NE(MakeAnamorphosis(s, 20, 10), nullptr);
  Trigger("ZoomIn1");
  const QString saved = dir.filePath("saved.json");
  // The queued answer is what the save dialog returns, so no real dialog opens.
  dialogs.SaveScene.push_back(saved);
  Trigger("SzeneSpeichern1");
  ExpectNoErrors();
  ASSERT_TRUE(QFile::exists(saved));
  const QByteArray expected = Snapshot();

  // Kept because opening reframes the view, and the snapshot must be compared at the zoom that was
  // saved.
  const Ext zoomAtSave = View().ViewOpt->Zoom;
  // An added object and a new zoom make the scene differ from the saved one, checked just below,
  // so a matching snapshot later shows the open really restored it.
  Trigger("Kugel1");
  Trigger("Zoom1");
  ASSERT_NE(Snapshot(), expected);
  OpenSceneThroughMenu(saved);
  ExpectNoErrors();
  // Opening frames the scene: the zoom is the view's own then, not the file's.
  View().ViewOpt->Zoom = zoomAtSave;
  EXPECT_EQ(Snapshot(), expected);
  EXPECT_EQ(View().Count(), 4);
  ASSERT_NE(Anamorph(), nullptr);
  // The picture must come back equal to QuarterPicture built with the same 20 and 10 given to
  // MakeAnamorphosis.
  EXPECT_EQ(Anamorph()->Picture->Image(), QuarterPicture(20, 10).Image());
  // The next dialog starts from the file last saved or opened.
  EXPECT_EQ(dialogs.SceneStarts, QStringList({"", saved}));
}

TEST_F(SceneFileTest, CancelledDialogsDoNothingAndAFailedSaveIsReported)
{
  AddScene();
  const QByteArray before = Snapshot();
  const QStringList files = QDir(dir.path()).entryList(QDir::Files);
  // No answers are queued, so both dialogs are cancelled; SceneStarts still records that each was
  // shown.
  Trigger("SzeneOeffnen1");
  Trigger("SzeneSpeichern1");
  EXPECT_EQ(dialogs.SceneStarts.size(), 2);
  EXPECT_EQ(Snapshot(), before);
  // A cancelled save must not create any file, so the directory listing is compared whole.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), files);
  ExpectNoErrors();

  // The folders on this path do not exist, so the write fails and must give exactly one error that
  // names the path.
  const QString unwritable = dir.filePath("no/such/folder/scene.json");
  dialogs.SaveScene.push_back(unwritable);
  Trigger("SzeneSpeichern1");
  ASSERT_EQ(messages.Errors.size(), 1);
  EXPECT_TRUE(messages.Errors.front().contains(unwritable)) << messages.Errors.front().toStdString();
}

TEST_F(SceneFileTest, OpeningASceneUnbindsOrClosesEveryWindowOfTheOldOne)
{
  Scene s = AddScene();
  ASSERT_NE(MakeAnamorphosis(s), nullptr);
  // The set-up dialog with its choices made, the sphere's properties window, the drawing
  // options window, an output window with its eye view and 3-D view, and the main
  // window's 3-D view: all refer to the old scene.
  TAnaOpt& setup = OpenSetup();
  Choose(s.camera, Child<QPushButton>(setup, "Kamera"));
  Choose(s.sphere, Child<QPushButton>(setup, "Spiegel"));
  Choose(s.plane, Child<QPushButton>(setup, "Papier"));
  View().Selected = s.sphere;
  Trigger("Eigenschaften1");
  TPropertiesWindow& sphereWindow = PropertiesWindow(KugelOptForm());
  ASSERT_TRUE(sphereWindow.Visible());
  // The drawing options window and the output window it opened; the eye view and 3-D view are
  // opened from the output's own menu.
  QPointer<TZeichnenOpt> options = DrawWith(1, QStringLiteral("20"));
  ASSERT_FALSE(options.isNull());
  QPointer<TAusgabe> out = options->Ausgabe;
  ASSERT_FALSE(out.isNull());
  Child<QAction>(out, "EyeView1")->trigger();
  Child<QAction>(out, "View3D1")->trigger();
  Trigger("View3D1");
  // Collected before the open so that each window can afterwards be checked for deletion through
  // its QPointer.
  const QList<QPointer<QWidget>> old = OpenSceneWindows();
  ASSERT_EQ(old.size(), 4) << "output, eye view and two 3-D views";
  ExpectNoErrors();

  OpenSceneThroughMenu(dir.filePath("cylinder-mirror.json"));
  ExpectNoErrors();
  // The set-up dialog and the options window stay alive but must let go of the old objects; the
  // properties window is hidden and unbound.
  EXPECT_EQ(setup.CameraObj, nullptr);
  EXPECT_EQ(setup.MirrorObj, nullptr);
  EXPECT_EQ(setup.PaperObj, nullptr);
  EXPECT_FALSE(sphereWindow.Visible());
  EXPECT_EQ(sphereWindow.BoundTo(), nullptr);
  ASSERT_FALSE(options.isNull());
  EXPECT_EQ(options->Anamorph, nullptr);
  EXPECT_FALSE(options->isVisible());
  for (const QPointer<QWidget>& w : old)
    EXPECT_TRUE(w.isNull()) << "a window of the old scene survived the open";
  EXPECT_TRUE(OpenSceneWindows().isEmpty());

  // The windows kept find nothing to act on, and say so.
  messages.Messages.clear();
  // The kept windows are used again: each must report through a message rather than an error, and
  // the first message must contain "deleted".
  options->show();
  QTest::mouseClick(Child<QPushButton>(options, "OK"), Qt::LeftButton);
  QTest::mouseClick(Child<QPushButton>(setup, "Button1"), Qt::LeftButton);
  ExpectNoErrors();
  ASSERT_EQ(messages.Messages.size(), 2);
  EXPECT_TRUE(messages.Messages[0].contains("deleted")) << messages.Messages[0].toStdString();
  // Four is the new scene's object count, so the set-up dialog's button added nothing.
  EXPECT_EQ(View().Count(), 4) << "the set-up dialog made nothing from forgotten objects";
}
