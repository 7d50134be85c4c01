/*
 * Converts between long doubles and the text the user reads and types, with one decimal separator
 * shared by both directions. FloatToStrDigits takes scientific digits from to_chars, strips
 * trailing zeros and lays them out in fixed or E notation. StrToFloat maps the user's separator to
 * '.', screens the text and parses it with from_chars. Out-of-range values become zero when tiny
 * or an overflow error when huge.
 */
#include "platform/Text.h"

#include "platform/Errors.h"
#include "platform/Limits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {
// Set only through SetDecimalSeparator and read by both directions, so text written by FloatToStr
// parses back with StrToFloat.
QChar g_separator = QLatin1Char('.');
}  // namespace

QChar DecimalSeparator() { return g_separator; }
void SetDecimalSeparator(QChar separator) { g_separator = separator; }

QString FloatToStr(long double value) { return FloatToStrDigits(value, 15); }

QString FloatToStrDigits(long double value, int digits)
{
  if (std::isnan(value))
    return QStringLiteral("NAN");
  if (std::isinf(value))
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  if (value == 0.0L)
    return QStringLiteral("0");

  // d.ddde±x with the digits asked for
  // to_chars, unlike printf, ignores the C locale's decimal point.
  char buf[64];
  // The precision counts digits after the point, so 15 significant digits ask for 14: 1234.5 gives
  // "1.23450000000000e+03".
  const auto end =
    std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, std::clamp(digits, 1, 21) - 1).ptr;
  std::string s(buf, end);
  const auto e = s.find('e');
  const int exponent = std::stoi(s.substr(e + 1));
  std::string mantissa = s.substr(0, e);
  const bool negative = mantissa[0] == '-';
  if (negative)
    mantissa.erase(0, 1);
  std::string kept;
  for (char c : mantissa)
    if (c != '.')
      kept += c;
  // Trailing zeros go but one digit stays: 1234.5 keeps "12345" with exponent 3.
  while (kept.size() > 1 && kept.back() == '0')
    kept.pop_back();

  // Built as a QString: GCC 12 warns falsely (-Wrestrict) on std::string splicing at -O3.
  const QString d = QString::fromStdString(kept);
  const qsizetype n = d.size();
  QString out = negative ? QStringLiteral("-") : QString();
  // 1234.5 (n 5, exponent 3) splits after 4 digits into "1234.5". 1500 pads "15" to "1500".
  // 0.00125 (exponent -3) becomes "0.00125", with two zeros after the separator.
  if (exponent >= -5 && exponent < 15) {
    if (exponent < 0) {
      out += QLatin1Char('0') + QString(g_separator) + QString(-exponent - 1, QLatin1Char('0')) + d;
    } else if (exponent + 1 >= n) {
      out += d + QString(exponent + 1 - n, QLatin1Char('0'));
    } else {
      out += d.left(exponent + 1) + g_separator + d.mid(exponent + 1);
    }
  } else {
    // 1.5e20 gives "1.5E20" and 1e-6 gives "1E-6": no '+' and no leading zeros in the exponent.
    out += d.left(1);
    if (n > 1)
      out += g_separator + d.mid(1);
    out += QLatin1Char('E') + QString::number(exponent);
  }
  return out;
}

long double StrToFloat(const QString& text)
{
  const auto bad = [&text] {
    return EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  };
  const QString trimmed = text.trimmed();
  std::string s;
  s.reserve(std::size_t(trimmed.size()));
  bool seenSeparator = false;
  // With ',' as separator, "1,5" becomes "1.5", while "1.5" becomes "1#5", where from_chars stops,
  // so it is refused.
  for (QChar c : trimmed) {
    if (c == g_separator) {
      s += '.';
      seenSeparator = true;
    } else if (c == QLatin1Char('.') && !seenSeparator) {
      s += '#';  // a '.' that is not the separator makes the text no number
    } else if (c.unicode() < 128) {
      s += char(c.unicode());
    } else {
      throw bad();
    }
  }
  // from_chars takes no leading '+', and neither "inf" nor "nan" is a number here.
  std::size_t start = 0;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    start = 1;
  }
  if (start >= s.size() || !(std::isdigit(static_cast<unsigned char>(s[start])) || s[start] == '.'))
    throw bad();
  long double value = 0;
  const char* first = s.data() + start;
  const char* last = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  // An exponent with '-', as in "1e-99999", returns 0 whatever the sign; any other out-of-range
  // value is an overflow error.
  if (ec == std::errc::result_out_of_range) {
    // Tiny magnitudes are zero to a stored real; huge ones cannot be stored.
    bool tiny = false;
    for (const char* p = first; p != last; ++p)
      if (*p == 'e' || *p == 'E') {
        tiny = p + 1 != last && p[1] == '-';
        break;
      }
    if (tiny)
      return 0.0L;
    throw EOverflow(QStringLiteral("'%1' is too large a number").arg(text));
  }
  if (ec != std::errc() || ptr != last)
    throw bad();
  // Values from_chars can hold but at or beyond StoredRealLimit are refused too.
  if (std::fabs(value) >= StoredRealLimit)
    throw EOverflow(QStringLiteral("'%1' is too large a number").arg(text));
  // The sign is applied last because from_chars saw only the text after it.
  return negative ? -value : value;
}

QString IntToStr(long long value) { return QString::number(value); }
