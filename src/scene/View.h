#pragma once
// The scene: view settings and the doubly linked list of objects it owns,
// selection, redraw and mouse dispatch.

#include "scene/RayObject.h"

#include <functional>
#include <map>
#include <memory>

// The zoom (pixels per scene unit) a view may have, from the zoom commands and from
// scene files alike: far beyond any useful view, and far from a zoom that would be
// stored as 0 or overflow (every pixel-to-scene conversion divides by it).
constexpr Ext MinViewZoom = 0x1p-24L;
constexpr Ext MaxViewZoom = 0x1p24L;

// The side view as the main window starts it: canvas size, and zoom in pixels per
// scene unit (also the zoom a scene is compared at).
constexpr int SideViewWidth = 453;
constexpr int SideViewHeight = 386;
constexpr Ext StartZoom = 20;

class tView {
public:
  tView(TCanvas* Canvas, Scalar CenterY, Scalar CenterZ, Scalar Zoom, int Width, int Height);
  ~tView();
  tView(const tView&) = delete;
  tView& operator=(const tView&) = delete;

  void Redraw();
  // Numbers and appends Obj, selects it unless it is an anamorphosis; returns it,
  // now owned by the scene.
  template <class T>
  T* AddObject(std::unique_ptr<T> Obj)
  {
    T* added = Obj.get();
    Append(std::move(Obj));
    return added;
  }
  // Removes first every object that uses Obj (an anamorphosis on it), then Obj itself.
  void RemoveObject(tRayObject* Obj);
  // Makes Obj the scene's anamorphosis; an earlier one is removed, so none outlives its objects.
  template <class T>
  T* SetAnamorph(std::unique_ptr<T> Obj)
  {
    T* set = Obj.get();
    ReplaceAnamorph(std::move(Obj));
    return set;
  }

  void MouseDown(int X, int Y);
  void MouseUp(int X, int Y);
  void MouseMove(int X, int Y);

  // Called just before an object is freed, so holders of references can drop them.
  using RemovalListener = std::function<void(tRayObject*)>;
  using RemovalListeners = std::map<int, RemovalListener>;
  // Keeps a removal listener subscribed while it lives; may outlive the view.
  class RemovalSubscription {
  public:
    RemovalSubscription() = default;
    RemovalSubscription(RemovalSubscription&& other) noexcept;
    RemovalSubscription& operator=(RemovalSubscription&& other) noexcept;
    RemovalSubscription(const RemovalSubscription&) = delete;
    RemovalSubscription& operator=(const RemovalSubscription&) = delete;
    ~RemovalSubscription();

  private:
    friend class tView;
    RemovalSubscription(const std::shared_ptr<RemovalListeners>& listeners, int handle)
      : listeners_(listeners), handle_(handle)
    {}
    void Unsubscribe();
    std::weak_ptr<RemovalListeners> listeners_;
    int handle_ = -1;
  };
  [[nodiscard]] RemovalSubscription SubscribeRemoval(RemovalListener listener);
  // Called after every redraw (the desktop shows the canvas then).
  std::function<void()> OnRedrawn;

  tRayObject* Find(int Id) const;
  int Count() const;

  const std::unique_ptr<tViewOpt> ViewOpt;
  int NextId = 0;
  tRayObject* Selected = nullptr;
  tRayObject* First = nullptr;
  tRayObject* Anamorph = nullptr;

private:
  void Append(std::unique_ptr<tRayObject> Obj);
  void ReplaceAnamorph(std::unique_ptr<tRayObject> Obj);
  void Unlink(tRayObject* Obj);
  bool IsBefore(const tRayObject* a, const tRayObject* b) const;
  // Where the last press fell: a second press there picks the next object under it.
  int lastPressX_ = -1000000;
  int lastPressY_ = -1000000;
  void Announce(tRayObject* Obj);
  std::shared_ptr<RemovalListeners> listeners_ = std::make_shared<RemovalListeners>();
  int nextListener_ = 0;
};
