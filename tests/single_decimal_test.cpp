// The few-step conversion of a binary32 against the formatter's step loop:
// wherever it answers, its digits must be the loop's, bit for bit.
// PELM_EXHAUSTIVE=1 walks every positive finite single (minutes); by default
// a stride through all of them plus the values around each power of two.
#include "numbers/single_decimal.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>

#include "numbers/decimal_conversion.hpp"

namespace pelm::numbers {
namespace {

struct Tally {
  std::uint64_t checked = 0;
  std::uint64_t answered = 0;
};

void expectSameAsLoop(std::uint32_t bits, Tally& tally) {
  std::uint64_t fast = 0;
  int fastExponent = 0;
  ++tally.checked;
  if (!singleToDecimal(bits, fast, fastExponent)) return;
  ++tally.answered;
  std::uint64_t slow = 0;
  int slowExponent = 0;
  toDecimal(static_cast<double>(std::bit_cast<float>(bits & 0x7FFFFFFFU)), slow, slowExponent);
  ASSERT_EQ(fast, slow) << std::hex << "bits " << bits;
  ASSERT_EQ(fastExponent, slowExponent) << std::hex << "bits " << bits;
}

TEST(SingleDecimal, HeaderExamples) {
  std::uint64_t s = 0;
  int e = 0;
  ASSERT_TRUE(singleToDecimal(std::bit_cast<std::uint32_t>(0.125f), s, e));
  EXPECT_EQ(s, 1250000000000000U);
  EXPECT_EQ(e, -16);
  ASSERT_TRUE(singleToDecimal(std::bit_cast<std::uint32_t>(1.0f), s, e));
  EXPECT_EQ(s, 1000000000000000U);
  EXPECT_EQ(e, -15);
  // Zero, infinity and NaN are not its to answer; nor what lies beyond 2^53.
  EXPECT_FALSE(singleToDecimal(0, s, e));
  EXPECT_FALSE(singleToDecimal(0x7F800000U, s, e));
  EXPECT_FALSE(singleToDecimal(0x7FC00000U, s, e));
  EXPECT_FALSE(singleToDecimal(std::bit_cast<std::uint32_t>(1e20f), s, e));
}

TEST(SingleDecimal, AgreesWithTheStepLoop) {
  Tally tally;
  if (std::getenv("PELM_EXHAUSTIVE") != nullptr) {
    for (std::uint32_t bits = 1; bits < 0x7F800000U; ++bits) {
      expectSameAsLoop(bits, tally);
      if (::testing::Test::HasFatalFailure()) return;
    }
  } else {
    // A prime stride meets every exponent and many fraction patterns.
    for (std::uint32_t bits = 1; bits < 0x7F800000U; bits += 997) {
      expectSameAsLoop(bits, tally);
      if (::testing::Test::HasFatalFailure()) return;
    }
    // Around every power of two, and the values a result is typically made of.
    for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
      for (std::uint32_t low = 0; low < 64; ++low) {
        expectSameAsLoop((exponent << 23) | low, tally);
        expectSameAsLoop((exponent << 23) | (0x7FFFFFU - low), tally);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
  // It answers for nearly every value from about 1e-9 to 2^53, which is
  // close to a third of all bit patterns.
  EXPECT_GT(tally.answered * 4, tally.checked) << tally.answered << " of " << tally.checked;
}

TEST(SingleDecimal, AnswersForTypicalResults) {
  // Corrected values as the entry loop shows them: 1e-3 to 1e4.
  int answered = 0;
  int total = 0;
  for (float v = 0.001f; v < 10000.0f; v *= 1.0007f) {
    std::uint64_t s = 0;
    int e = 0;
    ++total;
    if (singleToDecimal(std::bit_cast<std::uint32_t>(v), s, e)) ++answered;
  }
  EXPECT_GT(answered * 100, total * 95) << answered << " of " << total;
}

}  // namespace
}  // namespace pelm::numbers
