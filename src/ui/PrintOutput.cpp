/*
 * Sets a QPrinter up for the page plan and paints each planned page on it. PageSizeOf turns the
 * set-up's paper into a Qt page size. PrintSheetOn plans the pages with PlanPages, gives the
 * printer a full-page layout with zero margins in the plan's orientation, and then paints the
 * pages one by one with PaintPage. It throws EFileError when the printer refuses to begin, to
 * start a page, or to end.
 */
#include "ui/PrintOutput.h"

#include "platform/Errors.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace {

QPageSize PageSizeOf(const PageSetup& setup)
{
  // The names are compared exactly with setup.Paper; a match uses Qt's standard size for that
  // paper.
  const std::pair<const char*, QPageSize::PageSizeId> named[] = {{"A4", QPageSize::A4},
                                                                 {"A3", QPageSize::A3},
                                                                 {"A5", QPageSize::A5},
                                                                 {"Letter", QPageSize::Letter},
                                                                 {"Legal", QPageSize::Legal}};
  for (const auto& [name, id] : named)
    if (setup.Paper == QLatin1String(name))
      return QPageSize(id);
  // Any other paper becomes a custom size in millimetres with the short side first, so 300 x 200
  // gives 200 x 300; the layout's Landscape flag sets the orientation. ExactMatch keeps Qt from
  // snapping the size to a nearby standard one.
  const QSizeF mm = setup.PaperMm();
  return QPageSize(QSizeF(std::min(mm.width(), mm.height()), std::max(mm.width(), mm.height())), QPageSize::Millimeter,
                   QString(), QPageSize::ExactMatch);
}

}  // namespace

void PrintSheetOn(QPrinter& printer, const PrintSheet& sheet, const PageSetup& setup)
{
  const PageLayout layout = PlanPages(sheet, setup);
  // Full page and zero margins keep the printer's own margins from shifting the painter's
  // coordinates.
  printer.setFullPage(true);
  printer.setPageLayout(QPageLayout(PageSizeOf(setup),
                                    layout.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                    QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  QPainter painter;
  if (!painter.begin(&printer))
    throw EFileError(QStringLiteral("The printer could not start printing"));
  // With the full page, device (0, 0) is the paper's top-left corner.
  const double pxPerMm = printer.resolution() / 25.4;
  for (int i = 0; i < int(layout.Pages.size()); ++i) {
    // The first page exists once begin succeeds, so newPage is called only between pages; the
    // message counts pages from 1.
    if (i > 0 && !printer.newPage())
      throw EFileError(QStringLiteral("The printer could not start page %1").arg(i + 1));
    PaintPage(painter, sheet, setup, layout, i, pxPerMm);
  }
  if (!painter.end())
    throw EFileError(QStringLiteral("The printer could not finish printing"));
}
