#pragma once
// Root finding and root choice shared by the quadric bodies (cylinder, cone,
// ellipsoid), and what a ray reports at a spot where a body has no surface.

#include "scene/RayObject.h"

// Roots of a·t² + b·t + c = 0, given its discriminant disc = b² − 4ac as the
// body computed (and stored) it. Returns how many: disc < 0 none; disc = 0 one,
// t1 = −b / 2a; disc > 0 two, t1 = (−b + √disc) / 2a and t2 = (−b − √disc) / 2a.
// With a = 0 (a ray parallel to a cone's generator) the equation is linear:
// one root t1 = −c / b, or none when b is 0 too. Unset roots are left alone.
int QuadraticRoots(Ext a, Ext b, Ext c, Ext disc, Scalar& t1, Scalar& t2);

// A surface point counts as ahead of a ray only beyond this parameter: the
// refracted ray's step off the surface (the stored 1e-6), so the surface point a
// ray starts on, rounded a little ahead, is not met again.
constexpr Ext SurfaceTolerance = 0x1.0c6f7a0b5ep-20L;
inline bool Ahead(Scalar t) { return t > SurfaceTolerance; }

// Of two roots, t1 becomes the nearer one when that lies ahead of the ray's
// origin; otherwise t1 stays the farther one (the exit from inside).
inline void PreferAhead(int roots, Scalar& t1, Scalar t2)
{
  if (roots == 2 && t2 < t1 && Ahead(t2))
    t1 = t2;
}

// Normalises n. A zero-length n (the cone's apex, the axis of a cylinder of
// radius 0) has no direction of its own: it becomes the unit vector against
// `toward`, facing the ray. Returns false in that case. `toward` is not zero.
bool NormalizeOrFace(tVector& n, tVector toward);

// A degenerate body (radius, height or a semi-axis 0) has no surface to meet:
// the ray misses, HitPoint is its origin as after any other miss, and Normal
// faces the ray along `toward`. Returns the hit count 0.
int MissFacing(tRayObject& body, const tVector& origin, tVector toward);
