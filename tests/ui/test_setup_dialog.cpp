// The set-up dialog "AnaOpt": its messages, choices, picture sources, kinds and
// what happens when chosen objects leave the scene.

#include "app/SceneFile.h"
#include "objects/Cone.h"
#include "objects/Cylinder.h"
#include "objects/Ellipsoid.h"
#include "ui_support.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

TEST_F(UiTest, SetupDialogStartsEmpty)
{
  // A freshly opened dialog is non-modal, has no choices and no picture, and has a fixed position
  // and layout.
  TAnaOpt& d = OpenSetup();
  EXPECT_TRUE(d.isVisible());
  EXPECT_FALSE(d.isModal());
  EXPECT_EQ(d.windowTitle(), "AnaOpt");
  EXPECT_EQ(d.pos(), QPoint(685, 122));
  for (QLabel* l : {Child<QLabel>(d, "Label1"), Child<QLabel>(d, "Label2"), Child<QLabel>(d, "Label3")})
    EXPECT_EQ(l->text(), "---");
  // With no item chosen (index -1), the combo box shows its own name as text; its third item is
  // empty.
  EXPECT_EQ(Child<QComboBox>(d, "AnaTyp")->currentText(), "AnaTyp");
  EXPECT_EQ(Child<QComboBox>(d, "AnaTyp")->currentIndex(), -1);
  EXPECT_EQ(Child<QComboBox>(d, "AnaTyp")->count(), 3);
  EXPECT_EQ(Child<QComboBox>(d, "AnaTyp")->itemText(2), "");
  // The index field and its label stay disabled until refraction, item 0, is chosen, as the
  // type-list test shows.
  EXPECT_FALSE(Child<QLineEdit>(d, "IoRVal")->isEnabled());
  EXPECT_FALSE(Child<QLabel>(d, "Label4")->isEnabled());
  // The button texts are compared exactly, trailing spaces included.
  EXPECT_EQ(Child<QPushButton>(d, "Button2")->text(), "Cancel   ");
  EXPECT_TRUE(Child<QPushButton>(d, "Button1")->isDefault());
  EXPECT_TRUE(d.PicName.isEmpty());
  const std::pair<QWidget*, QRect> places[] = {
    {Child<QPushButton>(d, "Kamera"), {16, 16, 75, 25}},    {Child<QPushButton>(d, "Spiegel"), {16, 48, 75, 25}},
    {Child<QPushButton>(d, "Papier"), {16, 80, 75, 25}},    {Child<QPushButton>(d, "InsPic"), {56, 120, 129, 25}},
    {Child<QPushButton>(d, "LoadPic"), {56, 152, 129, 25}}, {Child<QComboBox>(d, "AnaTyp"), {48, 192, 145, 21}},
    {Child<QLineEdit>(d, "IoRVal"), {104, 232, 121, 21}},   {Child<QPushButton>(d, "Button1"), {32, 272, 75, 25}},
    {Child<QPushButton>(d, "Button2"), {144, 272, 75, 25}}};
  // Each widget's geometry is compared in full, and a mismatch is reported by the widget's name.
  for (const auto& [w, place] : places)
    EXPECT_EQ(w->geometry(), place) << w->objectName().toStdString();
}

