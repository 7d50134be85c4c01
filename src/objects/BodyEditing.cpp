/*
 * Moves body values between their fields and a properties window, and snapshots them so a preview
 * can be undone. ShowFields writes each value as its shortest text, and ReadFields parses the
 * edits back in field order. SavedFields copies the values into three queues by kind, which
 * Restore and Differs walk in the same field order.
 */
#include "objects/BodyEditing.h"

#include "geometry/ShortestText.h"
#include "platform/Text.h"

void ShowFields(TPropertiesWindow& window, const BodyFields& fields)
{
  for (const BodyField& f : fields) {
    if (f.Number)
      window.SetText(QString::fromLatin1(f.Edits[0]), ScalarToStr(*f.Number));
    else if (f.Vector && f.Edits[0]) {
      const Scalar* parts[] = {&f.Vector->x, &f.Vector->y, &f.Vector->z};
      for (int i = 0; i < 3; ++i)
        window.SetText(QString::fromLatin1(f.Edits[i]), ScalarToStr(*parts[i]));
    } else if (f.Choice && f.Edits[0])
      window.SetItemIndex(QString::fromLatin1(f.Edits[0]), *f.Choice);
  }
}

namespace {

void ReadNumber(const TPropertiesWindow& window, const char* edit, Scalar& field, const char* size)
{
  const QString text = window.Text(QString::fromLatin1(edit));
  const Scalar value = StrToFloat(text);
  if (size)
    CheckSize(size, value, text);
  field = value;
}

}  // namespace

void ReadFields(const TPropertiesWindow& window, const BodyFields& fields)
{
  for (const BodyField& f : fields) {
    if (f.Number) {
      ReadNumber(window, f.Edits[0], *f.Number, f.Size);
    } else if (f.Vector && f.Edits[0]) {
      Scalar* parts[] = {&f.Vector->x, &f.Vector->y, &f.Vector->z};
      for (int i = 0; i < 3; ++i)
        ReadNumber(window, f.Edits[i], *parts[i], nullptr);
    } else if (f.Choice && f.Edits[0]) {
      const int item = window.ItemIndex(QString::fromLatin1(f.Edits[0]));
      if (item >= 0)
        *f.Choice = item;
    }
  }
}

SavedFields::SavedFields(const BodyFields& fields) : fields_(fields)
{
  // A field with more than one pointer set is saved in each matching queue. Restore and Differs
  // consume the queues under the same tests, which keeps them in step.
  for (const BodyField& f : fields_) {
    if (f.Number)
      numbers_.push_back(*f.Number);
    if (f.Vector)
      vectors_.push_back(*f.Vector);
    if (f.Choice)
      choices_.push_back(*f.Choice);
  }
}

void SavedFields::Restore() const
{
  auto number = numbers_.begin();
  auto vector = vectors_.begin();
  auto choice = choices_.begin();
  for (const BodyField& f : fields_) {
    if (f.Number)
      *f.Number = *number++;
    if (f.Vector)
      *f.Vector = *vector++;
    if (f.Choice)
      *f.Choice = *choice++;
  }
}

bool SavedFields::Differs() const
{
  auto number = numbers_.begin();
  auto vector = vectors_.begin();
  auto choice = choices_.begin();
  for (const BodyField& f : fields_) {
    // The && advances number only when the field has a number, just as the constructor pushed one
    // only then.
    if (f.Number && Ext(*f.Number) != Ext(*number++))
      return true;
    if (f.Vector && !(*f.Vector == *vector++))
      return true;
    if (f.Choice && *f.Choice != *choice++)
      return true;
  }
  return false;
}
