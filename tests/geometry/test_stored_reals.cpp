// Pins where the vector operations round: each case has a result that changes when
// a sum runs in double instead of extended precision, a product is rounded before
// it is added, or a quotient is taken of the unrounded length.

#include "geometry/VecMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// (1 + 2^-30)² = 1 + 2^-29 + 2^-60 needs 61 bits: exact in extended precision, while
// a double (53 bits) or a stored real (40 bits) drops the 2^-60.
constexpr Ext Up30 = 1 + 0x1p-30L;
constexpr Ext Up29 = 1 + 0x1p-29L;
constexpr Ext Tail = 0x1p-60L;

TEST(StoredReals, VecDotSumsInExtendedPrecision)
{
  struct Case {
    const char* name;
    tVector a, b;
  };
  // The square and the product that cancels it, in each pair of places.
  const Case cases[] = {
    {"x and y", Vec(Up30, Up29, 0), Vec(Up30, -1, 5)},
    {"y and z", Vec(7, -Up29, Up30), Vec(0, 1, Up30)},
    {"x and z", Vec(Up30, 0, 1), Vec(Up30, 3, -Up29)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Ext(VecDot(c.a, c.b)), Tail);
    // The same sum in double loses the tail.
    const double inDouble =
      (double(c.a.x) * double(c.b.x) + double(c.a.y) * double(c.b.y)) + double(c.a.z) * double(c.b.z);
    EXPECT_EQ(inDouble, 0.0);
  }
}

TEST(StoredReals, VecLinCombAndVecAlongAddUnroundedProducts)
{
  tVector r;
  VecLinComb(Vec(Up30, 2 * Up30, -Up30), Vec(Up29, 2 * Up29, -Up29), Up30, -1.0L, r);
  EXPECT_EQ(Ext(r.x), Tail);
  EXPECT_EQ(Ext(r.y), 2 * Tail);
  EXPECT_EQ(Ext(r.z), -Tail);
  VecAlong(Vec(Up30, -Up30, 0.5L * Up30), Vec(-Up29, Up29, -0.5L * Up29), Up30, r);
  EXPECT_EQ(Ext(r.x), Tail);
  EXPECT_EQ(Ext(r.y), -Tail);
  EXPECT_EQ(Ext(r.z), 0.5L * Tail);
  // Each product stored first leaves nothing of the tail.
  EXPECT_EQ(Ext(Scalar(Up30 * Up30)) - Up29, 0.0L);
}

// √17 stored loses bits that change the last byte of 1/√17 and 4/√17.
TEST(StoredReals, VecNormalizeDividesByTheStoredLength)
{
  tVector v = Vec(1, 0, 4);
  VecNormalize(v);
  const Scalar length = Sqrt(17.0L);
  EXPECT_EQ(Ext(v.x), Ext(Scalar(1 / Ext(length))));
  EXPECT_EQ(Ext(v.y), 0.0L);
  EXPECT_EQ(Ext(v.z), Ext(Scalar(4 / Ext(length))));
  // By the unrounded length the x component would differ.
  EXPECT_NE(Ext(v.x), Ext(Scalar(1 / Sqrt(17.0L))));
}

}  // namespace

namespace {

// A magnitude below 2^-128 is stored as 0, also where rounding to 40 bits would give
// 2^-128: whether its extended value rounds to a double below 2^-128 (the fast way)
// or exactly onto it (the exact way).
TEST(StoredReals, JustBelowTheSmallestIsZero)
{
  const int belows[] = {1, 2, 20, 39, 40, 41, 52, 53, 54, 60, 63};
  for (const int k : belows) {
    for (const Ext sign : {1.0L, -1.0L}) {
      SCOPED_TRACE(testing::Message() << "2^-128 (1 - 2^-" << k << ") with sign " << double(sign));
      const Scalar s = sign * (Scalar::Smallest - std::ldexp(Scalar::Smallest, -k));
      std::uint8_t bytes[6];
      s.GetBytes(bytes);
      for (const std::uint8_t b : bytes)
        EXPECT_EQ(b, 0);
      EXPECT_EQ(Ext(s), 0.0L);
    }
  }
  // The smallest itself, and a little above it rounded to it, are kept.
  for (const Ext x : {Scalar::Smallest, Scalar::Smallest + std::ldexp(Scalar::Smallest, -60)}) {
    EXPECT_EQ(Ext(Scalar(x)), Scalar::Smallest);
    EXPECT_EQ(Ext(Scalar(-x)), -Scalar::Smallest);
  }
}

}  // namespace
