// Stored reals as the shortest text that reads back to the same stored real.

#include "geometry/ShortestText.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

bool SameBits(Scalar a, Scalar b)
{
  std::uint8_t x[6];
  std::uint8_t y[6];
  a.GetBytes(x);
  b.GetBytes(y);
  return std::memcmp(x, y, 6) == 0;
}

// The largest value a stored real holds: all 40 mantissa bits set, highest exponent.
const Ext kLargest = (2.0L - 0x1p-39L) * 0x1p126L;

class ShortestTextTest : public ::testing::Test {
protected:
  void TearDown() override { SetDecimalSeparator(QLatin1Char('.')); }
};

TEST_F(ShortestTextTest, AwkwardValuesReadBackBitForBit)
{
  const Ext values[] = {1.33L,       0.1L,     -0.62L, 1e-30L,     0x1p-128L, kLargest, -kLargest, -5.58L,
                        1.0L / 3,    2.0L / 3, 1e15L,  123456.75L, 0.00001L,  9e-6L,    1e-5L,     7.0L,
                        -0.0000123L, 3.14159L, 1e20L,  -1e-38L,    0.3L,      1e12L,    99999.99L, 0.7L};
  for (const Ext v : values) {
    const Scalar s = v;
    const QString text = ScalarToStr(s);
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(SameBits(Scalar(StrToFloat(text)), s)) << "edit field text does not read back";
    const double d = ShortestDouble(s);
    EXPECT_TRUE(SameBits(Scalar(Ext(d)), s)) << "scene file number does not read back";
    // No shorter text would do: one digit less reads back to another stored real.
    const QString mantissa = text.section(QLatin1Char('E'), 0, 0).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    // Significant digits: without the zeros that only place the point.
    QString significant = mantissa;
    while (significant.startsWith(QLatin1Char('0')))
      significant.remove(0, 1);
    while (significant.endsWith(QLatin1Char('0')))
      significant.chop(1);
    const int digits = int(significant.size());
    if (digits > 1) {
      try {
        EXPECT_FALSE(SameBits(Scalar(StrToFloat(FloatToStrDigits(s, digits - 1))), s));
      } catch (const std::exception&) {
        // a shorter text that cannot even be stored is no shorter answer either
      }
    }
  }
}

TEST_F(ShortestTextTest, TypedNumbersShowAsTyped)
{
  const std::pair<const char*, const char*> cases[] = {
    {"-5.58", "-5.58"}, {"-0.62", "-0.62"}, {"1.33", "1.33"}, {"0.1", "0.1"},   {"20", "20"},
    {"1e-30", "1E-30"}, {"0", "0"},         {"2.5", "2.5"},   {"1e20", "1E20"}, {"0.00001", "0.00001"},
  };
  for (const auto& [typed, shown] : cases)
    EXPECT_EQ(ScalarToStr(StrToFloat(QString::fromLatin1(typed))).toStdString(), shown) << typed;
  // The stored -5.58 is not -5.58 exactly: fifteen digits show the difference, the shortest text does not.
  EXPECT_NE(FloatToStr(Scalar(-5.58L)), QStringLiteral("-5.58"));
}

TEST_F(ShortestTextTest, SceneFileNumbersAreShort)
{
  EXPECT_EQ(ShortestDouble(Scalar(-0.62L)), -0.62);
  EXPECT_EQ(ShortestDouble(Scalar(1.33L)), 1.33);
  EXPECT_EQ(ShortestDouble(Scalar(0.1L)), 0.1);
  EXPECT_EQ(ShortestDouble(Scalar(0.0L)), 0.0);
  EXPECT_LT(std::abs(ShortestDouble(Scalar(kLargest))), double(Scalar::Limit)) << "no file number above the limit";
}

TEST_F(ShortestTextTest, UsesTheUsersSeparator)
{
  SetDecimalSeparator(QLatin1Char(','));
  EXPECT_EQ(ScalarToStr(Scalar(-0.62L)), QStringLiteral("-0,62"));
  EXPECT_TRUE(SameBits(Scalar(StrToFloat(ScalarToStr(Scalar(1.33L)))), Scalar(1.33L)));
}

}  // namespace
