#pragma once
// The editing protocol every body and the camera share: the properties round
// trip through their window, and the drag preview that restores the fields.

#include "geometry/ShortestText.h"
#include "geometry/rayobj.h"
#include "platform/errors.h"
#include "platform/properties.h"
#include "platform/text.h"

#include <tuple>
#include <utility>

// One edit of a properties window and the stored real it shows.
struct EditField {
  const char* Control;
  Scalar* Field;
  // For a size (radius, height, semi-axis): its name in the message refusing 0 or less.
  const char* Size = nullptr;
};

// A size of 0 or less leaves a body that no click can reach: refused.
inline void CheckSize(const char* name, Scalar value, const QString& text)
{
  if (!(Ext(value) > 0))
    throw EUserError(QStringLiteral("The %1 must be greater than 0, not %2.").arg(QLatin1String(name), text.trimmed()));
}

// A drag that would make a size 0 or less keeps the size it had.
inline void DragSize(Scalar& size, Ext value)
{
  const Scalar stored = value;
  if (Ext(stored) > 0)
    size = stored;
}

// Fills the edits with the values, each the shortest text that reads back to it,
// so OK without edits gives every value back unchanged.
template <std::size_t N>
void ShowFields(TPropertiesWindow& window, const EditField (&fields)[N])
{
  for (const EditField& f : fields)
    window.SetText(QString::fromLatin1(f.Control), ScalarToStr(*f.Field));
}

// Converts the edits in order, each stored before the next is read: a bad text
// stops here with the earlier fields changed and the later ones untouched.
template <std::size_t N>
void ReadFields(const TPropertiesWindow& window, const EditField (&fields)[N])
{
  for (const EditField& f : fields) {
    const QString text = window.Text(QString::fromLatin1(f.Control));
    const Scalar value = StrToFloat(text);
    if (f.Size)
      CheckSize(f.Size, value, text);
    *f.Field = value;
  }
}

// OK of a properties window: erase the outline in white, read the values,
// hide the window and draw the new outline in black. The scene is not redrawn.
template <class Read>
void ApplyWithRedraw(tRayObject& object, TPropertiesWindow& window, Read read)
{
  TCanvas& canvas = *object.ViewOpt->Canvas;
  canvas.SetPenColor(clWhite);
  object.Draw();
  canvas.SetPenColor(clBlack);
  read();
  window.Hide();
  object.Draw();
}

// Phase 2 of a drag: apply the change, draw the outline, and put the listed
// fields back, so nothing of the preview is kept (also when drawing fails).
template <class Apply, class... Fields>
void PreviewDrag(tRayObject& object, Apply apply, Fields&... fields)
{
  const std::tuple<Fields...> saved{fields...};
  try {
    apply();
    object.Draw();
  } catch (...) {
    std::tie(fields...) = saved;
    throw;
  }
  std::tie(fields...) = saved;
}

// One handle of a body in the side view and the drag it starts.
struct DragHandle {
  int X;
  int Y;
  int Mode;
};

// The mouse editing the bodies share. Phase 0 picks the handle under the pointer (of
// several within reach, the later one in the list wins) and marks the object changed,
// whether a handle is hit or not; phase 1 ends the drag and applies it, so a failing
// change still ends it; phase 2 previews it and keeps nothing of it. apply(mode) makes
// the change; fields are what the preview puts back. True while a drag goes on.
template <std::size_t N, class Apply, class... Fields>
bool EditByMouse(tRayObject& object, int X, int Y, int Phase, const DragHandle (&handles)[N], Apply apply,
                 Fields&... fields)
{
  switch (Phase) {
  case 0:
    for (const DragHandle& h : handles)
      if (InHandle(X, Y, h.X, h.Y))
        object.DragMode = h.Mode;
    object.Changed = true;
    break;
  case 1: {
    const int mode = object.DragMode;
    object.DragMode = 0;
    if (mode != 0)
      apply(mode);
    break;
  }
  case 2:
    if (object.DragMode != 0)
      PreviewDrag(object, [&] { apply(object.DragMode); }, fields...);
    break;
  default:
    break;
  }
  return object.DragMode != 0;
}
