// The 3-D view window: from the main menu and from the output window.

#include "objects/Cylinder.h"
#include "ui/DrawingOptions.h"
#include "ui/OutputWindow.h"
#include "ui/View3DWindow.h"
#include "ui_support.h"

#include <QPointer>
#include <QSlider>

namespace {

class View3DWindowTest : public UiTest {
protected:
  void SetUp() override
  {
    UiTest::SetUp();
    CopyExamples();
    OpenSceneThroughMenu(dir.filePath("cylinder-mirror.json"));
  }
  TView3DWindow* FromMenu()
  {
    Trigger("View3D1");
    auto windows = Main().findChildren<TView3DWindow*>(Qt::FindDirectChildrenOnly);
    return windows.size() == 1 ? windows.front() : nullptr;
  }
  // Waits until the full frame of the present viewer is shown.
  static void Settle(TView3DWindow& w) { QTRY_VERIFY_WITH_TIMEOUT(w.Idle() && w.ShowingFull(), 60000); }
  static double Distance(const tVector& a, const tVector& b)
  {
    return std::sqrt(double((Ext(a.x) - b.x) * (Ext(a.x) - b.x) + (Ext(a.y) - b.y) * (Ext(a.y) - b.y) +
                            (Ext(a.z) - b.z) * (Ext(a.z) - b.z)));
  }
  void ExpectNoErrors() { EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString(); }
};

}  // namespace

TEST_F(View3DWindowTest, OpensFromTheMenuAndShowsTheFullFrameWhenTheMouseStops)
{
  TView3DWindow* w = FromMenu();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("3-D view"));
  EXPECT_FALSE(w->Scene().HasPrint()) << "no print yet: the grid";
  Settle(*w);
  EXPECT_EQ(Child<View3DCanvas>(w, "Canvas")->Frame().size(), Child<View3DCanvas>(w, "Canvas")->size());

  // A drag orbits: a coarse frame, then the full one again.
  const int before = w->FramesShown();
  const tVector from = w->Viewer().From;
  QTest::mousePress(Child<View3DCanvas>(w, "Canvas"), Qt::LeftButton, {}, QPoint(100, 100));
  QMouseEvent move(QEvent::MouseMove, QPointF(160, 110),
                   Child<View3DCanvas>(w, "Canvas")->mapToGlobal(QPointF(160, 110)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(Child<View3DCanvas>(w, "Canvas"), &move);
  QTest::mouseRelease(Child<View3DCanvas>(w, "Canvas"), Qt::LeftButton, {}, QPoint(160, 110));
  EXPECT_GT(Distance(from, w->Viewer().From), 1e-3);
  Settle(*w);
  EXPECT_GE(w->FramesShown(), before + 1);
  ExpectNoErrors();
}

TEST_F(View3DWindowTest, EyePointAndOverviewAndTheSliderBetween)
{
  TView3DWindow* w = FromMenu();
  ASSERT_NE(w, nullptr);
  auto* camera = static_cast<tAnamorph*>(View().Anamorph)->Camera;
  QTest::mouseClick(Child<QPushButton>(w, "EyePoint"), Qt::LeftButton);
  EXPECT_EQ(w->Viewer().From, camera->EyePoint);
  EXPECT_EQ(w->Viewer().Forward, camera->ViewDirection);
  EXPECT_EQ(Child<QSlider>(w, "Distance")->value(), 0);

  // Halfway out, the viewer lies between the eye point and the overview.
  Child<QSlider>(w, "Distance")->setValue(TView3DWindow::Steps / 2);
  const tVector overview = w->Scene().Overview().From;
  const double half = Distance(w->Viewer().From, camera->EyePoint);
  EXPECT_NEAR(half, Distance(overview, camera->EyePoint) / 2, 1e-6 * Distance(overview, camera->EyePoint) + 0.5);
  QTest::keyClick(w, Qt::Key_PageDown);
  EXPECT_EQ(Child<QSlider>(w, "Distance")->value(), TView3DWindow::Steps / 2 + 5);
  QTest::keyClick(w, Qt::Key_E);
  EXPECT_EQ(w->Viewer().From, camera->EyePoint);
  QTest::keyClick(w, Qt::Key_O);
  EXPECT_EQ(Child<QSlider>(w, "Distance")->value(), TView3DWindow::Steps);
  EXPECT_GT(Distance(w->Viewer().From, camera->EyePoint), 1.0);
  Settle(*w);
  ExpectNoErrors();
}

// The set-up is copied: changing it while a frame renders touches nothing of the
// frame, and "Take the set-up again" shows the change.
TEST_F(View3DWindowTest, TheSetUpIsTakenAgainSafelyWhileRendering)
{
  TView3DWindow* w = FromMenu();
  ASSERT_NE(w, nullptr);
  auto* a = static_cast<tAnamorph*>(View().Anamorph);
  auto* mirror = static_cast<tCyl*>(a->Mirror);
  const tVector centre = w->Scene().Centre();
  for (int i = 0; i < 5; ++i) {
    mirror->Center.x = Ext(mirror->Center.x) + 0.5L;
    w->Orbit(0.1, 0);                                                   // a frame under way ...
    QTest::mouseClick(Child<QPushButton>(w, "Again"), Qt::LeftButton);  // ... stopped before the copy is replaced
  }
  EXPECT_NEAR(double(Ext(w->Scene().Centre().x) - centre.x), 2.5, 1e-9);
  // Deleting the anamorphosis while a frame renders closes the window, the frame stopped.
  QPointer<TView3DWindow> shown = w;
  w->Orbit(0.1, 0);
  Trigger("Anamorphose2");
  EXPECT_TRUE(shown.isNull());
  ExpectNoErrors();
}

TEST_F(View3DWindowTest, TheOutputWindowShowsItsPrintInThreeD)
{
  TZeichnenOpt* options = DrawWith(0, QStringLiteral("60"));
  ASSERT_NE(options, nullptr);
  TAusgabe* out = options->Ausgabe;
  ASSERT_NE(out, nullptr);
  Child<QAction>(out, "View3D1")->trigger();
  ASSERT_NE(out->View3D(), nullptr);
  EXPECT_TRUE(out->View3D()->Scene().HasPrint());
  Settle(*out->View3D());
  // From the main menu, the print of the last output window lies on the paper too.
  TView3DWindow* w = FromMenu();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Scene().HasPrint());
  Settle(*w);
  ExpectNoErrors();
}
