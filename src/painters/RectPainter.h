#pragma once
// Every picture pixel as one flat-coloured quadrilateral: the cell between its
// four corner points, placed where they landed.

#include "painters/Painter.h"

class tRectPainter : public tColumnPainter {
public:
  using tColumnPainter::tColumnPainter;

private:
  void DrawFarCell(TCanvas& canvas, int x, int y) const;
  void PaintColumns(ProgressScope& progress) override;
  void PaintParallel(ProgressScope& progress) override;
};
