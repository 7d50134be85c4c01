#pragma once
// Side-view steps the bodies share: picking inside an open box, moving a point to the pointer.

#include "scene/RayObject.h"

// Whether the pointer's scene point lies strictly inside the box; no pixel tolerance.
inline bool InsideOpenBox(const tViewOpt& v, int X, int Y, Ext left, Ext right, Ext bottom, Ext top)
{
  const Ext y = SceneY(v, X);
  const Ext z = SceneZ(v, Y);
  return left < y && y < right && bottom < z && z < top;
}

// A point dragged in the side view takes the pointer's y and z; x, unseen, stays.
inline void MoveToPointer(tVector& point, const tViewOpt& v, int X, int Y)
{
  point.y = SceneY(v, X);
  point.z = SceneZ(v, Y);
}
