#pragma once
// Fit to page: the largest picture scale, the picture's shift kept, at which the
// print, the mirror's footprint and the marks fit on one page at true size.

#include "anamorphosis/Anamorphosis.h"
#include "sheet/PageLayout.h"

#include <QSizeF>
#include <QString>

// The resolution a fit plans with when no print resolution is chosen yet (300 DPI).
Scalar DefaultFitResolution();

struct PageFitResult {
  bool Fits = false;
  Ext Scale = DefaultPictureScale;  // percent, when it fits
  QSizeF PrintMm;                   // the print at that scale
  QString Page;                     // "A4 portrait"
  // What was chosen ("Fitted to one A4 portrait page: picture scale 37.4 %, print
  // 18.2 x 12.4 cm"), or why nothing fits and the smallest standard paper that does.
  QString Message;
};

// Searches the scale on a coarse grid of the picture, then checks it on the full one
// with the page layout the PDF uses (half a millimetre kept free all round). The
// scale is at most 95 %, so no corner ray grazes the mirror, and keeps the picture
// below the mirror's known top. When
// it fits, the anamorphosis takes the scale (refitted, to be calculated); otherwise
// it keeps its own. info is what the sheet's caption will name.
PageFitResult FitToPage(tAnamorph& anamorph, const PageSetup& setup, Scalar resolution, const SheetInfo& info);
