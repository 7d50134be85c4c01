#pragma once
// The one table of body kinds: what the Create menu, the set-up dialog, the scene
// file and messages know of each. A new kind is a new body and a new row here.
// The table sits below the bodies (each body's source defines its row's Make), so
// every body may read it.

#include "objects/BodyEditing.h"

#include <QStringView>

#include <memory>
#include <span>

class tBody;

struct BodyKind {
  int Kind;
  const char* Name;       // in the scene file and in messages ("sphere")
  const char* SetupName;  // in the set-up dialog's lists, before the id
  const char* MenuItem;   // the Create menu item's object name
  const char* MenuCaption;
  const char* MenuStep;  // the step's name for Undo
  bool SeparatorBefore;  // the menu sets the camera apart
  bool CarriesPaper;     // has paper coordinates: can be an anamorphosis's paper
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
// English name of a kind for messages and the scene file: the row's Name,
// "anamorphosis", or "object" for a kind the table does not know.
QString KindName(int kind);

// Each kind's new body, defined in the body's own source.
std::unique_ptr<tBody> NewCylinder();
std::unique_ptr<tBody> NewCone();
std::unique_ptr<tBody> NewSphere();
std::unique_ptr<tBody> NewEllipsoid();
std::unique_ptr<tBody> NewPlane();
std::unique_ptr<tBody> NewCamera();
FieldComplaint CameraLoaded(tBody& body);
