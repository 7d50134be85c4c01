#pragma once
// The values every body and the camera share with their properties window and
// the scene file, and the drag preview that puts them back.

#include "platform/Errors.h"
#include "platform/Properties.h"
#include "scene/RayObject.h"

#include <array>
#include <vector>

// One value of a body: its key in the scene file, the edits (or combo box) that show it
// in the properties window, none where the window does not show it.
struct BodyField {
  const char* Key;
  Scalar* Number = nullptr;
  tVector* Vector = nullptr;
  int* Choice = nullptr;
  std::array<const char*, 3> Edits{};  // one for a number or a choice, three for a vector
  // A size (radius, height, semi-axis): its name in the message refusing 0 or less.
  const char* Size = nullptr;
  // A choice's names in the scene file.
  const char* const* Names = nullptr;
  int NameCount = 0;
  // A vector the scene file must not give as zero.
  bool NonZero = false;
  // A vector the scene file may leave out: it then reads as zero.
  bool Optional = false;
};
using BodyFields = std::vector<BodyField>;

// A value read from a scene file that cannot stand: its key and what is wrong; no key when all is well.
struct FieldComplaint {
  const char* Key = nullptr;
  QString Complaint;
};

inline BodyField NumberField(const char* key, Scalar& value, const char* edit, const char* size = nullptr)
{
  BodyField f{key};
  f.Number = &value;
  f.Edits = {edit, nullptr, nullptr};
  f.Size = size;
  return f;
}

inline BodyField VectorField(const char* key, tVector& value, std::array<const char*, 3> edits = {})
{
  BodyField f{key};
  f.Vector = &value;
  f.Edits = edits;
  return f;
}

// The centre's edits in every body window, and the second vector's in the plane's and the camera's.
constexpr std::array<const char*, 3> kFirstXYZ{"XVal", "YVal", "ZVal"};
constexpr std::array<const char*, 3> kSecondXYZ{"XVal2", "YVal2", "ZVal2"};

// A size of 0 or less leaves a body that no click can reach: refused.
inline void CheckSize(const char* name, Scalar value, const QString& text)
{
  if (!(Ext(value) > 0))
    throw EUserError(QStringLiteral("The %1 must be greater than 0, not %2.").arg(QLatin1String(name), text.trimmed()));
}

// Fills the edits with the values, each the shortest text that reads back to it,
// so OK without edits gives every value back unchanged.
void ShowFields(TPropertiesWindow& window, const BodyFields& fields);

// Converts the edits in order, each stored before the next is read: a bad text
// stops here with the earlier fields changed and the later ones untouched. A
// choice whose typed text is no item keeps its value.
void ReadFields(const TPropertiesWindow& window, const BodyFields& fields);

// The values of the fields, to put back after a preview.
class SavedFields {
public:
  explicit SavedFields(const BodyFields& fields);
  void Restore() const;
  // True when a field holds another value than when saved.
  bool Differs() const;

private:
  BodyFields fields_;
  std::vector<Scalar> numbers_;
  std::vector<tVector> vectors_;
  std::vector<int> choices_;
};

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

// One handle of a body in the side view and the drag it starts.
struct DragHandle {
  int X;
  int Y;
  int Mode;
};
