#pragma once
// The scene: view settings and the doubly linked list of objects it owns,
// selection, redraw and mouse dispatch.

#include "scene/RayObject.h"

#include <functional>
#include <map>

// The zoom (pixels per scene unit) a view may have, from the zoom commands and from
// scene files alike: far beyond any useful view, and far from a zoom that would be
// stored as 0 or overflow (every pixel-to-scene conversion divides by it).
constexpr Ext MinViewZoom = 0x1p-24L;
constexpr Ext MaxViewZoom = 0x1p24L;

class tView {
public:
  tView(TCanvas* Canvas, Scalar CenterY, Scalar CenterZ, Scalar Zoom, int Width, int Height);
  ~tView();
  tView(const tView&) = delete;
  tView& operator=(const tView&) = delete;

  void Redraw();
  // Numbers and appends Obj (ownership passes to the scene), selects it unless it is an anamorphosis.
  void AddObject(tRayObject* Obj);
  // Removes first every object that uses Obj (an anamorphosis on it), then Obj itself.
  void RemoveObject(tRayObject* Obj);
  // Makes Obj the scene's anamorphosis; an earlier one is removed, so none outlives its objects.
  void SetAnamorph(tRayObject* Obj);

  void MouseDown(int X, int Y);
  void MouseUp(int X, int Y);
  void MouseMove(int X, int Y);

  // Called just before an object is freed, so holders of references can drop them.
  using RemovalListener = std::function<void(tRayObject*)>;
  int AddRemovalListener(RemovalListener listener);
  void RemoveRemovalListener(int handle);
  // Called after every redraw (the desktop shows the canvas then).
  std::function<void()> OnRedrawn;

  tRayObject* Find(int Id) const;
  int Count() const;

  tViewOpt* ViewOpt;  // owned
  int NextId = 0;
  tRayObject* Selected = nullptr;
  tRayObject* First = nullptr;
  tRayObject* Anamorph = nullptr;

private:
  void Unlink(tRayObject* Obj);
  bool IsBefore(const tRayObject* a, const tRayObject* b) const;
  // Where the last press fell: a second press there picks the next object under it.
  int lastPressX_ = -1000000;
  int lastPressY_ = -1000000;
  void Announce(tRayObject* Obj);
  std::map<int, RemovalListener> listeners_;
  int nextListener_ = 0;
};
