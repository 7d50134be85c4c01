#pragma once
// The printer's side of the pages: the same layout and painting as the PDF,
// on a QPrinter (the system's printers, the print preview, or a PDF file).

#include "sheet/PageLayout.h"

class QPrinter;

// Sets the printer's paper to the layout's and paints every page on it.
void PrintSheetOn(QPrinter& printer, const PrintSheet& sheet, const PageSetup& setup);
