/*
 * Checks the six-byte stored real and the checked arithmetic and vector helpers built on it, by
 * exact comparison rather than tolerance wherever a result is fixed. Stored values are compared
 * either through their bytes, printed as hex so a failure shows which byte differs, or through the
 * extended value they read back as. Range and division faults are expected as the Errors header's
 * exception types, and no test depends on another's state.
 */
#include "geometry/VecMath.h"
#include "platform/Errors.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

namespace {

std::array<std::uint8_t, 6> Bytes(Scalar s)
{
  std::array<std::uint8_t, 6> b{};
  s.GetBytes(b.data());
  return b;
}

std::string Hex(const std::array<std::uint8_t, 6>& b)
{
  char buf[32];
  // Gives lowercase two-digit hex separated by single spaces, seventeen characters in all, the
  // same shape as the expected strings in StoresTheSixBytes; the 32-byte buffer leaves room to
  // spare.
  std::snprintf(buf, sizeof buf, "%02x %02x %02x %02x %02x %02x", b[0], b[1], b[2], b[3], b[4], b[5]);
  return buf;
}

struct BytesCase {
  const char* name;
  Ext value;
  const char* bytes;
};

TEST(Scalar, StoresTheSixBytes)
{
  const BytesCase cases[] = {
    {"zero", 0.0L, "00 00 00 00 00 00"},
    {"one", 1.0L, "81 00 00 00 00 00"},
    {"minus one", -1.0L, "81 00 00 00 00 80"},
    {"half", 0.5L, "80 00 00 00 00 00"},
    {"twenty", 20.0L, "85 00 00 00 00 20"},
    {"1.33", 1.33L, "81 d7 a3 70 3d 2a"},
    {"negative zero", -0.0L, "00 00 00 00 00 00"},
    {"smallest", 0x1p-128L, "01 00 00 00 00 00"},
    {"below smallest", 0x1p-129L, "00 00 00 00 00 00"},
    {"just below smallest", 0x1p-128L * (1 - 0x1p-50L), "00 00 00 00 00 00"},
    {"largest", (2 - 0x1p-39L) * 0x1p126L, "ff ff ff ff ff 7f"},
    // 1 + 2^-40 is exactly halfway between two stored values: away from zero.
    {"tie up", 1 + 0x1p-40L, "81 01 00 00 00 00"},
    {"tie down negative", -(1 + 0x1p-40L), "81 01 00 00 00 80"},
    {"below tie", 1 + 0x1p-40L - 0x1p-62L, "81 00 00 00 00 00"},
    {"carry into exponent", 2 - 0x1p-41L, "82 00 00 00 00 00"},
  };
  for (const BytesCase& c : cases)
    EXPECT_EQ(Hex(Bytes(Scalar(c.value))), c.bytes) << c.name;
}

TEST(Scalar, ReadsBackWhatTheBytesMean)
{
  EXPECT_EQ(Ext(Scalar(20.0L)), 20.0L);
  EXPECT_EQ(Ext(Scalar(-0.5L)), -0.5L);
  // 1 + 2^-40 lies halfway between two stored values and reads back as the upper one, 1 + 2^-39.
  EXPECT_EQ(Ext(Scalar(1 + 0x1p-40L)), 1 + 0x1p-39L);
  // Exponent 0 means zero whatever the other bytes hold.
  const std::uint8_t junk[6] = {0, 0xff, 0xff, 0xff, 0xff, 0xff};
  EXPECT_EQ(Ext(Scalar::FromBytes(junk)), 0.0L);
}

TEST(Scalar, OverflowAndNonFiniteValuesRaise)
{
  // Each value is at or beyond 2^127, or rounds up to it: the third carries past the largest
  // stored value just as the carry case above carries into the exponent. The rest are far out of
  // range or not finite.
  const Ext bad[] = {0x1p127L, -0x1p127L, (2 - 0x1p-41L) * 0x1p126L, 1e300L, INFINITY, -INFINITY, NAN};
  for (Ext v : bad) {
    Scalar s = 3.0L;
    EXPECT_THROW(s = v, EOverflow) << double(v);
    EXPECT_EQ(Ext(s), 3.0L) << "a failed store leaves the old value";
  }
}

TEST(Scalar, FloatToStrShowsTheStoredValue)
{
  EXPECT_EQ(FloatToStr(Scalar(0.1L)), QStringLiteral("0.100000000000023"));
  EXPECT_EQ(FloatToStr(Scalar(1.33L)), QStringLiteral("1.32999999999993"));
}

// Fifteen significant digits carry every stored value through text and back.
TEST(Scalar, EveryValueSurvivesTextRoundTrip)
{
  // A fixed seed keeps the 100000 random byte patterns the same on every run, so any failure can
  // be reproduced.
  std::mt19937_64 rng(20261216);
  for (int i = 0; i < 100000; ++i) {
    std::uint8_t b[6];
    const std::uint64_t r = rng();
    std::memcpy(b, &r, 6);
    // A zero first byte reads as zero whatever the other bytes hold, so those bytes could not come
    // back unchanged through text.
    if (b[0] == 0)
      continue;
    const Scalar s = Scalar::FromBytes(b);
    const QString text = FloatToStr(s);
    const Scalar back = StrToFloat(text);
    ASSERT_EQ(Hex(Bytes(back)), Hex(Bytes(s))) << text.toStdString();
  }
}

TEST(CheckedArithmetic, FaultsAreErrors)
{
  // 0/0 is an invalid operation, while a nonzero value over zero is a zero divide for either sign.
  // A square root of any negative, however small, is invalid, and a quotient beyond the extended
  // range overflows.
  EXPECT_THROW(Div(0.0L, 0.0L), EInvalidOp);
  EXPECT_THROW(Div(1.0L, 0.0L), EZeroDivide);
  EXPECT_THROW(Div(-1.0L, 0.0L), EZeroDivide);
  EXPECT_THROW(Sqrt(-1e-30L), EInvalidOp);
  EXPECT_THROW(Div(1e4000L, 1e-4000L), EOverflow);
  EXPECT_EQ(Div(1.0L, 4.0L), 0.25L);
  EXPECT_EQ(Sqrt(0.0L), 0.0L);
}

TEST(Round, HalvesGoToTheEvenNeighbour)
{
  // Ties go to the even integer, so 0.5 gives 0 and -2.5 gives -2, while 2.4999 stays below the
  // tie.
  const std::pair<Ext, long long> cases[] = {{2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {0.5L, 0}, {1.5L, 2}, {2.4999L, 2}};
  for (auto [x, r] : cases)
    EXPECT_EQ(Round(x), r) << double(x);
  // A value beyond the integer result's range raises instead of wrapping; Trunc cuts toward zero.
  EXPECT_THROW(Round(1e30L), EInvalidOp);
  EXPECT_EQ(Trunc(-2.7L), -2);
}

void ExpectVec(const tVector& v, Ext x, Ext y, Ext z, const char* what)
{
  EXPECT_EQ(Ext(v.x), x) << what;
  EXPECT_EQ(Ext(v.y), y) << what;
  EXPECT_EQ(Ext(v.z), z) << what;
}

TEST(Vectors, Operations)
{
  EXPECT_EQ(Ext(VecLength(Vec(3, 4, 0))), 5.0L);
  EXPECT_EQ(Ext(VecLength(NullVec)), 0.0L);
  EXPECT_EQ(Ext(VecDot(Vec(1, 2, 3), Vec(4, -5, 6))), 12.0L);
  tVector r;
  VecCross(XVec, YVec, r);
  ExpectVec(r, 0, 0, 1, "X x Y");
  VecCross(YVec, XVec, r);
  ExpectVec(r, 0, 0, -1, "Y x X");
  // The expected point is 2·(1,2,3) + (10,0,0): the ray's first vector is scaled by the parameter
  // and its second is added.
  RayPoint(tRay{Vec(1, 2, 3), Vec(10, 0, 0)}, 2.0L, r);
  ExpectVec(r, 12, 4, 6, "RayPoint");
  // With t = 0 only the second vector remains, as r = t·a + b gives.
  VecAlong(Vec(1, 2, 3), Vec(7, 8, 9), 0.0L, r);
  ExpectVec(r, 7, 8, 9, "VecAlong t=0");
  VecLinComb(Vec(1, 0, 2), Vec(0, 3, 1), 2.0L, -1.0L, r);
  ExpectVec(r, 2, -3, 3, "VecLinComb");
  tVector n = Vec(0, 0, 2);
  VecNormalize(n);
  ExpectVec(n, 0, 0, 1, "normalise (0,0,2)");
  n = Vec(1, 1, 1);
  VecNormalize(n);
  EXPECT_EQ(Ext(n.x), Ext(n.y));
  EXPECT_EQ(Ext(n.y), Ext(n.z));
  EXPECT_NEAR(double(n.x), 0.57735026919, 1e-11);
  EXPECT_EQ(Ext(n.x), Ext(Scalar(Div(1.0L, Scalar(Sqrt(3.0L))))));
  tVector z = NullVec;
  EXPECT_THROW(VecNormalize(z), EInvalidOp);
  tVector s = Vec(1, -2, 3);
  VecScale(s, -2.0L);
  ExpectVec(s, -2, 4, -6, "VecScale");
}

TEST(Vectors, OutputsMayAliasInputs)
{
  const tVector a0 = Vec(1.25L, -3, 0.1L), b0 = Vec(0.3L, 2, -7);
  tVector sep;
  tVector a = a0;
  VecAdd(a0, b0, sep);
  VecAdd(a, b0, a);
  EXPECT_TRUE(a == sep) << "VecAdd(a, b, a)";
  tVector b = b0;
  VecSub(a0, b0, sep);
  VecSub(a0, b, b);
  EXPECT_TRUE(b == sep) << "VecSub(a, b, b)";
  a = a0;
  VecCross(a0, b0, sep);
  VecCross(a, b0, a);
  EXPECT_TRUE(a == sep) << "VecCross(a, b, a)";
  a = a0;
  VecLinComb(a0, b0, 0.5L, 2.0L, sep);
  VecLinComb(a, b0, 0.5L, 2.0L, a);
  EXPECT_TRUE(a == sep) << "VecLinComb(a, b, s, t, a)";
}

TEST(Vectors, ResultsBeyondTheRangeRaise)
{
  tVector r;
  // Both 2e38 and √2·1.5e38 ≈ 2.1e38 exceed the largest stored value, about 1.7e38, so the length
  // raises even though each component fits.
  EXPECT_THROW(VecAdd(Vec(1e38L, 0, 0), Vec(1e38L, 0, 0), r), EOverflow);
  EXPECT_THROW(VecLength(Vec(1.5e38L, 1.5e38L, 0)), EOverflow);
}

}  // namespace
