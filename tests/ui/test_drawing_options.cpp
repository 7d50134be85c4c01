// The drawing options window "DrawOpt    " and the output window "Output ".

#include "app/Render.h"
#include "painters/Painter.h"
#include "painters/PainterTable.h"
#include "painters/PrintSize.h"
#include "ui/DrawingOptions.h"
#include "ui/OutputWindow.h"
#include "ui/ProgressWindow.h"
#include "ui_support.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <algorithm>

namespace {

// Each test starts with one scene, its anamorphosis and the drawing options window opened through
// the Zeichnen1 action.
class DrawingTest : public UiTest {
protected:
  void SetUp() override
  {
    UiTest::SetUp();
    scene = AddScene();
    ana = MakeAnamorphosis(scene);
    ASSERT_NE(ana, nullptr);
    Trigger("Zeichnen1");
    options = Main().ZeichnenOpt();
    ASSERT_NE(options, nullptr);
    // Any error while building the scene or opening the window makes the test's later checks
    // meaningless.
    ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  }
  // A real mouse click, so the window's button handling runs as for a user.
  void PressOK() { QTest::mouseClick(Child<QPushButton>(options, "OK"), Qt::LeftButton); }

  Scene scene{};
  tAnamorph* ana = nullptr;
  TZeichnenOpt* options = nullptr;
};

}  // namespace

TEST_F(DrawingTest, OpensWithTheDefaultsOfItsForm)
{
  EXPECT_TRUE(options->isVisible());
  EXPECT_EQ(options->windowTitle(), "DrawOpt    ");
  EXPECT_EQ(options->size(), QSize(274, 94));
  // Searches the table by name; a missing row records a failure and gives an empty row so the
  // checks below fail instead of crashing.
  const auto row = [](const char* name) {
    for (const ControlSpec& c : TZeichnenOpt::Controls())
      if (c.Name == QLatin1String(name))
        return c;
    ADD_FAILURE() << "no row " << name;
    return ControlSpec{};
  };
  EXPECT_EQ(row("PainterKind").Caption, "Drawing-Algorithm  ");
  EXPECT_EQ(row("ResVal").Caption, "72");
  QStringList items;
  for (int i = 0; i < Child<QComboBox>(options, "PainterKind")->count(); ++i)
    items << Child<QComboBox>(options, "PainterKind")->itemText(i);
  EXPECT_EQ(items, QStringList({"Plasma", "Rectangl", "Point", "Fine"}));
  // Before the first print: the fine painter at 300 DPI, ready for OK.
  EXPECT_EQ(Child<QComboBox>(options, "PainterKind")->currentText(), "Fine");
  // Index 3 is the fourth item, Fine, shown in place of the caption.
  EXPECT_EQ(Child<QComboBox>(options, "PainterKind")->currentIndex(), 3);
  EXPECT_EQ(Child<QLineEdit>(options, "ResVal")->text(), "300");
  EXPECT_EQ(Child<QLabel>(options, "Res")->text(), "Resolution:");
  EXPECT_EQ(Child<QLabel>(options, "DPI")->text(), "DPI");
  EXPECT_EQ(Child<QPushButton>(options, "Abbrechen")->text(), "Cancel   ");
  EXPECT_TRUE(Child<QPushButton>(options, "OK")->isDefault());
  EXPECT_EQ(options->Anamorph, ana);
}

