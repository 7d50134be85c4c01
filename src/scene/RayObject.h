#pragma once
// The abstract scene object, the view settings and the side-view projection.

#include "geometry/VecMath.h"
#include "platform/Bitmap.h"

#include <QString>

#include <memory>

enum ObjectKind : int {
  okCone = 0,
  okSphere = 1,
  okCylinder = 2,
  okPlane = 3,
  okCamera = 4,
  okAnamorph = 5,
  okEllipsoid = 6,
};

class tViewOpt {
public:
  Scalar Zoom;                // pixels per scene unit
  Scalar CenterY;             // scene y at the canvas' horizontal middle
  Scalar CenterZ;             // scene z at the canvas' vertical middle
  TCanvas* Canvas = nullptr;  // not owned
  int Height = 0;
  int Width = 0;
};

// The view looks along scene x: scene y runs right, scene z runs up.
// Each outline edge is projected from its own scene coordinate: pass the
// centre as base and the signed extent as offset, e.g. ScreenX(v, c.y, -r).
int ScreenX(const tViewOpt& v, Ext y, Ext offset = 0.0L);
int ScreenY(const tViewOpt& v, Ext z, Ext offset = 0.0L);
// Inverse projection, in full precision (not snapped to pixels).
Ext SceneY(const tViewOpt& v, int X);
Ext SceneZ(const tViewOpt& v, int Y);

// One 6 x 6 black handle centred on (X, Y); leaves the brush hollow.
void DrawHandle(int X, int Y, TCanvas& canvas);
// A press within 2 pixels of a handle's centre, in each direction.
inline bool InHandle(int X, int Y, int hx, int hy) { return hx - 3 < X && X < hx + 3 && hy - 3 < Y && Y < hy + 3; }

// The phases of MouseAction, and the drag mode while no drag goes on.
enum MousePhase : int { mpPress = 0, mpRelease = 1, mpMove = 2 };
constexpr int dmNone = 0;

// Each body on cache lines of its own: workers' copies write HitPoint and Normal at every ray.
class alignas(64) tRayObject {
public:
  virtual ~tRayObject();
  tRayObject& operator=(const tRayObject&) = delete;

  // A copy for one worker of a parallel loop (Intersect changes HitPoint and Normal),
  // outside the scene: no links, no view. Null for an object that cannot be copied;
  // the loop then runs on one thread with the object itself.
  virtual std::unique_ptr<tRayObject> Clone() const { return nullptr; }

  // Returns the number of hits; sets HitPoint and Normal (unit length) as each kind defines.
  virtual int Intersect(tRay Ray);
  virtual void GetNormal(tVector& N);
  // Outline in the side view with the canvas' current pen and a hollow brush.
  virtual void Draw();
  virtual void DrawHandles();
  virtual bool HitTest(int X, int Y);
  // Phase 0 press, 1 release, 2 move while dragging; true when DragMode is non-zero after.
  virtual bool MouseAction(int X, int Y, int Phase);
  virtual void ShowProperties();
  // Paper coordinates of the present HitPoint (plane and cylinder only).
  virtual void PaperCoords(Scalar& U, Scalar& V);

  // True when this object refers to other (an anamorphosis to its camera, mirror, paper).
  virtual bool Uses(const tRayObject* other) const;
  // The kind's name for messages ("sphere"); the kinds above this layer know it.
  virtual QString Noun() const;

  bool Changed = false;
  int Kind = 0;
  int Id = 0;
  int DragMode = 0;
  tVector HitPoint{};
  tVector Normal{};
  tViewOpt* ViewOpt = nullptr;  // not owned
  tRayObject* Prev = nullptr;   // not owned
  tRayObject* Next = nullptr;   // not owned

protected:
  tRayObject() = default;
  // Only Clone copies an object.
  tRayObject(const tRayObject&) = default;
  template <class T>
  static std::unique_ptr<tRayObject> CloneOf(const T& object)
  {
    auto copy = std::make_unique<T>(object);
    copy->Prev = copy->Next = nullptr;
    copy->ViewOpt = nullptr;
    return copy;
  }
  [[noreturn]] void Abstract(const char* operation) const;
  TCanvas& Canvas() const { return *ViewOpt->Canvas; }
};
