#pragma once
// The editing protocol every body and the camera share: the properties round
// trip through their window, and the drag preview that restores the fields.

#include "geometry/rayobj.h"
#include "platform/properties.h"
#include "platform/text.h"

#include <tuple>
#include <utility>

// One edit of a properties window and the stored real it shows.
struct EditField {
  const char* Control;
  Scalar* Field;
};

// Fills the edits with the values, 15 significant digits each, so OK without
// edits gives every value back unchanged.
template <std::size_t N>
void ShowFields(TPropertiesWindow& window, const EditField (&fields)[N])
{
  for (const EditField& f : fields)
    window.SetText(QString::fromLatin1(f.Control), FloatToStr(*f.Field));
}

// Converts the edits in order, each stored before the next is read: a bad text
// stops here with the earlier fields changed and the later ones untouched.
template <std::size_t N>
void ReadFields(const TPropertiesWindow& window, const EditField (&fields)[N])
{
  for (const EditField& f : fields)
    *f.Field = StrToFloat(window.Text(QString::fromLatin1(f.Control)));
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
