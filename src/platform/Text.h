#pragma once
// Numbers as the user reads and types them, with the user's decimal separator.

#include <QChar>
#include <QString>

// The separator is taken from the user's locale at start-up; tests set it.
QChar DecimalSeparator();
void SetDecimalSeparator(QChar separator);

// General format, up to 15 significant digits: fixed notation for 1e-5 <= |x| < 1e15,
// otherwise scientific as in "1E-6" or "1.5E20".
QString FloatToStr(long double value);
// The same general format with up to `digits` significant digits (1 to 21).
QString FloatToStrDigits(long double value, int digits);
// Surrounding blanks allowed; anything but one number is a conversion error naming the
// text, and a number no stored real can hold is an overflow error naming it.
long double StrToFloat(const QString& text);
QString IntToStr(long long value);
