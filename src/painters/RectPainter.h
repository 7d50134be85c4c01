#pragma once
// Every picture pixel as one flat-coloured quadrilateral: the cell between its
// four corner points, placed where they landed.

#include "painters/Painter.h"

class tRectPainter : public tPainter {
public:
  using tPainter::tPainter;
  void Paint() override;

private:
  void DrawFarCell(TCanvas& canvas, int x, int y) const;
  void PaintParallel(ProgressScope& progress);
};
