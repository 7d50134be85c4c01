/*
 * Runs checks before a print is painted or written. It compares output names in pairs by their
 * canonical paths, builds a sheet from the calculated mapping without painting it, and counts
 * pages by planning the whole layout.
 */
#include "sheet/PrintChecks.h"

#include "painters/Painter.h"
#include "painters/PrintSize.h"
#include "platform/SafeSave.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>

namespace {

// The absolute, cleaned name, with the folder's links followed where it exists.
QString Canonical(const QString& name)
{
  const QFileInfo info(name);
  const QString file = info.canonicalFilePath();
  // An empty canonical path means the file does not exist yet. The existing folder is then
  // resolved and the file name appended; failing that, the absolute path is only cleaned.
  if (!file.isEmpty())
    return file;
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  if (!folder.isEmpty())
    return QDir::cleanPath(folder + QLatin1Char('/') + info.fileName());
  return QDir::cleanPath(info.absoluteFilePath());
}

}  // namespace

bool SameTarget(const QString& a, const QString& b) { return SameFile(a, b) || Canonical(a) == Canonical(b); }

QString SharedTarget(const QList<QPair<QString, QString>>& outputs)
{
  // Each pair is tried once in list order, so the first clashing pair found is reported.
  for (qsizetype i = 0; i < outputs.size(); ++i)
    for (qsizetype j = i + 1; j < outputs.size(); ++j)
      if (SameTarget(outputs[i].second, outputs[j].second))
        return QStringLiteral("%1 \"%2\" and %3 \"%4\" name the same file: give each output its own file")
          .arg(outputs[i].first, outputs[i].second, outputs[j].first, outputs[j].second);
  return QString();
}

PrintSheet PlannedSheet(tAnamorph& anamorph, Scalar resolution, const SheetInfo& info)
{
  const PrintExtent extent = PrintExtentOf(anamorph);
  const PrintSize size = PrintSizeOf(extent, resolution);
  // One bit a pixel: only its size is read.
  const QImage print(int(std::max(size.Width, 1.0)), int(std::max(size.Height, 1.0)), QImage::Format_Mono);
  // The print's top-left corner is the extent's least u and greatest v.
  return MakePrintSheet(print, PrintPlacement{extent.MinU, extent.MaxV, resolution, resolution}, &anamorph, info);
}

int PageCountOf(const PrintSheet& sheet, const PageSetup& setup) { return int(PlanPages(sheet, setup).Pages.size()); }

QString ManyPagesText(int pages, const PageSetup& setup)
{
  return QStringLiteral("The print would be tiled over %1 pages of %2, more than %3")
    .arg(pages)
    .arg(PaperText(setup))
    .arg(ManyPagesLimit);
}