// The painter, resolution and picture pixels of the last print come back in the next
// window, in this run and the next; a Cancel keeps nothing.
TEST_F(DrawingTest, RemembersTheLastPainterAndResolution)
{
  // The choices are kept in this test program's own settings folder, never the user's.
  const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // main points XDG_CONFIG_HOME at a temporary folder before the application starts.
  ASSERT_FALSE(config.isEmpty());
  // Reads the three remembered values from whichever drawing options window is open now.
  const auto shown = [&] {
    TZeichnenOpt* o = Main().ZeichnenOpt();
    return QStringList{Child<QComboBox>(o, "PainterKind")->currentText(), Child<QLineEdit>(o, "ResVal")->text(),
                       Child<QComboBox>(o, "PicturePixels")->currentText()};
  };
  // Index 2 is Point and PicturePixels index 1 is Smooth, as the expected lists below show.
  Child<QComboBox>(options, "PainterKind")->setCurrentIndex(2);
  Child<QLineEdit>(options, "ResVal")->setText(QStringLiteral("150"));
  Child<QComboBox>(options, "PicturePixels")->setCurrentIndex(1);
  PressOK();
  ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  ASSERT_NE(options->Ausgabe, nullptr);

  Trigger("Zeichnen1");
  EXPECT_EQ(shown(), (QStringList{"Point", "150", "Smooth"})) << "the next calculation";
  Child<QComboBox>(Main().ZeichnenOpt(), "PainterKind")->setCurrentIndex(1);
  Child<QLineEdit>(Main().ZeichnenOpt(), "ResVal")->setText(QStringLiteral("96"));
  // Changes made before Cancel must not replace the stored choices.
  QTest::mouseClick(Child<QPushButton>(Main().ZeichnenOpt(), "Abbrechen"), Qt::LeftButton);
  Trigger("Zeichnen1");
  EXPECT_EQ(shown(), (QStringList{"Point", "150", "Smooth"})) << "after a Cancel";

  // The next run of the program.
  program.reset();
  // A fresh program must read back the choices from the settings file, not from memory of the old
  // one.
  program = std::make_unique<TProgram>(ServiceReplacements{&messages, &dialogs, nullptr, &dialogs});
  scene = AddScene();
  ASSERT_NE(MakeAnamorphosis(scene), nullptr);
  Trigger("Zeichnen1");
  EXPECT_EQ(shown(), (QStringList{"Point", "150", "Smooth"})) << "the next run";
  // The settings file lies inside the temporary config folder, so the test leaves nothing in the
  // user's settings.
  EXPECT_TRUE(QFileInfo(QSettings(QStringLiteral("Catoptric"), QStringLiteral("Catoptric")).fileName())
                .absoluteFilePath()
                .startsWith(QDir(config).absolutePath()));
}

TEST_F(DrawingTest, OKWithoutAPainterDoesNothing)
{
  // Writing the caption into the editable combo box leaves no painter chosen, so OK has nothing to
  // paint and shows no message, even with a resolution that is not a number.
  Child<QComboBox>(options, "PainterKind")->setEditText(QStringLiteral("Drawing-Algorithm  "));
  Child<QLineEdit>(options, "ResVal")->setText(QStringLiteral("no number"));
  PressOK();
  EXPECT_TRUE(messages.Messages.isEmpty());
  EXPECT_TRUE(messages.Errors.isEmpty());
  EXPECT_TRUE(options->isVisible());
  EXPECT_TRUE(options->Ausgabe.isNull());
}

TEST_F(DrawingTest, BadResolutionIsRefusedAndTheWindowKeepsItsValues)
{
  // 1e12 DPI is a number, but its print is too large to be made.
  for (const char* dpi : {"0", "-72", "abc", "", "1e400", "1e12"}) {
    SCOPED_TRACE(dpi);
    messages.Errors.clear();
    Child<QComboBox>(options, "PainterKind")->setCurrentIndex(2);
    Child<QLineEdit>(options, "ResVal")->setText(QString::fromLatin1(dpi));
    PressOK();
    // Exactly one report per value; whether it comes as an error or a message is not fixed per
    // value.
    EXPECT_EQ(messages.Errors.size() + messages.Messages.size(), 1);
    EXPECT_TRUE(options->isVisible());
    EXPECT_EQ(Child<QLineEdit>(options, "ResVal")->text(), dpi);
    EXPECT_EQ(Child<QComboBox>(options, "PainterKind")->currentText(), "Point");
    EXPECT_TRUE(options->Ausgabe.isNull());
    // No painter may be left behind from the refused attempt.
    EXPECT_FALSE(options->Painter);
  }
}

