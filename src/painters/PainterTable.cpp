/*
 * Holds a fixed table of four painter rows. Each row pairs an item index, caption and command-line
 * name with a factory and a type test. Every lookup walks the table in order. MakePainter and
 * PainterKindOf fall back to the first row (plasma) when nothing matches, while FindPainter
 * returns null.
 */
#include "painters/PainterTable.h"

#include "painters/DotPainter.h"
#include "painters/FinePainter.h"
#include "painters/PlasmaPainter.h"
#include "painters/RectPainter.h"
#include "platform/Keywords.h"

#include <array>
#include <typeinfo>

namespace {

template <class P>
std::unique_ptr<tPainter> Make(tAnamorph* anamorph, Scalar resolution)
{
  return std::make_unique<P>(anamorph, resolution);
}

template <class P>
bool Made(const tPainter& painter)
{
  // An exact match on dynamic type, so a class derived from P does not count as made by this row.
  return typeid(painter) == typeid(P);
}

const std::array<PainterKind, 4> kPainters = {{
  {0, "Plasma", "plasma", Make<tPlasmaPainter>, Made<tPlasmaPainter>},
  {1, "Rectangl", "rect", Make<tRectPainter>, Made<tRectPainter>},
  {2, "Point", "point", Make<tDotPainter>, Made<tDotPainter>},
  {3, "Fine", "fine", Make<tFinePainter>, Made<tFinePainter>},
}};

}  // namespace

std::span<const PainterKind> Painters() { return kPainters; }

// Row 3 is the fine painter, so this depends on the order of kPainters.
const PainterKind& BestPainter() { return kPainters[3]; }

std::unique_ptr<tPainter> MakePainter(int itemIndex, tAnamorph* Anamorph, Scalar Resolution)
{
  for (const PainterKind& kind : kPainters)
    if (kind.Index == itemIndex)
      return kind.Make(Anamorph, Resolution);
  return kPainters.front().Make(Anamorph, Resolution);
}

const PainterKind* FindPainter(const QString& name)
{
  for (const PainterKind& kind : kPainters)
    if (name == QLatin1String(kind.Name))
      return &kind;
  return nullptr;
}

const PainterKind& PainterKindOf(const tPainter& painter)
{
  for (const PainterKind& kind : kPainters)
    if (kind.Made(painter))
      return kind;
  // A painter whose type matches no row is reported as the plasma painter.
  return kPainters.front();
}

QString PainterNameList()
{
  QStringList names;
  for (const PainterKind& kind : kPainters)
    names << QLatin1String(kind.Name);
  return ChoiceText(names);
}

QStringList PainterCaptions()
{
  QStringList captions;
  for (const PainterKind& kind : kPainters)
    captions << QLatin1String(kind.Caption);
  return captions;
}
