// The one road to a print: what it refuses, what it asks and in which order, and
// that the pages it plans before painting are the painted sheet's pages.

#include "app/Render.h"
#include "app/SceneFile.h"
#include "scene_fixture.h"
#include "sheet/PrintChecks.h"
#include "support/paths.h"

#include <cmath>

namespace {

// Answers as told and notes what it was asked.
class RecordingConsent : public IPrintConsent {
public:
  RecordingConsent(bool large, bool many) : large_(large), many_(many) {}
  bool PaintLarge(const PrintSize&) override
  {
    Asked += QStringLiteral("large ");
    return large_;
  }
  bool MakeManyPages(int pages, const PageSetup&) override
  {
    Asked += QStringLiteral("pages ");
    Pages = pages;
    return many_;
  }
  void WillPaint(const PrintSize&) override { Asked += QStringLiteral("paint "); }

  QString Asked;
  int Pages = 0;

private:
  bool large_, many_;
};

class PrintRoad : public SceneFixture {
protected:
  void SetUp() override
  {
    OpenScene(*view, catoptric::test::SourcePath("examples/cylinder-mirror.json"));
    anamorph = AnamorphOf(*view);
    anamorph->Calculate();
  }

  // The DPI at which the print has about this many pixels.
  double DpiFor(double pixels) const
  {
    return 100 * std::sqrt(pixels / EstimatePrint(*anamorph, ResolutionFromDpi(100)).Pixels());
  }

  static std::optional<PageSetup> Margins(double mm)
  {
    PageSetup setup;
    setup.MarginMm = mm;
    return setup;
  }

  tAnamorph* anamorph = nullptr;
};

enum class Outcome { Painted, Declined, RefusedSize, RefusedPages };

struct RoadCase {
  const char* name;
  double pixels;  // the print's size, in pixels
  std::optional<double> marginMm;
  bool sayLarge, sayMany;
  Outcome outcome;
  const char* asked;
};

// 97 mm margins tile the example's print over more than 20 pages of A4; 98 leave no room.
const RoadCase kRoadCases[] = {
  {"small print, no pages", 1e6, std::nullopt, false, false, Outcome::Painted, "paint "},
  {"few pages", 1e6, 10, false, false, Outcome::Painted, "paint "},
  {"too large", 600e6, std::nullopt, true, true, Outcome::RefusedSize, ""},
  {"too large before many pages", 600e6, 97, true, true, Outcome::RefusedSize, ""},
  {"no room", 1e6, 98, true, true, Outcome::RefusedPages, ""},
  {"many pages declined", 1e6, 97, true, false, Outcome::Declined, "pages "},
  {"many pages agreed", 1e6, 97, false, true, Outcome::Painted, "pages paint "},
  {"large declined", 200e6, std::nullopt, false, true, Outcome::Declined, "large "},
  {"pages asked before large", 200e6, 97, false, false, Outcome::Declined, "pages "},
  {"large declined after pages", 200e6, 97, false, true, Outcome::Declined, "pages large "},
};

TEST_F(PrintRoad, RefusesAsksAndPaintsInItsOrder)
{
  for (const RoadCase& c : kRoadCases) {
    SCOPED_TRACE(c.name);
    RecordingConsent consent(c.sayLarge, c.sayMany);
    PrintOrder order{0, ResolutionFromDpi(DpiFor(c.pixels)), PicturePixels::Sharp,
                     c.marginMm ? Margins(*c.marginMm) : std::nullopt, SheetInfo{}};
    std::unique_ptr<tPainter> painter;
    std::optional<EPrintRefused::Step> refused;
    try {
      painter = MakePrint(*anamorph, order, consent);
    } catch (const EPrintRefused& e) {
      refused = e.Refused;
    }
    EXPECT_EQ(consent.Asked, QLatin1String(c.asked));
    switch (c.outcome) {
    case Outcome::Painted:
      ASSERT_NE(painter, nullptr);
      EXPECT_EQ(EstimatePrint(*anamorph, order.Resolution).Width, painter->BmpWidth);
      break;
    case Outcome::Declined:
      EXPECT_EQ(painter, nullptr);
      EXPECT_FALSE(refused);
      break;
    case Outcome::RefusedSize: EXPECT_EQ(refused, EPrintRefused::Step::Size); break;
    case Outcome::RefusedPages: EXPECT_EQ(refused, EPrintRefused::Step::Pages); break;
    }
  }
}

// The pages planned from the mapping alone are those of the sheet painted afterwards,
// so what the road asks before painting is what the output window asks again.
TEST_F(PrintRoad, PlannedPagesAreThePaintedSheetsPages)
{
  const SheetInfo info{QStringLiteral("cylinder-mirror.json"), anamorph->PictureFile, QStringLiteral("plasma")};
  for (const double dpi : {40.0, 100.0, 300.0})
    for (const double margin : {5.0, 40.0, 97.0}) {
      SCOPED_TRACE(QStringLiteral("%1 dpi, %2 mm").arg(dpi).arg(margin).toStdString());
      const PageSetup setup = *Margins(margin);
      const int planned = PageCountOf(PlannedSheet(*anamorph, ResolutionFromDpi(dpi), info), setup);
      const std::unique_ptr<tPainter> painter = PaintPrint(*anamorph, 0, dpi);
      const PrintSheet sheet = MakePrintSheet(painter->Bitmap->Image(), PrintPlacement::Of(*painter), anamorph, info);
      EXPECT_EQ(planned, PageCountOf(sheet, setup));
      RecordingConsent consent(false, false);
      EXPECT_EQ(AgreePages(sheet, setup, consent), planned <= ManyPagesLimit);
      EXPECT_EQ(consent.Pages, planned > ManyPagesLimit ? planned : 0);
    }
}

}  // namespace
