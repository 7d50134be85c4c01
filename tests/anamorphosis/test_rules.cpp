// The rule an anamorphosis's refractive index follows, one table of cases: the set-up
// dialog and the scene loader both ask it, so they cannot disagree.

#include "anamorphosis/Rules.h"

#include <gtest/gtest.h>

namespace {

TEST(AnamorphRules, RefractiveIndexLiesBetweenOneOver1024And1024)
{
  const struct {
    Ext index;
    IndexFault fault;
  } cases[] = {
    {1.33L, IndexFault::None},      {1024, IndexFault::None},          {1.0L / 1024, IndexFault::None},
    {1500, IndexFault::OutOfRange}, {1024.5L, IndexFault::OutOfRange}, {1.0L / 2048, IndexFault::OutOfRange},
    {0, IndexFault::NotPositive},   {-1.5L, IndexFault::NotPositive},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckRefractiveIndex(c.index), c.fault) << double(c.index);
}

TEST(AnamorphRules, FaultTextsNameTheIndexAsWritten)
{
  EXPECT_EQ(IndexFaultText(IndexFault::OutOfRange, QStringLiteral(" 1500 ")),
            QStringLiteral("The refractive index must lie between 0.0009765625 and 1024, not 1500."));
  EXPECT_EQ(IndexFaultText(IndexFault::NotPositive, QStringLiteral("-2")),
            QStringLiteral("The refractive index must be greater than 0, not -2."));
  EXPECT_TRUE(IndexFaultText(IndexFault::None, QStringLiteral("1.5")).isEmpty());
}

}  // namespace
