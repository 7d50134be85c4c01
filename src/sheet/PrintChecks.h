#pragma once
// Checks made before a print is painted or written, shared by the command line
// and the desktop program: output files that name one file, and page set-ups that
// leave no room or tile a print over very many pages.

#include "anamorphosis/Anamorphosis.h"
#include "sheet/PageLayout.h"

#include <QPair>
#include <QString>

// More pages than this are only made when asked for (--many-pages, or a question).
constexpr int ManyPagesLimit = 20;

// Two names for one file, existing or not: ./x.pdf and x.pdf, links followed.
bool SameTarget(const QString& a, const QString& b);

// The first two of these (option, file name) outputs that name one file, as
// "-o \"x.pdf\" and --pdf \"./x.pdf\" name the same file"; empty when all differ.
QString SharedTarget(const QList<QPair<QString, QString>>& outputs);

// The sheet of a print not painted yet: its size from the calculated mapping at
// resolution, its marks from the scene. Enough to plan its pages.
PrintSheet PlannedSheet(tAnamorph& anamorph, Scalar resolution, const SheetInfo& info);

// The pages the set-up tiles the sheet over; raises EUserError (naming the margins
// and paper) when the set-up leaves no room.
int PageCountOf(const PrintSheet& sheet, const PageSetup& setup);

// "The print would be tiled over 120 pages of A4, more than 20" (pages above the limit).
QString ManyPagesText(int pages, const PageSetup& setup);