TEST_F(DrawingTest, PointPainterAt72DpiGivesItsPrintAndSize)
{
  Child<QComboBox>(options, "PainterKind")->setCurrentIndex(2);
  Child<QLineEdit>(options, "ResVal")->setText(QStringLiteral("72"));
  PressOK();
  ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  TAusgabe* out = options->Ausgabe;
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->isVisible());
  // The same painter made here gives the print and the message to expect.
  const std::unique_ptr<tPainter> p(MakePainter(2, ana, 72 * 0.39370078740157480316L));
  p->Paint();
  // ... and so does the command line's road to the print.
  EXPECT_EQ(PaintPrint(*ana, 2, 72)->Bitmap->Image(), p->Bitmap->Image());
  EXPECT_EQ(out->Picture().Image(), p->Bitmap->Image());
  EXPECT_EQ(messages.Messages, QStringList{SizeMessage(*p)});
  // The message puts width and height on two lines separated by a carriage return, each in
  // centimetres.
  EXPECT_EQ(SizeMessage(*p),
            "Width  " + FloatToStr(PrintWidth(*p)) + " cm\rHeight" + FloatToStr(PrintHeight(*p)) + " cm");
  EXPECT_EQ(out->windowTitle(), "Output ");
  EXPECT_EQ(Child<QAction>(out, "Speichern1")->text(), "Save     ");
  EXPECT_EQ(Child<QAction>(out, "Kopieren")->text(), "Copy    ");
  EXPECT_EQ(Child<QAction>(out, "EyeView1")->text(), "Eye view");
  // Save, Copy and Eye view lead the menu bar in this order; the 3-D view only has to be somewhere
  // in it.
  EXPECT_EQ(out->menuBar()->actions().mid(0, 3),
            (QList<QAction*>{Child<QAction>(out, "Speichern1"), Child<QAction>(out, "Kopieren"),
                             Child<QAction>(out, "EyeView1")}));
  EXPECT_EQ(Child<QAction>(out, "View3D1")->text(), "3-D view");
  EXPECT_TRUE(out->menuBar()->actions().contains(Child<QAction>(out, "View3D1")));
}

TEST_F(DrawingTest, APrintThatFitsIsShownWholeAtOneToOne)
{
  // The Rectangl painter at 10 DPI gives a print well under half the screen.
  Child<QComboBox>(options, "PainterKind")->setCurrentIndex(1);
  Child<QLineEdit>(options, "ResVal")->setText(QStringLiteral("10"));
  PressOK();
  TAusgabe* out = options->Ausgabe;
  ASSERT_NE(out, nullptr);
  const QSize print = out->Picture().Image().size();
  const QSize room = out->screen()->availableGeometry().size();
  // Asserted because the rest of the test only means something for a print that fits.
  ASSERT_TRUE(print.width() < room.width() / 2 && print.height() < room.height() / 2)
    << "a print that fits: " << print.width() << "x" << print.height();
  EXPECT_TRUE(out->ClientSize().width() >= print.width() && out->ClientSize().height() >= print.height());
  // A print that fits is shown at its own size, not scaled down.
  EXPECT_EQ(out->Scale(), 1.0);
}

// Whatever the print's size, the output window opens on the screen's free area with its
// menu, size line and zoom buttons whole, and the print fitted in it.
class OutputPlaceTest : public DrawingTest, public testing::WithParamInterface<int> {};

