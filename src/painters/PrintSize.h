#pragma once
// The size of a print, known before any pixel is painted, so a print that would
// take more memory than is sensible is refused or asked about first.

#include "anamorphosis/Anamorphosis.h"

#include <QString>

struct PrintSize {
  double Width = 0;   // pixels
  double Height = 0;  // pixels
  double Pixels() const { return Width * Height; }
  // The print's bitmap holds four bytes a pixel.
  double Bytes() const { return Pixels() * 4; }
};

// Prints above this many pixels are refused; so is a print larger than the machine's memory.
constexpr double MaxPrintPixels = 500e6;
// Prints above this many pixels are asked about in the desktop program and warned of on the command line.
constexpr double LargePrintPixels = 100e6;

enum class PrintVerdict { Fine, Large, TooLarge };

// Where a print lies on the paper, in paper units: from the paper origin over the
// corner points that reach the paper.
struct PrintExtent {
  Ext MinU = 0, MaxU = 0, MinV = 0, MaxV = 0;
};
// The corner points that count: those the painters take (ExtentLast's), every one,
// or every one but the outermost all round.
enum class ExtentPoints { Painted, All, Inner };
PrintExtent PrintExtentOf(const tAnamorph& anamorph, ExtentPoints points = ExtentPoints::Painted);
// The bitmap size of that extent at this resolution (pixels per paper unit).
PrintSize PrintSizeOf(const PrintExtent& extent, Scalar resolution);

// The bitmap size the painters will make at this resolution.
PrintSize EstimatePrint(const tAnamorph& anamorph, Scalar resolution);
PrintVerdict JudgePrint(const PrintSize& size);
// "12000 x 9000 pixels (108 megapixels, 432 MB)".
QString PrintSizeText(const PrintSize& size);
// Raises EUserError with the size when the print is too large to be made.
void RefuseTooLargePrint(const PrintSize& size);
