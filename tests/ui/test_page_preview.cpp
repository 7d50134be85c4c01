// The page preview beside the side view: it shows the page of the print as the
// full calculation would lay it out, and follows drags, the set-up and the page set-up.

#include "app/PagePreview.h"
#include "app/Render.h"
#include "ui/PagePreviewPane.h"
#include "ui/PageSetupDialog.h"
#include "ui_support.h"

#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRegularExpression>

#include <cmath>

namespace {

struct Shown {
  int pages = 0;
  double width = 0, height = 0;
};

class PreviewUi : public UiTest {
protected:
  void SetUp() override
  {
    UiTest::SetUp();
    SetPageSettingsFile(dir.filePath(QStringLiteral("settings.ini")));
    CopyExamples();
  }
  void TearDown() override
  {
    UiTest::TearDown();
    SetPageSettingsFile(QString());
  }

  TPagePreview& Pane() { return *Child<TPagePreview>(Main(), "PagePreview"); }
  QString Line() { return Child<QLabel>(Pane(), "PreviewLine")->text(); }
  // Waits for the preview to follow, as a user waits a moment.
  void Followed()
  {
    for (int i = 0; i < 400 && Pane().Pending(); ++i)
      QTest::qWait(5);
    ASSERT_FALSE(Pane().Pending());
  }
  // The pages and the print's size the line gives.
  Shown Read()
  {
    static const QRegularExpression line(
      QStringLiteral("^(?:fits on (1) page|needs (\\d+) pages) \\(([^)]*)\\), print ([0-9.]+) \u00d7 ([0-9.]+) cm$"));
    const auto m = line.match(Line());
    EXPECT_TRUE(m.hasMatch()) << Line().toStdString();
    return Shown{(m.captured(1) + m.captured(2)).toInt(), m.captured(4).toDouble(), m.captured(5).toDouble()};
  }
  // What the full calculation gives: the print's size and its pages at 100 DPI.
  Shown Truth()
  {
    auto& a = *static_cast<tAnamorph*>(View().Anamorph);
    a.Calculate();
    const std::unique_ptr<tPainter> painter = PaintPrint(a, 0, 100);
    const PrintSheet sheet = MakePrintSheet(painter->Bitmap->Image(), PrintPlacement::Of(*painter), &a,
                                            SheetInfo{Main().SceneFile(), a.PictureFile, QString()});
    return Shown{int(PlanPages(sheet, LoadPageSetup()).Pages.size()), double(PrintWidth(*painter)),
                 double(PrintHeight(*painter))};
  }
  void ExpectTruth(const char* what)
  {
    const Shown shown = Read(), truth = Truth();
    EXPECT_EQ(shown.pages, truth.pages) << what << ": " << Line().toStdString();
    // The line rounds to 1 mm; the reduced grid is a little off where the mapping bends most.
    EXPECT_NEAR(shown.width, truth.width, 0.06 + 0.015 * truth.width) << what << ": " << Line().toStdString();
    EXPECT_NEAR(shown.height, truth.height, 0.06 + 0.015 * truth.height) << what << ": " << Line().toStdString();
  }
  QPoint Screen(Ext y, Ext z) const
  {
    const tViewOpt& v = *program->DuzEdo().View()->ViewOpt;
    return QPoint(ScreenX(v, y), ScreenY(v, z));
  }
};

TEST_F(PreviewUi, ThePaneStandsBesideTheSideViewAndWaitsForAnAnamorphosis)
{
  auto* dock = Child<QDockWidget>(Main(), "PagePreviewDock");
  EXPECT_EQ(dock->widget(), &Pane());
  EXPECT_TRUE(Pane().isVisible());
  EXPECT_GE(Pane().mapTo(&Main(), QPoint(0, 0)).x(),
            Main().Image1()->mapTo(&Main(), QPoint(0, 0)).x() + Main().Image1()->width());
  Followed();
  EXPECT_TRUE(Line().startsWith(QStringLiteral("No anamorphosis yet"))) << Line().toStdString();
  EXPECT_EQ(Pane().Preview().Pages(), 0);
  // The menu item hides and shows it.
  QAction* item = Main().Item("PagePreview1");
  ASSERT_NE(item, nullptr);
  item->trigger();
  EXPECT_FALSE(dock->isVisible());
  item->trigger();
  EXPECT_TRUE(dock->isVisible());
}

// Each drag of the mirror or the camera shows at once whether the print grows or shrinks.
TEST_F(PreviewUi, DragsShowTheNewPagesAndSize)
{
  OpenSceneThroughMenu(dir.filePath(QStringLiteral("cylinder-mirror.json")));
  Followed();
  ExpectTruth("opened");
  EXPECT_EQ(Read().pages, 1);
  EXPECT_TRUE(Line().startsWith(QStringLiteral("fits on 1 page (A4 portrait), print "))) << Line().toStdString();
  // The page as it prints: white paper on the grey ground, with the print's colours on it.
  const QImage& image = Pane().Image();
  ASSERT_FALSE(image.isNull());
  int white = 0, coloured = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      white += c == qRgb(255, 255, 255);
      coloured += std::abs(qRed(c) - qGreen(c)) + std::abs(qGreen(c) - qBlue(c)) > 60;
    }
  EXPECT_GT(white, image.width() * image.height() / 4);
  EXPECT_GT(coloured, 20);

