// What must hold while a scene is worked on, opened over and saved: a value typed in a
// properties window makes the anamorphosis stale as a drag does, undo stays inside the
// opened scene, Ctrl+S saves to the scene's file, windows of an old print close with it,
// and edits the program refuses or widens say so in the status line.

#include "app/Render.h"
#include "app/SceneFile.h"
#include "objects/Cone.h"
#include "objects/Cylinder.h"
#include "ui/EyeViewWindow.h"
#include "ui/OutputWindow.h"
#include "ui/SceneHistory.h"
#include "ui/View3DWindow.h"
#include "ui_support.h"

#include <QApplication>
#include <QPointer>
#include <QStatusBar>

#include <functional>

namespace {

class LifecycleTest : public UiTest {
protected:
  void SetUp() override
  {
    UiTest::SetUp();
    CopyExamples();
    Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    Main().Image1()->setFocus();
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    QTest::keyClick(Main().Image1(), Qt::Key(key), modifiers);
  }
  tAnamorph* Anamorph() { return static_cast<tAnamorph*>(View().Anamorph); }
  QByteArray SceneText() { return SceneToJson(View(), dir.path()).toUtf8(); }
  QString Status() { return Main().statusBar()->currentMessage(); }
  void ExpectNoErrors() { EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString(); }

