#pragma once
// The eye view: the picture as the eye will see it in the mirror, traced back
// from the print, so a user knows before printing whether it will look right.

#include "anamorphosis/Anamorphosis.h"
#include "painters/Painter.h"
#include "painters/PrintGrid.h"
#include "platform/Bitmap.h"

#include <limits>

// The colour of picture pixels that show no print: missed mirror or paper, or off the print.
constexpr TColor EyeViewNoPrint = RGBColor(255, 0, 255);
// Two colours agree when no channel differs by more than this.
constexpr int EyeViewTolerance = 16;

struct EyeViewResult {
  TBitmap View;        // the picture as seen, picture size
  TBitmap Difference;  // |seen − original| per channel, four times brighter; no-print pixels flagged
  int Pixels = 0;
  int MissedMirror = 0;  // pixels with a ray that missed the mirror (or was lost inside it)
  int MissedPaper = 0;   // ... that left the mirror but missed the paper
  int OutsidePrint = 0;  // ... that reached the paper beside the print
  int Covered = 0;       // pixels all of whose rays landed on the print
  double Coverage = 0;   // Covered / Pixels
  double Psnr = std::numeric_limits<double>::infinity();  // dB over the covered pixels
  double WithinTolerance = 0;                             // share of all pixels covered and within EyeViewTolerance
};

// Traces every picture pixel at its centre (samples = 1) or at a 2 x 2 grid in it
// (samples = 2) from the camera through mirror and paper exactly as the
// calculation does, and samples the print there as placement says: its pixels flat, or
// bilinear between them for a print of smooth picture pixels.
// With a Reference picture (the full-resolution one, say) the view has its size and
// is compared with it, each of its pixels traced where it lies on the picture.
EyeViewResult SimulateEyeView(tAnamorph& anamorph, const TBitmap& print, const PrintPlacement& placement,
                              int samples = 2, const TBitmap* Reference = nullptr);

// "Covered 97.5 %, PSNR 41.2 dB, within tolerance 96.1 %" and the miss counts, one per line.
QString EyeViewFigures(const EyeViewResult& r);
