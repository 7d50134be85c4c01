// The output window's "Eye view" and the eye view window.

#include "app/EyeView.h"
#include "app/Render.h"
#include "ui/DrawingOptions.h"
#include "ui/EyeViewWindow.h"
#include "ui/OutputWindow.h"
#include "ui/ProgressWindow.h"
#include "ui_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

namespace {

class EyeViewTest : public UiTest {
protected:
  void SetUp() override
  {
    UiTest::SetUp();
    // The example scene files are copied into the test directory here, because PrintExample opens
    // cylinder-mirror.json from it through the menu.
    CopyExamples();
  }
  // "Calculat" and OK with the rectangle painter at dpi: the output window.
  TAusgabe* Print(const char* dpi)
  {
    // DrawWith gives null when the options window does not come up. That null is passed on, so
    // callers can assert on it instead of reading Ausgabe through a null pointer.
    TZeichnenOpt* options = DrawWith(1, QString::fromLatin1(dpi));
    return options ? options->Ausgabe : nullptr;
  }
  TAusgabe* PrintExample()
  {
    // The first test depends on this example's picture being 240 x 180, which makes the eye view
    // window's scale 1.
    OpenSceneThroughMenu(dir.filePath("cylinder-mirror.json"));
    return Print("100");
  }
  // static_cast does no check, so it assumes the scene's anamorphosis object is a tAnamorph. A
  // null Anamorph comes back as null.
  tAnamorph* Anamorph() { return static_cast<tAnamorph*>(View().Anamorph); }
  // All error texts are joined, so a failure prints every one of them and not just the first.
  void ExpectNoErrors() { EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString(); }
  // The three images as shown, in their order.
  static QList<QImage> Shown(const TEyeViewWindow& w)
  {
    // Labels are found by object name. The list order is seen view, original picture, difference,
    // and the tests index their expected images in that same order.
    return {Child<QLabel>(w, "Seen")->pixmap().toImage(), Child<QLabel>(w, "Original")->pixmap().toImage(),
            Child<QLabel>(w, "Difference")->pixmap().toImage()};
  }
};

bool HasLabel(const QWidget& w, const QString& text)
{
  // findChildren searches recursively, so a caption is found wherever in the window's widget tree
  // its label sits.
  for (const QLabel* l : w.findChildren<QLabel*>())
    if (l->text() == text)
      return true;
  return false;
}

}  // namespace

TEST_F(EyeViewTest, ShowsTheSimulationOfThePrintBesideThePicture)
{
  TAusgabe* out = PrintExample();
  ASSERT_NE(out, nullptr);
  // Clearing the messages first means the check after the trigger sees only what the eye view
  // command itself reported.
  messages.Messages.clear();
  Child<QAction>(out, "EyeView1")->trigger();
  ExpectNoErrors();
  EXPECT_TRUE(messages.Messages.isEmpty());
  TEyeViewWindow* w = out->EyeViewWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Eye view");
  EXPECT_FALSE(program->Done().isVisible()) << "the progress window goes when the simulation ends";

  // The same simulation of the same print, made here, gives what the window shows.
  tAnamorph& a = *Anamorph();
  // The print is painted again with painter 1 at 100 DPI. It is first asserted equal to the output
  // window's picture, so a later mismatch points at the simulation and not at the painting.
  const std::unique_ptr<tPainter> p = PaintPrint(a, 1, 100);
  ASSERT_EQ(out->Picture().Image(), p->Bitmap->Image());
  const EyeViewResult expected = SimulateEyeView(a, *p->Bitmap, PrintPlacement::Of(*p));
  // More than half of the picture must be covered by the simulated view for the example to be a
  // meaningful check.
  EXPECT_GT(w->Result().Coverage, 0.5);
  EXPECT_EQ(EyeViewFigures(w->Result()), EyeViewFigures(expected));
  EXPECT_EQ(w->Result().View.Image(), expected.View.Image());
  EXPECT_EQ(w->Result().Difference.Image(), expected.Difference.Image());

  // A 240 x 180 picture is shown as it is.
  ASSERT_EQ(w->Scale(), 1);
  // A 240 x 180 picture sits at scale 1, so each label's pixmap is compared directly with its
  // source image.
  const QList<QImage> shown = Shown(*w);
  // A pixmap can come back in another pixel format. The expected image is converted to the shown
  // format before the exact comparison.
  EXPECT_EQ(shown[0], expected.View.Image().convertToFormat(shown[0].format()));
  EXPECT_EQ(shown[1], a.Picture->Image().convertToFormat(shown[1].format()));
  EXPECT_EQ(shown[2], expected.Difference.Image().convertToFormat(shown[2].format()));
  for (const QString& caption : {EyeViewSeenCaption, EyeViewPictureCaption, EyeViewDifferenceCaption})
    EXPECT_TRUE(HasLabel(*w, caption)) << caption.toStdString();
  EXPECT_TRUE(Child<QLabel>(w, "Figures")->text().contains(EyeViewFigures(expected)))
    << Child<QLabel>(w, "Figures")->text().toStdString();
  EXPECT_TRUE(Child<QLabel>(w, "Figures")->text().contains(EyeViewLegend));

  // Each command opens a window of its own.
  Child<QAction>(out, "EyeView1")->trigger();
  // EyeViewWindow() gives the newest window. The first window stays open as a second
  // TEyeViewWindow child of the output window.
  EXPECT_NE(out->EyeViewWindow(), w);
  EXPECT_EQ(out->findChildren<TEyeViewWindow*>().size(), 2);
}

