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

// The bitmap size the painters will make at this resolution (pixels per paper unit).
PrintSize EstimatePrint(const tAnamorph& anamorph, Scalar resolution);
PrintVerdict JudgePrint(const PrintSize& size);
// "12000 x 9000 pixels (108 megapixels, 432 MB)".
QString PrintSizeText(const PrintSize& size);
// Raises EUserError with the size when the print is too large to be made.
void RefuseTooLargePrint(const PrintSize& size);
