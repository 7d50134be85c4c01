/*
 * Takes an anamorphosis to its print in a fixed order. MakePrint estimates the size and turns a
 * print that is too large into EPrintRefused at the Size step. It then plans the sheet from the
 * mapping, checks the pages, asks about a large print and finally paints. PagesStep turns any
 * EUserError from the page set-up into EPrintRefused at the Pages step, whether it comes from
 * planning or from counting pages. PaintPrint runs the same road with AgreeingConsent and no
 * pages. MappingCsv lists the mapping's corner grid.
 */
#include "app/Render.h"

#include "painters/FinePainter.h"
#include "painters/PainterTable.h"
#include "platform/Services.h"
#include "sheet/PrintChecks.h"

#include <cstdio>

namespace {

// The painting itself: every check is behind it.
std::unique_ptr<tPainter> Paint(tAnamorph& anamorph, const PrintOrder& order)
{
  std::unique_ptr<tPainter> painter = MakePainter(order.PainterIndex, &anamorph, order.Resolution);
  // Only the fine painter is given order.Pixels; the other painters are left as MakePainter made
  // them.
  if (auto* fine = dynamic_cast<tFinePainter*>(painter.get()))
    fine->Pixels = order.Pixels;
  painter->Paint();
  return painter;
}

// What the page set-up refuses, as the road's refusal at its pages.
template <class Work>
auto PagesStep(Work work)
{
  try {
    return work();
  } catch (const EUserError& e) {
    throw EPrintRefused(EPrintRefused::Step::Pages, e.Message);
  }
}

}  // namespace

bool AskingConsent::PaintLarge(const PrintSize& size)
{
  return GetServices().Messages->Confirm(QStringLiteral("The print will be %1. Paint it?").arg(PrintSizeText(size)));
}

bool AskingConsent::MakeManyPages(int pages, const PageSetup& setup)
{
  return GetServices().Messages->Confirm(ManyPagesText(pages, setup) +
                                         QStringLiteral(". Make all %1 pages?").arg(pages));
}

bool AgreePages(const PrintSheet& sheet, const PageSetup& setup, IPrintConsent& consent)
{
  const int pages = PagesStep([&] { return PageCountOf(sheet, setup); });
  // Consent is asked only when the count exceeds ManyPagesLimit; a count at or under it is agreed
  // without a question.
  return pages <= ManyPagesLimit || consent.MakeManyPages(pages, setup);
}

std::unique_ptr<tPainter> MakePrint(tAnamorph& anamorph, const PrintOrder& order, IPrintConsent& consent)
{
  const PrintSize size = EstimatePrint(anamorph, order.Resolution);
  try {
    RefuseTooLargePrint(size);
  } catch (const EUserError& e) {
    throw EPrintRefused(EPrintRefused::Step::Size, e.Message);
  }
  // The pages are planned from the mapping, so a refusal costs no painting.
  if (order.Pages) {
    const PrintSheet planned = PagesStep([&] { return PlannedSheet(anamorph, order.Resolution, order.Sheet); });
    if (!AgreePages(planned, *order.Pages, consent))
      return nullptr;
  }
  // The large-print question comes after the pages are agreed, so a no to the pages ends the road
  // before any question about size.
  if (JudgePrint(size) == PrintVerdict::Large && !consent.PaintLarge(size))
    return nullptr;
  consent.WillPaint(size);
  return Paint(anamorph, order);
}

std::unique_ptr<tPainter> PaintPrint(tAnamorph& anamorph, int painterIndex, Ext dpi, PicturePixels pixels)
{
  AgreeingConsent yes;
  return MakePrint(anamorph, PrintOrder{painterIndex, ResolutionFromDpi(dpi), pixels, std::nullopt, SheetInfo{}}, yes);
}

QByteArray MappingCsv(const tAnamorph& a)
{
  const int w = a.Picture->Width(), h = a.Picture->Height();
  QByteArray out("x,y,hit,u,v\n");
  // About 40 bytes are reserved for each corner line over (w+1)×(h+1) corners; a 2×1 picture gives
  // 3×2 = 6 lines.
  out.reserve(qsizetype(w + 1) * (h + 1) * 40);
  char line[96];
  // x is the outer loop, so y changes fastest down the file: (0,0), (0,1), …, (0,h), then (1,0).
  for (int x = 0; x <= w; ++x)
    for (int y = 0; y <= h; ++y) {
      if (a.MapHit[x][y])
        // A stored real is exactly a double; 17 digits give that double back.
        std::snprintf(line, sizeof line, "%d,%d,1,%.17g,%.17g\n", x, y, double(Ext(a.MapU[x][y])),
                      double(Ext(a.MapV[x][y])));
      else
        std::snprintf(line, sizeof line, "%d,%d,0,,\n", x, y);
      out += line;
    }
  return out;
}