TEST_F(UiTest, SetupDialogMessagesComeInTheirOrder)
{
  // The cases pin down the order of the checks OK makes: camera missing first, then paper missing,
  // then whether the camera is really a camera, then the picture. For example, a sphere as camera
  // with no paper reports the paper, and a plane as camera with no picture reports the camera.
  const Scene s = AddScene();
  const QString picture = WritePicture("m.bmp", 4, 4);
  struct Case {
    const char* name;
    tRayObject* camera;
    tRayObject* paper;
    bool picture;
    const char* message;
  };
  const Case cases[] = {
    {"nothing chosen", nullptr, nullptr, false, "no camera selected!  "},
    {"nothing but a picture", nullptr, s.plane, true, "no camera selected!  "},
    {"a camera, no paper", s.camera, nullptr, true, "no paper selected!   "},
    {"a sphere as camera, no paper", s.sphere, nullptr, false, "no paper selected!   "},
    {"a sphere as camera", s.sphere, s.plane, true, "this is no camera"},
    {"a plane as camera, no picture", s.plane, s.plane, false, "this is no camera"},
    {"no picture", s.camera, s.plane, false, "no pict selected! "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.Messages.clear();
    // Each case opens the dialog anew, so it starts with no choices, as the cancel test below
    // shows.
    TAnaOpt& d = OpenSetup();
    if (c.camera)
      Choose(c.camera, Child<QPushButton>(d, "Kamera"));
    if (c.paper)
      Choose(c.paper, Child<QPushButton>(d, "Papier"));
    if (c.picture) {
      dialogs.Open.push_back(picture);
      QTest::mouseClick(Child<QPushButton>(d, "LoadPic"), Qt::LeftButton);
    }
    QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
    // Exactly one message, matched in full including its trailing spaces.
    EXPECT_EQ(messages.Messages, QStringList{c.message});
    EXPECT_EQ(View().Anamorph, nullptr);
    EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
  }
  EXPECT_TRUE(messages.Errors.isEmpty());
}

// Ids follow creation order, 0 to 5, and the list runs from First through Next in that same order,
// so expected[i] belongs to the i-th object. Any kind can be taken as camera; the kind is checked
// only on OK.
TEST_F(UiTest, ChoiceLabelsNameTheKindAndId)
{
  Trigger("Zylinder1");
  Trigger("Kegel1");
  Trigger("Kugel1");
  Trigger("Ellipsoid1");
  Trigger("Ebene1");
  Trigger("Kamera1");
  // The spacing between kind and id differs from kind to kind and is compared exactly.
  const char* expected[] = {"Cylinder 0", "Cone  1", "Sphere2", "Ellipsoid 3", "Plane 4", "Camera 5"};
  TAnaOpt& d = OpenSetup();
  int i = 0;
  for (tRayObject* o = View().First; o; o = o->Next, ++i) {
    Choose(o, Child<QPushButton>(d, "Kamera"));
    EXPECT_EQ(Child<QLabel>(d, "Label1")->text(), expected[i]);
    EXPECT_EQ(d.CameraObj, o);
  }
  // The three buttons each fill their own label; the last press counts.
  Choose(View().Find(4), Child<QPushButton>(d, "Spiegel"));
  Choose(View().Find(2), Child<QPushButton>(d, "Papier"));
  Choose(View().Find(0), Child<QPushButton>(d, "Papier"));
  EXPECT_EQ(Child<QLabel>(d, "Label2")->text(), "Plane 4");
  EXPECT_EQ(Child<QLabel>(d, "Label3")->text(), "Cylinder 0");
  EXPECT_EQ(d.PaperObj, View().Find(0));
}

TEST_F(UiTest, ChoiceButtonsWithNothingSelectedDoNothing)
{
  Trigger("Kugel1");
  TAnaOpt& d = OpenSetup();
  // The choice buttons read the selection, so with none they must leave every label at "---" and
  // every choice null.
  View().Selected = nullptr;
  for (QPushButton* b :
       {Child<QPushButton>(d, "Kamera"), Child<QPushButton>(d, "Spiegel"), Child<QPushButton>(d, "Papier")})
    QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(Child<QLabel>(d, "Label1")->text(), "---");
  EXPECT_EQ(d.CameraObj, nullptr);
  EXPECT_EQ(d.MirrorObj, nullptr);
  EXPECT_EQ(d.PaperObj, nullptr);
}

// The dialog keeps the whole path for opening but shows only the file name, with the whole path as
// the tooltip and a thumbnail at most 48 pixels wide.
TEST_F(UiTest, PictureNameKeepsTheWholePathAndIsShownAtOnce)
{
  const Scene s = AddScene();
  // A real path, far longer than 30 characters.
  QDir(dir.path()).mkpath(QStringLiteral("Pictures/holidays/a long folder name"));
  const QString name = WritePicture(QStringLiteral("Pictures/holidays/a long folder name/picture.bmp"), 8, 6);
  ASSERT_GT(name.size(), 40);
  TAnaOpt& d = OpenSetup();
  EXPECT_EQ(Child<QLabel>(d, "PicLabel")->text(), "No picture chosen");
  dialogs.Open.push_back(name);
  QTest::mouseClick(Child<QPushButton>(d, "LoadPic"), Qt::LeftButton);
  EXPECT_EQ(d.PicName, name);
  EXPECT_EQ(Child<QLabel>(d, "PicLabel")->text(), "picture.bmp");
  EXPECT_EQ(Child<QLabel>(d, "PicLabel")->toolTip(), name);
  ASSERT_FALSE(Child<QLabel>(d, "PicThumb")->pixmap().isNull()) << "a small picture of it";
  EXPECT_LE(Child<QLabel>(d, "PicThumb")->pixmap().width(), 48);
  // The queue of file names is empty now, so this file dialog is cancelled and the earlier name
  // must remain.
  QTest::mouseClick(Child<QPushButton>(d, "LoadPic"), Qt::LeftButton);  // cancelled
  EXPECT_EQ(d.PicName, name);
  // And OK opens it under its whole name.
  Choose(s.camera, Child<QPushButton>(d, "Kamera"));
  Choose(s.sphere, Child<QPushButton>(d, "Spiegel"));
  Choose(s.plane, Child<QPushButton>(d, "Papier"));
  QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
  EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  ASSERT_NE(View().Anamorph, nullptr);
  // The anamorphosis must open the picture under its full path, not the short name shown in the
  // label.
  EXPECT_EQ(static_cast<tAnamorph*>(View().Anamorph)->PictureFile, name);
}

TEST_F(UiTest, InsertPictureNeedsABitmapOnTheClipboard)
{
  TAnaOpt& d = OpenSetup();
  // Text on the clipboard is no picture, so InsPic must leave the picture name empty.
  QGuiApplication::clipboard()->setText(QStringLiteral("no picture"));
  QTest::mouseClick(Child<QPushButton>(d, "InsPic"), Qt::LeftButton);
  EXPECT_TRUE(d.PicName.isEmpty());
  QGuiApplication::clipboard()->setImage(QuarterPicture(8, 6).Image());
  QTest::mouseClick(Child<QPushButton>(d, "InsPic"), Qt::LeftButton);
  EXPECT_EQ(d.PicName, "Zwischenablage");
}

// The small picture is read as the anamorphosis reads it: transparent parts lie on
// white; a file that is no picture shows none, and OK says why.
TEST_F(UiTest, TheSmallPictureIsReadAsTheAnamorphosisReadsIt)
{
  const struct {
    const char* file;
    bool picture;
  } cases[] = {{"clear.png", true}, {"text.png", false}};
  QImage clear(20, 10, QImage::Format_ARGB32);
  // Fully transparent red: the centre of the thumbnail must come out white, not red, because
  // transparent parts are laid on white.
  clear.fill(qRgba(255, 0, 0, 0));
  ASSERT_TRUE(clear.save(dir.filePath(QStringLiteral("clear.png"))));
  QFile text(dir.filePath(QStringLiteral("text.png")));
  // A file with a picture extension but text content must give no thumbnail and, at load time, no
  // error.
  ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("no picture") > 0);
  text.close();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TAnaOpt& d = OpenSetup();
    dialogs.Open.push_back(dir.filePath(QString::fromLatin1(c.file)));
    QTest::mouseClick(Child<QPushButton>(d, "LoadPic"), Qt::LeftButton);
    const QPixmap thumb = Child<QLabel>(d, "PicThumb")->pixmap();
    EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
    ASSERT_EQ(!thumb.isNull(), c.picture);
    if (c.picture) {
      EXPECT_EQ(thumb.toImage().pixel(thumb.width() / 2, thumb.height() / 2), qRgb(255, 255, 255));
    }
  }
}

