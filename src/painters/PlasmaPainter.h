#pragma once
// Every picture pixel is a colour sample at one corner point; the quad between
// four neighbouring samples is filled with colours blended from them.

#include "painters/Painter.h"

class tPlasmaPainter : public tColumnPainter {
public:
  using tColumnPainter::tColumnPainter;

private:
  void PaintColumns(ProgressScope& progress) override;
  void PaintParallel(ProgressScope& progress) override;
};
