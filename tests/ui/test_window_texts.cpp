// Texts the windows show whole: no caption reaches under the control beside it, the
// status line's hint and a long picture name are not cut off, and the set-up dialog's
// choice buttons say what they need.

#include "objects/Cone.h"
#include "objects/Cylinder.h"
#include "objects/Ellipsoid.h"
#include "ui_support.h"

#include <QLabel>
#include <QStatusBar>

#include <functional>

namespace {

using WindowTexts = UiTest;

// Every label of window shows its caption whole and lies clear of the other controls.
void ExpectLabelsClear(const QWidget& window)
{
  const QList<QLabel*> labels = window.findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  ASSERT_FALSE(labels.isEmpty());
  for (const QLabel* label : labels) {
    if (label->text().isEmpty())
      continue;
    SCOPED_TRACE(label->objectName().toStdString() + " \"" + label->text().toStdString() + "\"");
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    for (const QObject* child : window.children()) {
      const auto* other = qobject_cast<const QWidget*>(child);
      if (!other || other == label || other->isWindow() || other->isHidden())
        continue;
      EXPECT_FALSE(label->geometry().intersects(other->geometry())) << "under " << other->objectName().toStdString();
    }
  }
}

}  // namespace

TEST_F(WindowTexts, NoCaptionReachesUnderTheControlBesideIt)
{
  const struct {
    const char* name;
    std::function<QWidget*()> window;
  } windows[] = {
    {"sphere", [] { return Form(KugelOptForm()).Window(); }},
    {"plane", [] { return Form(EbenenOptForm()).Window(); }},
    {"cone", [] { return Form(KegelOptForm()).Window(); }},
    {"cylinder", [] { return Form(ZylOptForm()).Window(); }},
    {"camera", [] { return Form(KameraOptForm()).Window(); }},
    {"ellipsoid", [] { return Form(EllipsOptForm()).Window(); }},
    {"set-up dialog", [this] { return static_cast<QWidget*>(&OpenSetup()); }},
    {"drawing options", [this] { return static_cast<QWidget*>(Main().ZeichnenOpt()); }},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.name);
    ExpectLabelsClear(*w.window());
  }
  // The captions and places stay as designed.
  TPropertiesForm& camera = Form(KameraOptForm());
  auto* direction = qobject_cast<QLabel*>(camera.Control(QStringLiteral("Label5")));
  ASSERT_NE(direction, nullptr);
  EXPECT_EQ(direction->text(), "ViewDirection");
  EXPECT_EQ(direction->pos(), QPoint(8, 88));
}

TEST_F(WindowTexts, TheEmptySceneHintIsNotCut)
{
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main()));
  QLabel* hint = Main().HintLabel();
  EXPECT_EQ(hint->text(), EmptySceneHint);
  EXPECT_TRUE(hint->isVisible());
  EXPECT_GE(hint->width(), hint->fontMetrics().horizontalAdvance(hint->text()));
  const QRect inLine(hint->mapTo(Main().statusBar(), QPoint()), hint->size());
  EXPECT_TRUE(Main().statusBar()->rect().contains(inLine));
}

// A long picture name keeps its start and end with an ellipsis between; its tip holds it whole.
TEST_F(WindowTexts, ALongPictureNameIsShortenedWithAnEllipsis)
{
  TAnaOpt& d = OpenSetup();
  const QString name = QStringLiteral("a-picture-with-a-rather-long-name-from-the-camera-0001.bmp");
  dialogs.Open.push_back(WritePicture(name, 8, 6));
  QTest::mouseClick(Child<QPushButton>(d, "LoadPic"), Qt::LeftButton);
  auto* label = Child<QLabel>(d, "PicLabel");
  EXPECT_TRUE(label->text().contains(QChar(0x2026))) << label->text().toStdString();
  EXPECT_TRUE(label->text().startsWith(QStringLiteral("a-pic")));
  EXPECT_TRUE(label->text().endsWith(QStringLiteral(".bmp")));
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
  EXPECT_EQ(label->toolTip(), dir.filePath(name));
}

TEST_F(WindowTexts, ChoiceButtonsSayAnObjectMustBeSelectedFirst)
{
  TAnaOpt& d = OpenSetup();
  for (const char* button : {"Kamera", "Spiegel", "Papier"}) {
    const QString tip = Child<QPushButton>(d, button)->toolTip();
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Select ")) && tip.contains(QStringLiteral("in the side view first")))
      << button << ": " << tip.toStdString();
  }
}