// OK on an anamorphosis whose picture came from the clipboard makes it again from the
// whole picture, not from its reduced grid.
TEST_F(UiTest, AKeptClipboardPictureKeepsItsFullResolution)
{
  const Scene s = AddScene();
  // A picture 200 pixels wider than MaxPictureSize makes the anamorphosis keep a reduced grid in
  // Picture beside the full image in FullPicture.
  const TBitmap large = QuarterPicture(MaxPictureSize + 200, 300);
  QGuiApplication::clipboard()->setImage(large.Image());
  TAnaOpt& first = OpenSetup();
  Choose(s.camera, Child<QPushButton>(first, "Kamera"));
  Choose(s.sphere, Child<QPushButton>(first, "Spiegel"));
  Choose(s.plane, Child<QPushButton>(first, "Papier"));
  QTest::mouseClick(Child<QPushButton>(first, "InsPic"), Qt::LeftButton);
  QTest::mouseClick(Child<QPushButton>(first, "Button1"), Qt::LeftButton);
  const tAnamorph* made = AnamorphOf(View());
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->FullPicture, nullptr);
  const QImage grid = made->Picture->Image();

  // A different, small picture now on the clipboard must not be taken, because InsPic is not
  // pressed again.
  QGuiApplication::clipboard()->setImage(QuarterPicture(6, 4).Image());
  TAnaOpt& again = OpenSetup();
  // Only the scale changes; OK must rebuild from FullPicture, leave the grid as it was, and store
  // the scale of 50.
  Child<QLineEdit>(again, "ScaleVal")->setText(QStringLiteral("50"));
  QTest::mouseClick(Child<QPushButton>(again, "Button1"), Qt::LeftButton);
  ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  const tAnamorph* remade = AnamorphOf(View());
  ASSERT_NE(remade, nullptr);
  ASSERT_NE(remade->FullPicture, nullptr);
  EXPECT_EQ(remade->FullPicture->Image(), large.Image());
  EXPECT_EQ(remade->Picture->Image(), grid);
  EXPECT_EQ(Ext(remade->PictureScale), 50);
}