TEST_F(EyeViewTest, SmallPicturesAreEnlargedPixelForPixel)
{
  // Small pictures are enlarged by a whole factor: 16 x 12 gets 16 (shown 256 x 192) and 100 x 40
  // gets 2. A 1 x 1 picture also gets only 16, so 16 is the largest factor in these cases. 240 x
  // 180 and the thin 1000 x 3 stay at 1.
  const struct {
    int width, height, scale;
  } sizes[] = {{1, 1, 16}, {16, 12, 16}, {100, 40, 2}, {240, 180, 1}, {1000, 3, 1}};
  for (const auto& s : sizes)
    EXPECT_EQ(TEyeViewWindow::ScaleFor(s.width, s.height), s.scale) << s.width << " x " << s.height;

  Scene scene = AddScene();
  // The 16 x 12 anamorphosis is printed at 150 DPI so the eye view window has to enlarge.
  ASSERT_NE(MakeAnamorphosis(scene, 16, 12), nullptr);
  TAusgabe* out = Print("150");
  ASSERT_NE(out, nullptr);
  Child<QAction>(out, "EyeView1")->trigger();
  ExpectNoErrors();
  TEyeViewWindow* w = out->EyeViewWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->Scale(), 16);
  // The sources are in the same order as Shown, so sources[k] is the image behind shown[k].
  const TBitmap* sources[] = {&w->Result().View, &w->Picture(), &w->Result().Difference};
  const QList<QImage> shown = Shown(*w);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(shown[k].size(), QSize(16 * 16, 12 * 16));
    // Pixel for pixel means nearest-neighbour: shown pixel (37, 5) must equal source pixel (2, 0).
    // The mask & 0xffffff drops alpha, so format differences in alpha do not count.
    for (int y = 0; y < shown[k].height(); ++y)
      for (int x = 0; x < shown[k].width(); ++x)
        ASSERT_EQ(shown[k].pixel(x, y) & 0xffffff, sources[k]->Image().pixel(x / 16, y / 16) & 0xffffff)
          << x << "," << y;
  }
  EXPECT_EQ(w->Picture().Image(), QuarterPicture(16, 12).Image());
  EXPECT_GT(w->Result().Covered, 0);
}

