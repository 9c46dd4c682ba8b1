/*
 * Checks the loss ratio, the two corrections and the choice of display mask against fixed binary32
 * results, by bit pattern where the last bit matters. In a worked entry the three inputs pass
 * isUsable, lossRatio turns them into one x, corrected applies that x to perm and to cond, and
 * displayMask picks a mask from each corrected value. The fixture sets extended precision before
 * each of its tests, because some expected bits depend on it. Other tests cover the mask limits
 * and infinite, NaN and very small values.
 */
#include "correction/ground_correction.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "app/startup.hpp"

namespace pelm::correction {
namespace {

struct WorkedEntry {
  float perm, cond, freq;
  std::uint32_t x, correctedPerm, correctedCond;  // binary32 bit patterns
  const char* permMask;
  const char* condMask;
};

// The worked entries, results as bit patterns: 0.599170148, 11.037488, 3.67916274...
const WorkedEntry kWorked[] = {
    {15, 5, 10, 0x3F196337, 0x4130998D, 0x406B7767, "## ", "#.# "},
    {4, 1, 1, 0x408FCD03, 0x3E414316, 0x3D414316, "#.## ", "#.## "},
    {3, 0.1f, 100, 0x3BC45609, 0x403FFE3C, 0x3DCCCAEB, "#.# ", "#.## "},
    {2000, 1, 1, 0x3C134086, 0x44F9FAD5, 0x3F7FFAB5, "### ", "#.# "},
    {1, 1000, 0.01f, 0x49DB6C33, 0x2AAE3B4B, 0x2FAA25E8, "#.## ", "#.## "},
};

// Comparing patterns tells +0 from -0 and lets a NaN be checked, neither of which == on floats can
// do.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

class GroundCorrection : public ::testing::Test {
 protected:
  // Runs before each test body, so no test relies on an earlier one having set the control word.
  void SetUp() override { app::setExtendedPrecision(); }
};

TEST_F(GroundCorrection, WorkedEntriesMatchToTheBit) {
  for (const auto& e : kWorked) {
    SCOPED_TRACE(::testing::Message() << e.perm << ", " << e.cond << ", " << e.freq);
    ASSERT_TRUE(isUsable(e.perm, e.cond, e.freq));
    // Kept as a float, so both corrections start from the same x already rounded to binary32.
    const float x = lossRatio(e.perm, e.cond, e.freq);
    EXPECT_EQ(bits(x), e.x);
    const float perm = corrected(e.perm, x);
    const float cond = corrected(e.cond, x);
    EXPECT_EQ(bits(perm), e.correctedPerm);
    EXPECT_EQ(bits(cond), e.correctedCond);
    EXPECT_EQ(displayMask(perm), e.permMask);
    // The mask follows the corrected value, not the typed one: in the second entry 4 is corrected
    // to 0.188732475 and takes "#.## ".
    EXPECT_EQ(displayMask(cond), e.condMask);
  }
}

TEST_F(GroundCorrection, WorkedEntriesShowTheirNineDigitValues) {
  // The same entries as printed to nine significant digits, so the bit
  // patterns above are the values a reader of the table would expect.
  const float x = lossRatio(15, 5, 10);
  // EXPECT_FLOAT_EQ accepts a difference of up to four units in the last place; the exact bits are
  // pinned by the test above.
  EXPECT_FLOAT_EQ(x, 0.599170148f);
  EXPECT_FLOAT_EQ(corrected(15, x), 11.037488f);
  EXPECT_FLOAT_EQ(corrected(5, x), 3.67916274f);
  EXPECT_FLOAT_EQ(corrected(1000, lossRatio(1, 1000, 0.01f)), 3.09497539e-10f);
}

TEST_F(GroundCorrection, ExtendedPrecisionDecidesTheLastBit) {
  // Typed entries whose binary32 results differ by one unit in the last place
  // when a step is done in double precision instead (the loss ratio in the
  // first entry, a correction in the others).
  struct Case {
    float perm, cond, freq;
    std::uint32_t x, correctedPerm, correctedCond;
  };
  const Case cases[] = {
      {20.04f, 567.88f, 966.88f, 0x3F06DD4F, 0x417AFBD1, 0x43DE41A5},
      {43.149f, 984.05f, 510.91f, 0x3F4D67F8, 0x41D1FF43, 0x4415A951},
      {71.677f, 559.28f, 863.85f, 0x3E26420B, 0x428BAC0D, 0x44083A96},
      {62.991f, 956.14f, 39.04f, 0x40DFA482, 0x3FA1C32E, 0x41997641},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.perm << " " << c.cond << " " << c.freq);
    const float x = lossRatio(c.perm, c.cond, c.freq);
    // Checked before the corrections, so a failure here tells a slip in the ratio from one in a
    // correction.
    EXPECT_EQ(bits(x), c.x);
    EXPECT_EQ(bits(corrected(c.perm, x)), c.correctedPerm);
    EXPECT_EQ(bits(corrected(c.cond, x)), c.correctedCond);
  }
}

TEST_F(GroundCorrection, UsableOnlyWhenAllThreeArePositive) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(isUsable(1, 1, 1));
  // Infinity counts as positive, which is why its results need a test of their own below.
  EXPECT_TRUE(isUsable(inf, 1, 1));
  EXPECT_FALSE(isUsable(0, 5, 10));
  EXPECT_FALSE(isUsable(15, 0, 10));
  EXPECT_FALSE(isUsable(15, 5, 0));
  EXPECT_FALSE(isUsable(-15, 5, 10));
  // Negative zero compares equal to zero, so it is not positive either.
  EXPECT_FALSE(isUsable(-0.0f, 5, 10));
  EXPECT_FALSE(isUsable(nan, 5, 10));
  EXPECT_FALSE(isUsable(15, -inf, 10));
}

