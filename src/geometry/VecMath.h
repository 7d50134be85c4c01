#pragma once
// The stored real (six bytes, 40-bit mantissa), vectors, rays and the vector
// operations. Every value the scene keeps is a Scalar; expressions run in
// 80-bit extended precision and are rounded once, when stored.

#include "platform/Limits.h"

#include <cfloat>
#include <cstdint>
#include <cstring>

static_assert(LDBL_MANT_DIG == 64, "Extended arithmetic needs the x87 80-bit long double");

using Ext = long double;

// Every value a Scalar holds is exactly a six-byte real's value, so it is kept
// as a double (one load to read it); its six bytes are worked out on demand.
class Scalar {
public:
  constexpr Scalar() = default;
  Scalar(Ext value) { Store(value); }  // NOLINT: rounding on assignment is the point
  Scalar& operator=(Ext value)
  {
    Store(value);
    return *this;
  }

  operator Ext() const { return v_; }  // NOLINT: reads widen implicitly
  Ext Value() const { return v_; }

  // The six bytes, least significant first: exponent (bias 129), fraction, sign in bit 7 of byte 5.
  void GetBytes(std::uint8_t out[6]) const;
  static Scalar FromBytes(const std::uint8_t in[6]);

  static constexpr Ext Smallest = 0x1p-128L;     // below this a store gives 0
  static constexpr Ext Limit = StoredRealLimit;  // this and beyond cannot be stored

private:
  inline void Store(Ext value);
  void StoreExactly(Ext value);
  double v_ = 0.0;
};

[[noreturn]] void StoreOverflow(Ext value);
[[noreturn]] void DivisionFault(Ext a, Ext b);
[[noreturn]] void SqrtFault(Ext x);

// The hot path of every assignment. Rounding the extended value to a double first
// and then to 40 bits gives the same result as rounding it once, except when the
// double lands exactly on a 40-bit halfway point or on the smallest magnitude:
// those few go the exact way, through the extended value's own bits.
inline void Scalar::Store(Ext value)
{
  const double d = static_cast<double>(value);
  std::uint64_t bits;
  std::memcpy(&bits, &d, 8);
  const int e = int((bits >> 52) & 0x7ff);
  const std::uint64_t mant = bits & ((std::uint64_t{1} << 52) - 1);
  if (e == 0x7ff) [[unlikely]]
    StoreOverflow(value);
  if ((mant & 0x1fff) == 0x1000 || (e == 1023 - 128 && mant == 0)) [[unlikely]] {
    StoreExactly(value);
    return;
  }
  if (e < 1023 - 128) {  // zero and everything below 2^-128
    v_ = 0.0;
    return;
  }
  // Keep 40 of the 53 bits; the dropped 13 round to nearest, a half away from zero.
  std::uint64_t m = ((mant | (std::uint64_t{1} << 52)) >> 13) + ((mant >> 12) & 1);
  int exp = e;
  if (m >> 40) {  // carried into a new leading bit
    m >>= 1;
    ++exp;
  }
  if (exp >= 1023 + 127) [[unlikely]]
    StoreOverflow(value);
  const std::uint64_t out =
    (bits & (std::uint64_t{1} << 63)) | (std::uint64_t(exp) << 52) | ((m << 13) & ((std::uint64_t{1} << 52) - 1));
  std::memcpy(&v_, &out, 8);
}

// The six-byte form for bulk storage (the anamorphosis mapping): a quarter smaller,
// a little slower to read.
class PackedScalar {
public:
  constexpr PackedScalar() = default;
  PackedScalar(Scalar s) { s.GetBytes(b_); }                   // NOLINT
  PackedScalar(Ext value) : PackedScalar(Scalar(value)) {}     // NOLINT
  operator Scalar() const { return Scalar::FromBytes(b_); }    // NOLINT
  operator Ext() const { return Ext(Scalar::FromBytes(b_)); }  // NOLINT

private:
  std::uint8_t b_[6] = {0, 0, 0, 0, 0, 0};
};
static_assert(sizeof(PackedScalar) == 6);

inline void Scalar::GetBytes(std::uint8_t out[6]) const
{
  std::uint64_t bits;
  std::memcpy(&bits, &v_, 8);
  if (v_ == 0.0) {
    std::memset(out, 0, 6);
    return;
  }
  const std::uint64_t frac = ((bits >> 13) & ((std::uint64_t{1} << 39) - 1)) | ((bits >> 63) << 39);
  out[0] = std::uint8_t(int((bits >> 52) & 0x7ff) - 1023 + 129);
  std::memcpy(out + 1, &frac, 5);
}

