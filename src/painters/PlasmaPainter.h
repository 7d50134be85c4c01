#pragma once
// Every picture pixel is a colour sample at one corner point; the quad between
// four neighbouring samples is filled with colours blended from them.

#include "painters/Painter.h"

class tPlasmaPainter : public tPainter {
public:
  using tPainter::tPainter;
  void Paint() override;

private:
  void PaintParallel(ProgressScope& progress);
};
