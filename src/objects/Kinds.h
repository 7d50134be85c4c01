#pragma once
// The one table of body kinds: what the Create menu, the set-up dialog and the
// scene file know of each. The kind's name is KindName(Kind) ("sphere", ...).

#include "objects/Body.h"

#include <QStringView>

#include <memory>
#include <span>

struct BodyKind {
  int Kind;
  const char* SetupName;  // in the set-up dialog's lists, before the id
  const char* MenuItem;   // the Create menu item's object name
  const char* MenuCaption;
  const char* MenuStep;  // the step's name for Undo
  bool SeparatorBefore;  // the menu sets the camera apart
  // A new body as the Create menu makes it; the scene file reads its fields into one.
  std::unique_ptr<tBody> (*Make)();
  // After the scene file's fields are read: checks what the fields cannot check alone, and
  // completes the body. Null when there is nothing to do.
  FieldComplaint (*Loaded)(tBody& body);
};

// In the Create menu's order.
std::span<const BodyKind> BodyKinds();
// The row of a kind, or null (the anamorphosis has none).
const BodyKind* FindKind(int kind);
const BodyKind* FindKind(QStringView name);