inline Scalar Scalar::FromBytes(const std::uint8_t in[6])
{
  Scalar s;
  if (in[0] == 0)
    return s;  // exponent 0 means zero whatever the other bytes hold
  // A 4-byte and a 1-byte load: copying 5 bytes into a zeroed word stalls.
  std::uint32_t low;
  std::memcpy(&low, in + 1, 4);
  const std::uint64_t sign = in[5] >> 7;
  const std::uint64_t frac = (std::uint64_t(in[5] & 0x7f) << 32) | low;
  const std::uint64_t bits = (sign << 63) | (std::uint64_t(in[0] - 129 + 1023) << 52) | (frac << 13);
  std::memcpy(&s.v_, &bits, 8);
  return s;
}

// Checked arithmetic: a fault is an error, never an infinity or a NaN.
inline Ext Div(Ext a, Ext b)
{
  if (b == 0.0L) [[unlikely]]
    DivisionFault(a, b);
  const Ext q = a / b;
  if (q - q != 0.0L) [[unlikely]]  // infinity
    DivisionFault(a, b);
  return q;
}

inline Ext Sqrt(Ext x)
{
  if (!(x >= 0.0L)) [[unlikely]]
    SqrtFault(x);
  return __builtin_sqrtl(x);
}
[[noreturn]] void RoundFault(Ext x);
// Nearest integer, a half to the even neighbour (the default rounding mode).
inline long long Round(Ext x)
{
  const Ext r = __builtin_rintl(x);
  if (!(r > -0x1p63L && r < 0x1p63L)) [[unlikely]]
    RoundFault(x);
  return static_cast<long long>(r);
}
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

// Inputs by value, outputs last: an output may be one of the inputs. Each output
// component is computed in extended precision and rounded once, stored x, y, z.
inline Scalar VecLength(tVector v) { return Sqrt((Ext(v.x) * v.x + Ext(v.y) * v.y) + Ext(v.z) * v.z); }

inline Scalar VecDot(tVector a, tVector b) { return (Ext(a.x) * b.x + Ext(a.y) * b.y) + Ext(a.z) * b.z; }

inline void VecAdd(tVector a, tVector b, tVector& r)
{
  r.x = Ext(a.x) + b.x;
  r.y = Ext(a.y) + b.y;
  r.z = Ext(a.z) + b.z;
}

inline void VecSub(tVector a, tVector b, tVector& r)
{
  r.x = Ext(a.x) - b.x;
  r.y = Ext(a.y) - b.y;
  r.z = Ext(a.z) - b.z;
}

inline void VecLinComb(tVector a, tVector b, Scalar s, Scalar t, tVector& r)
{
  r.x = Ext(s) * a.x + Ext(t) * b.x;
  r.y = Ext(s) * a.y + Ext(t) * b.y;
  r.z = Ext(s) * a.z + Ext(t) * b.z;
}

inline void VecAlong(tVector d, tVector o, Scalar t, tVector& r)
{
  r.x = Ext(t) * d.x + o.x;
  r.y = Ext(t) * d.y + o.y;
  r.z = Ext(t) * d.z + o.z;
}

inline void RayPoint(tRay ray, Scalar t, tVector& r) { VecAlong(ray.Dir, ray.Origin, t, r); }

// No test for the zero vector: it divides 0 by 0, the invalid-operation error.
inline void VecNormalize(tVector& v)
{
  const Scalar l = VecLength(v);
  v.x = Div(v.x, l);
  v.y = Div(v.y, l);
  v.z = Div(v.z, l);
}

inline void VecScale(tVector& v, Scalar s)
{
  v.x = Ext(v.x) * s;
  v.y = Ext(v.y) * s;
  v.z = Ext(v.z) * s;
}

inline void VecCross(tVector a, tVector b, tVector& r)
{
  r.x = Ext(a.y) * b.z - Ext(a.z) * b.y;
  r.y = Ext(a.z) * b.x - Ext(a.x) * b.z;
  r.z = Ext(a.x) * b.y - Ext(a.y) * b.x;
}

inline bool operator==(const tVector& a, const tVector& b)
{
  return Ext(a.x) == Ext(b.x) && Ext(a.y) == Ext(b.y) && Ext(a.z) == Ext(b.z);
}
