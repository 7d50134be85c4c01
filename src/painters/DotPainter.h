#pragma once
// One bitmap pixel per mapped corner point, nothing in between: the raw sampling.

#include "painters/Painter.h"

class tDotPainter : public tColumnPainter {
public:
  using tColumnPainter::tColumnPainter;

private:
  void PaintColumns(ProgressScope& progress) override;
  void PaintParallel(ProgressScope& progress) override;
};
