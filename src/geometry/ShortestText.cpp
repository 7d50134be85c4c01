#include "geometry/ShortestText.h"

#include "platform/Text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// 21 significant digits always read back: they pin down any 64-bit mantissa.
constexpr int kMostDigits = 21;

bool Same(Scalar a, Scalar b)
{
  std::uint8_t x[6];
  std::uint8_t y[6];
  a.GetBytes(x);
  b.GetBytes(y);
  return std::memcmp(x, y, 6) == 0;
}

// True when text, read as the reader reads it and stored, is exactly value.
template <class Read>
bool ReadsBack(Scalar value, Read read)
{
  try {
    return Same(Scalar(read()), value);
  } catch (...) {
    return false;  // a text the reader refuses (too large) is no candidate
  }
}

}  // namespace

QString ScalarToStr(Scalar value)
{
  if (Ext(value) == 0.0L)
    return QStringLiteral("0");
  for (int digits = 1; digits < kMostDigits; ++digits) {
    const QString text = FloatToStrDigits(value, digits);
    if (ReadsBack(value, [&] { return StrToFloat(text); }))
      return text;
  }
  return FloatToStrDigits(value, kMostDigits);
}

double ShortestDouble(Scalar value)
{
  if (Ext(value) == 0.0L)
    return 0.0;
  for (int digits = 1; digits < kMostDigits; ++digits) {
    // The C library's number texts follow the locale; these do not.
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, Ext(value), std::chars_format::scientific, digits - 1).ptr;
    double d = 0;
    std::from_chars(buf, end, d);
    if (std::fabs(d) < Scalar::Limit && ReadsBack(value, [&] { return Ext(d); }))
      return d;
  }
  return double(Ext(value));  // every stored real is exactly a double
}