TEST_P(OutputPlaceTest, OpensOnTheScreenWithItsControlsWhole)
{
  // The resolution whose print is GetParam() pixels on its longer side.
  const PrintSize at72 = EstimatePrint(*ana, ResolutionFromDpi(72));
  // Print size grows in proportion to the resolution: if 72 DPI gives a longer side of 1440
  // pixels, 6000 pixels needs 72 × 6000 / 1440 = 300 DPI.
  const double dpi = 72.0 * GetParam() / std::max(at72.Width, at72.Height);
  Child<QComboBox>(options, "PainterKind")->setCurrentIndex(2);
  // Ten significant digits keep the text close enough to dpi that the print comes within two
  // pixels of the wanted size.
  Child<QLineEdit>(options, "ResVal")->setText(QString::number(dpi, 'g', 10));
  PressOK();
  ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  TAusgabe* out = options->Ausgabe;
  ASSERT_NE(out, nullptr);
  // Waits until the window is shown, so its frame and layout have their final geometry.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(out));
  const QSize print = out->Picture().Image().size();
  // Two pixels of tolerance allow for rounding the resolution and the print's sides.
  EXPECT_NEAR(std::max(print.width(), print.height()), GetParam(), 2);

  const QRect room = out->screen()->availableGeometry();
  EXPECT_TRUE(room.contains(out->frameGeometry()))
    << "window " << out->frameGeometry().x() << "," << out->frameGeometry().y() << " " << out->frameGeometry().width()
    << "x" << out->frameGeometry().height() << " on " << room.width() << "x" << room.height();
  // A menu item outside the bar's rectangle has been folded away out of sight.
  for (QAction* a : out->menuBar()->actions())
    EXPECT_TRUE(out->menuBar()->rect().contains(out->menuBar()->actionGeometry(a)))
      << a->text().toStdString() << " is folded away";
  auto* line = Child<QLabel>(out, "SizeLine");
  // The size line must be wide enough to show its whole text.
  EXPECT_GE(line->width(), line->fontMetrics().horizontalAdvance(line->text())) << line->text().toStdString();
  for (const char* name : {"FitButton", "ActualButton", "SizeLine"}) {
    QWidget* w = Child<QWidget>(out, name);
    EXPECT_TRUE(w->isVisible()) << name;
    // The control's rectangle is mapped into the window's coordinates before it is compared with
    // the window's own rectangle.
    EXPECT_TRUE(out->rect().contains(QRect(w->mapTo(out, QPoint()), w->size()))) << name;
  }
  EXPECT_TRUE(out->Fitted());
  const QSize shown = Child<QLabel>(out, "Image")->size();
  const QSize viewport = Child<QScrollArea>(out, "Scroll")->viewport()->size();
  // The scaled picture must fit inside the scroll area's viewport, so no scrolling is needed to
  // see it whole.
  EXPECT_TRUE(shown.width() <= viewport.width() && shown.height() <= viewport.height())
    << shown.width() << "x" << shown.height() << " in " << viewport.width() << "x" << viewport.height();
  // In the middle of the room it has.
  const QPoint middle = Child<QLabel>(out, "Image")->geometry().center();
  // One pixel of tolerance for the odd halves of centring.
  EXPECT_NEAR(middle.x(), viewport.width() / 2, 1);
  EXPECT_NEAR(middle.y(), viewport.height() / 2, 1);
}

// 100 pixels fits easily on the screen; 6000 pixels is larger and must be fitted down, and each
// case is named by its longer side.
INSTANTIATE_TEST_SUITE_P(PrintSizes, OutputPlaceTest, testing::Values(100, 6000),
                         [](const testing::TestParamInfo<int>& p) { return "Longer" + std::to_string(p.param); });

TEST_F(DrawingTest, APrintLargerThanTheScreenScrollsAndIsKeptWhole)
{
  Child<QComboBox>(options, "PainterKind")->setCurrentIndex(2);
  Child<QLineEdit>(options, "ResVal")->setText(QStringLiteral("72"));
  PressOK();
  ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  TAusgabe* out = options->Ausgabe;
  ASSERT_NE(out, nullptr);
  // Point at 72 DPI must give a print larger than the screen, which is asserted below.
  const QSize room = out->screen()->availableGeometry().size();
  const QSize print = out->Picture().Image().size();
  ASSERT_TRUE(print.width() > room.width() || print.height() > room.height())
    << "the print must be larger than the screen for this test: " << print.width() << "x" << print.height();
  // The window is kept within the screen and scrolls the print instead.
  EXPECT_LE(out->ClientSize().width(), room.width());
  EXPECT_LE(out->ClientSize().height(), room.height());
  const QString saved = dir.filePath("big");
  // The next save dialog answers with this name, which has no extension.
  dialogs.Save.push_back(saved);
  Child<QAction>(out, "Speichern1")->trigger();
  // No file may appear under the bare name; the save adds .bmp.
  EXPECT_FALSE(QFile::exists(saved));
  TBitmap reloaded;
  reloaded.LoadFromFile(saved + ".bmp");  // a name without extension gets .bmp
  // The reloaded bitmap must match what the window shows pixel for pixel.
  EXPECT_EQ(reloaded.Image(), out->Picture().Image());
}