  // F5 and OK with the point painter at a low resolution: the size message it reports.
  QString Calculat()
  {
    messages.Messages.clear();
    DrawWith(2, QStringLiteral("10"));
    return messages.Messages.isEmpty() ? QString() : messages.Messages.back();
  }
  // The size the command line reports for the scene saved as it is now: the scene
  // opened afresh, calculated and painted by the road catoptric-render takes.
  QString CommandLineSize()
  {
    const QString file = dir.filePath(QStringLiteral("now.json"));
    SaveScene(View(), file);
    TBitmap side;
    side.SetSize(SideViewWidth, SideViewHeight);
    tView fresh(&side.Canvas(), 0.0L, 0.0L, StartZoom, SideViewWidth, SideViewHeight);
    OpenScene(fresh, file);
    auto& a = static_cast<tAnamorph&>(*fresh.Anamorph);
    a.Calculate();
    return SizeMessage(*PaintPrint(a, 2, 10));
  }
  // The visible windows that show a print or the set-up: output, eye view, 3-D view.
  static QList<QPointer<QWidget>> PrintWindows()
  {
    QList<QPointer<QWidget>> found;
    for (QWidget* w : QApplication::allWidgets())
      if (w->isWindow() && w->isVisible() &&
          (qobject_cast<TAusgabe*>(w) || qobject_cast<TEyeViewWindow*>(w) || qobject_cast<TView3DWindow*>(w)))
        found << w;
    return found;
  }
  // A print in an output window, its eye view and 3-D view, and the main window's 3-D view.
  void OpenPrintWindows()
  {
    TZeichnenOpt* options = DrawWith(2, QStringLiteral("10"));
    ASSERT_NE(options, nullptr);
    ASSERT_FALSE(options->Ausgabe.isNull());
    Child<QAction>(options->Ausgabe.data(), "EyeView1")->trigger();
    Child<QAction>(options->Ausgabe.data(), "View3D1")->trigger();
    Trigger("View3D1");
    ASSERT_EQ(PrintWindows().size(), 4);
  }
};

// Glass sphere example: camera, sphere mirror, plane paper.
TEST_F(LifecycleTest, APropertiesWindowsOKMakesCalculatComputeAfresh)
{
  struct Edit {
    const char* control;
    const char* text;
  };
  const struct {
    const char* object;
    int index;  // in the scene's list
    const FormSpec& (*form)();
    std::vector<Edit> edits;
  } cases[] = {
    {"camera",
     0,
     KameraOptForm,
     {{"XVal", "0"}, {"YVal", "-12"}, {"ZVal", "32"}, {"XVal2", "0"}, {"YVal2", "0.4286"}, {"ZVal2", "-1"}}},
    {"mirror", 1, KugelOptForm, {{"RadVal", "2.5"}}},
    {"paper", 2, EbenenOptForm, {{"YVal2", "0.2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    OpenSceneThroughMenu(dir.filePath("glass-sphere.json"));
    const QString before = Calculat();
    ASSERT_TRUE(before.startsWith("Width  ")) << before.toStdString();
    tRayObject* o = View().First;
    for (int i = 0; i < c.index; ++i)
      o = o->Next;
    View().Selected = o;
    Trigger("Eigenschaften1");
    TPropertiesForm& form = Form(c.form());
    for (const Edit& e : c.edits)
      TypeInto(form, QLatin1String(e.control), QLatin1String(e.text));
    QTest::mouseClick(qobject_cast<QPushButton*>(form.Control("OK")), Qt::LeftButton);
    ExpectNoErrors();
    const QString after = Calculat();
    EXPECT_NE(after, before) << "the old print again";
    EXPECT_EQ(after, CommandLineSize());
  }
  ExpectNoErrors();
}

TEST_F(LifecycleTest, UndoStaysInsideTheOpenedSceneAndCtrlSKeepsItsName)
{
  OpenSceneThroughMenu(dir.filePath("glass-sphere.json"));
  for (int i = 0; i < 3; ++i)
    Trigger("Kugel1");
  OpenSceneThroughMenu(dir.filePath("cylinder-mirror.json"));  // unsaved changes dropped
  const QByteArray opened = SceneText();
  Trigger("Kugel1");
  for (int i = 0; i < 6; ++i)
    Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(SceneText(), opened) << "undo went back past the open";
  EXPECT_EQ(Main().windowTitle(), "cylinder-mirror.json - DuzEdo");
  EXPECT_FALSE(Main().Item("Undo1")->isEnabled());
  ExpectNoErrors();

  // A redo and Ctrl+S: the opened scene, with its change, goes to its own file.
  Key(Qt::Key_Y, Qt::ControlModifier);
  const QByteArray edited = SceneText();
  Key(Qt::Key_S, Qt::ControlModifier);
  TBitmap side;
  side.SetSize(SideViewWidth, SideViewHeight);
  tView saved(&side.Canvas(), 0.0L, 0.0L, StartZoom, SideViewWidth, SideViewHeight);
  OpenScene(saved, dir.filePath("cylinder-mirror.json"));
  EXPECT_EQ(saved.Count(), View().Count());
  EXPECT_NE(edited, opened);
  EXPECT_EQ(Main().windowTitle(), "cylinder-mirror.json - DuzEdo");
}

TEST_F(LifecycleTest, CtrlSSavesToTheScenesFileAndSaveAsAsks)
{
  Trigger("Kugel1");
  const QString first = dir.filePath("mine.json");
  dialogs.SaveScene.push_back(first);
  Key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(dialogs.SceneStarts.size(), 1) << "a scene without a file asks for one";
  ASSERT_TRUE(QFile::exists(first));

  Trigger("Kugel1");
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(dialogs.SceneStarts.size(), 1) << "the second Ctrl+S asked again";
  EXPECT_EQ(Main().windowTitle(), "mine.json - DuzEdo");
  TBitmap side;
  side.SetSize(SideViewWidth, SideViewHeight);
  tView saved(&side.Canvas(), 0.0L, 0.0L, StartZoom, SideViewWidth, SideViewHeight);
  OpenScene(saved, first);
  EXPECT_EQ(saved.Count(), 2) << "the second sphere was not written";

  // "Save scene as ..." asks, starting from the present name, and the scene takes the new one.
  const QString second = dir.filePath("other.json");
  dialogs.SaveScene.push_back(second);
  Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(dialogs.SceneStarts.size(), 2);
  EXPECT_EQ(dialogs.SceneStarts[1], first);
  EXPECT_TRUE(QFile::exists(second));
  EXPECT_EQ(Main().windowTitle(), "other.json - DuzEdo");
  // Unsaved changes saved when asked: to the file, no dialog.
  Trigger("Kugel1");
  dialogs.Answers = {SaveAnswer::Save};
  OpenSceneThroughMenu(dir.filePath("cone-mirror.json"));
  EXPECT_EQ(dialogs.SceneStarts.size(), 3) << "only the open dialog";
  tView again(&side.Canvas(), 0.0L, 0.0L, StartZoom, SideViewWidth, SideViewHeight);
  OpenScene(again, second);
  EXPECT_EQ(again.Count(), 3);
  ExpectNoErrors();
}

// The print, its eye view and the 3-D views show a scene that is gone: they close.
TEST_F(LifecycleTest, NoWindowOfAnOldPrintSurvives)
{
  const struct {
    const char* name;
    std::function<void()> act;
  } cases[] = {
    {"open", [this] { OpenSceneThroughMenu(dir.filePath("cone-mirror.json")); }},
    {"Delete > Anamorphose", [this] { Trigger("Anamorphose2"); }},
    {"Delete > Object on the paper",
     [this] {
       View().Selected = Anamorph()->Paper;
       Trigger("Object");
     }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenSceneThroughMenu(dir.filePath("glass-sphere.json"));
    OpenPrintWindows();
    const QList<QPointer<QWidget>> old = PrintWindows();
    c.act();
    for (const QPointer<QWidget>& w : old)
      EXPECT_TRUE(w.isNull()) << "a window of the old print is still there";
    EXPECT_TRUE(PrintWindows().isEmpty());
    EXPECT_EQ(Main().ZeichnenOpt()->Ausgabe, nullptr);
    EXPECT_FALSE(Main().ZeichnenOpt()->isVisible());
  }
  ExpectNoErrors();
}

TEST_F(LifecycleTest, DeletingTheAnamorphosissObjectSaysSoAndUndoBringsBothBack)
{
  const struct {
    const char* role;
    int index;
  } cases[] = {{"camera", 0}, {"mirror", 1}, {"paper", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.role);
    OpenSceneThroughMenu(dir.filePath("glass-sphere.json"));
    const QByteArray whole = SceneText();
    tRayObject* o = View().First;
    for (int i = 0; i < c.index; ++i)
      o = o->Next;
    View().Selected = o;
    Key(Qt::Key_Delete);
    EXPECT_EQ(View().Anamorph, nullptr);
    EXPECT_EQ(View().Count(), 2);
    EXPECT_TRUE(Status().contains(QLatin1String(c.role)) && Status().contains("anamorphosis") &&
                Status().contains("Undo"))
      << Status().toStdString();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(SceneText(), whole);
    ASSERT_NE(Anamorph(), nullptr);
  }
  // An object the anamorphosis does not use goes without a word.
  Main().statusBar()->clearMessage();
  Trigger("Kugel1");
  Key(Qt::Key_Delete);
  EXPECT_TRUE(Status().isEmpty()) << Status().toStdString();
  EXPECT_NE(Anamorph(), nullptr);
  ExpectNoErrors();
}

TEST_F(LifecycleTest, ASizeDraggedPastZeroStaysAndTheStatusLineSaysWhy)
{
  const struct {
    const char* kind;
    const char* size;
    QPoint handle, to;
  } cases[] = {
    {"Kugel1", "radius", {226, 173}, {226, 230}},     // sphere at (0, 0, 0), radius 1
    {"Zylinder1", "radius", {246, 193}, {180, 193}},  // cylinder, radius handle right of the centre
    {"Kegel1", "height", {226, 173}, {226, 230}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Trigger(c.kind);
    const QByteArray before = SceneText();
    const Ext zoom = View().ViewOpt->Zoom;
    const int steps = Main().History().Stack().count();
    Drag(c.handle, c.to);
    EXPECT_EQ(SceneText(), before) << "the size changed";
    EXPECT_EQ(Ext(View().ViewOpt->Zoom), zoom);
    EXPECT_EQ(Main().History().Stack().count(), steps) << "an undo step for nothing";
    EXPECT_TRUE(Status().contains(QLatin1String(c.size)) && Status().contains("stays")) << Status().toStdString();
    ExpectNoErrors();
    Trigger("Object");
  }
}

}  // namespace
