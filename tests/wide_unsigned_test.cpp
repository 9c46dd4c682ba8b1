// The 128-bit steps against the compiler's own 128-bit arithmetic. In the
// build with PELM_EXTENDED_HALVES this checks the 64-bit halves.
#include "numbers/wide_unsigned.hpp"

#include <gtest/gtest.h>

#include <random>

namespace pelm::numbers::wide {
namespace {

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Reference;  // __extension__: not ISO C++

// The high word is widened before the shift, since shifting a 64-bit value by 64 is undefined.
Reference toReference(U128 a) { return (static_cast<Reference>(a.high) << 64) | a.low; }

TEST(WideUnsigned, MatchesTheCompilersArithmetic) {
  std::mt19937_64 rng(3);
  // Random words, with all-ones, zeros and single bits favoured.
  const auto word = [&]() -> std::uint64_t {
    const std::uint64_t r = rng();
    // The top six bits of r give a shift of 0 to 63, so both special cases stay within the word: a
    // shift of 60 leaves 15 in the first and sets bit 60 alone in the second.
    switch (r % 5) {
      case 0:
        return ~std::uint64_t{0} >> (r >> 58);
      case 1:
        return std::uint64_t{1} << (r >> 58);
      default:
        return rng();
    }
  };
  for (int i = 0; i < 200000; ++i) {
    const U128 a{word(), word()}, b{word(), word()};
    const std::uint64_t x = word(), y = word();
    EXPECT_EQ(toReference(multiply(x, y)), static_cast<Reference>(x) * y);
    bool carry = false;
    const U128 sum = add(a, b, &carry);
    EXPECT_EQ(toReference(sum), toReference(a) + toReference(b));
    // A sum that wrapped past 2^128 is smaller than either operand, which gives the expected carry
    // without a wider type.
    EXPECT_EQ(carry, toReference(sum) < toReference(a));
    // The operands are ordered first so that the subtraction never has to borrow past the high
    // word.
    const U128 larger = toReference(a) >= toReference(b) ? a : b;
    const U128 smaller = toReference(a) >= toReference(b) ? b : a;
    EXPECT_EQ(toReference(subtract(larger, smaller)), toReference(larger) - toReference(smaller));
    // Counts run to 139 because shiftRightJam is also checked at and beyond the full width. The
    // built-in type has no defined shift by 128 or more, so those counts get their expected values
    // separately, and the plain shifts below take the count modulo 128.
    const int count = static_cast<int>(rng() % 140);
    const Reference shifted = count >= 128 ? 0 : toReference(a) >> count;
    const bool lost = count >= 128
                          ? !isZero(a)
                          : (toReference(a) & ((static_cast<Reference>(1) << count) - 1)) != 0;
    // Jamming sets the lowest result bit when a one was shifted out, so an inexact result stays
    // distinguishable from an exact one.
    EXPECT_EQ(toReference(shiftRightJam(a, count)), shifted | (lost ? 1 : 0)) << count;
    EXPECT_EQ(toReference(shiftRight(a, count % 128)), toReference(a) >> (count % 128));
    EXPECT_EQ(toReference(shiftLeft(a, count % 128)), toReference(a) << (count % 128));
    if (!isZero(a)) {
      const int zeros = countLeadingZeros(a);
      // Shifting by 127 - zeros brings the highest set bit down to bit 0. The result is 1 only if
      // the count is exact: too small a count gives 0, too large a count more than 1.
      EXPECT_TRUE((toReference(a) >> (127 - zeros)) == 1);
    }
    // The divisor has its top bit set and the numerator's high word is reduced below it, which
    // guarantees a quotient that fits 64 bits.
    const std::uint64_t divisor = y | (std::uint64_t{1} << 63);
    const U128 numerator{a.high % divisor, a.low};
    std::uint64_t remainder = 0;
    const std::uint64_t quotient = divide(numerator, divisor, &remainder);
    EXPECT_EQ(quotient, static_cast<std::uint64_t>(toReference(numerator) / divisor));
    EXPECT_EQ(remainder, static_cast<std::uint64_t>(toReference(numerator) % divisor));
    if (::testing::Test::HasFailure()) return;
  }
}
#endif

TEST(WideUnsigned, HeaderExamples) {
  EXPECT_TRUE(multiply(std::uint64_t{1} << 63, 6) == (U128{3, 0}));
  // Starts nonzero so that the check for 0 proves divide stored the remainder.
  std::uint64_t r = 1;
  EXPECT_EQ(divide(U128{1, 0}, std::uint64_t{1} << 63, &r), 2u);
  EXPECT_EQ(r, 0u);
  EXPECT_TRUE(shiftRightJam(U128{0, 9}, 2) == (U128{0, 3}));
  EXPECT_TRUE(shiftRightJam(U128{0, 8}, 2) == (U128{0, 2}));
  EXPECT_TRUE(shiftRight(U128{1, 9}, 2) == (U128{0, (std::uint64_t{1} << 62) + 2}));
}

}  // namespace
}  // namespace pelm::numbers::wide