TEST_F(DrawingTest, CancelledSaveWritesNothingAndAFailedSaveIsReported)
{
  Child<QComboBox>(options, "PainterKind")->setCurrentIndex(1);
  PressOK();
  TAusgabe* out = options->Ausgabe;
  ASSERT_NE(out, nullptr);
  const QStringList before = QDir(dir.path()).entryList(QDir::Files);
  // No name is queued, so the save is cancelled and the folder's files stay the same.
  Child<QAction>(out, "Speichern1")->trigger();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
  // A folder that does not exist makes the write fail.
  dialogs.Save.push_back(dir.filePath("no/such/folder/print.bmp"));
  Child<QAction>(out, "Speichern1")->trigger();
  ASSERT_EQ(messages.Errors.size(), 1);
  // The error names the file that could not be written.
  EXPECT_TRUE(messages.Errors.front().contains("print.bmp")) << messages.Errors.front().toStdString();
}

TEST_F(DrawingTest, RemovedAnamorphosisIsNotPainted)
{
  struct Case {
    const char* name;
    std::function<void()> remove;
  };
  const Case cases[] = {
    {"Delete > Anamorphose", [&] { Trigger("Anamorphose2"); }},
    {"its camera deleted",
     [&] {
       View().Selected = scene.camera;
       Trigger("Object");
     }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.Messages.clear();
    // After the first case the anamorphosis is gone, so the second case puts back a camera if
    // needed, makes a new anamorphosis and reopens the window.
    if (!View().Anamorph) {
      if (!View().Find(scene.camera->Id)) {
        // Recreates the camera, since the first case may have left the scene without it.
        scene.camera =
          View().AddObject(std::make_unique<tcamera>(Vec(0.0L, -6.0L, 4.0L), Vec(0.0L, 6.0L, -3.0L), XVec, NullVec));
      }
      ana = MakeAnamorphosis(scene);
      ASSERT_NE(ana, nullptr);
      Trigger("Zeichnen1");
      options = Main().ZeichnenOpt();
      // Opening the window may report its own messages; only the one from OK below is counted.
      messages.Messages.clear();
    }
    c.remove();
    // Removing the anamorphosis unbinds the open window straight away.
    EXPECT_EQ(options->Anamorph, nullptr);
    Child<QComboBox>(options, "PainterKind")->setCurrentIndex(0);
    PressOK();
    // OK then gives one message saying the anamorphosis was deleted, and opens no output window.
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages.front().contains("deleted")) << messages.Messages.front().toStdString();
    EXPECT_TRUE(options->Ausgabe.isNull());
    EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  }
}

TEST_F(DrawingTest, ANewAnamorphosisUnbindsTheOpenWindow)
{
  // Making a second anamorphosis replaces the first, which the open window must then let go of.
  MakeAnamorphosis(scene);
  EXPECT_EQ(options->Anamorph, nullptr) << "the earlier anamorphosis left the scene";
}

TEST_F(DrawingTest, CancelHidesAndFreesALeftOverPainter)
{
  // A painter placed here by hand stands for one left from an earlier OK; Cancel must free it and
  // keep the anamorphosis bound.
  options->Painter = MakePainter(0, ana, 10.0L);
  QTest::mouseClick(Child<QPushButton>(options, "Abbrechen"), Qt::LeftButton);
  EXPECT_FALSE(options->isVisible());
  EXPECT_FALSE(options->Painter);
  EXPECT_EQ(options->Anamorph, ana);
}

