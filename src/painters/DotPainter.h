#pragma once
// One bitmap pixel per mapped corner point, nothing in between: the raw sampling.

#include "painters/Painter.h"

class tDotPainter : public tPainter {
public:
  using tPainter::tPainter;
  void Paint() override;

private:
  void PaintParallel(ProgressScope& progress);
};
