/*
 * Solves the ray equations of the quadric bodies and handles zero-length normals. QuadraticRoots
 * trusts the caller's discriminant to pick the root count, and MissFacing resets a body's hit
 * point and normal through NormalizeOrFace.
 */
#include "objects/Roots.h"

int QuadraticRoots(Ext a, Ext b, Ext c, Ext disc, Scalar& t1, Scalar& t2)
{
  if (a == 0.0L) {
    if (b == 0.0L)
      return 0;
    t1 = Div(-c, b);
    return 1;
  }
  if (disc < 0.0L)
    return 0;
  if (disc == 0.0L) {
    t1 = Div(-b, 2.0L * a);
    return 1;
  }
  const Ext root = Sqrt(disc);
  t1 = Div(-b + root, 2.0L * a);
  t2 = Div(-b - root, 2.0L * a);
  return 2;
}

bool NormalizeOrFace(tVector& n, tVector toward)
{
  const bool zero = n.x == 0.0L && n.y == 0.0L && n.z == 0.0L;
  // Negating makes the normal point back against the ray.
  if (zero)
    n = Vec(-Ext(toward.x), -Ext(toward.y), -Ext(toward.z));
  VecNormalize(n);
  return !zero;
}

int MissFacing(tRayObject& body, const tVector& origin, tVector toward)
{
  body.HitPoint = origin;
  body.Normal = NullVec;
  NormalizeOrFace(body.Normal, toward);
  return 0;
}
