#pragma once
// A plain double-precision vector for what is drawn, not computed: the 3-D view,
// the sheet's marks, the viewer's orbit. Scene values stay tVector; Of and ToVector
// cross over.

#include "geometry/VecMath.h"

#include <cmath>

struct Vec3d {
  double x = 0, y = 0, z = 0;

  Vec3d operator+(Vec3d o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3d operator-(Vec3d o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3d operator*(double s) const { return {x * s, y * s, z * s}; }
  Vec3d operator/(double s) const { return {x / s, y / s, z / s}; }
  Vec3d operator-() const { return {-x, -y, -z}; }
  double Dot(Vec3d o) const { return x * o.x + y * o.y + z * o.z; }
  Vec3d Cross(Vec3d o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  double Length() const { return std::sqrt(Dot(*this)); }
  // Unit length; fallback for the zero vector.
  Vec3d Unit(Vec3d fallback = {0, 0, 1}) const
  {
    const double l = Length();
    return l > 0 ? Vec3d{x / l, y / l, z / l} : fallback;
  }
  // Each component times o's: the semi-axes' scaling.
  Vec3d Times(Vec3d o) const { return {x * o.x, y * o.y, z * o.z}; }

  static Vec3d Of(const tVector& v) { return {double(Ext(v.x)), double(Ext(v.y)), double(Ext(v.z))}; }
  tVector ToVector() const { return Vec(x, y, z); }
};

inline Vec3d Lerp(Vec3d a, Vec3d b, double t) { return a + (b - a) * t; }