TEST_F(UiTest, TypeListEnablesTheIndexOnlyForRefraction)
{
  TAnaOpt& d = OpenSetup();
  const struct {
    int index;
    bool enabled;
  } cases[] = {{0, true}, {1, false}, {0, true}, {2, false}, {-1, false}};
  for (const auto& c : cases) {
    Child<QComboBox>(d, "AnaTyp")->setCurrentIndex(c.index);
    EXPECT_EQ(Child<QLineEdit>(d, "IoRVal")->isEnabled(), c.enabled) << c.index;
    EXPECT_EQ(Child<QLabel>(d, "Label4")->isEnabled(), c.enabled) << c.index;
  }
  Child<QComboBox>(d, "AnaTyp")->setEditText(QStringLiteral("Refraction"));  // typed, it still names the item
  EXPECT_TRUE(Child<QLineEdit>(d, "IoRVal")->isEnabled());
  // A partial text matches no item, so the index stays disabled: the whole item text is needed.
  Child<QComboBox>(d, "AnaTyp")->setEditText(QStringLiteral("Refr"));
  EXPECT_FALSE(Child<QLineEdit>(d, "IoRVal")->isEnabled());
}

TEST_F(UiTest, KindAndIndexReachTheAnamorphosis)
{
  const Scene s = AddScene();
  QGuiApplication::clipboard()->setImage(QuarterPicture(8, 6).Image());
  struct Case {
    const char* name;
    QChar separator;
    int item;               // -1: the list untouched
    const char* indexText;  // null: the default text
    int type;
    Ext index;
  };
  // With the list untouched, the type is 1 and the index is 1.0, not the 1.33 shown in the field;
  // the field's value is used only for refraction, but it is stored with every chosen item. The
  // expected 1.33 is rounded through Scalar, so it matches the stored precision exactly.
  const Case cases[] = {
    {"untouched, comma locale", u',', -1, nullptr, 1, 1.0L},
    {"untouched, point locale", u'.', -1, nullptr, 1, 1.0L},
    {"refraction, default index, comma locale", u',', 0, nullptr, 0, Ext(Scalar(1.33L))},
    {"refraction, default index, point locale", u'.', 0, nullptr, 0, Ext(Scalar(1.33L))},
    {"refraction, typed index", u'.', 0, "1.5", 0, 1.5L},
    {"reflection", u'.', 1, nullptr, 1, Ext(Scalar(1.33L))},
    {"the empty item", u'.', 2, nullptr, 2, Ext(Scalar(1.33L))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDecimalSeparator(c.separator);
    // The dialog shows an anamorphosis that exists: each case starts from a fresh one.
    Trigger("Anamorphose2");
    TAnaOpt& d = OpenSetup();
    // The default index is shown with the locale's decimal separator, "1,33" or "1.33".
    EXPECT_EQ(Child<QLineEdit>(d, "IoRVal")->text(), QStringLiteral("1") + c.separator + QStringLiteral("33"));
    Choose(s.camera, Child<QPushButton>(d, "Kamera"));
    Choose(s.sphere, Child<QPushButton>(d, "Spiegel"));
    Choose(s.plane, Child<QPushButton>(d, "Papier"));
    QTest::mouseClick(Child<QPushButton>(d, "InsPic"), Qt::LeftButton);
    if (c.item >= 0)
      Child<QComboBox>(d, "AnaTyp")->setCurrentIndex(c.item);
    if (c.indexText)
      Child<QLineEdit>(d, "IoRVal")->setText(QString::fromLatin1(c.indexText));
    // The selection is set before OK so the test can show that OK leaves it unchanged.
    View().Selected = s.plane;
    QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
    ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
    ASSERT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'\n').toStdString();
    auto* a = static_cast<tAnamorph*>(View().Anamorph);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->AnaType, c.type);
    EXPECT_EQ(Ext(a->RefractIndex), c.index);
    // The width of 8 comes from the 8 by 6 picture on the clipboard.
    EXPECT_EQ(a->Picture->Width(), 8);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(View().Selected, s.plane);
  }
  // Each new anamorphosis replaced the one before.
  int anamorphoses = 0;
  for (tRayObject* o = View().First; o; o = o->Next)
    anamorphoses += o->Kind == okAnamorph;
  EXPECT_EQ(anamorphoses, 1);
}