TEST_F(DrawingTest, CalculatRecalculatesOnlyAfterAChange)
{
  // A calculation writes the hits anew: a marked mapping shows whether one ran.
  const auto mark = [&] {
    // Clears every hit flag, so any flag set afterwards can only come from a new calculation.
    for (auto& column : ana->MapHit)
      std::fill(std::begin(column), std::end(column), false);
  };
  const auto hits = [&] {
    int n = 0;
    for (const auto& column : ana->MapHit)
      n += int(std::count(std::begin(column), std::end(column), true));
    return n;
  };
  ASSERT_TRUE(ana->Calculated);
  mark();
  Trigger("Zeichnen1");
  EXPECT_EQ(hits(), 0) << "a calculated anamorphosis is not calculated again";
  QGuiApplication::clipboard()->setImage(QuarterPicture(16, 12).Image());
  // Pasting a new picture marks the camera changed, which clears Calculated.
  Trigger("NeuesBildeinfgen1");  // marks the camera changed
  EXPECT_FALSE(ana->Calculated);
  Trigger("Zeichnen1");
  EXPECT_TRUE(ana->Calculated);
  // At least one hit was written again, so the calculation ran.
  EXPECT_GT(hits(), 0);
}

// While a print is painted, the progress window shows what is being done and the bar,
// and the program goes on handling the window system's events: a call queued before OK
// runs while the window is up. A redraw of the scene asked for meanwhile waits for the end.
TEST_F(DrawingTest, TheProgressWindowSaysWhatIsPaintedWhileTheScreenRepaints)
{
  // The progress window exists from the start and rests on its idle text between paintings.
  TDone& done = program->Done();
  EXPECT_EQ(done.Task(), "Calculating ...");
  EXPECT_EQ(done.windowTitle(), "Calculate");
  EXPECT_EQ(done.pos(), QPoint(269, 278));
  for (const char* name : {"Doing", "ProgressBar1"}) {
    QWidget* w = Child<QWidget>(done, name);
    EXPECT_TRUE(done.rect().contains(w->geometry())) << name;
  }
  // The task text and the bar must not cover each other.
  EXPECT_FALSE(Child<QWidget>(done, "Doing")->geometry().intersects(Child<QWidget>(done, "ProgressBar1")->geometry()));

  struct {
    bool visible = false;
    QString task;
  } seen;
  // A queued call only runs when events are handled; seen is set while the window is up only if
  // painting goes on handling events.
  QMetaObject::invokeMethod(
    &Main(),
    [&] {
      seen = {done.isVisible(), done.Task()};
    },
    Qt::QueuedConnection);
  bool redrawnMeanwhile = false;
  // The earlier hook is kept and called on, then put back at the end so later tests see it
  // unchanged.
  const auto redrawn = View().OnRedrawn;
  View().OnRedrawn = [&] {
    redrawnMeanwhile = redrawnMeanwhile || done.isVisible();
    if (redrawn)
      redrawn();
  };
  // Asks for a scene redraw before painting; it must not run while the progress window is visible.
  Main().RedrawLater();
  Child<QComboBox>(options, "PainterKind")->setCurrentIndex(3);
  Child<QLineEdit>(options, "ResVal")->setText(QStringLiteral("100"));
  PressOK();
  ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  ASSERT_NE(options->Ausgabe, nullptr);
  const QSize print = options->Ausgabe->Picture().Image().size();
  EXPECT_TRUE(seen.visible) << "the queued call ran only after the painting";
  EXPECT_EQ(seen.task,
            QStringLiteral("Painting %1 \u00d7 %2 pixels (Fine, 100 DPI)").arg(print.width()).arg(print.height()));
  EXPECT_FALSE(redrawnMeanwhile);
  EXPECT_FALSE(done.isVisible());
  // After painting the progress window is hidden and back on its idle text.
  EXPECT_EQ(done.Task(), "Calculating ...");
  View().OnRedrawn = redrawn;
}
