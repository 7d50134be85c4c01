/*
 * Pre-print checks that need no rendering: whether two outputs name one file, the sheet a print
 * would get, and whether it would tile over too many pages. PlannedSheet measures the mapping's
 * landed extent and builds a one-bit image only for its size. PageCountOf and ManyPagesQuestion
 * then plan pages from that sheet without tracing the picture.
 */
#include "app/PrintChecks.h"

#include "painters/Painter.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cmath>

#include "platform/SafeSave.h"

namespace {

// The absolute, cleaned name, with the folder's links followed where it exists.
QString Canonical(const QString& name)
{
  const QFileInfo info(name);
  const QString file = info.canonicalFilePath();
  // canonicalFilePath is empty for a path that does not exist, such as an output not yet written.
  if (!file.isEmpty())
    return file;
  // Otherwise the existing folder is resolved and the file name appended; with no folder either,
  // only the cleaned absolute path is left.
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  if (!folder.isEmpty())
    return QDir::cleanPath(folder + QLatin1Char('/') + info.fileName());
  return QDir::cleanPath(info.absoluteFilePath());
}

}  // namespace

// Either test matching is enough, so two spellings that resolve to one canonical path count as the
// same target.
bool SameTarget(const QString& a, const QString& b) { return SameFile(a, b) || Canonical(a) == Canonical(b); }

QString SharedTarget(const QList<QPair<QString, QString>>& outputs)
{
  // Each pair is compared once (i < j), so n outputs take n(n-1)/2 tests; only the first clash in
  // list order is reported, and an empty string means none.
  for (qsizetype i = 0; i < outputs.size(); ++i)
    for (qsizetype j = i + 1; j < outputs.size(); ++j)
      if (SameTarget(outputs[i].second, outputs[j].second))
        return QStringLiteral("%1 \"%2\" and %3 \"%4\" name the same file: give each output its own file")
          .arg(outputs[i].first, outputs[i].second, outputs[j].first, outputs[j].second);
  return QString();
}

PrintSheet PlannedSheet(tAnamorph& anamorph, Scalar resolution, const SheetInfo& info)
{
  // The painters' extent: from the paper origin over the corner points that land.
  Ext minU = 0, maxU = 0, minV = 0, maxV = 0;
  const int w = anamorph.Picture->Width(), h = anamorph.Picture->Height();
  for (int x = 0; x <= ExtentLast(w); ++x)
    for (int y = 0; y <= ExtentLast(h); ++y)
      if (anamorph.MapHit[x][y]) {
        minU = std::min(minU, Ext(anamorph.MapU[x][y]));
        maxU = std::max(maxU, Ext(anamorph.MapU[x][y]));
        minV = std::min(minV, Ext(anamorph.MapV[x][y]));
        maxV = std::max(maxV, Ext(anamorph.MapV[x][y]));
      }
  const Ext res = resolution;
  // U and V are in centimetres and resolution is pixels per centimetre: for example, U from -3 to
  // 7 at 118.11 px/cm gives round(10 × 118.11) = 1181 pixels across.
  const Ext width = std::round((maxU - minU) * res), height = std::round((maxV - minV) * res);
  // One bit a pixel: only its size is read.
  const QImage print(int(std::max<Ext>(width, 1)), int(std::max<Ext>(height, 1)), QImage::Format_Mono);
  // The top-left pixel sits at the lowest u and the highest v, because rows count downward as v
  // falls.
  return MakePrintSheet(print, PrintPlacement{minU, maxV, resolution, resolution}, &anamorph, info);
}

int PageCountOf(const PrintSheet& sheet, const PageSetup& setup) { return int(PlanPages(sheet, setup).Pages.size()); }

QString ManyPagesText(int pages, const PageSetup& setup)
{
  return QStringLiteral("The print would be tiled over %1 pages of %2, more than %3")
    .arg(pages)
    .arg(PaperText(setup))
    .arg(ManyPagesLimit);
}

QString ManyPagesQuestion(const PrintSheet& sheet, const PageSetup& setup)
{
  const int pages = PageCountOf(sheet, setup);
  // An empty string means no question needs asking; only counts above ManyPagesLimit give text.
  if (pages <= ManyPagesLimit)
    return QString();
  return ManyPagesText(pages, setup) + QStringLiteral(". Make all %1 pages?").arg(pages);
}
