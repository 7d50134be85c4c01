#pragma once
// The one road from an anamorphosis to its print, shared by the desktop's
// drawing options window and the command line, so both give the same bitmap.

#include "anamorphosis/Anamorphosis.h"
#include "painters/Painter.h"
#include "painters/PainterTable.h"
#include "painters/PrintGrid.h"

#include <QString>

#include <memory>

// Refuses a bad DPI, makes the painter of that item index at that DPI and paints; the
// fine painter reads the picture's pixels as `pixels` says.
std::unique_ptr<tPainter> PaintPrint(tAnamorph& anamorph, int painterIndex, Ext dpi,
                                     PicturePixels pixels = PicturePixels::Sharp);
// The same at a resolution (pixels per paper unit) that ResolutionFromDpi gave.
std::unique_ptr<tPainter> PaintPrintAtResolution(tAnamorph& anamorph, int painterIndex, Scalar resolution,
                                                 PicturePixels pixels = PicturePixels::Sharp);

// The mapping as CSV, one corner point a line: x, y, hit, u, v. u and v carry
// enough digits to give back the stored values exactly; they are empty for misses.
QByteArray MappingCsv(const tAnamorph& anamorph);
