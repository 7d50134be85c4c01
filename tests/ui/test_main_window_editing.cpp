// The design program as people work in it: sizes and indices refused where typed,
// full redraws, readable numbers, the growing side view with zoom, pan, fit and
// the status line, undo and redo, unsaved changes, recent scenes and dropped files.

#include "app/SceneFile.h"
#include "geometry/ShortestText.h"
#include "objects/Cone.h"
#include "objects/Cylinder.h"
#include "objects/Ellipsoid.h"
#include "ui/DrawingOptions.h"
#include "ui/OutputWindow.h"
#include "ui/PropertiesForm.h"
#include "ui/SceneHistory.h"
#include "ui/ViewNavigation.h"
#include "ui_support.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>

#include <cstring>

namespace {

void PressOK(TPropertiesForm& form)
{
  // Clicks OK with the mouse so the form goes through the same path as a user's click.
  // qobject_cast gives null if OK is not a QPushButton.
  QTest::mouseClick(qobject_cast<QPushButton*>(form.Control("OK")), Qt::LeftButton);
}

class DeskTest : public UiTest {
protected:
  // The scene as its file text with the view left out: what undo and redo must give back.
  QByteArray SceneText()
  {
    // The zoom is set to 20 only while writing the text and is restored afterwards. Zooming, which
    // is no undo step, then never makes two scene texts differ.
    const Scalar zoom = View().ViewOpt->Zoom;
    View().ViewOpt->Zoom = 20.0L;
    const QByteArray text = SceneToJson(View(), dir.path()).toUtf8();
    View().ViewOpt->Zoom = zoom;
    return text;
  }
  // The picture area as a full redraw of the scene draws it.
  QImage FreshDrawing()
  {
    // The shown image is saved, the scene redrawn and copied, then the shown image put back. The
    // caller compares what was on screen with a full redraw.
    const QImage shown = Main().Image1()->Image().copy();
    View().Redraw();
    QImage fresh = Main().Image1()->Image().copy();
    Main().Image1()->Image() = shown;
    return fresh;
  }
  // The scene's file text without the ids, which a scene opened again gets anew.
  QByteArray WithoutIds()
  {
    QJsonObject doc = QJsonDocument::fromJson(SceneText()).object();
    QJsonArray objects = doc["objects"].toArray();
    for (qsizetype i = 0; i < objects.size(); ++i) {
      // objects[i] gives a copy of the element, so the edited object is written back into the
      // array.
      QJsonObject o = objects[i].toObject();
      o.remove("id");
      objects[i] = o;
    }
    doc["objects"] = objects;
    QJsonObject a = doc["anamorphosis"].toObject();
    // The anamorphosis entries camera, mirror and paper are removed too. A scene opened again then
    // compares equal however its objects are numbered.
    for (const char* key : {"camera", "mirror", "paper"})
      a.remove(QLatin1String(key));
    doc["anamorphosis"] = a;
    return QJsonDocument(doc).toJson();
  }
  void ExpectNoErrors() { EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString(); }
  void Drop(const QString& file)
  {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    // The drag enter must be accepted, as a real drop only follows an accepted enter. Only then is
    // the drop event sent.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Main(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Main(), &drop);
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    // Keys go to the picture area, which SetUp gives focus, so window shortcuts are reached as in
    // use.
    QTest::keyClick(Main().Image1(), Qt::Key(key), modifiers);
  }
  void SetUp() override
  {
    UiTest::SetUp();
    // The window is activated and waited for before focusing, since key clicks and focus need an
    // active window.
    Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    Main().Image1()->setFocus();
  }
};

// ---- obvious faults ----------------------------------------------------------------

TEST_F(DeskTest, SizesOfZeroOrLessAreRefusedWhereTyped)
{
  // Each case names the create command, its form, the edit control, and the field word the error
  // text must contain.
  struct Case {
    const char* create;
    const FormSpec& form;
    const char* control;
    const char* field;
  };
  const Case cases[] = {
    {"Kugel1", KugelOptForm(), "RadVal", "radius"},
    {"Zylinder1", ZylOptForm(), "RadVal", "radius"},
    {"Kegel1", KegelOptForm(), "RadVal", "radius"},
    {"Kegel1", KegelOptForm(), "HVal", "height"},
    {"Ellipsoid1", EllipsOptForm(), "XRadVal", "x semi-axis"},
    {"Ellipsoid1", EllipsOptForm(), "ZRadVal", "z semi-axis"},
  };
  for (const Case& c : cases) {
    // Both zero and a negative size are tried for each field.
    for (const char* typed : {"0", "-2"}) {
      SCOPED_TRACE(std::string(c.control) + " = " + typed);
      messages.Errors.clear();
      Trigger(c.create);
      // The scene text before the edit, to show that the refused value changed nothing.
      const QByteArray before = SceneText();
      Trigger("Eigenschaften1");
      TPropertiesForm& form = Form(c.form);
      TypeInto(form, c.control, QString::fromLatin1(typed));
      PressOK(form);
      // Exactly one error, naming the field and the typed text. The scene is unchanged and the
      // form stays open for correction.
      ASSERT_EQ(messages.Errors.size(), 1);
      EXPECT_TRUE(messages.Errors.front().contains(QLatin1String(c.field))) << messages.Errors.front().toStdString();
      EXPECT_TRUE(messages.Errors.front().contains(QLatin1String(typed)));
      EXPECT_EQ(SceneText(), before);
      EXPECT_TRUE(form.Visible());
      // Cancel closes the form, and the object is deleted so each case starts with only the newly
      // created object.
      form.AbbrechenClick();
      Trigger("Object");
    }
  }
}

TEST_F(DeskTest, DraggingASizeThroughZeroKeepsTheOldSize)
{
  Trigger("Kegel1");  // base at the centre (226, 193), radius handle at 246, apex at 173
  auto* cone = static_cast<tCone*>(View().Selected);
  // The radius handle is dragged from 246 through the centre at 226 to 200. At zoom 20 that is
  // (200 - 226) / 20 = -1.3, so the old radius 1 stays.
  Drag({246, 193}, {200, 193});
  EXPECT_EQ(Ext(cone->Radius), 1.0L);
  // The apex goes from 173 to 230, below the base at 193, which gives (193 - 230) / 20 = -1.85, so
  // the height stays 1.
  Drag({226, 173}, {226, 230});
  EXPECT_EQ(Ext(cone->Height), 1.0L);
  // The apex to 153 gives (193 - 153) / 20 = 2.
  Drag({226, 173}, {226, 153});
  EXPECT_EQ(Ext(cone->Height), 2.0L) << "a drag to a size above 0 still works";
  // A click inside the cone still selects it, so the refused drags left it whole.
  Click(226, 183);
  EXPECT_EQ(View().Selected, cone) << "still reachable";
  ExpectNoErrors();
}

TEST_F(DeskTest, RefractiveIndexOfZeroOrLessIsRefusedInTheSetupDialog)
{
  const Scene s = AddScene();
  for (const char* index : {"0", "-1"}) {
    SCOPED_TRACE(index);
    messages.Messages.clear();
    // The set-up dialog is filled anew for each index: camera, sphere mirror, plane paper and an 8
    // x 6 picture.
    TAnaOpt& d = OpenSetup();
    Choose(s.camera, Child<QPushButton>(d, "Kamera"));
    Choose(s.sphere, Child<QPushButton>(d, "Spiegel"));
    Choose(s.plane, Child<QPushButton>(d, "Papier"));
    dialogs.Open.push_back(WritePicture(QStringLiteral("p.bmp"), 8, 6));
    QTest::mouseClick(Child<QPushButton>(d, "LoadPic"), Qt::LeftButton);
    // Type 0 enables the refractive index field, so the typed index is used.
    Child<QComboBox>(d, "AnaTyp")->setCurrentIndex(0);
    Child<QLineEdit>(d, "IoRVal")->setText(QString::fromLatin1(index));
    QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
    // The refusal comes as a message, not an error. It names the index and the typed value, no
    // anamorphosis is made, and the dialog stays open.
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages.front().contains("refractive index")) << messages.Messages.front().toStdString();
    EXPECT_TRUE(messages.Messages.front().contains(QLatin1String(index)));
    EXPECT_EQ(View().Anamorph, nullptr);
    EXPECT_TRUE(d.isVisible());
  }
  ExpectNoErrors();
}