TEST_F(GroundCorrection, MaskLimitsAreExactBinary64Comparisons) {
  // The single nearest 0.995 lies above the double 0.995.
  EXPECT_EQ(displayMask(0.995f), "#.# ");
  EXPECT_EQ(displayMask(std::nextafter(0.995f, 0.0f)), "#.## ");
  EXPECT_EQ(displayMask(0.994999f), "#.## ");
  EXPECT_EQ(displayMask(9.949f), "#.# ");
  EXPECT_EQ(displayMask(9.95f), "#.# ");  // 9.9499998... is below 9.95
  // One binary32 step up from 9.9499998 crosses the double 9.95, so neighbouring singles take
  // different masks.
  EXPECT_EQ(displayMask(std::nextafter(9.95f, 10.0f)), "## ");
  EXPECT_EQ(displayMask(std::nextafter(99.5f, 0.0f)), "## ");
  // 99.5 is exact in binary, so this shows that the limit itself belongs to the wider mask.
  EXPECT_EQ(displayMask(99.5f), "### ");
  EXPECT_EQ(displayMask(std::numeric_limits<float>::infinity()), "### ");
  // NaN is below no limit, so it ends with the widest mask, as infinity does.
  EXPECT_EQ(displayMask(std::numeric_limits<float>::quiet_NaN()), "### ");
  EXPECT_EQ(displayMask(0.0f), "#.## ");
}

TEST_F(GroundCorrection, InfiniteFieldsFollowIeeeArithmetic) {
  const float inf = std::numeric_limits<float>::infinity();
  float x = lossRatio(inf, 5, 10);
  // The pattern must be that of +0; the corrections then divide by 1 and return their input.
  EXPECT_EQ(bits(x), 0u);
  EXPECT_EQ(corrected(inf, x), inf);
  EXPECT_EQ(corrected(5, x), 5.0f);

  x = lossRatio(15, inf, 10);
  EXPECT_EQ(x, inf);
  EXPECT_EQ(bits(corrected(15, x)), 0u);
  // Infinity over infinity: the negative quiet NaN of an invalid operation.
  EXPECT_EQ(bits(corrected(inf, x)), 0xFFC00000u);

  x = lossRatio(15, 5, inf);
  EXPECT_EQ(bits(x), 0u);
  EXPECT_EQ(corrected(15, x), 15.0f);
}

TEST_F(GroundCorrection, TinyLossRatioLeavesValuesUnchanged) {
  const float x = lossRatio(80, 0.01f, 1000);  // about 2.2e-6: x*x + 1 is 1 in binary32 terms
  // The square is about 5e-12, far less than half a binary32 step at 1, so the input comes back
  // unchanged.
  EXPECT_EQ(corrected(80, x), 80.0f);
  EXPECT_EQ(corrected(0.01f, x), 0.01f);
}

TEST_F(GroundCorrection, CorrectedNeverExceedsInput) {
  for (float perm = 1; perm <= 80; perm += 7.25f) {
    for (float cond = 0.01f; cond <= 1000; cond *= 3.7f) {
      const float x = lossRatio(perm, cond, 3.5f);
      // Less or equal, because a tiny ratio returns the input itself.
      EXPECT_LE(corrected(perm, x), perm);
      EXPECT_LE(corrected(cond, x), cond);
    }
  }
}

TEST(Startup, SetsExtendedPrecisionAndRoundToNearest) {
  app::setExtendedPrecision();
#if defined(__i386__) || defined(__x86_64__)
  // Bits 8 and 9 set select the 64-bit significand, and bits 10 and 11 clear select rounding to
  // nearest, hence 0x0300 under the mask 0x0F00.
  EXPECT_EQ(app::readFpuControlWord() & 0x0F00u, 0x0300u);
#else
  GTEST_SKIP() << "no x87 unit on this target";
#endif
}

}  // namespace
}  // namespace pelm::correction
