// The page preview's quick road: the reduced grid's print agrees with the full one, and
// making it leaves the anamorphosis as it was.

#include "app/PagePreview.h"
#include "app/Render.h"
#include "app/SceneFile.h"
#include "scene_fixture.h"
#include "support/paths.h"
#include "support/progress.h"

namespace {

// An empty subclass that gives these tests their own suite name while sharing the fixture's view.
class PreviewMaker : public SceneFixture {};

TEST_F(PreviewMaker, AgreesWithTheFullPrintOnEveryExample)
{
  // Each example is opened into the same fixture view, so each pass replaces the previous pass's
  // scene.
  for (const char* example : {"cylinder-mirror.json", "cone-mirror.json", "glass-sphere.json"}) {
    OpenScene(*view, catoptric::test::SourcePath("examples/") + QLatin1String(example));
    auto& a = *static_cast<tAnamorph*>(view->Anamorph);
    tPagePreviewMaker maker;
    PageSetup setup;
    ParsePaper(QStringLiteral("100x100mm"), setup);
    // The preview is made before Calculate runs, so it has to trace on its own rather than reuse a
    // finished mapping.
    const PagePreview preview = maker.Make(a, setup, SheetInfo{});
    ASSERT_TRUE(preview.Ready) << example << ": " << preview.Line.toStdString();
    a.Calculate();
    const std::unique_ptr<tPainter> full = PaintPrint(a, 0, 100);
    const double w = double(PrintWidth(*full)), h = double(PrintHeight(*full));
    // The tolerance is 1 % of the full print, so a 15 cm wide print may differ by up to 0.15 cm.
    EXPECT_NEAR(preview.WidthCm, w, 0.01 * w) << example;
    EXPECT_NEAR(preview.HeightCm, h, 0.01 * h) << example;
    const PrintSheet sheet = MakePrintSheet(full->Bitmap->Image(), PrintPlacement::Of(*full), &a, SheetInfo{});
    // The preview's page count must equal the count from planning the real sheet with the same
    // set-up.
    EXPECT_EQ(preview.Pages(), int(PlanPages(sheet, setup).Pages.size())) << example;
    EXPECT_EQ(preview.Line, PreviewLine(preview.Layout, setup, preview.WidthCm, preview.HeightCm));
  }
}

// Tracing for the preview must not mark a changed set-up as calculated, nor show the
// progress window at every change.
TEST_F(PreviewMaker, LeavesTheAnamorphosisAsItWas)
{
  OpenScene(*view, catoptric::test::SourcePath("examples/cylinder-mirror.json"));
  auto& a = *static_cast<tAnamorph*>(view->Anamorph);
  // A mix of true and false flags, plus one marked map entry, makes any reset or overwrite by the
  // preview visible afterwards.
  a.Camera->Changed = true;
  a.Mirror->Changed = false;
  a.Paper->Changed = true;
  a.Calculated = false;
  a.MapHit[3][4] = true;
  a.MapU[3][4] = 12.5L;
  catoptric::test::ProgressLog progress;
  PagePreview preview;
  {
    // The swap holds only for this block, so progress shown while making the preview is counted
    // before the checks run.
    const catoptric::test::ProgressSwapped swapped(progress);
    tPagePreviewMaker maker;
    preview = maker.Make(a, PageSetup{}, SheetInfo{});
  }
  EXPECT_TRUE(preview.Ready) << preview.Line.toStdString();
  EXPECT_EQ(progress.Shown, 0);
  EXPECT_TRUE(a.Camera->Changed);
  EXPECT_FALSE(a.Mirror->Changed);
  EXPECT_TRUE(a.Paper->Changed);
  EXPECT_FALSE(a.Calculated);
  // The marked MapU entry keeps its value, so making the preview did not write over the
  // anamorphosis's map.
  EXPECT_EQ(Ext(a.MapU[3][4]), 12.5L);
}

TEST_F(PreviewMaker, TheLineSaysPagesPaperAndSize)
{
  struct Case {
    int rows, columns;
    double scale;
    bool landscape;
    const char* line;
  };
  const Case cases[] = {
    {1, 1, 1, false, "fits on 1 page (A4 portrait), print 18.2 \u00d7 12.4 cm"},
    {2, 2, 1, true, "needs 4 pages (A4 landscape, 2 \u00d7 2), print 18.2 \u00d7 12.4 cm"},
    {1, 1, 0.71, false, "scaled to 71 % to fit on 1 page (A4 portrait), print 18.2 \u00d7 12.4 cm"},
  };
  for (const Case& c : cases) {
    PageLayout l;
    l.Rows = c.rows;
    l.Columns = c.columns;
    l.Scale = c.scale;
    l.Landscape = c.landscape;
    // Pages gets rows × columns entries, giving the 2 × 2 case its "4 pages".
    l.Pages.resize(std::size_t(c.rows * c.columns));
    // A print of 18.24 × 12.36 cm is written with one decimal as 18.2 × 12.4, and a scale of 0.71
    // as 71 %.
    EXPECT_EQ(PreviewLine(l, PageSetup{}, 18.24, 12.36), QString::fromUtf8(c.line));
  }
}

}  // namespace
