#pragma once
// The one road from an anamorphosis to its print, walked by the desktop program and
// the command line alike: the size estimated and a print too large refused, the pages
// planned and a set-up without room refused, a large print or very many pages put to
// the front end, then the painting. Both give the same bitmap and the same refusals.

#include "anamorphosis/Anamorphosis.h"
#include "painters/Painter.h"
#include "painters/PrintGrid.h"
#include "painters/PrintSize.h"
#include "platform/Errors.h"
#include "sheet/PageLayout.h"
#include "sheet/PrintSheet.h"

#include <QString>

#include <memory>
#include <optional>

// The front end's part on the road: the desktop asks the user, the command line
// answers from its flags. A no stops the road; saying why is the front end's.
class IPrintConsent {
public:
  virtual ~IPrintConsent() = default;
  // A print above LargePrintPixels, which can still be made: true to paint it.
  virtual bool PaintLarge(const PrintSize& size) = 0;
  // A sheet tiled over more than ManyPagesLimit pages: true to make them all.
  virtual bool MakeManyPages(int pages, const PageSetup& setup) = 0;
  // Everything is agreed and the painting of a print of that size starts.
  virtual void WillPaint(const PrintSize& size) { (void)size; }
};

// Says yes to everything: for callers that want the print whatever its size.
class AgreeingConsent : public IPrintConsent {
public:
  bool PaintLarge(const PrintSize&) override { return true; }
  bool MakeManyPages(int, const PageSetup&) override { return true; }
};

// The desktop's answers: each a question through the installed messages.
class AskingConsent : public IPrintConsent {
public:
  bool PaintLarge(const PrintSize& size) override;
  bool MakeManyPages(int pages, const PageSetup& setup) override;
};

// A print the road will not make, and at which step: the print's size (its
// resolution) or its pages (the page set-up).
class EPrintRefused : public EUserError {
public:
  enum class Step { Size, Pages };
  EPrintRefused(Step step, const QString& message) : EUserError(message), Refused(step) {}
  Step Refused;
};

struct PrintOrder {
  int PainterIndex = 0;
  Scalar Resolution;                            // pixels per paper unit, as ResolutionFromDpi gives it
  PicturePixels Pixels = PicturePixels::Sharp;  // how the fine painter reads the picture
  // The pages the print's sheet will be tiled over, planned before the painting;
  // none when only the bitmap is made.
  std::optional<PageSetup> Pages;
  SheetInfo Sheet;  // the sheet's caption, for the pages' plan
};

// The road: raises EPrintRefused for a print too large or a page set-up without room,
// gives null when consent says no, and the painted print otherwise.
std::unique_ptr<tPainter> MakePrint(tAnamorph& anamorph, const PrintOrder& order, IPrintConsent& consent);

// The pages of a sheet made already, before it is printed or written: raises
// EPrintRefused for a set-up without room; false when consent says no to very many.
bool AgreePages(const PrintSheet& sheet, const PageSetup& setup, IPrintConsent& consent);

// The road for a print wanted whatever its size (tests, benchmarks): refuses only a
// print too large to be made. The fine painter reads the picture's pixels as `pixels` says.
std::unique_ptr<tPainter> PaintPrint(tAnamorph& anamorph, int painterIndex, Ext dpi,
                                     PicturePixels pixels = PicturePixels::Sharp);

// The mapping as CSV, one corner point a line: x, y, hit, u, v. u and v carry
// enough digits to give back the stored values exactly; they are empty for misses.
QByteArray MappingCsv(const tAnamorph& anamorph);
