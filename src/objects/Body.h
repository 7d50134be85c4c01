#pragma once
// What every body and the camera share: one field list that the properties
// window, the scene file and the drag preview read, and the mouse editing by handles.

#include "objects/BodyEditing.h"
#include "objects/Shape.h"

class tBody : public tRayObject {
public:
  // Phase mpPress picks the handle under the pointer (of several within reach, the later
  // one in Handles() wins) and marks the body changed, whether a handle is hit or not;
  // mpRelease ends the drag and applies it, so a refused or failing change still ends it;
  // mpMove previews it and keeps nothing of it. True while a drag goes on.
  bool MouseAction(int X, int Y, int Phase) override;
  // The handles of Handles(); the plane draws its own.
  void DrawHandles() override;
  // Shows the window of the body's form with its fields, OK bound to ApplyProperties.
  void ShowProperties() override;
  // OK: erases the outline, reads every field the window shows, hides the window, draws.
  virtual void ApplyProperties();

  // The kinds table's name of the body's kind.
  QString Noun() const override;

  // The body's values, in the order the window reads them and the scene file writes them.
  virtual BodyFields Fields() = 0;

  // Adds what the side view must show of the body to b, for zooming to fit.
  virtual void AddSideBounds(SideBounds& b) const = 0;
  // How far the body reaches in space; the camera is a point at its eye.
  virtual BodyBounds Bounds() const = 0;
  // Where the body, as mirror, stands on paper; a flat mirror (the default) has no footprint.
  virtual Footprint FootprintOn(const PaperPlane& paper) const;
  const FormSpec& Form() const { return form_(); }

  // Why the last drag kept a value it could not take, for the status line; empty when
  // it took everything. Each press clears it.
  QString DragNote;

protected:
  explicit tBody(int kind, const FormSpec& (*form)());

  // The handles in the side view, each with the drag mode it starts.
  virtual std::vector<DragHandle> Handles() const = 0;
  // Makes drag Mode's change for the pointer on (X, Y). An edit that cannot be made
  // changes nothing and returns why, in a sentence; an empty text when it is made.
  virtual QString DragTo(int Mode, int X, int Y) = 0;
  // A drag that would make a size (named name) 0 or less keeps the size it had and says so in DragNote.
  void DragSize(Scalar& size, Ext value, const char* name);

private:
  const FormSpec& (*form_)();
};

// A body with a surface: its copy for a worker and its normal at the last hit point,
// written once for every kind.
template <class T>
class tSurfaceBody : public tBody {
public:
  std::unique_ptr<tRayObject> Clone() const override { return CloneOf(static_cast<const T&>(*this)); }
  void GetNormal(tVector& N) override { N = Normal; }

protected:
  using tBody::tBody;
};
