// "New from mirror ..." and "Fit to page" driven through their widgets.

#include "ui/QuickSetupDialog.h"
#include "ui_support.h"

#include <QDialogButtonBox>
#include <QLabel>

namespace {

class PageDesignUi : public UiTest {
protected:
  TQuickSetup& OpenQuick()
  {
    Trigger("NewFromMirror1");
    TQuickSetup* d = Main().QuickSetup();
    if (!d)
      throw std::runtime_error("no quick set-up dialog");
    return *d;
  }
  static void Ok(QDialog& d)
  {
    QTest::mouseClick(Child<QDialogButtonBox>(d, "Buttons")->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }
};

}  // namespace

TEST_F(PageDesignUi, NewFromMirrorSetsUpAFittedCan)
{
  TQuickSetup& d = OpenQuick();
  EXPECT_TRUE(d.isVisible());
  // With kind index 0 the Radii and Index fields are expected to be disabled, as the two checks
  // below require.
  Child<QComboBox>(d, "Kind")->setCurrentIndex(0);
  Child<QLineEdit>(d, "Radius")->setText(QStringLiteral("3.3"));
  Child<QLineEdit>(d, "Height")->setText(QStringLiteral("12"));
  Child<QLineEdit>(d, "EyeDistance")->setText(QStringLiteral("35"));
  Child<QLineEdit>(d, "EyeHeight")->setText(QStringLiteral("30"));
  EXPECT_FALSE(Child<QLineEdit>(d, "Radii")->isEnabled());
  EXPECT_FALSE(Child<QLineEdit>(d, "Index")->isEnabled());
  // The scripted file dialog answers the next Open request with this 40 × 30 picture, so the
  // Picture click below picks it with no real dialog shown.
  dialogs.Open.push_back(WritePicture(QStringLiteral("p.bmp"), 40, 30));
  QTest::mouseClick(Child<QPushButton>(d, "Picture"), Qt::LeftButton);
  EXPECT_EQ(Child<QLabel>(d, "PictureName")->text(), QStringLiteral("p.bmp"));
  Ok(d);
  // All errors are joined into the failure text, so a failing run shows every one of them at once.
  ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  // Exactly one message is expected, the one reporting the fit; the scale it names is checked once
  // the anamorphosis exists.
  ASSERT_EQ(messages.Messages.size(), 1);
  EXPECT_TRUE(messages.Messages.front().startsWith(QLatin1String("Fitted to one")))
    << messages.Messages.front().toStdString();
  EXPECT_FALSE(d.isVisible());
  tAnamorph* a = AnamorphOf(View());
  ASSERT_NE(a, nullptr);
  // The mirror keeps the typed height of 12, and the fitted picture scale must come out below 95.
  EXPECT_EQ(Ext(a->MirrorHeight), 12);
  EXPECT_LT(Ext(a->PictureScale), 95);
  // The message writes the scale with FloatToStr, so its text must hold the stored value formatted
  // the same way.
  EXPECT_TRUE(messages.Messages.front().contains(FloatToStr(a->PictureScale)))
    << messages.Messages.front().toStdString();
  // One step back gives the empty scene again.
  Trigger("Undo1");
  // One undo step removes the whole quick set-up, leaving the scene with no first object.
  EXPECT_EQ(View().First, nullptr);
}

// Each bad input gets a freshly opened dialog and must give exactly one error naming the problem,
// keep the dialog open and add nothing to the scene.
TEST_F(PageDesignUi, NewFromMirrorRefusesABadFieldAndStaysOpen)
{
  // The field is the line edit's object name, text is what is typed into it, and says is a piece
  // the error message must contain.
  struct Case {
    const char* field;
    const char* text;
    const char* says;
  };
  const Case cases[] = {
    {"Radius", "abc", "abc"},
    {"Radius", "-2", "-2 cm"},
    {"EyeHeight", "", "eye height"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Errors are cleared so that each case counts only its own.
    messages.Errors.clear();
    TQuickSetup& d = OpenQuick();
    // A valid radius and a picture are set first so the field under test is the only fault; the
    // Radius cases overwrite this value just below.
    Child<QLineEdit>(d, "Radius")->setText(QStringLiteral("3"));
    dialogs.Open.push_back(WritePicture(QStringLiteral("p.bmp"), 8, 6));
    QTest::mouseClick(Child<QPushButton>(d, "Picture"), Qt::LeftButton);
    Child<QLineEdit>(d, c.field)->setText(QString::fromLatin1(c.text));
    Ok(d);
    ASSERT_EQ(messages.Errors.size(), 1);
    EXPECT_TRUE(messages.Errors.front().contains(QLatin1String(c.says))) << messages.Errors.front().toStdString();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(View().First, nullptr);
  }
}

// "Fit to page" in the set-up dialog shows the scale it chose; OK takes it. The
// Anamorphose menu's "Fit to page" fits the present anamorphosis, one undo step.
TEST_F(PageDesignUi, FitToPageInTheDialogAndTheMenu)
{
  Scene s = AddScene();
  static_cast<tSphere*>(s.sphere)->Radius = 1;
  // Aimed low on the ball: its centre shows the paper in front, not the sky.
  s.camera = View().AddObject(std::make_unique<tcamera>(Vec(0.0L, -6.0L, 4.0L), Vec(0.0L, 6.0L, -3.7L), XVec, NullVec));
  // Choose assigns the scene's camera, sphere and plane to the set-up's three roles through their
  // buttons.
  TAnaOpt& d = OpenSetup();
  Choose(s.camera, Child<QPushButton>(d, "Kamera"));
  Choose(s.sphere, Child<QPushButton>(d, "Spiegel"));
  Choose(s.plane, Child<QPushButton>(d, "Papier"));
  dialogs.Open.push_back(WritePicture(QStringLiteral("p.bmp"), 40, 30));
  QTest::mouseClick(Child<QPushButton>(d, "LoadPic"), Qt::LeftButton);
  // A scale of 0 must be refused when Button1 is clicked: one error quoting "0 %" and no
  // anamorphosis made.
  Child<QLineEdit>(d, "ScaleVal")->setText(QStringLiteral("0"));
  QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
  ASSERT_EQ(messages.Errors.size(), 1);
  EXPECT_TRUE(messages.Errors.front().contains(QLatin1String("0 %"))) << messages.Errors.front().toStdString();
  EXPECT_EQ(View().Anamorph, nullptr);

  messages.Errors.clear();
  // FitPage writes its chosen scale into ScaleVal and reports it in one message, but creates no
  // anamorphosis until Button1 is clicked.
  QTest::mouseClick(Child<QPushButton>(d, "FitPage"), Qt::LeftButton);
  ASSERT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  ASSERT_EQ(messages.Messages.size(), 1);
  EXPECT_TRUE(messages.Messages.front().startsWith(QLatin1String("Fitted to one")))
    << messages.Messages.front().toStdString();
  const QString chosen = Child<QLineEdit>(d, "ScaleVal")->text();
  EXPECT_NE(chosen, QStringLiteral("0"));
  EXPECT_TRUE(messages.Messages.front().contains(chosen)) << chosen.toStdString();
  EXPECT_EQ(View().Anamorph, nullptr) << "the dialog's fit makes nothing yet";
  QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
  ASSERT_NE(AnamorphOf(View()), nullptr);
  // A six-byte real holds 94.9 as 94.9000000000233: compare the numbers.
  EXPECT_NEAR(double(Ext(AnamorphOf(View())->PictureScale)), chosen.toDouble(), 1e-9);

  // Another scale typed, then the menu fits it back; undo brings the typed one again.
  TAnaOpt& again = OpenSetup();
  // Reopening the set-up shows the scale last applied, the fitted one.
  EXPECT_EQ(Child<QLineEdit>(again, "ScaleVal")->text(), chosen);
  Child<QLineEdit>(again, "ScaleVal")->setText(QStringLiteral("20"));
  QTest::mouseClick(Child<QPushButton>(again, "Button1"), Qt::LeftButton);
  EXPECT_EQ(Ext(AnamorphOf(View())->PictureScale), 20);
  messages.Messages.clear();
  // The menu's fit replaces the typed 20 with the same fitted value as one undo step, so a single
  // undo brings 20 back.
  Trigger("FitPage1");
  ASSERT_EQ(messages.Messages.size(), 1);
  EXPECT_NEAR(double(Ext(AnamorphOf(View())->PictureScale)), chosen.toDouble(), 1e-9);
  Trigger("Undo1");
  EXPECT_EQ(Ext(AnamorphOf(View())->PictureScale), 20);
}
