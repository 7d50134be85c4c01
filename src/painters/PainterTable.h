#pragma once
// The painters by the drawing options' item index: one row each, read by the
// drawing options window, the command line and the road to a print.

#include "painters/Painter.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <span>

struct PainterKind {
  int Index;            // the drawing options' item index
  const char* Caption;  // the drawing options' item text
  const char* Name;     // the command line's name, also in the sheet's caption
  std::unique_ptr<tPainter> (*Make)(tAnamorph* Anamorph, Scalar Resolution);
  bool (*Made)(const tPainter& painter);  // true for a painter this row makes
};

// Every painter, in item index order.
std::span<const PainterKind> Painters();
// The painter made for printing: the first choice of both front ends.
const PainterKind& BestPainter();

// The painter for the drawing options' item index; any index the list does not
// have gives the first (plasma). Resolution is in pixels per paper unit.
std::unique_ptr<tPainter> MakePainter(int itemIndex, tAnamorph* Anamorph, Scalar Resolution);

// The row of a command-line name; null for a name no painter has.
const PainterKind* FindPainter(const QString& name);
// The row of the painter that made this print.
const PainterKind& PainterKindOf(const tPainter& painter);
// "plasma, rect, point or fine".
QString PainterNameList();
// The drawing options' item texts.
QStringList PainterCaptions();
