#pragma once
// The stored real (six bytes, 40-bit mantissa), vectors, rays and the vector
// operations. Every value the scene keeps is a Scalar; expressions run in
// 80-bit extended precision and are rounded once, when stored.

#include <cfloat>
#include <cstdint>
#include <cstring>

static_assert(LDBL_MANT_DIG == 64, "Extended arithmetic needs the x87 80-bit long double");

using Ext = long double;

class Scalar {
public:
  constexpr Scalar() = default;
  Scalar(Ext value) { Store(value); }  // NOLINT: rounding on assignment is the point
  Scalar& operator=(Ext value)
  {
    Store(value);
    return *this;
  }

  operator Ext() const { return Value(); }  // NOLINT: reads widen implicitly
  Ext Value() const;

  // The six bytes, least significant first: exponent (bias 129), fraction, sign in bit 7 of byte 5.
  void GetBytes(std::uint8_t out[6]) const { std::memcpy(out, b_, 6); }
  static Scalar FromBytes(const std::uint8_t in[6]);

  static constexpr Ext Smallest = 0x1p-128L;  // below this a store gives 0
  static constexpr Ext Limit = 0x1p127L;      // this and beyond cannot be stored

private:
  void Store(Ext value);
  std::uint8_t b_[6] = {0, 0, 0, 0, 0, 0};
};
static_assert(sizeof(Scalar) == 6);

inline Ext Scalar::Value() const
{
  if (b_[0] == 0)
    return 0.0L;
  std::uint64_t frac = 0;
  std::memcpy(&frac, b_ + 1, 5);
  const std::uint64_t sign = (frac >> 39) & 1;
  frac &= (std::uint64_t{1} << 39) - 1;
  // The value always fits a double exactly: 40-bit mantissa, exponent within 2^±128.
  const std::uint64_t bits = (sign << 63) | (std::uint64_t(b_[0] - 129 + 1023) << 52) | (frac << 13);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

// Checked arithmetic: a fault is an error, never an infinity or a NaN.
Ext Div(Ext a, Ext b);
Ext Sqrt(Ext x);
// Nearest integer, a half to the even neighbour.
long long Round(Ext x);
// Truncation toward zero.
long long Trunc(Ext x);

struct tVector {
  Scalar x, y, z;
};

struct tRay {
  tVector Dir;
  tVector Origin;
};

inline tVector Vec(Ext x, Ext y, Ext z) { return tVector{x, y, z}; }

extern const tVector NullVec;
extern const tVector XVec;
extern const tVector YVec;
extern const tVector ZVec;

// Inputs by value, outputs last: an output may be one of the inputs.
Scalar VecLength(tVector v);
Scalar VecDot(tVector a, tVector b);
void VecAdd(tVector a, tVector b, tVector& r);
void VecSub(tVector a, tVector b, tVector& r);
void VecLinComb(tVector a, tVector b, Scalar s, Scalar t, tVector& r);
void VecAlong(tVector d, tVector o, Scalar t, tVector& r);
void RayPoint(tRay ray, Scalar t, tVector& r);
void VecNormalize(tVector& v);
void VecScale(tVector& v, Scalar s);
void VecCross(tVector a, tVector b, tVector& r);

inline bool operator==(const tVector& a, const tVector& b)
{
  return Ext(a.x) == Ext(b.x) && Ext(a.y) == Ext(b.y) && Ext(a.z) == Ext(b.z);
}
