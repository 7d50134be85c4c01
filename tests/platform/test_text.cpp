/*
 * Checks the conversions between numbers and text. FloatToStr's general format and StrToFloat's
 * accepted and refused inputs are covered, along with the error type for each refusal. Both
 * functions follow a user-settable decimal separator. ChoiceText joins a list of choices. The
 * separator is global state, so the fixture restores '.' after every test.
 */
#include "platform/Errors.h"
#include "platform/Keywords.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace {

class TextTest : public ::testing::Test {
protected:
  void TearDown() override { SetDecimalSeparator(QLatin1Char('.')); }
};

// The cases mark where E notation begins: 0.00001 is printed plainly but 0.000009 is not, and 1e15
// uses E while 999999999999999 does not. 1/3 shows 15 significant digits.
TEST_F(TextTest, FloatToStrGeneralFormat)
{
  const std::pair<long double, const char*> cases[] = {
    {0, "0"},
    {1, "1"},
    {-0.5L, "-0.5"},
    {20, "20"},
    {123456.75L, "123456.75"},
    {0.00001L, "0.00001"},
    {0.000009L, "9E-6"},
    {0.0001L, "0.0001"},
    {0.000001L, "1E-6"},
    {1.5e20L, "1.5E20"},
    {1e15L, "1E15"},
    {999999999999999.0L, "999999999999999"},
    {1.0L / 3.0L, "0.333333333333333"},
  };
  for (auto [v, text] : cases)
    EXPECT_EQ(FloatToStr(v).toStdString(), text) << double(v);
}

TEST_F(TextTest, UsesTheUsersSeparator)
{
  SetDecimalSeparator(QLatin1Char(','));
  EXPECT_EQ(FloatToStr(1.25L), QStringLiteral("1,25"));
  // Surrounding spaces are trimmed, and "1,33" must give exactly the same long double as the
  // literal 1.33L.
  EXPECT_EQ(StrToFloat(QStringLiteral(" 1,33 ")), 1.33L);
  // Once the separator is a comma, a point is refused rather than read as a second separator.
  EXPECT_THROW(StrToFloat(QStringLiteral("1.33")), EConvertError);
}

TEST_F(TextTest, StrToFloatAcceptsNumbers)
{
  const std::pair<const char*, long double> cases[] = {
    {"0", 0}, {"  -2.5  ", -2.5L}, {"+3", 3}, {"1e3", 1000}, {"1E-2", 0.01L}, {".5", 0.5L}, {"1e-5000", 0},
  };
  for (auto [text, v] : cases)
    EXPECT_EQ(StrToFloat(QString::fromLatin1(text)), v) << text;
}

TEST_F(TextTest, BadTextsAreErrorsNamingTheText)
{
  // Each refusal must quote the text in single quotes, so the empty text appears as ''.
  const char* notNumbers[] = {"", "   ", "abc", "1.2.3", "1e", "--1", "1,5", "inf", "nan", "0x10", "1 2", "+"};
  for (const char* text : notNumbers) {
    try {
      StrToFloat(QString::fromLatin1(text));
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_TRUE(e.Message.contains(QStringLiteral("'%1'").arg(QString::fromLatin1(text)))) << e.what();
    }
  }
  // Even -1e39 is refused, so the limit lies far below the long double range. These refusals are
  // EOverflow, not EConvertError.
  for (const char* text : {"1e999", "-1e39", "1e99999"}) {
    try {
      StrToFloat(QString::fromLatin1(text));
      ADD_FAILURE() << "accepted " << text;
    } catch (const EOverflow& e) {
      EXPECT_TRUE(e.Message.contains(QString::fromLatin1(text))) << e.what();
    }
  }
}

TEST_F(TextTest, IntToStr) { EXPECT_EQ(IntToStr(-42), QStringLiteral("-42")); }

// The choices a refusal lists: commas between all but the last two.
TEST(ChoiceText, JoinsTheLastTwoWithOr)
{
  // An empty list gives empty text, one word stands alone, and two words are joined only by "or".
  const std::pair<QStringList, const char*> cases[] = {
    {{}, ""},
    {{QStringLiteral("tile")}, "tile"},
    {{QStringLiteral("tile"), QStringLiteral("scale")}, "tile or scale"},
    {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}, "a, b, c or d"},
  };
  for (const auto& [words, text] : cases)
    EXPECT_EQ(ChoiceText(words).toStdString(), text);
}

}  // namespace