TEST_F(EyeViewTest, AnAnamorphosisThatLeftTheSceneHasNoEyeView)
{
  // Each case removes the anamorphosis in a different way. closes says whether the output window
  // must disappear with it.
  const struct {
    const char* name;
    std::function<void()> remove;
    bool closes;  // the output window with it
  } cases[] = {
    {"Delete > Anamorphose", [&] { Trigger("Anamorphose2"); }, true},
    {"its mirror deleted",
     [&] {
       // Selecting the mirror and deleting it as an object takes the anamorphosis along.
       View().Selected = Anamorph()->Mirror;
       Trigger("Object");
     },
     true},
    {"another scene opened", [&] { OpenSceneThroughMenu(dir.filePath("cone-mirror.json")); }, true},
    // Undo makes the scene anew, the anamorphosis too.
    {"an undo",
     [&] {
       // Creating a sphere and undoing it rebuilds the scene. The old anamorphosis is gone, but
       // the output window stays.
       Trigger("Kugel1");
       Trigger("Undo1");
     },
     false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // QPointer turns null when the output window is deleted. This is how the closing cases are
    // seen without touching freed memory.
    QPointer<TAusgabe> out = PrintExample();
    ASSERT_FALSE(out.isNull());
    ASSERT_NE(out->Anamorph(), nullptr);
    c.remove();
    if (c.closes) {
      EXPECT_TRUE(out.isNull()) << "the output window of a print that is gone stays";
      continue;
    }
    ASSERT_FALSE(out.isNull()) << "the output window stays until the next \"Calculat\"";
    // After the undo, the output window no longer points at any anamorphosis.
    EXPECT_EQ(out->Anamorph(), nullptr);
    messages.Messages.clear();
    Child<QAction>(out, "EyeView1")->trigger();
    // Eye view then only reports AusgabeAnamorphGone and opens no window.
    EXPECT_EQ(messages.Messages, QStringList{AusgabeAnamorphGone});
    EXPECT_EQ(out->EyeViewWindow(), nullptr);
    ExpectNoErrors();
    // Save and Copy still have the print.
    const QString saved = dir.filePath("print.bmp");
    // The queued path answers the save dialog that Speichern1 opens.
    dialogs.Save.push_back(saved);
    Child<QAction>(out, "Speichern1")->trigger();
    TBitmap reloaded;
    reloaded.LoadFromFile(saved);
    EXPECT_EQ(reloaded.Image(), out->Picture().Image());
  }
}

TEST_F(EyeViewTest, TheEyeViewWindowOutlivesItsAnamorphosis)
{
  TAusgabe* out = PrintExample();
  ASSERT_NE(out, nullptr);
  Child<QAction>(out, "EyeView1")->trigger();
  QPointer<TEyeViewWindow> w = out->EyeViewWindow();
  ASSERT_FALSE(w.isNull());
  // The window's look is captured before the scene is rebuilt. After the rebuild it must not
  // change, even though its anamorphosis was replaced.
  const QImage before = w->grab().toImage();
  const tRayObject* old = View().Anamorph;
  Trigger("Kugel1");
  Trigger("Undo1");  // the scene made anew, the anamorphosis too
  // This confirms that the undo really made a new anamorphosis. Otherwise the unchanged grab would
  // prove nothing.
  ASSERT_NE(View().Anamorph, old);
  EXPECT_EQ(w->grab().toImage(), before);
  // Closing the window frees it.
  w->close();
  // Deletion after close is deferred, so posted DeferredDelete events are delivered before the
  // QPointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  ExpectNoErrors();
}

TEST_F(EyeViewTest, AChangedSetUpIsNamedAboveTheFigures)
{
  TAusgabe* out = PrintExample();
  ASSERT_NE(out, nullptr);
  Child<QAction>(out, "EyeView1")->trigger();
  ASSERT_NE(out->EyeViewWindow(), nullptr);
  // With no change since the print, the figures text starts with the figures themselves and has no
  // note before them.
  EXPECT_TRUE(
    Child<QLabel>(out->EyeViewWindow(), "Figures")->text().startsWith(EyeViewFigures(out->EyeViewWindow()->Result())));

  // A new picture after the print: the print is now seen against it.
  QGuiApplication::clipboard()->setImage(QuarterPicture(48, 36).Image());
  // Inserting a new picture from the clipboard leaves the anamorphosis uncalculated. The print
  // then no longer matches the current set-up.
  Trigger("NeuesBildeinfgen1");
  ASSERT_FALSE(Anamorph()->Calculated);
  Child<QAction>(out, "EyeView1")->trigger();
  ExpectNoErrors();
  TEyeViewWindow* w = out->EyeViewWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(Child<QLabel>(w, "Figures")->text().contains("changed"))
    << Child<QLabel>(w, "Figures")->text().toStdString();
  // The window shows the print against the new 48 x 36 picture. The seen image has that size times
  // the window's scale.
  EXPECT_EQ(w->Picture().Image().size(), QSize(48, 36));
  EXPECT_EQ(Child<QLabel>(w, "Seen")->pixmap().size(), QSize(48, 36) * w->Scale());
}
