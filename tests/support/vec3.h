#pragma once
// Plain double-precision vectors for the tests' independent tracers: nothing shared
// with the arithmetic they check.

#include "geometry/VecMath.h"

#include <array>
#include <cmath>

using V3 = std::array<double, 3>;

inline V3 D3(const tVector& v) { return {double(Ext(v.x)), double(Ext(v.y)), double(Ext(v.z))}; }
inline V3 operator+(V3 a, V3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline V3 operator-(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline V3 operator*(double s, V3 a) { return {s * a[0], s * a[1], s * a[2]}; }
inline double Dot(V3 a, V3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline V3 Unit(V3 a) { return (1 / std::sqrt(Dot(a, a))) * a; }

struct Ray3 {
  V3 o, d;
};
