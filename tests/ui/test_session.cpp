// A whole session as a user drives it: menus, mouse, properties window, set-up
// dialog, calculation, every painter, save and copy.

#include "objects/Camera.h"
#include "objects/Plane.h"
#include "objects/Sphere.h"
#include "painters/Painter.h"
#include "ui/DrawingOptions.h"
#include "ui/OutputWindow.h"
#include "ui/ProgressWindow.h"
#include "ui/PropertiesForm.h"
#include "ui/SetupDialog.h"
#include "ui_support.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Counts the pixels exactly equal to c by visiting every row and column, so an empty bitmap gives
// 0; the session uses it to show that the picture's colours reach the painted print.
int CountColour(const TBitmap& b, TColor c)
{
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      n += b.Pixel(x, y) == c;
  return n;
}

}  // namespace

// Each stage builds on the one before: the camera, sphere and plane made first are picked in the
// set-up dialog, and the anamorphosis made there is what every painter draws, so the stages cannot
// be reordered.
TEST_F(UiTest, WholeSessionThroughMenusAndMouse)
{
  // Camera: created at the origin, then moved up and back, looking at (0, 0, 1).
  Trigger("Kamera1");
  // A menu command leaves its new object selected; dynamic_cast gives null for any other kind, so
  // the ASSERT stops the test before it dereferences a wrong selection.
  auto* camera = dynamic_cast<tcamera*>(View().Selected);
  ASSERT_NE(camera, nullptr);
  Trigger("Eigenschaften1");
  TPropertiesForm& cameraForm = Form(KameraOptForm());
  ASSERT_TRUE(cameraForm.Visible());
  TypeInto(cameraForm, "YVal", "-6");
  TypeInto(cameraForm, "ZVal", "4");
  TypeInto(cameraForm, "XVal2", "0");
  TypeInto(cameraForm, "YVal2", "6");
  TypeInto(cameraForm, "ZVal2", "-3");
  QTest::mouseClick(qobject_cast<QPushButton*>(cameraForm.Control("OK")), Qt::LeftButton);
  EXPECT_FALSE(cameraForm.Visible());
  // The typed values are small whole numbers, so the stored coordinates can be compared exactly
  // rather than with a tolerance.
  EXPECT_EQ(Ext(camera->EyePoint.y), -6.0L);
  EXPECT_EQ(Ext(camera->EyePoint.z), 4.0L);
  EXPECT_EQ(Ext(camera->ViewDirection.z), -3.0L);
  EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();

  // Sphere: dragged by its centre handle from the origin to (0, 0, 1).
  Trigger("Kugel1");
  auto* sphere = dynamic_cast<tSphere*>(View().Selected);
  ASSERT_NE(sphere, nullptr);
  // The id is 1 because the camera took id 0; the set-up dialog later shows them as "Camera 0" and
  // "Sphere1".
  EXPECT_EQ(sphere->Id, 1);
  // A black pixel under the press point shows the drag starts on the handle, not on empty ground
  // where it would do nothing.
  EXPECT_EQ(Main().Image1()->Image().pixel(226, 193), qRgb(0, 0, 0)) << "centre handle drawn";
  // Twenty pixels up moves the centre from z 0 to z 1, which is one unit at this zoom.
  Drag({226, 193}, {226, 173});
  EXPECT_EQ(Ext(sphere->Center.y), 0.0L);
  EXPECT_EQ(Ext(sphere->Center.z), 1.0L);
  // Releasing the mouse must end the drag.
  EXPECT_EQ(sphere->DragMode, 0);

  Trigger("Ebene1");
  auto* plane = dynamic_cast<tPlane*>(View().Selected);
  ASSERT_NE(plane, nullptr);

  // The set-up dialog: objects picked in the view, picture from a file.
  Trigger("Anamorphose1");
  TAnaOpt* setup = Main().AnaOpt();
  ASSERT_NE(setup, nullptr);
  EXPECT_TRUE(setup->isVisible());
  // Each click selects what lies under it, and the dialog's button records the current selection,
  // so the ASSERT catches a missed click before a wrong object is recorded.
  Click(106, 113);  // the camera's eye pixel
  ASSERT_EQ(View().Selected, camera);
  QTest::mouseClick(Child<QPushButton>(setup, "Kamera"), Qt::LeftButton);
  Click(236, 163);  // inside the sphere, away from every handle
  ASSERT_EQ(View().Selected, sphere);
  QTest::mouseClick(Child<QPushButton>(setup, "Spiegel"), Qt::LeftButton);
  Click(350, 193);  // on the plane's line
  ASSERT_EQ(View().Selected, plane);
  QTest::mouseClick(Child<QPushButton>(setup, "Papier"), Qt::LeftButton);
  EXPECT_EQ(Child<QLabel>(setup, "Label1")->text(), "Camera 0");
  EXPECT_EQ(Child<QLabel>(setup, "Label2")->text(), "Sphere1");
  EXPECT_EQ(Child<QLabel>(setup, "Label3")->text(), "Plane 2");
  // The queued name answers the next file dialog, here the one LoadPic opens, with a 16 by 12
  // picture.
  dialogs.Open.push_back(WritePicture("pic.bmp", 16, 12));
  QTest::mouseClick(Child<QPushButton>(setup, "LoadPic"), Qt::LeftButton);
  Child<QComboBox>(setup, "AnaTyp")->setCurrentIndex(1);  // "Reflexion"
  QTest::mouseClick(Child<QPushButton>(setup, "Button1"), Qt::LeftButton);
  // OK reports every refusal as a message or an error, so both lists must be empty before the
  // anamorphosis is looked at.
  ASSERT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'\n').toStdString();
  ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  auto* ana = static_cast<tAnamorph*>(View().Anamorph);
  ASSERT_NE(ana, nullptr);
  EXPECT_FALSE(setup->isVisible());
  EXPECT_EQ(ana->AnaType, 1);
  EXPECT_EQ(View().Selected, plane) << "adding the anamorphosis leaves the selection";

  // Each painter from a fresh drawing options window; the output is saved and reloaded.
  const char* painters[] = {"Plasma", "Rectangl", "Point"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(painters[i]);
    // Cleared each round so that the size message of this painter is the only one counted at the
    // ASSERT below.
    messages.Messages.clear();
    Trigger("Zeichnen1");
    EXPECT_TRUE(ana->Calculated);
    EXPECT_FALSE(program->Done().isVisible()) << "progress window hidden after the calculation";
    TZeichnenOpt* options = Main().ZeichnenOpt();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->isVisible());
    Child<QComboBox>(options, "PainterKind")->setCurrentIndex(i);
    // A resolution of 72 dots per inch gives 72 / 2.54, about 28.35 pixels per centimetre, which
    // is checked on the saved file below.
    Child<QLineEdit>(options, "ResVal")->setText(QStringLiteral("72"));
    // The list's items are in the order of painters[], so index i names painters[i].
    EXPECT_EQ(Child<QComboBox>(options, "PainterKind")->currentText(), painters[i]);
    QTest::mouseClick(Child<QPushButton>(options, "OK"), Qt::LeftButton);
    ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
    EXPECT_FALSE(options->isVisible());
    EXPECT_FALSE(options->Painter) << "the painter is freed at the end of OK";
    TAusgabe* output = options->Ausgabe;
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->isVisible());
    const TBitmap& print = output->Picture();
    ASSERT_GT(print.Width(), 0);
    ASSERT_GT(print.Height(), 0);
    int coloured = 0;
    for (TColor c : kQuarterColours)
      coloured += CountColour(print, c);
    EXPECT_GT(coloured, 0) << "the picture's colours reach the print";

    // The only message OK gives here is the print size, with its two parts separated by a carriage
    // return and no newline.
    ASSERT_EQ(messages.Messages.size(), 1);
    const QString size = messages.Messages.front();
    EXPECT_TRUE(size.startsWith("Width  ")) << size.toStdString();
    EXPECT_TRUE(size.contains(" cm\rHeight")) << size.toStdString();
    EXPECT_TRUE(size.endsWith(" cm")) << size.toStdString();
    EXPECT_FALSE(size.contains(u'\n'));

    // A name typed without extension is saved as a bitmap with ".bmp" added.
    const QString saved = dir.filePath(QStringLiteral("print%1").arg(i));
    dialogs.Save.push_back(saved);
    Child<QAction>(output, "Speichern1")->trigger();
    ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
    TBitmap reloaded;
    reloaded.LoadFromFile(saved + QStringLiteral(".bmp"));
    ASSERT_EQ(reloaded.Width(), print.Width());
    ASSERT_EQ(reloaded.Height(), print.Height());
    // Every seventh row and fifth column are compared to keep the loop short while still covering
    // the whole print.
    for (int y = 0; y < print.Height(); y += 7)
      for (int x = 0; x < print.Width(); x += 5)
        ASSERT_EQ(reloaded.Pixel(x, y), print.Pixel(x, y)) << x << "," << y;
    EXPECT_NEAR(reloaded.PixelsPerCm(), 72 / 2.54, 0.01) << "prints at true size";

    Child<QAction>(output, "Kopieren")->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), print.Image().size());
    // The clipboard image may come back in another format, so it is converted before comparing.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), print.Image());
  }

  // "Calculat" again closes the open output window with its drawing options window.
  QPointer<TAusgabe> last = Main().ZeichnenOpt()->Ausgabe;
  Trigger("Zeichnen1");
  EXPECT_TRUE(last.isNull());
}
