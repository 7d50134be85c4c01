/*
 * Gives every body mouse editing and a properties window, both through the field list the subclass
 * returns. A press picks a handle mode. A move applies the drag, draws it and puts the saved
 * fields back. A release applies the drag for good and turns a refusal into an EUserError. OK
 * reads the fields and marks the body changed when any value moved.
 */
#include "objects/Body.h"

#include "geometry/ShortestText.h"
#include "objects/Kinds.h"

tBody::tBody(int kind, const FormSpec& (*form)()) : form_(form)
{
  Kind = kind;
  DragMode = dmNone;
  Changed = false;
}

bool tBody::MouseAction(int X, int Y, int Phase)
{
  switch (Phase) {
  case mpPress:
    for (const DragHandle& h : Handles())
      if (InHandle(X, Y, h.X, h.Y))
        DragMode = h.Mode;
    Changed = true;
    DragNote.clear();
    break;
  case mpRelease: {
    // DragMode is cleared before DragTo runs, so after a refusal or a throw no drag is left going
    // on.
    const int mode = DragMode;
    DragMode = dmNone;
    if (mode != dmNone)
      if (const QString refused = DragTo(mode, X, Y); !refused.isEmpty())
        throw EUserError(refused);
    break;
  }
  case mpMove:
    if (DragMode != dmNone) {
      // Nothing of the preview is kept, also when drawing fails; a refused edit has no outline to show.
      const SavedFields saved(Fields());
      try {
        if (DragTo(DragMode, X, Y).isEmpty())
          Draw();
      } catch (...) {
        // The fields are restored before rethrowing, so a failing DragTo or Draw leaves them as
        // they were before the move.
        saved.Restore();
        throw;
      }
      saved.Restore();
    }
    break;
  default: break;
  }
  return DragMode != dmNone;
}

QString tBody::Noun() const { return KindName(Kind); }

Footprint tBody::FootprintOn(const PaperPlane&) const
{
  Footprint f;
  f.Note = QStringLiteral("The mirror is flat: there is no footprint to mark.");
  return f;
}

void tBody::DrawHandles()
{
  for (const DragHandle& h : Handles())
    DrawHandle(h.X, h.Y, Canvas());
}

void tBody::ShowProperties()
{
  TPropertiesWindow& window = PropertiesWindow(Form());
  window.BindOK(this, [this] {
    // A value typed in makes the anamorphosis stale as a drag does, also when a later field stops OK.
    const SavedFields before(Fields());
    try {
      ApplyProperties();
    } catch (...) {
      // ReadFields stores the earlier fields before a bad text stops it, so the comparison must
      // also run on the throwing path.
      Changed = Changed || before.Differs();
      throw;
    }
    Changed = Changed || before.Differs();
  });
  ShowFields(window, Fields());
  window.Show();
}

void tBody::ApplyProperties()
{
  TPropertiesWindow& window = PropertiesWindow(Form());
  ApplyWithRedraw(*this, window, [&] { ReadFields(window, Fields()); });
}

void tBody::DragSize(Scalar& size, Ext value, const char* name)
{
  // The value is rounded to a stored real first. A positive value below 2^-128, such as 1e-40,
  // stores as 0 and is refused like 0. A value of 2^127 or more throws EOverflow here.
  const Scalar stored = value;
  if (Ext(stored) > 0) {
    size = stored;
    DragNote.clear();
    return;
  }
  DragNote = QStringLiteral("The %1 cannot be dragged to 0 or past it: it stays %2 cm.")
               .arg(QLatin1String(name), ScalarToStr(size));
}
