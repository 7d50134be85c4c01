/*
 * Implements the six-byte Scalar and the checked arithmetic and vector operations on it. Store
 * rounds an 80-bit value to a 40-bit mantissa and packs exponent, fraction and sign into b_, which
 * Value unpacks. Div, Sqrt, Round and Trunc turn faults into exceptions. Each vector component is
 * computed in extended precision and rounded once when assigned, which may throw EOverflow;
 * components are stored x, y, z, so a throw leaves the earlier ones written.
 */
#include "geometry/vecmath.h"

#include "platform/errors.h"
#include "platform/text.h"

#include <cmath>

const tVector NullVec{0.0L, 0.0L, 0.0L};
const tVector XVec{1.0L, 0.0L, 0.0L};
const tVector YVec{0.0L, 1.0L, 0.0L};
const tVector ZVec{0.0L, 0.0L, 1.0L};

namespace {

[[noreturn]] void StoreOverflow(Ext value)
{
  if (std::isnan(value))
    throw EOverflow(QStringLiteral("Floating point overflow: not a number cannot be stored"));
  throw EOverflow(QStringLiteral("Floating point overflow: %1 is beyond the range of a stored real")
                    .arg(std::isinf(value) ? QStringLiteral("infinity") : FloatToStr(value)));
}

}  // namespace

void Scalar::Store(Ext value)
{
  // The x87 extended layout: 64-bit mantissa with explicit leading bit, then sign and exponent.
  std::uint64_t mant;
  std::uint16_t se;
  std::memcpy(&mant, &value, 8);
  std::memcpy(&se, reinterpret_cast<const char*>(&value) + 8, 2);
  const unsigned sign = se >> 15;
  int exp = int(se & 0x7fff) - 16383;  // value = mant / 2^63 * 2^exp

  if ((se & 0x7fff) == 0x7fff)
    StoreOverflow(value);
  if (exp < -128 || mant == 0) {  // zero, denormals and everything below 2^-128
    std::memset(b_, 0, 6);
    return;
  }
  // Keep 40 bits; the dropped 24 bits round to nearest, a half away from zero.
  std::uint64_t kept = (mant >> 24) + ((mant >> 23) & 1);
  if (kept >> 40) {  // carried into a new leading bit
    kept >>= 1;
    ++exp;
  }
  if (exp >= 127)
    StoreOverflow(value);
  // The leading bit is implied and dropped. For example, 1.5 gives exp 0 and kept 2^39 + 2^38, so
  // frac is 2^38, b_[0] is 129 and b_[5] is 0x40.
  const std::uint64_t frac = (kept & ((std::uint64_t{1} << 39) - 1)) | (std::uint64_t(sign) << 39);
  // exp runs from -128 to 126 here, which gives bytes 1 to 255 and leaves 0 to mean zero.
  b_[0] = std::uint8_t(exp + 129);
  std::memcpy(b_ + 1, &frac, 5);
}

Scalar Scalar::FromBytes(const std::uint8_t in[6])
{
  Scalar s;
  // Any six bytes are accepted without a check, and an exponent byte of 0 reads as zero whatever
  // the rest holds.
  std::memcpy(s.b_, in, 6);
  return s;
}

Ext Div(Ext a, Ext b)
{
  if (b == 0.0L) {
    if (a == 0.0L || std::isnan(a))
      throw EInvalidOp(QStringLiteral("Invalid floating point operation: 0 divided by 0"));
    throw EZeroDivide(QStringLiteral("Floating point division by zero: %1 / 0").arg(FloatToStr(a)));
  }
  const Ext q = a / b;
  if (std::isinf(q))
    throw EOverflow(QStringLiteral("Floating point overflow: %1 / %2").arg(FloatToStr(a), FloatToStr(b)));
  return q;
}

Ext Sqrt(Ext x)
{
  if (x < 0.0L || std::isnan(x))
    throw EInvalidOp(QStringLiteral("Invalid floating point operation: square root of %1").arg(FloatToStr(x)));
  return std::sqrt(x);
}

long long Round(Ext x)
{
  // nearbyint rounds by the current rounding mode, which sends halves to even by default: 2.5
  // gives 2 and 3.5 gives 4. NaN fails both comparisons below and is refused.
  const Ext r = std::nearbyint(x);
  if (!(r > -0x1p63L && r < 0x1p63L))
    throw EInvalidOp(QStringLiteral("Invalid floating point operation: %1 cannot be rounded to an integer")
                       .arg(FloatToStr(x)));
  return static_cast<long long>(r);
}

long long Trunc(Ext x)
{
  const Ext r = std::trunc(x);
  if (!(r > -0x1p63L && r < 0x1p63L))
    throw EInvalidOp(QStringLiteral("Invalid floating point operation: %1 cannot be truncated to an integer")
                       .arg(FloatToStr(x)));
  return static_cast<long long>(r);
}

Scalar VecLength(tVector v)
{
  // The squares are summed in extended precision, so nothing overflows here; only the rounded
  // length can. Three components of 1.5 * 2^126 give about 2.6 * 2^126, which is beyond 2^127, so
  // the store throws.
  return Sqrt((Ext(v.x) * v.x + Ext(v.y) * v.y) + Ext(v.z) * v.z);
}

Scalar VecDot(tVector a, tVector b)
{
  return (Ext(a.x) * b.x + Ext(a.y) * b.y) + Ext(a.z) * b.z;
}

void VecAdd(tVector a, tVector b, tVector& r)
{
  r.x = Ext(a.x) + b.x;
  r.y = Ext(a.y) + b.y;
  r.z = Ext(a.z) + b.z;
}

void VecSub(tVector a, tVector b, tVector& r)
{
  r.x = Ext(a.x) - b.x;
  r.y = Ext(a.y) - b.y;
  r.z = Ext(a.z) - b.z;
}

void VecLinComb(tVector a, tVector b, Scalar s, Scalar t, tVector& r)
{
  r.x = Ext(s) * a.x + Ext(t) * b.x;
  r.y = Ext(s) * a.y + Ext(t) * b.y;
  r.z = Ext(s) * a.z + Ext(t) * b.z;
}

void VecAlong(tVector d, tVector o, Scalar t, tVector& r)
{
  r.x = Ext(t) * d.x + o.x;
  r.y = Ext(t) * d.y + o.y;
  r.z = Ext(t) * d.z + o.z;
}

void RayPoint(tRay ray, Scalar t, tVector& r)
{
  VecAlong(ray.Dir, ray.Origin, t, r);
}

void VecNormalize(tVector& v)
{
  const Scalar l = VecLength(v);
  // This divides by the length as stored in l, already rounded, so the result need not be exactly
  // unit length.
  v.x = Div(v.x, l);
  v.y = Div(v.y, l);
  v.z = Div(v.z, l);
}

void VecScale(tVector& v, Scalar s)
{
  v.x = Ext(v.x) * s;
  v.y = Ext(v.y) * s;
  v.z = Ext(v.z) * s;
}

void VecCross(tVector a, tVector b, tVector& r)
{
  // Taking a and b by value lets r be one of them. Otherwise, writing r.x first would change the
  // inputs of r.y and r.z.
  r.x = Ext(a.y) * b.z - Ext(a.z) * b.y;
  r.y = Ext(a.z) * b.x - Ext(a.x) * b.z;
  r.z = Ext(a.x) * b.y - Ext(a.y) * b.x;
}
