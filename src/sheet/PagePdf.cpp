#include "sheet/PageLayout.h"

#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <cstring>

namespace {

constexpr double kPointsPerMm = 72 / 25.4;
constexpr double kPdfDpi = 1200;  // the PDF's drawing grid; the print keeps its own pixels

// Only the patterns the layout ever puts into a box: plain decimals.
QByteArray BoxNumbers(double w, double h)
{
  return QByteArray("0 0 ") + QByteArray::number(w, 'f', 6) + ' ' + QByteArray::number(h, 'f', 6);
}

// Qt writes the page boxes in whole points (up to 0.18 mm off); the pages were drawn on a
// page rounded up and moved down by the difference, so the exact box cuts them at their
// true size. The numbers are written over in place, padded: the offsets stay valid.
void ExactBoxes(QByteArray& pdf, QSizeF paperMm, int pages)
{
  const QByteArray exact = BoxNumbers(paperMm.width() * kPointsPerMm, paperMm.height() * kPointsPerMm);
  int found = 0;
  for (const char* key : {"/MediaBox [", "/CropBox [", "/TrimBox [", "/BleedBox [", "/ArtBox ["}) {
    qsizetype at = 0;
    while ((at = pdf.indexOf(key, at)) >= 0) {
      const qsizetype start = at + qsizetype(std::strlen(key));
      const qsizetype end = pdf.indexOf(']', start);
      if (end < 0 || end - start < exact.size())
        throw EFileError(QStringLiteral("The PDF writer wrote a page box this program cannot correct"));
      pdf.replace(start, end - start, exact + QByteArray(end - start - exact.size(), ' '));
      found += key[1] == 'M';
      at = end;
    }
  }
  if (found != pages)
    throw EFileError(QStringLiteral("The PDF writer wrote %1 pages instead of %2").arg(found).arg(pages));
}

}  // namespace

QByteArray PdfBytes(const PrintSheet& sheet, const PageSetup& setup)
{
  const PageLayout layout = PlanPages(sheet, setup);
  // Drawn on a page rounded up to whole points, top-aligned; the boxes are set exact afterwards.
  const QSize points(int(std::ceil(layout.PaperMm.width() * kPointsPerMm - 1e-9)),
                     int(std::ceil(layout.PaperMm.height() * kPointsPerMm - 1e-9)));
  const double pxPerMm = kPdfDpi / 25.4;
  const double down = (points.height() / kPointsPerMm - layout.PaperMm.height()) * pxPerMm;
  QByteArray pdf;
  {
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Catoptric"));
    writer.setTitle(sheet.Caption);
    writer.setResolution(int(kPdfDpi));
    writer.setPageLayout(QPageLayout(QPageSize(points, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&writer))
      throw EFileError(QStringLiteral("The PDF writer could not start"));
    for (int i = 0; i < int(layout.Pages.size()); ++i) {
      if (i > 0)
        writer.newPage();
      PaintPage(painter, sheet, setup, layout, i, pxPerMm, QPointF(0, down));
    }
    if (!painter.end())
      throw EFileError(QStringLiteral("The PDF writer could not finish"));
  }
  if (!pdf.startsWith("%PDF-") || !pdf.trimmed().endsWith("%%EOF"))
    throw EFileError(QStringLiteral("The PDF writer wrote no complete PDF"));
  ExactBoxes(pdf, layout.PaperMm, int(layout.Pages.size()));
  return pdf;
}

void WritePdf(const QString& fileName, const PrintSheet& sheet, const PageSetup& setup)
{
  SaveBytesSafely(fileName, PdfBytes(sheet, setup));
}
