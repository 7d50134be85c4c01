// The drawing options window "DrawOpt    " and the output window "Output ".

#include "app/Render.h"
#include "painters/Painter.h"
#include "ui/DrawingOptions.h"
#include "ui/OutputWindow.h"
#include "ui_support.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>

namespace {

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
    ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  }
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
  EXPECT_EQ(Child<QComboBox>(options, "PainterKind")->currentText(), "Drawing-Algorithm  ");
  EXPECT_EQ(Child<QComboBox>(options, "PainterKind")->currentIndex(), -1);
  QStringList items;
  for (int i = 0; i < Child<QComboBox>(options, "PainterKind")->count(); ++i)
    items << Child<QComboBox>(options, "PainterKind")->itemText(i);
  EXPECT_EQ(items, QStringList({"Plasma", "Rectangl", "Point", "Fine"}));
  EXPECT_EQ(Child<QLineEdit>(options, "ResVal")->text(), "72");
  EXPECT_EQ(Child<QLabel>(options, "Res")->text(), "Resolution:");
  EXPECT_EQ(Child<QLabel>(options, "DPI")->text(), "DPI");
  EXPECT_EQ(Child<QPushButton>(options, "Abbrechen")->text(), "Cancel   ");
  EXPECT_TRUE(Child<QPushButton>(options, "OK")->isDefault());
  EXPECT_EQ(options->Anamorph, ana);
}

TEST_F(DrawingTest, OKWithoutAPainterDoesNothing)
{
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
    EXPECT_EQ(messages.Errors.size() + messages.Messages.size(), 1);
    EXPECT_TRUE(options->isVisible());
    EXPECT_EQ(Child<QLineEdit>(options, "ResVal")->text(), dpi);
    EXPECT_EQ(Child<QComboBox>(options, "PainterKind")->currentText(), "Point");
    EXPECT_TRUE(options->Ausgabe.isNull());
    EXPECT_FALSE(options->Painter);
  }
}

TEST_F(DrawingTest, PointPainterAt72DpiGivesItsPrintAndSize)
{
  Child<QComboBox>(options, "PainterKind")->setCurrentIndex(2);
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
  EXPECT_EQ(SizeMessage(*p),
            "Width  " + FloatToStr(PrintWidth(*p)) + " cm\rHeight" + FloatToStr(PrintHeight(*p)) + " cm");
  EXPECT_EQ(out->windowTitle(), "Output ");
  EXPECT_EQ(Child<QAction>(out, "Speichern1")->text(), "Save     ");
  EXPECT_EQ(Child<QAction>(out, "Kopieren")->text(), "Copy    ");
  EXPECT_EQ(Child<QAction>(out, "EyeView1")->text(), "Eye view");
  EXPECT_EQ(out->menuBar()->actions().mid(0, 3),
            (QList<QAction*>{Child<QAction>(out, "Speichern1"), Child<QAction>(out, "Kopieren"),
                             Child<QAction>(out, "EyeView1")}));
  EXPECT_EQ(Child<QAction>(out, "View3D1")->text(), "3-D view");
  EXPECT_TRUE(out->menuBar()->actions().contains(Child<QAction>(out, "View3D1")));
}

TEST_F(DrawingTest, OutputClientAreaIsThePrintSize)
{
  Child<QComboBox>(options, "PainterKind")->setCurrentIndex(1);
  Child<QLineEdit>(options, "ResVal")->setText(QStringLiteral("10"));
  PressOK();
  TAusgabe* out = options->Ausgabe;
  ASSERT_NE(out, nullptr);
  const QSize print = out->Picture().Image().size();
  const QSize room = out->screen()->availableGeometry().size();
  ASSERT_TRUE(print.width() < room.width() / 2 && print.height() < room.height() / 2)
    << "a print that fits: " << print.width() << "x" << print.height();
  EXPECT_EQ(out->ClientSize(), print);
}

TEST_F(DrawingTest, APrintLargerThanTheScreenScrollsAndIsKeptWhole)
{
  Child<QComboBox>(options, "PainterKind")->setCurrentIndex(2);
  PressOK();
  ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  TAusgabe* out = options->Ausgabe;
  ASSERT_NE(out, nullptr);
  const QSize room = out->screen()->availableGeometry().size();
  const QSize print = out->Picture().Image().size();
  ASSERT_TRUE(print.width() > room.width() || print.height() > room.height())
    << "the print must be larger than the screen for this test: " << print.width() << "x" << print.height();
  EXPECT_LE(out->ClientSize().width(), room.width());
  EXPECT_LE(out->ClientSize().height(), room.height());
  const QString saved = dir.filePath("big");
  dialogs.Save.push_back(saved);
  Child<QAction>(out, "Speichern1")->trigger();
  EXPECT_FALSE(QFile::exists(saved));
  TBitmap reloaded;
  reloaded.LoadFromFile(saved + ".bmp");  // a name without extension gets .bmp
  EXPECT_EQ(reloaded.Image(), out->Picture().Image());
}

TEST_F(DrawingTest, CancelledSaveWritesNothingAndAFailedSaveIsReported)
{
  Child<QComboBox>(options, "PainterKind")->setCurrentIndex(1);
  PressOK();
  TAusgabe* out = options->Ausgabe;
  ASSERT_NE(out, nullptr);
  const QStringList before = QDir(dir.path()).entryList(QDir::Files);
  Child<QAction>(out, "Speichern1")->trigger();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
  dialogs.Save.push_back(dir.filePath("no/such/folder/print.bmp"));
  Child<QAction>(out, "Speichern1")->trigger();
  ASSERT_EQ(messages.Errors.size(), 1);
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
    if (!View().Anamorph) {
      if (!View().Find(scene.camera->Id)) {
        scene.camera =
          View().AddObject(std::make_unique<tcamera>(Vec(0.0L, -6.0L, 4.0L), Vec(0.0L, 6.0L, -3.0L), XVec, NullVec));
      }
      ana = MakeAnamorphosis(scene);
      ASSERT_NE(ana, nullptr);
      Trigger("Zeichnen1");
      options = Main().ZeichnenOpt();
      messages.Messages.clear();
    }
    c.remove();
    EXPECT_EQ(options->Anamorph, nullptr);
    Child<QComboBox>(options, "PainterKind")->setCurrentIndex(0);
    PressOK();
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages.front().contains("deleted")) << messages.Messages.front().toStdString();
    EXPECT_TRUE(options->Ausgabe.isNull());
    EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  }
}

TEST_F(DrawingTest, ANewAnamorphosisUnbindsTheOpenWindow)
{
  MakeAnamorphosis(scene);
  EXPECT_EQ(options->Anamorph, nullptr) << "the earlier anamorphosis left the scene";
}

TEST_F(DrawingTest, CancelHidesAndFreesALeftOverPainter)
{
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
  Trigger("NeuesBildeinfgen1");  // marks the camera changed
  EXPECT_FALSE(ana->Calculated);
  Trigger("Zeichnen1");
  EXPECT_TRUE(ana->Calculated);
  EXPECT_GT(hits(), 0);
}
