#pragma once
// What the desktop tests share: fakes for the blocking boxes and dialogs, a
// started program, and menu and mouse helpers.

#include "anamorphosis/Anamorphosis.h"
#include "objects/Camera.h"
#include "objects/Plane.h"
#include "objects/Sphere.h"
#include "platform/Bitmap.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "support/paths.h"
#include "ui/DrawingOptions.h"
#include "ui/MainWindow.h"
#include "ui/Program.h"
#include "ui/PropertiesForm.h"
#include "ui/SceneDialogs.h"
#include "ui/SetupDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <ostream>
#include <stdexcept>

// A window's control (widget or action) found by its object name, as a user finds it
// by its place; a missing one fails the test.
template <class W>
W* Child(const QObject* window, const char* name)
{
  W* found = window ? window->findChild<W*>(QLatin1String(name)) : nullptr;
  if (!found) {
    ADD_FAILURE() << "no control " << name << " in " << (window ? window->objectName().toStdString() : "(none)");
    throw std::runtime_error(name);
  }
  return found;
}
template <class W>
W* Child(const QObject& window, const char* name)
{
  return Child<W>(&window, name);
}

// The properties window of a body kind.
inline TPropertiesForm& Form(const FormSpec& spec) { return dynamic_cast<TPropertiesForm&>(PropertiesWindow(spec)); }

// Types text into a form's field over what it holds, as a user does.
inline void TypeInto(TPropertiesForm& form, const QString& control, const QString& text)
{
  auto* edit = qobject_cast<QLineEdit*>(form.Control(control));
  ASSERT_NE(edit, nullptr) << control.toStdString();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// Failures print texts as texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Records the message and error boxes instead of showing them.
class RecordingMessages : public IMessages {
public:
  void ShowMessage(const QString& text) override { Messages.push_back(text); }
  void ShowError(const QString& text) override { Errors.push_back(text); }
  bool Confirm(const QString& text) override
  {
    Questions.push_back(text);
    return ConfirmAnswer;
  }
  QStringList Messages;
  QStringList Errors;
  QStringList Questions;
  bool ConfirmAnswer = true;
};

// Answers the picture and scene dialogs with queued names; an empty queue cancels.
// The scene dialogs record the name they were started from.
// "Save the changes first?" is answered from a queue, and Discard when it is empty.
class ScriptedDialogs : public IPictureDialogs, public ISceneDialogs {
public:
  SaveAnswer AskToSave(const QString& question) override
  {
    Questions << question;
    if (Answers.empty())
      return SaveAnswer::Discard;
    const SaveAnswer a = Answers.front();
    Answers.pop_front();
    return a;
  }
  std::deque<SaveAnswer> Answers;
  QStringList Questions;
  bool OpenPicture(QString& fileName) override { return Next(Open, fileName); }
  bool SavePicture(QString& fileName) override { return Next(Save, fileName); }
  bool OpenSceneFile(QString& fileName) override
  {
    SceneStarts << fileName;
    return Next(OpenScene, fileName);
  }
  bool SaveSceneFile(QString& fileName) override
  {
    SceneStarts << fileName;
    return Next(SaveScene, fileName);
  }
  std::deque<QString> Open;
  std::deque<QString> Save;
  std::deque<QString> OpenScene;
  std::deque<QString> SaveScene;
  QStringList SceneStarts;

private:
  static bool Next(std::deque<QString>& queue, QString& fileName)
  {
    if (queue.empty())
      return false;
    fileName = queue.front();
    queue.pop_front();
    return true;
  }
};

// A picture of four flat quarters, so every painter's colours can be recognised.
constexpr TColor kQuarterColours[4] = {RGBColor(200, 30, 30), RGBColor(30, 160, 40), RGBColor(40, 50, 210),
                                       RGBColor(230, 210, 20)};
inline TBitmap QuarterPicture(int w, int h)
{
  TBitmap b;
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, kQuarterColours[(x < w / 2 ? 0 : 1) + (y < h / 2 ? 0 : 2)]);
  return b;
}

// The offscreen platform warns about every raise(); the windows raise themselves when shown.
inline void QuietOffscreenWarnings()
{
  static const QtMessageHandler previous =
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
      if (!text.startsWith(QLatin1String("This plugin does not support")))
        previous(type, context, text);
    });
}

