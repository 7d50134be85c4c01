// The desktop program with input that used to misbehave: a fit that fails while
// the user drags, prints too large to paint at once.

#include "painters/Painter.h"
#include "painters/PrintSize.h"
#include "ui/DrawingOptions.h"
#include "ui_support.h"

#include <QComboBox>
#include <QLineEdit>

#include <cmath>

namespace {

class RobustUi : public UiTest {
protected:
  void SetUp() override
  {
    UiTest::SetUp();
    scene = AddScene();
    ana = MakeAnamorphosis(scene);
    ASSERT_NE(ana, nullptr);
  }
  Scene scene{};
  tAnamorph* ana = nullptr;
};

// Redraws while the mirror is out of sight show no box; the calculation reports it once.
TEST_F(RobustUi, FailedFitDuringRedrawsShowsInTheViewAndOnceOnCalculation)
{
  scene.sphere->Center = Vec(0.0L, 0.0L, 400.0L);  // far above the camera's view
  View().Selected = nullptr;
  for (int i = 0; i < 20; ++i) {
    Press(10 + i, 370);
    Move(20 + i, 360);
    Release(20 + i, 360);
  }
  View().Redraw();
  EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  EXPECT_TRUE(ana->FitFailure.contains(QStringLiteral("never meet"))) << ana->FitFailure.toStdString();

  Trigger("Zeichnen1");
  ASSERT_EQ(messages.Errors.size(), 1);
  EXPECT_TRUE(messages.Errors[0].contains(QStringLiteral("never meet"))) << messages.Errors[0].toStdString();

  // Back in sight: the view draws the rays again and forgets the failure.
  scene.sphere->Center = Vec(0.0L, 0.0L, 1.0L);
  View().Redraw();
  EXPECT_TRUE(ana->FitFailure.isEmpty());
}

// A print above the asking threshold is painted only when the user says yes;
// one above the limit is refused with its size, without a question.
TEST_F(RobustUi, LargePrintsAreAskedAboutAndHugeOnesRefused)
{
  Trigger("Zeichnen1");
  TZeichnenOpt* options = Main().ZeichnenOpt();
  ASSERT_NE(options, nullptr);
  ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  const PrintSize at72 = EstimatePrint(*ana, ResolutionFromDpi(72));
  ASSERT_GT(at72.Pixels(), 0);
  const auto dpiFor = [&](double pixels) { return 72 * std::sqrt(pixels / at72.Pixels()); };

  Child<QComboBox>(options, "PainterKind")->setCurrentIndex(1);
  Child<QLineEdit>(options, "ResVal")->setText(QString::number(dpiFor(200e6), 'f', 1));
  messages.ConfirmAnswer = false;
  QTest::mouseClick(Child<QPushButton>(options, "OK"), Qt::LeftButton);
  ASSERT_EQ(messages.Questions.size(), 1);
  EXPECT_TRUE(messages.Questions[0].contains(QStringLiteral("megapixels"))) << messages.Questions[0].toStdString();
  EXPECT_TRUE(messages.Errors.isEmpty());
  EXPECT_TRUE(options->Ausgabe.isNull()) << "painted although the user said no";
  EXPECT_TRUE(options->isVisible());

  Child<QLineEdit>(options, "ResVal")->setText(QString::number(dpiFor(2000e6), 'f', 1));
  QTest::mouseClick(Child<QPushButton>(options, "OK"), Qt::LeftButton);
  EXPECT_EQ(messages.Questions.size(), 1);
  ASSERT_EQ(messages.Errors.size(), 1);
  EXPECT_TRUE(messages.Errors[0].contains(QStringLiteral("megapixels"))) << messages.Errors[0].toStdString();
  EXPECT_TRUE(options->Ausgabe.isNull());

  Child<QLineEdit>(options, "ResVal")->setText(QStringLiteral("72"));
  QTest::mouseClick(Child<QPushButton>(options, "OK"), Qt::LeftButton);
  EXPECT_EQ(messages.Questions.size(), 1) << "a small print is painted without a question";
  EXPECT_FALSE(options->Ausgabe.isNull());
}

}  // namespace