TEST_F(DeskTest, TheWholeSceneIsRedrawnAfterAChangeAndAfterAnErrorBox)
{
  const Scene s = AddScene();
  MakeAnamorphosis(s);
  Trigger("Kugel1");
  Trigger("Eigenschaften1");
  TPropertiesForm& form = Form(KugelOptForm());
  TypeInto(form, "ZVal", "1");  // on the mirror sphere: erasing its outline cuts the mirror's
  // "abc" as a radius raises one error box.
  TypeInto(form, "RadVal", "abc");
  PressOK(form);
  ASSERT_EQ(messages.Errors.size(), 1);
  // Pending events are processed so any repaint after the box has happened before comparing with a
  // full redraw.
  QCoreApplication::processEvents();
  EXPECT_EQ(Main().Image1()->Image(), FreshDrawing()) << "half-erased after the error box";
  // A valid radius after the error; OK must also leave a complete drawing.
  TypeInto(form, "RadVal", "0.5");
  PressOK(form);
  EXPECT_EQ(Main().Image1()->Image(), FreshDrawing()) << "half-erased after OK";
}

TEST_F(DeskTest, SavingThePrintFollowsTheExtension)
{
  const Scene s = AddScene();
  MakeAnamorphosis(s);
  TZeichnenOpt* options = DrawWith(1, QStringLiteral("20"));
  ASSERT_NE(options, nullptr);
  ASSERT_NE(options->Ausgabe, nullptr);
  struct Case {
    const char* name;
    const char* written;
    QByteArray magic;
  };
  // Each case gives the chosen name, the file actually written and its first bytes. PNG is chosen
  // by extension without regard to case. No extension gets .bmp added, and an unknown extension is
  // written as BMP under the given name.
  const Case cases[] = {{"p.png", "p.png", QByteArray("\x89PNG")},
                        {"p.PNG", "p.PNG", QByteArray("\x89PNG")},
                        {"p.bmp", "p.bmp", QByteArray("BM")},
                        {"p", "p.bmp", QByteArray("BM")},
                        {"p.print", "p.print", QByteArray("BM")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.Save.push_back(dir.filePath(QLatin1String(c.name)));
    Child<QAction>(options->Ausgabe, "Speichern1")->trigger();
    QFile f(dir.filePath(QLatin1String(c.written)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(4).startsWith(c.magic));
    f.close();
    const QImage back(f.fileName());
    // Both images are converted to RGB32 so only the pixels are compared, not the stored format.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32),
              options->Ausgabe->Picture().Image().convertToFormat(QImage::Format_RGB32));
    f.remove();
  }
  ExpectNoErrors();
}

// ---- readable numbers ----------------------------------------------------------------

TEST_F(DeskTest, EditFieldsShowTheShortestTextAndGiveTheSameValueBack)
{
  Trigger("Kugel1");
  auto* sphere = static_cast<tSphere*>(View().Selected);
  Trigger("Eigenschaften1");
  TPropertiesForm& form = Form(KugelOptForm());
  // Neither -5.58 nor 1.33 is exact in binary. The form must show them again as typed, not as a
  // long expansion.
  TypeInto(form, "YVal", "-5.58");
  TypeInto(form, "RadVal", "1.33");
  PressOK(form);
  const tVector center = sphere->Center;
  const Scalar radius = sphere->Radius;
  Trigger("Eigenschaften1");
  EXPECT_EQ(form.Text("YVal"), "-5.58");
  EXPECT_EQ(form.Text("RadVal"), "1.33");
  // The values are kept to be compared after an OK with unchanged texts.
  PressOK(form);  // unchanged texts give exactly the same stored reals back
  // memcmp compares the stored bytes, so a change in even the last bit of the centre fails.
  EXPECT_EQ(std::memcmp(&sphere->Center, &center, sizeof center), 0);
  EXPECT_EQ(Ext(sphere->Radius), Ext(radius));
  ExpectNoErrors();
}

TEST_F(DeskTest, SceneFilesWriteShortNumbersAndReadThemBackExactly)
{
  CopyExamples();
  OpenSceneThroughMenu(dir.filePath("cylinder-mirror.json"));
  ExpectNoErrors();
  // The opened scene's text without ids, to compare with the same scene after saving and opening
  // again.
  const QByteArray opened = WithoutIds();
  const QString saved = dir.filePath("again.json");
  dialogs.SaveScene.push_back(saved);
  Trigger("SzeneSpeichernUnter1");
  QFile f(saved);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  // Numbers are written short: "-0.62" appears, but never padded as "-0.6200".
  EXPECT_TRUE(text.contains("-0.62")) << text.toStdString();
  EXPECT_FALSE(text.contains("-0.6200")) << text.toStdString();
  OpenSceneThroughMenu(saved);
  // Reading the short numbers back gives the same scene, ids aside.
  EXPECT_EQ(WithoutIds(), opened);
  ExpectNoErrors();
}

// ---- the side view ---------------------------------------------------------------------

TEST_F(DeskTest, TheSideViewGrowsWithTheWindowKeepingZoomAndCentre)
{
  Trigger("Kugel1");
  // The picture area starts at the designed 453 x 386.
  EXPECT_EQ(Main().Image1()->size(), QSize(453, 386)) << "it starts at its designed size";
  // The centre is moved off its start value so keeping it through the resize is actually tested.
  View().ViewOpt->CenterY = 1.5L;
  const Ext zoom = View().ViewOpt->Zoom;
  // Growing the window by 200 x 150 must grow the picture area, its image and the view's width and
  // height by the same amount.
  Main().resize(Main().width() + 200, Main().height() + 150);
  QCoreApplication::processEvents();
  const QSize size = Main().Image1()->size();
  EXPECT_EQ(size, QSize(453 + 200, 386 + 150));
  EXPECT_EQ(Main().Image1()->Image().size(), size);
  EXPECT_EQ(View().ViewOpt->Width, size.width());
  EXPECT_EQ(View().ViewOpt->Height, size.height());
  EXPECT_EQ(Ext(View().ViewOpt->Zoom), zoom);
  EXPECT_EQ(Ext(View().ViewOpt->CenterY), 1.5L);
  EXPECT_EQ(Main().Image1()->Image(), FreshDrawing()) << "the new canvas is drawn whole";
}

TEST_F(DeskTest, WheelZoomsAboutThePointerAndTheMiddleButtonPans)
{
  Trigger("Kugel1");
  const tViewOpt& v = *View().ViewOpt;
  const QPoint at(300, 120);
  // Scene coordinates under the pointer before the wheel. They must be the same after it, so the
  // zoom is about the pointer.
  const Ext y = SceneY(v, at.x());
  const Ext z = SceneZ(v, at.y());
  // 240 is two notches of 120. Together they give a factor of two: zoom 20 becomes 40.
  QWheelEvent wheel(at, Main().Image1()->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(Main().Image1(), &wheel);
  EXPECT_EQ(Ext(v.Zoom), 40.0L) << "two steps, a factor of two";
  EXPECT_NEAR(double(SceneY(v, at.x())), double(y), 1e-9);
  EXPECT_NEAR(double(SceneZ(v, at.y())), double(z), 1e-9);

  const Ext cy = v.CenterY;
  const Ext cz = v.CenterZ;
  // A middle-button drag from (100, 100) to (140, 80) moves 40 px right and 20 px up. At zoom 40
  // the centre moves by 1 in y and 0.5 in z.
  QTest::mousePress(Main().Image1(), Qt::MiddleButton, {}, QPoint(100, 100));
  QTest::mouseMove(Main().Image1(), QPoint(140, 80));
  QTest::mouseRelease(Main().Image1(), Qt::MiddleButton, {}, QPoint(140, 80));
  EXPECT_NEAR(double(Ext(v.CenterY)), double(cy - 40 / 40.0L), 1e-12);
  EXPECT_NEAR(double(Ext(v.CenterZ)), double(cz - 20 / 40.0L), 1e-12);
  EXPECT_EQ(View().Count(), 1);
  EXPECT_EQ(Ext(static_cast<tSphere*>(View().First)->Center.y), 0.0L) << "panning moves no object";

  // Space with the left button pans too, and selects nothing.
  View().Selected = nullptr;
  // Space is held for a left drag, and the selection is cleared first so any selection by the drag
  // would show.
  QTest::keyPress(Main().Image1(), Qt::Key_Space);
  const Ext before = v.CenterY;
  // 20 px right at zoom 40 moves the centre y back by 0.5.
  Drag({226, 193}, {246, 193});
  QTest::keyRelease(Main().Image1(), Qt::Key_Space);
  EXPECT_NEAR(double(Ext(v.CenterY)), double(before - 20 / 40.0L), 1e-12);
  EXPECT_EQ(View().Selected, nullptr);
}

TEST_F(DeskTest, ZoomToFitFramesEveryObjectCameraIncluded)
{
  CopyExamples();
  OpenSceneThroughMenu(dir.filePath("glass-sphere.json"));
  ExpectNoErrors();
  // True when the scene's bounding rectangle, mapped to the screen, lies fully inside the picture
  // area.
  const auto framed = [&] {
    const tViewOpt& v = *View().ViewOpt;
    const QRectF r = SceneBounds(View());
    return ScreenX(v, r.left()) >= 0 && ScreenX(v, r.right()) < v.Width && ScreenY(v, r.bottom()) >= 0 &&
           ScreenY(v, r.top()) < v.Height;
  };
  EXPECT_TRUE(framed()) << "opening a scene frames it";
  // In glass-sphere.json the first object is the camera.
  auto* camera = static_cast<tcamera*>(View().First);
  ASSERT_EQ(camera->Kind, okCamera);
  const tViewOpt& v = *View().ViewOpt;
  // The camera's eye point on screen must lie in the picture area, and a click there must select
  // the camera.
  const int cx = ScreenX(v, camera->EyePoint.y);
  const int cy = ScreenY(v, camera->EyePoint.z);
  EXPECT_TRUE(QRect(0, 0, v.Width, v.Height).contains(cx, cy)) << "the camera can be reached";
  View().Selected = nullptr;
  Click(cx, cy);
  EXPECT_EQ(View().Selected, camera);

  // Five zoom-ins, a factor of 32, push the scene past the edges.
  for (int i = 0; i < 5; ++i)
    Trigger("ZoomIn1");
  EXPECT_FALSE(framed());
  Key(Qt::Key_Home);
  EXPECT_TRUE(framed()) << "Home frames the scene";
  Trigger("ZoomIn1");
  Trigger("ZoomFit1");
  EXPECT_TRUE(framed());
}

TEST_F(DeskTest, ASecondClickAtTheSamePlaceSelectsTheNextObjectThere)
{
  Trigger("Kugel1");
  Trigger("Kugel1");
  Trigger("Ellipsoid1");
  tRayObject* a = View().First;
  tRayObject* b = a->Next;
  tRayObject* c = b->Next;
  View().Selected = nullptr;
  // A first click selects the first object under the pointer. The status line shows its kind and
  // id.
  Click(236, 183);
  EXPECT_EQ(View().Selected, a);
  EXPECT_EQ(Main().SelectedLabel()->text(), "Selected: Sphere 0");
  // A second click at the same place selects the next object there.
  Click(236, 183);
  EXPECT_EQ(View().Selected, b);
  EXPECT_EQ(Main().SelectedLabel()->text(), "Selected: Sphere 1");
  // A click one pixel away still counts as the same place and moves on to the ellipsoid.
  Click(237, 184);
  EXPECT_EQ(View().Selected, c);
  EXPECT_EQ(Main().SelectedLabel()->text(), "Selected: Ellipsoid 2");
  Click(236, 183);
  EXPECT_EQ(View().Selected, a) << "round again";
  Click(300, 300);  // elsewhere: nothing there, the selection stays
  Click(236, 183);
  // After a click elsewhere, the cycle restarts from the first object.
  EXPECT_EQ(View().Selected, a) << "a first click keeps the first object under the pointer";
}

TEST_F(DeskTest, StatusLineShowsPointerSelectionAndTheEmptySceneHint)
{
  EXPECT_EQ(Main().HintLabel()->text(),
            "Create a camera, a mirror body and a plane from the Create menu, or open an example scene");
  EXPECT_EQ(Main().SelectedLabel()->text(), "Nothing selected");
  Move(226 + 30, 193 - 10);  // zoom 20: 1.5 cm right, 0.5 cm up
  EXPECT_EQ(Main().PointerLabel()->text(), "y 1.50 cm, z 0.50 cm");
  Trigger("Kamera1");
  EXPECT_EQ(Main().HintLabel()->text(), "");
  EXPECT_EQ(Main().SelectedLabel()->text(), "Selected: Camera 0");
  // Each of the three status labels has a tooltip.
  for (QWidget* w : std::initializer_list<QWidget*>{Main().HintLabel(), Main().SelectedLabel(), Main().PointerLabel()})
    EXPECT_FALSE(w->toolTip().isEmpty()) << w->objectName().toStdString();
}

// ---- undo and redo -------------------------------------------------------------------

TEST_F(DeskTest, UndoRedoWalkOverAWholeSessionGivesEveryStepBack)
{
  CopyExamples();
  // Starts with the empty scene's text. step records the text after each action and asserts that
  // the action changed it.
  std::vector<QByteArray> steps{SceneText()};
  const auto step = [&](const char* what) {
    SCOPED_TRACE(what);
    ExpectNoErrors();
    const QByteArray now = SceneText();
    ASSERT_NE(now, steps.back()) << "the step changed nothing";
    steps.push_back(now);
  };
  Trigger("Kamera1");
  step("create camera");
  Trigger("Eigenschaften1");
  TPropertiesForm& camera = Form(KameraOptForm());
  TypeInto(camera, "YVal", "-6");
  TypeInto(camera, "ZVal", "4");
  TypeInto(camera, "YVal2", "6");
  TypeInto(camera, "ZVal2", "-3.1");
  PressOK(camera);
  step("camera properties");
  Trigger("Kugel1");
  step("create sphere");
  Drag({226, 193}, {226, 173});
  step("drag sphere");
  Trigger("Ebene1");
  step("create plane");
  // Ids follow creation: camera 0, sphere 1, plane 2.
  Scene s{static_cast<tcamera*>(View().Find(0)), static_cast<tSphere*>(View().Find(1)),
          static_cast<tPlane*>(View().Find(2))};
  MakeAnamorphosis(s);
  step("set up anamorphosis");
  // A 20 x 10 picture is queued for the load dialog that NeuesBildladen1 opens.
  dialogs.Open.push_back(WritePicture(QStringLiteral("q.bmp"), 20, 10));
  Trigger("NeuesBildladen1");
  step("picture replaced");
  TAnaOpt& d = OpenSetup();
  Child<QComboBox>(d, "AnaTyp")->setCurrentIndex(0);
  Child<QLineEdit>(d, "IoRVal")->setText("1.5");
  QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
  step("anamorphosis set up again");
  Trigger("Kegel1");
  step("create cone");
  View().Selected = s.sphere;
  Trigger("Object");  // takes the anamorphosis along
  EXPECT_EQ(View().Anamorph, nullptr);
  step("delete mirror");

  const int n = int(steps.size());
  // Ctrl+Z from the last step back to the first. Each undo must restore exactly the recorded text.
  for (int i = n - 2; i >= 0; --i) {
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(SceneText(), steps[std::size_t(i)]) << "undo to step " << i;
  }
  EXPECT_FALSE(Main().History().Stack().canUndo());
  for (int i = 1; i < n; ++i) {
    // Redo alternates Ctrl+Y for odd steps and Ctrl+Shift+Z for even ones, so both shortcuts are
    // covered.
    Key(i % 2 ? Qt::Key_Y : Qt::Key_Z, i % 2 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(SceneText(), steps[std::size_t(i)]) << "redo to step " << i;
  }
  // And back through the menu, to where the mirror was still there: the anamorphosis is back whole.
  for (int i = 0; i < 2; ++i)
    Trigger("Undo1");
  // Two undos go back past the mirror's deletion and the cone. The anamorphosis set up with index
  // 1.5 and the 20 x 10 picture is back.
  ASSERT_NE(View().Anamorph, nullptr);
  auto* a = static_cast<tAnamorph*>(View().Anamorph);
  EXPECT_EQ(Ext(a->RefractIndex), Ext(Scalar(1.5L)));
  EXPECT_EQ(a->Picture->Image(), QuarterPicture(20, 10).Image());
  EXPECT_EQ(a->Mirror->Kind, okSphere);
  // Another scene starts a history of its own.
  OpenSceneThroughMenu(dir.filePath("cone-mirror.json"));
  // Opening another scene leaves nothing to undo or redo.
  EXPECT_FALSE(Main().History().Stack().canUndo());
  EXPECT_FALSE(Main().History().Stack().canRedo());
  ExpectNoErrors();
}

TEST_F(DeskTest, ZoomAndSelectionAreNoUndoSteps)
{
  Trigger("Kugel1");
  // The step count after creating the sphere; zoom, clicks and moves must not add to it.
  const int steps = Main().History().Stack().count();
  Trigger("ZoomIn1");
  Key(Qt::Key_Minus);
  Click(300, 300);
  Move(10, 10);
  EXPECT_EQ(Main().History().Stack().count(), steps);
  // The undo item's text names the last real step.
  EXPECT_EQ(Main().Item("Undo1")->text(), "Undo Create sphere");
}

// ---- unsaved changes, title, recent scenes, command line, drops -------------------------

TEST_F(DeskTest, TitleShowsTheFileAndUnsavedChanges)
{
  EXPECT_EQ(Main().windowTitle(), "DuzEdo");
  Trigger("Kugel1");
  // An unsaved new scene is named "untitled" with an asterisk.
  EXPECT_EQ(Main().windowTitle(), "untitled* - DuzEdo");
  const QString saved = dir.filePath("mine.json");
  dialogs.SaveScene.push_back(saved);
  // Ctrl+S on an untitled scene asks for a name through the save dialog.
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Main().windowTitle(), "mine.json - DuzEdo");
  Trigger("Kugel1");
  EXPECT_EQ(Main().windowTitle(), "mine.json* - DuzEdo");
  Trigger("Undo1");
  // Undoing back to the saved state clears the asterisk.
  EXPECT_EQ(Main().windowTitle(), "mine.json - DuzEdo") << "back where it was saved";
}

TEST_F(DeskTest, EndClosingAndOpeningAskBeforeDiscardingChanges)
{
  CopyExamples();
  Trigger("Kugel1");
  // Cancel: nothing happens.
  dialogs.Answers = {SaveAnswer::Cancel, SaveAnswer::Cancel};
  // Two Cancel answers are queued, one for End and one for Ctrl+O; neither may go ahead.
  Trigger("Ende1");
  EXPECT_NE(Main().View(), nullptr);
  dialogs.OpenScene.push_back(dir.filePath("glass-sphere.json"));
  Key(Qt::Key_O, Qt::ControlModifier);
  // The sphere is still the only object. The queued open path was not taken.
  EXPECT_EQ(View().Count(), 1);
  EXPECT_EQ(dialogs.OpenScene.size(), 1u) << "no open dialog after Cancel";
  ASSERT_EQ(dialogs.Questions.size(), 2);
  EXPECT_TRUE(dialogs.Questions[0].contains("not saved")) << dialogs.Questions[0].toStdString();
  // Closing the window: Cancel keeps it open.
  dialogs.Answers = {SaveAnswer::Cancel};
  // Closing returns false when the question is cancelled.
  EXPECT_FALSE(Main().close());
  EXPECT_NE(Main().View(), nullptr);
  // Save: the save dialog, then the other scene.
  dialogs.Answers = {SaveAnswer::Save};
  // With Save, the scene is written to kept.json first. The open dialog then takes
  // glass-sphere.json, still queued from the cancelled Ctrl+O.
  dialogs.SaveScene.push_back(dir.filePath("kept.json"));
  Trigger("SzeneOeffnen1");
  EXPECT_TRUE(QFile::exists(dir.filePath("kept.json")));
  EXPECT_EQ(View().Count(), 4) << "glass-sphere.json opened";
  // No changes: no question.
  const int asked = int(dialogs.Questions.size());
  // After a scene is just opened there are no changes, so no question is asked.
  OpenSceneThroughMenu(dir.filePath("cone-mirror.json"));
  EXPECT_EQ(dialogs.Questions.size(), asked);
  ExpectNoErrors();
}

TEST_F(DeskTest, RecentScenesAreRememberedAndOpen)
{
  CopyExamples();
  OpenSceneThroughMenu(dir.filePath("glass-sphere.json"));
  OpenSceneThroughMenu(dir.filePath("cone-mirror.json"));
  // The most recent scene comes first.
  EXPECT_EQ(TDuzEdo::RecentScenes(),
            QStringList({dir.filePath("cone-mirror.json"), dir.filePath("glass-sphere.json")}));
  // A new program (a new run) has them in its File menu.
  program.reset();
  // The list survives into a new program.
  program = std::make_unique<TProgram>(ServiceReplacements{&messages, &dialogs, nullptr, &dialogs});
  QMenu* recent = Main().RecentMenu();
  // The menu is filled when it is about to show. Emitting the signal fills it without opening it.
  emit recent->aboutToShow();
  ASSERT_EQ(recent->actions().size(), 2);
  // Entry 1 is the older of the two scenes.
  EXPECT_EQ(recent->actions()[1]->text(), "glass-sphere.json");
  recent->actions()[1]->trigger();
  ExpectNoErrors();
  EXPECT_EQ(Main().SceneFile(), dir.filePath("glass-sphere.json"));
  EXPECT_EQ(View().Count(), 4);
}

TEST_F(DeskTest, DroppedFilesOpenScenesAndReplaceThePicture)
{
  CopyExamples();
  // A dropped scene file opens that scene.
  Drop(dir.filePath("glass-sphere.json"));
  ExpectNoErrors();
  EXPECT_EQ(Main().SceneFile(), dir.filePath("glass-sphere.json"));
  ASSERT_NE(View().Anamorph, nullptr);
  const QString picture = WritePicture(QStringLiteral("dropped.bmp"), 30, 20);
  // A dropped picture replaces the anamorphosis's picture as an undoable step, so the undo
  // restores picture.bmp.
  Drop(picture);
  ExpectNoErrors();
  auto* a = static_cast<tAnamorph*>(View().Anamorph);
  EXPECT_EQ(a->PictureFile, picture);
  EXPECT_EQ(a->Picture->Image(), QuarterPicture(30, 20).Image());
  Trigger("Undo1");
  EXPECT_EQ(static_cast<tAnamorph*>(View().Anamorph)->PictureFile, dir.filePath("picture.bmp"));
  // Without an anamorphosis a dropped picture is the set-up dialog's choice.
  Trigger("Anamorphose2");
  // With no anamorphosis, the drop opens the set-up dialog with that picture chosen. The label
  // shows only the file name.
  Drop(picture);
  ASSERT_NE(Main().AnaOpt(), nullptr);
  EXPECT_TRUE(Main().AnaOpt()->isVisible());
  EXPECT_EQ(Main().AnaOpt()->PicName, picture);
  EXPECT_EQ(Child<QLabel>(Main().AnaOpt(), "PicLabel")->text(), "dropped.bmp");
}

TEST_F(DeskTest, ShortcutsReachTheirCommands)
{
  Trigger("Kugel1");
  Key(Qt::Key_Plus);
  EXPECT_EQ(Ext(View().ViewOpt->Zoom), 40.0L);
  Key(Qt::Key_Minus);
  EXPECT_EQ(Ext(View().ViewOpt->Zoom), 20.0L);
  // Delete removes the selected sphere. Ctrl+Z brings it back and Ctrl+Shift+Z removes it again.
  Key(Qt::Key_Delete);
  EXPECT_EQ(View().Count(), 0);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(View().Count(), 1);
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(View().Count(), 0);
  // Each item must carry its shortcut and a non-empty tooltip.
  const struct {
    const char* item;
    QKeySequence key;
  } keys[] = {{"SzeneOeffnen1", QKeySequence::Open},        {"SzeneSpeichern1", QKeySequence::Save},
              {"Object", QKeySequence(Qt::Key_Delete)},     {"Zeichnen1", QKeySequence(Qt::Key_F5)},
              {"ZoomIn1", QKeySequence(Qt::Key_Plus)},      {"Zoom1", QKeySequence(Qt::Key_Minus)},
              {"ZoomFit1", QKeySequence(Qt::Key_Home)},     {"Undo1", QKeySequence(Qt::CTRL | Qt::Key_Z)},
              {"Redo1", QKeySequence(Qt::CTRL | Qt::Key_Y)}};
  for (const auto& k : keys) {
    EXPECT_TRUE(Main().Item(k.item)->shortcuts().contains(k.key)) << k.item;
    EXPECT_FALSE(Main().Item(k.item)->toolTip().isEmpty()) << k.item;
  }
}

// ---- the set-up and output windows ----------------------------------------------------

TEST_F(DeskTest, SetupDialogShowsTheAnamorphosisAndOKReplacesIt)
{
  const Scene s = AddScene();
  // A first set-up with camera, sphere, plane, a 16 x 12 picture, type 0 and index 1.52.
  TAnaOpt& first = OpenSetup();
  Choose(s.camera, Child<QPushButton>(first, "Kamera"));
  Choose(s.sphere, Child<QPushButton>(first, "Spiegel"));
  Choose(s.plane, Child<QPushButton>(first, "Papier"));
  const QString picture = WritePicture(QStringLiteral("p.bmp"), 16, 12);
  dialogs.Open.push_back(picture);
  QTest::mouseClick(Child<QPushButton>(first, "LoadPic"), Qt::LeftButton);
  Child<QComboBox>(first, "AnaTyp")->setCurrentIndex(0);
  Child<QLineEdit>(first, "IoRVal")->setText("1.52");
  QTest::mouseClick(Child<QPushButton>(first, "Button1"), Qt::LeftButton);
  auto* old = static_cast<tAnamorph*>(View().Anamorph);
  ASSERT_NE(old, nullptr);

  TAnaOpt& d = OpenSetup();
  // Opened again, the dialog shows the current anamorphosis: its objects, picture, type and index.
  EXPECT_EQ(Child<QLabel>(d, "Label1")->text(), "Camera 0");
  EXPECT_EQ(Child<QLabel>(d, "Label2")->text(), "Sphere1");
  EXPECT_EQ(Child<QLabel>(d, "Label3")->text(), "Plane 2");
  EXPECT_EQ(d.PicName, picture);
  EXPECT_EQ(Child<QLabel>(d, "PicLabel")->text(), "p.bmp");
  EXPECT_FALSE(Child<QLabel>(d, "PicThumb")->pixmap().isNull());
  EXPECT_EQ(Child<QComboBox>(d, "AnaTyp")->currentIndex(), 0);
  EXPECT_EQ(Child<QLineEdit>(d, "IoRVal")->text(), "1.52");
  EXPECT_TRUE(Child<QLineEdit>(d, "IoRVal")->isEnabled());
  Child<QLineEdit>(d, "IoRVal")->setText("1.6");
  QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
  ExpectNoErrors();
  auto* replaced = static_cast<tAnamorph*>(View().Anamorph);
  ASSERT_NE(replaced, nullptr);
  // Four objects, the three bodies and one anamorphosis, so OK replaced the old one rather than
  // adding one.
  EXPECT_EQ(View().Count(), 4) << "one anamorphosis, replaced";
  EXPECT_EQ(Ext(replaced->RefractIndex), Ext(Scalar(1.6L)));
  EXPECT_EQ(replaced->PictureFile, picture);

  // A clipboard picture stays the anamorphosis's own, whatever the clipboard holds now.
  QGuiApplication::clipboard()->setImage(QuarterPicture(10, 8).Image());
  // A 10 x 8 clipboard picture is inserted, then the clipboard changes to 6 x 4. The set-up must
  // keep the 10 x 8 picture.
  Trigger("NeuesBildeinfgen1");
  QGuiApplication::clipboard()->setImage(QuarterPicture(6, 4).Image());
  TAnaOpt& again = OpenSetup();
  EXPECT_FALSE(Child<QLabel>(again, "PicThumb")->pixmap().isNull());
  QTest::mouseClick(Child<QPushButton>(again, "Button1"), Qt::LeftButton);
  ExpectNoErrors();
  EXPECT_EQ(static_cast<tAnamorph*>(View().Anamorph)->Picture->Image(), QuarterPicture(10, 8).Image());
}

TEST_F(DeskTest, OutputWindowOpensBesideFitsAndZooms)
{
  const Scene s = AddScene();
  MakeAnamorphosis(s);
  TZeichnenOpt* options = DrawWith(1, QStringLiteral("20"));
  ASSERT_NE(options, nullptr);
  ExpectNoErrors();
  TAusgabe* out = options->Ausgabe;
  ASSERT_NE(out, nullptr);
  // The described size message keeps its form; the window adds a readable line.
  ASSERT_EQ(messages.Messages.size(), 1);
  // The size message starts with "Width  ".
  EXPECT_TRUE(messages.Messages.front().startsWith("Width  "));
  const QSize print = out->Picture().Image().size();
  // The size line gives cm with two decimals, then pixels at 20 DPI. The captured pixel counts
  // must equal the print's size.
  const QRegularExpression line(
    QStringLiteral("^\\d+\\.\\d\\d \u00d7 \\d+\\.\\d\\d cm, (\\d+) \u00d7 (\\d+) pixels at 20 DPI$"));
  const auto m = line.match(Child<QLabel>(out, "SizeLine")->text());
  ASSERT_TRUE(m.hasMatch()) << Child<QLabel>(out, "SizeLine")->text().toStdString();
  EXPECT_EQ(m.captured(1).toInt(), print.width());
  EXPECT_EQ(m.captured(2).toInt(), print.height());
  const QRect screen = Main().screen()->availableGeometry();
  // With more than the output window's width plus 8 px free right of the main window, the output
  // goes beside it. Otherwise it must at least end on the screen.
  if (screen.right() - Main().frameGeometry().right() > out->frameGeometry().width() + 8)
    EXPECT_GT(out->x(), Main().frameGeometry().right()) << "beside the main window";
  else
    EXPECT_LE(out->frameGeometry().right(), screen.right()) << "all of it on the screen";

  // Fitted by default: the whole print in the window.
  EXPECT_TRUE(out->Fitted());
  // Fitted means the image label fits inside the scroll area's viewport.
  const QSize room = Child<QScrollArea>(out, "Scroll")->viewport()->size();
  EXPECT_LE(Child<QLabel>(out, "Image")->width(), room.width());
  EXPECT_LE(Child<QLabel>(out, "Image")->height(), room.height());
  // Actual size shows the print 1:1.
  QTest::mouseClick(Child<QToolButton>(out, "ActualButton"), Qt::LeftButton);
  EXPECT_FALSE(out->Fitted());
  EXPECT_EQ(Child<QLabel>(out, "Image")->size(), print);
  // One wheel notch down, -120, takes the scale from 1 to 0.8.
  QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(Child<QScrollArea>(out, "Scroll")->viewport(), &wheel);
  EXPECT_DOUBLE_EQ(out->Scale(), 0.8);
  QTest::mouseClick(Child<QToolButton>(out, "FitButton"), Qt::LeftButton);
  EXPECT_TRUE(out->Fitted());
  for (QWidget* w :
       std::initializer_list<QWidget*>{Child<QLabel>(out, "SizeLine"), Child<QToolButton>(out, "FitButton"),
                                       Child<QToolButton>(out, "ActualButton")})
    EXPECT_FALSE(w->toolTip().isEmpty()) << w->objectName().toStdString();
}

TEST_F(DeskTest, LongPaintingShowsProgressInTheStatusLineWithABusyCursor)
{
  // The status line's bar follows the progress service, and the wait cursor is set meanwhile.
  IProgress& progress = *GetServices().Progress;
  // Showing and setting the progress service drives the status bar and sets a wait cursor. Hide
  // removes both.
  progress.Show();
  progress.SetMax(10);
  progress.SetPosition(4);
  EXPECT_TRUE(Main().ProgressBar()->isVisible());
  EXPECT_EQ(Main().ProgressBar()->value(), 4);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  progress.Hide();
  EXPECT_FALSE(Main().ProgressBar()->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
