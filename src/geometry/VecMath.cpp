/*
 * Holds the shared axis constants, the routines that raise the errors behind the inline checked
 * arithmetic, and the slow exact path of storing a Scalar. Store handles most values through a
 * double and passes only the rare ambiguous ones to StoreExactly. StoreExactly rounds straight
 * from the 80-bit bits, and both keep the result in the double v_.
 */
#include "geometry/VecMath.h"

#include "platform/Errors.h"
#include "platform/Text.h"

#include <cmath>

const tVector NullVec{0.0L, 0.0L, 0.0L};
const tVector XVec{1.0L, 0.0L, 0.0L};
const tVector YVec{0.0L, 1.0L, 0.0L};
const tVector ZVec{0.0L, 0.0L, 1.0L};

void StoreOverflow(Ext value)
{
  if (std::isnan(value))
    throw EOverflow(QStringLiteral("Floating point overflow: not a number cannot be stored"));
  throw EOverflow(QStringLiteral("Floating point overflow: %1 is beyond the range of a stored real")
                    .arg(std::isinf(value) ? QStringLiteral("infinity") : FloatToStr(value)));
}

void DivisionFault(Ext a, Ext b)
{
  // 0/0 and NaN/0 are invalid operations, and any other zero divisor is a division by zero. A
  // nonzero divisor only gets here when the quotient was infinite, which is reported as overflow.
  if (b == 0.0L && (a == 0.0L || std::isnan(a)))
    throw EInvalidOp(QStringLiteral("Invalid floating point operation: 0 divided by 0"));
  if (b == 0.0L)
    throw EZeroDivide(QStringLiteral("Floating point division by zero: %1 / 0").arg(FloatToStr(a)));
  throw EOverflow(QStringLiteral("Floating point overflow: %1 / %2").arg(FloatToStr(a), FloatToStr(b)));
}

void SqrtFault(Ext x)
{
  throw EInvalidOp(QStringLiteral("Invalid floating point operation: square root of %1").arg(FloatToStr(x)));
}

void Scalar::StoreExactly(Ext value)
{
  // The x87 extended layout: 64-bit mantissa with explicit leading bit, then sign and exponent.
  std::uint64_t mant;
  std::uint16_t se;
  std::memcpy(&mant, &value, 8);
  std::memcpy(&se, reinterpret_cast<const char*>(&value) + 8, 2);
  int exp = int(se & 0x7fff) - 16383;  // value = mant / 2^63 * 2^exp
  if ((se & 0x7fff) == 0x7fff)
    StoreOverflow(value);
  // A biased exponent of 0 gives exp = -16383, so x87 denormals also land here and store as zero.
  if (exp < -128 || mant == 0) {
    v_ = 0.0;
    return;
  }
  // Keep 40 bits; the dropped 24 bits round to nearest, a half away from zero.
  std::uint64_t kept = (mant >> 24) + ((mant >> 23) & 1);
  if (kept >> 40) {
    kept >>= 1;
    ++exp;
  }
  if (exp >= 127)
    StoreOverflow(value);
  // kept lies in [2^39, 2^40), so kept * 2^(exp-39) lies in [2^exp, 2^(exp+1)). For example, 1.0
  // has exp 0 and kept 2^39, which gives 2^0.
  v_ = std::ldexp(double(kept), exp - 39);
  if (se >> 15)
    v_ = -v_;
}

void RoundFault(Ext x)
{
  throw EInvalidOp(
    QStringLiteral("Invalid floating point operation: %1 cannot be rounded to an integer").arg(FloatToStr(x)));
}

long long Trunc(Ext x)
{
  const Ext r = std::trunc(x);
  if (!(r > -0x1p63L && r < 0x1p63L))
    throw EInvalidOp(
      QStringLiteral("Invalid floating point operation: %1 cannot be truncated to an integer").arg(FloatToStr(x)));
  return static_cast<long long>(r);
}