  Trigger("Zoom1");  // room around the scene for the drags
  struct Step {
    const char* what;
    QPoint select, from, to;  // a click selects the body, then its handle is dragged
  };
  // The cylinder (radius 1.5 at the origin) and the camera's eye at (y -9, z 7), selected by a
  // click just ahead of the eye, in its field of view.
  const Step drags[] = {
    {"mirror radius 1.5 to 3", Screen(0.5L, 2), Screen(1.5L, 0), Screen(3, 0)},
    {"eye from 9 to 14 cm in front", Screen(-8.5L, 6.69L), Screen(-9, 7), Screen(-14, 7)},
    {"eye from 7 to 4 cm high", Screen(-13.5L, 6.69L), Screen(-14, 7), Screen(-14, 4)},
  };
  Shown before = Read();
  for (const Step& d : drags) {
    Click(d.select.x(), d.select.y());
    Drag(d.from, d.to);
    ASSERT_TRUE(messages.Errors.isEmpty()) << d.what << ": " << messages.Errors.join(u'\n').toStdString();
    Followed();
    ExpectTruth(d.what);
    const Shown after = Read();
    EXPECT_TRUE(std::fabs(after.width - before.width) > 0.2 || std::fabs(after.height - before.height) > 0.2)
      << d.what << ": the print stayed " << after.width << " x " << after.height;
    before = after;
  }
}

// OK in "Page set-up ..." (here from the main window's menu) lays the same print out anew.
TEST_F(PreviewUi, ThePageSetUpChangesThePages)
{
  OpenSceneThroughMenu(dir.filePath(QStringLiteral("cylinder-mirror.json")));
  Followed();
  const Shown a4 = Read();
  Trigger("PageSetup1");
  auto* dialog = Main().findChild<TPageSetup*>();
  ASSERT_NE(dialog, nullptr);
  auto* paper = Child<QComboBox>(dialog, "Paper");
  paper->setCurrentIndex(paper->findData(QStringLiteral("Custom")));
  Child<QDoubleSpinBox>(dialog, "PaperWidth")->setValue(100);
  Child<QDoubleSpinBox>(dialog, "PaperHeight")->setValue(100);
  QTest::mouseClick(Child<QDialogButtonBox>(dialog, "Buttons")->button(QDialogButtonBox::Ok), Qt::LeftButton);
  Followed();
  ExpectTruth("100 x 100 mm");
  const Shown tiles = Read();
  EXPECT_GT(tiles.pages, 1);
  EXPECT_TRUE(Line().contains(QStringLiteral("(100x100mm "))) << Line().toStdString();
  EXPECT_NEAR(tiles.width, a4.width, 1e-9) << "the print keeps its size";
  EXPECT_EQ(Pane().Preview().Pages(), tiles.pages);
}

// A set-up whose picture cannot be fitted says so in the line; nothing else is told.
TEST_F(PreviewUi, APictureThatCannotBeFittedIsToldInTheLine)
{
  OpenSceneThroughMenu(dir.filePath(QStringLiteral("cylinder-mirror.json")));
  Followed();
  // The camera turned round, looking away from the mirror.
  Trigger("Zoom1");
  Click(Screen(-8.5L, 6.69L).x(), Screen(-8.5L, 6.69L).y());
  Drag(Screen(-8, 6.38L), Screen(-14, 7));
  Followed();
  EXPECT_FALSE(Pane().Preview().Ready) << Line().toStdString();
  EXPECT_TRUE(Line().contains(QStringLiteral("cannot be fitted"))) << Line().toStdString();
  Trigger("Undo1");
  Followed();
  ExpectTruth("after undo");
  Trigger("Anamorphose2");
  Followed();
  EXPECT_TRUE(Line().startsWith(QStringLiteral("No anamorphosis yet"))) << Line().toStdString();
}

}  // namespace