class UiTest : public testing::Test {
protected:
  void SetUp() override
  {
    QuietOffscreenWarnings();
    SetDecimalSeparator(QLatin1Char('.'));
    // Recent scenes go to this test program's own settings folder (see test_main), never the user's.
    TDuzEdo::ClearRecentScenes();
    // Every test starts as a first run: no painter or resolution chosen before.
    TZeichnenOpt::ForgetChoices();
    ASSERT_TRUE(dir.isValid());
    program = std::make_unique<TProgram>(ServiceReplacements{&messages, &dialogs, nullptr, &dialogs});
    Main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main()));
  }
  void TearDown() override
  {
    program.reset();
    SetDecimalSeparator(QLatin1Char('.'));
  }

  TDuzEdo& Main() { return program->DuzEdo(); }
  tView& View() { return *Main().View(); }

  void Trigger(const char* item)
  {
    QAction* a = Main().Item(item);
    ASSERT_NE(a, nullptr) << item;
    a->trigger();
  }
  // "Zeichnen1", then OK in the drawing options with the painter of that index at dpi.
  TZeichnenOpt* DrawWith(int painter, const QString& dpi)
  {
    Trigger("Zeichnen1");
    TZeichnenOpt* options = Main().ZeichnenOpt();
    if (!options) {
      ADD_FAILURE() << "no drawing options";
      return nullptr;
    }
    Child<QComboBox>(options, "PainterKind")->setCurrentIndex(painter);
    Child<QLineEdit>(options, "ResVal")->setText(dpi);
    QTest::mouseClick(Child<QPushButton>(options, "OK"), Qt::LeftButton);
    return options;
  }
  void Press(int x, int y) { QTest::mousePress(Main().Image1(), Qt::LeftButton, {}, QPoint(x, y)); }
  void Release(int x, int y) { QTest::mouseRelease(Main().Image1(), Qt::LeftButton, {}, QPoint(x, y)); }
  void Move(int x, int y) { QTest::mouseMove(Main().Image1(), QPoint(x, y)); }
  void Click(int x, int y)
  {
    Press(x, y);
    Release(x, y);
  }
  void Drag(QPoint from, QPoint to)
  {
    Press(from.x(), from.y());
    Move((from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
    Move(to.x(), to.y());
    Release(to.x(), to.y());
  }

  // A sphere mirror resting on a plane paper, seen from a camera up and in front.
  struct Scene {
    tcamera* camera;
    tSphere* sphere;
    tPlane* plane;
  };
  Scene AddScene()
  {
    Scene s;
    s.camera =
      View().AddObject(std::make_unique<tcamera>(Vec(0.0L, -6.0L, 4.0L), Vec(0.0L, 6.0L, -3.0L), XVec, NullVec));
    s.sphere = View().AddObject(std::make_unique<tSphere>(Vec(0.0L, 0.0L, 1.0L), 1.0L));
    s.plane = View().AddObject(std::make_unique<tPlane>(NullVec, ZVec));
    return s;
  }

  TAnaOpt& OpenSetup()
  {
    Trigger("Anamorphose1");
    return *Main().AnaOpt();
  }
  // Selects o in the scene and presses one of the dialog's choice buttons.
  void Choose(tRayObject* o, QPushButton* button)
  {
    View().Selected = o;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // The scene's anamorphosis made through the set-up dialog from a picture file.
  tAnamorph* MakeAnamorphosis(const Scene& s, int w = 16, int h = 12)
  {
    TAnaOpt& d = OpenSetup();
    Choose(s.camera, Child<QPushButton>(d, "Kamera"));
    Choose(s.sphere, Child<QPushButton>(d, "Spiegel"));
    Choose(s.plane, Child<QPushButton>(d, "Papier"));
    dialogs.Open.push_back(WritePicture(QStringLiteral("p.bmp"), w, h));
    QTest::mouseClick(Child<QPushButton>(d, "LoadPic"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
    return static_cast<tAnamorph*>(View().Anamorph);
  }

  // The example scenes and their picture, copied into the test's directory.
  void CopyExamples()
  {
    const QDir examples(catoptric::test::SourcePath("examples"));
    const QStringList names = examples.entryList({QStringLiteral("*.json"), QStringLiteral("*.bmp")}, QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names)
      ASSERT_TRUE(QFile::copy(examples.filePath(name), dir.filePath(name))) << name.toStdString();
  }
  // "File > Open scene ..." answered with path.
  void OpenSceneThroughMenu(const QString& path)
  {
    dialogs.OpenScene.push_back(path);
    Trigger("SzeneOeffnen1");
  }

  // A bitmap file in the test's own short directory (names stay under 30 characters).
  QString WritePicture(const QString& name, int w, int h)
  {
    const QString path = dir.filePath(name);
    QuarterPicture(w, h).SaveAsBitmap(path);
    return path;
  }

  QTemporaryDir dir{QStringLiteral("/tmp/cat-XXXXXX")};
  RecordingMessages messages;
  ScriptedDialogs dialogs;
  std::unique_ptr<TProgram> program;
};