TEST_F(UiTest, CameraAsMirrorOrPaperWithoutCoordinatesIsRefused)
{
  // A camera may be neither the mirror nor the paper, and a sphere or a cone may not carry the
  // paper; a cylinder and a plane may, and a mirror is optional.
  const Scene s = AddScene();
  auto* cone = View().AddObject(std::make_unique<tCone>(Vec(0.0L, 3.0L, 0.0L), 1.0L, 1.0L));
  auto* cylinder = View().AddObject(std::make_unique<tCyl>(Vec(0.0L, 0.0L, 0.0L), 2.0L));
  const QString picture = WritePicture("r.bmp", 4, 4);
  struct Case {
    const char* name;
    tRayObject* mirror;
    tRayObject* paper;
    const char* says;  // null: accepted
  };
  const Case cases[] = {
    {"camera as mirror", s.camera, s.plane, "camera cannot be the mirror"},
    {"camera as paper", s.sphere, s.camera, "camera cannot carry the paper"},
    {"camera as paper, no mirror", nullptr, s.camera, "camera cannot carry the paper"},
    {"sphere as paper", nullptr, s.sphere, "sphere cannot carry the paper"},
    {"cone as paper", s.sphere, cone, "cone cannot carry the paper"},
    {"cylinder as paper", s.sphere, cylinder, nullptr},
    {"plane as paper, no mirror", nullptr, s.plane, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.Messages.clear();
    // The anamorphosis left by an accepted case is removed, so that the null check of a refused
    // case refers only to that case.
    if (View().Anamorph)
      View().RemoveObject(View().Anamorph);
    TAnaOpt& d = OpenSetup();
    Choose(s.camera, Child<QPushButton>(d, "Kamera"));
    if (c.mirror)
      Choose(c.mirror, Child<QPushButton>(d, "Spiegel"));
    Choose(c.paper, Child<QPushButton>(d, "Papier"));
    dialogs.Open.push_back(picture);
    QTest::mouseClick(Child<QPushButton>(d, "LoadPic"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
    EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
    if (c.says) {
      ASSERT_EQ(messages.Messages.size(), 1);
      EXPECT_TRUE(messages.Messages.front().contains(QLatin1String(c.says))) << messages.Messages.front().toStdString();
      EXPECT_EQ(View().Anamorph, nullptr);
      EXPECT_TRUE(d.isVisible());
    } else {
      EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'\n').toStdString();
      EXPECT_NE(View().Anamorph, nullptr);
    }
  }
}

TEST_F(UiTest, AMissingPictureFileStopsOKWithItsError)
{
  // LoadPic takes a missing file's name without complaint; only OK fails, with an error naming the
  // file, and the dialog stays open for another try.
  const Scene s = AddScene();
  TAnaOpt& d = OpenSetup();
  Choose(s.camera, Child<QPushButton>(d, "Kamera"));
  Choose(s.plane, Child<QPushButton>(d, "Papier"));
  dialogs.Open.push_back(dir.filePath("missing.bmp"));
  QTest::mouseClick(Child<QPushButton>(d, "LoadPic"), Qt::LeftButton);
  QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
  ASSERT_EQ(messages.Errors.size(), 1);
  EXPECT_TRUE(messages.Errors.front().contains("missing.bmp")) << messages.Errors.front().toStdString();
  EXPECT_EQ(View().Anamorph, nullptr);
  EXPECT_TRUE(d.isVisible());
  // The program goes on: the next OK with a good picture works.
  dialogs.Open.push_back(WritePicture("ok.bmp", 4, 4));
  QTest::mouseClick(Child<QPushButton>(d, "LoadPic"), Qt::LeftButton);
  QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
  EXPECT_NE(View().Anamorph, nullptr);
}

TEST_F(UiTest, NonNumericIndexStopsOK)
{
  const Scene s = AddScene();
  TAnaOpt& d = OpenSetup();
  Choose(s.camera, Child<QPushButton>(d, "Kamera"));
  Choose(s.plane, Child<QPushButton>(d, "Papier"));
  QGuiApplication::clipboard()->setImage(QuarterPicture(4, 4).Image());
  QTest::mouseClick(Child<QPushButton>(d, "InsPic"), Qt::LeftButton);
  // No decimal separator is set in this test, so the comma cannot be read as a number; OK reports
  // an error that quotes the text and creates nothing.
  Child<QLineEdit>(d, "IoRVal")->setText(QStringLiteral("1,33"));  // a comma where the locale has a point
  QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
  ASSERT_EQ(messages.Errors.size(), 1);
  EXPECT_TRUE(messages.Errors.front().contains("1,33")) << messages.Errors.front().toStdString();
  EXPECT_EQ(View().Anamorph, nullptr);
  EXPECT_TRUE(d.isVisible());
}

// The dialog keeps only indexes a scene file takes back: 1500 is refused with a message
// naming it, and whatever it accepts is saved and opened again.
TEST_F(UiTest, EveryIndexTheDialogTakesReopensFromTheSavedScene)
{
  // 1500 is refused as refraction and as reflection, and 0.0001 as refraction; 1024 as reflection
  // and 1.5 as refraction are accepted, then must survive a save and reopen unchanged.
  const Scene s = AddScene();
  const QString picture = WritePicture("i.bmp", 4, 4);
  const struct {
    const char* text;
    int item;
    bool taken;
  } cases[] = {
    {"1500", atRefraction, false}, {"1500", atReflection, false}, {"0.0001", atRefraction, false},
    {"1024", atReflection, true},  {"1.5", atRefraction, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetDecimalSeparator(u'.');
    messages.Messages.clear();
    if (View().Anamorph)
      View().RemoveObject(View().Anamorph);
    TAnaOpt& d = OpenSetup();
    Choose(s.camera, Child<QPushButton>(d, "Kamera"));
    Choose(s.sphere, Child<QPushButton>(d, "Spiegel"));
    Choose(s.plane, Child<QPushButton>(d, "Papier"));
    dialogs.Open.push_back(picture);
    QTest::mouseClick(Child<QPushButton>(d, "LoadPic"), Qt::LeftButton);
    Child<QComboBox>(d, "AnaTyp")->setCurrentIndex(c.item);
    Child<QLineEdit>(d, "IoRVal")->setText(QString::fromLatin1(c.text));
    QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
    EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
    if (!c.taken) {
      ASSERT_EQ(messages.Messages.size(), 1);
      // The refusal message quotes the typed text.
      EXPECT_TRUE(messages.Messages.front().contains(QLatin1String(c.text))) << messages.Messages.front().toStdString();
      EXPECT_EQ(View().Anamorph, nullptr);
      EXPECT_TRUE(d.isVisible());
      continue;
    }
    ASSERT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'\n').toStdString();
    ASSERT_NE(AnamorphOf(View()), nullptr);
    const QString file = dir.filePath(QStringLiteral("index-%1.json").arg(QLatin1String(c.text)));
    SaveScene(View(), file);
    TBitmap canvas;
    canvas.SetSize(SideViewWidth, SideViewHeight);
    // A separate view on its own side-view-sized canvas reads the file, so opening it leaves the
    // view under test as it was.
    tView reopened(&canvas.Canvas(), 0.0L, 0.0L, StartZoom, SideViewWidth, SideViewHeight);
    ASSERT_NO_THROW(OpenScene(reopened, file));
    ASSERT_NE(AnamorphOf(reopened), nullptr);
    // The reopened index must equal the one the dialog stored, not just the typed text.
    EXPECT_EQ(Ext(AnamorphOf(reopened)->RefractIndex), Ext(AnamorphOf(View())->RefractIndex));
  }
}

TEST_F(UiTest, CancelHidesAndCreateAnamorphoseMakesAFreshDialog)
{
  const Scene s = AddScene();
  // Cancel hides the dialog but keeps its choices; opening the dialog again deletes the old one
  // and starts with no choices.
  TAnaOpt& first = OpenSetup();
  Choose(s.camera, Child<QPushButton>(first, "Kamera"));
  QTest::mouseClick(Child<QPushButton>(first, "Button2"), Qt::LeftButton);
  EXPECT_FALSE(first.isVisible());
  EXPECT_EQ(first.CameraObj, s.camera) << "the choices stay in a cancelled dialog";
  QPointer<TAnaOpt> old(&first);
  TAnaOpt& second = OpenSetup();
  EXPECT_TRUE(old.isNull());
  EXPECT_EQ(second.CameraObj, nullptr);
  EXPECT_EQ(Child<QLabel>(second, "Label1")->text(), "---");
  // Closing the window releases the dialog.
  second.close();
  // Closing the window only schedules its deletion, so the posted deferred deletions are delivered
  // before the main window is asked for the dialog.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Main().AnaOpt(), nullptr);
}

TEST_F(UiTest, RemovedChoicesAreDropped)
{
  // Deleting a chosen object clears that choice and its label in the open dialog and leaves the
  // other choices as they were.
  const Scene s = AddScene();
  TAnaOpt& d = OpenSetup();
  Choose(s.camera, Child<QPushButton>(d, "Kamera"));
  Choose(s.sphere, Child<QPushButton>(d, "Spiegel"));
  Choose(s.plane, Child<QPushButton>(d, "Papier"));
  QGuiApplication::clipboard()->setImage(QuarterPicture(4, 4).Image());
  QTest::mouseClick(Child<QPushButton>(d, "InsPic"), Qt::LeftButton);

  View().Selected = s.sphere;
  Trigger("Object");
  EXPECT_EQ(d.MirrorObj, nullptr);
  EXPECT_EQ(Child<QLabel>(d, "Label2")->text(), "---");
  EXPECT_EQ(Child<QLabel>(d, "Label1")->text(), "Camera 0");

  View().Selected = s.camera;
  Trigger("Object");
  EXPECT_EQ(d.CameraObj, nullptr);
  EXPECT_EQ(Child<QLabel>(d, "Label1")->text(), "---");
  // With the camera choice cleared, OK stops at its first check and reports the missing camera.
  QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);  // must not touch the freed camera
  EXPECT_EQ(messages.Messages, QStringList{"no camera selected!  "});
  EXPECT_EQ(View().Anamorph, nullptr);
}

TEST_F(UiTest, DeletingAPartOfTheAnamorphosisDeletesItFirst)
{
  // Deleting the camera that an anamorphosis uses removes the anamorphosis too; the sphere and the
  // plane stay, so two objects are left.
  const Scene s = AddScene();
  ASSERT_NE(MakeAnamorphosis(s), nullptr);
  View().Selected = s.camera;
  Trigger("Object");
  EXPECT_EQ(View().Anamorph, nullptr);
  EXPECT_EQ(View().Find(s.sphere->Id), s.sphere);
  EXPECT_EQ(View().Count(), 2);
}

TEST_F(UiTest, DeletingAnUnrelatedBodyLeavesTheAnamorphosis)
{
  // An anamorphosis without a mirror does not use the sphere, so deleting the sphere leaves it;
  // Anamorphose2 then removes it, leaving the camera and the plane.
  const Scene s = AddScene();
  TAnaOpt& d = OpenSetup();
  Choose(s.camera, Child<QPushButton>(d, "Kamera"));
  Choose(s.plane, Child<QPushButton>(d, "Papier"));  // no mirror
  QGuiApplication::clipboard()->setImage(QuarterPicture(4, 4).Image());
  QTest::mouseClick(Child<QPushButton>(d, "InsPic"), Qt::LeftButton);
  QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
  ASSERT_NE(View().Anamorph, nullptr);
  View().Selected = s.sphere;
  Trigger("Object");
  EXPECT_NE(View().Anamorph, nullptr);
  Trigger("Anamorphose2");
  EXPECT_EQ(View().Anamorph, nullptr);
  EXPECT_EQ(View().Count(), 2);
}
