#include "correction/extended_real.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "tests/support/x87_reference.hpp"

namespace pelm::correction {
namespace {

using test_support::Encoding;
using test_support::encodingOf;
using test_support::kHaveX87;

// An operand as the correction gets them: a binary32 or a binary64 bit
// pattern, widened.
struct Operand {
  bool isDouble;
  std::uint64_t bits;
};
constexpr Operand S(std::uint32_t bits) { return {false, bits}; }
constexpr Operand D(std::uint64_t bits) { return {true, bits}; }

ExtendedReal soft(Operand o) {
  return o.isDouble ? ExtendedReal(std::bit_cast<double>(o.bits))
                    : ExtendedReal(std::bit_cast<float>(static_cast<std::uint32_t>(o.bits)));
}
// volatile: computed by the unit at run time, never folded by the compiler.
long double hard(Operand o) {
  volatile long double v =
      o.isDouble
          ? static_cast<long double>(std::bit_cast<double>(o.bits))
          : static_cast<long double>(std::bit_cast<float>(static_cast<std::uint32_t>(o.bits)));
  return v;
}

template <class Real>
Real apply(char op, Real a, Real b) {
  switch (op) {
    case '*':
      return a * b;
    case '/':
      return a / b;
    default:
      return a + b;
  }
}

class ExtendedRealTest : public ::testing::Test {
 protected:
  void SetUp() override { test_support::setX87Precision(); }
};

TEST_F(ExtendedRealTest, WidensExactlyAndQuietensSignallingNaNs) {
  struct Case {
    Operand in;
    Encoding out;
  };
  const Case cases[] = {
      {S(0x3F800000), {0x3FFF, 0x8000000000000000}},          // 1
      {S(0x3DCCCCCD), {0x3FFB, 0xCCCCCD0000000000}},          // 0.1f
      {S(0x80000000), {0x8000, 0}},                           // -0
      {S(0x00000001), {0x3F6A, 0x8000000000000000}},          // 2^-149, normal here
      {S(0x00400001), {0x3F80, 0x8000020000000000}},          // a subnormal with two bits
      {S(0x7F800000), {0x7FFF, 0x8000000000000000}},          // +infinity
      {S(0xFF800000), {0xFFFF, 0x8000000000000000}},          // -infinity
      {S(0x7FC00001), {0x7FFF, 0xC000010000000000}},          // quiet NaN, payload kept
      {S(0x7F800001), {0x7FFF, 0xC000010000000000}},          // signalling NaN comes out quiet
      {S(0xFFA00000), {0xFFFF, 0xE000000000000000}},          // negative signalling NaN
      {D(0x3F50624DD2F1A9FC), {0x3FF5, 0x83126E978D4FE000}},  // 0.001
      {D(0x0000000000000001), {0x3BCD, 0x8000000000000000}},  // 2^-1074
      {D(0x7FF0000000000001), {0x7FFF, 0xC000000000000800}},  // signalling NaN
      {D(0xFFF8000000000001), {0xFFFF, 0xC000000000000800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.in.bits);
    EXPECT_EQ(encodingOf(soft(c.in)), c.out);
    if constexpr (kHaveX87) {
      EXPECT_EQ(encodingOf(hard(c.in)), c.out);
    }
  }
}

struct OperationCase {
  char op;
  Operand a, b;
  Encoding result;
  const char* what;
};

// Invalid operations, infinities, signed zeros and the NaN a NaN operand
// passes on. Results recorded from the x87 unit.
const OperationCase kSpecialCases[] = {
    {'/', S(0x7F800000), S(0x7F800000), {0xFFFF, 0xC000000000000000}, "inf / inf: indefinite"},
    {'*', S(0x00000000), S(0x7F800000), {0xFFFF, 0xC000000000000000}, "0 * inf"},
    {'*', S(0xFF800000), S(0x80000000), {0xFFFF, 0xC000000000000000}, "-inf * -0"},
    {'/', S(0x00000000), S(0x80000000), {0xFFFF, 0xC000000000000000}, "0 / -0"},
    {'+', S(0x7F800000), S(0xFF800000), {0xFFFF, 0xC000000000000000}, "inf + -inf"},
    {'+', S(0x7F800000), S(0x7F800000), {0x7FFF, 0x8000000000000000}, "inf + inf"},
    {'/', S(0xBF800000), S(0x00000000), {0xFFFF, 0x8000000000000000}, "-1 / 0"},
    {'/', S(0x3F800000), S(0xFF800000), {0x8000, 0}, "1 / -inf"},
    {'/', S(0x7F800000), S(0x00000000), {0x7FFF, 0x8000000000000000}, "inf / 0"},
    {'*', S(0x80000000), S(0x3F800000), {0x8000, 0}, "-0 * 1"},
    {'+', S(0x80000000), S(0x80000000), {0x8000, 0}, "-0 + -0"},
    {'+', S(0x80000000), S(0x00000000), {0x0000, 0}, "-0 + 0"},
    {'+', S(0x3F800000), S(0xBF800000), {0x0000, 0}, "1 + -1: +0"},
    {'+', S(0x80000000), S(0x00000001), {0x3F6A, 0x8000000000000000}, "-0 + tiny"},
    {'+', S(0x3F800000), S(0xFFC00001), {0xFFFF, 0xC000010000000000}, "1 + NaN"},
    {'*', S(0xFFC00001), S(0x00000000), {0xFFFF, 0xC000010000000000}, "NaN * 0"},
    {'/', S(0x7F800000), S(0xFFC00001), {0xFFFF, 0xC000010000000000}, "inf / NaN"},
    {'/', S(0x7F800001), S(0x3F800000), {0x7FFF, 0xC000010000000000}, "sNaN / 1"},
    {'*', S(0x7FC00001), S(0xFFC00001), {0x7FFF, 0xC000010000000000}, "equal NaNs: +"},
    {'*', S(0xFFC00001), S(0x7FC00001), {0x7FFF, 0xC000010000000000}, "equal NaNs: + (swapped)"},
    {'+', S(0xFFC00001), S(0x7FC00001), {0x7FFF, 0xC000010000000000}, "equal NaNs, add"},
    {'/', S(0xFFC00001), S(0x7FC00001), {0x7FFF, 0xC000010000000000}, "equal NaNs, divide"},
    {'*', S(0x7FC00001), S(0xFFC00002), {0xFFFF, 0xC000020000000000}, "larger significand"},
    {'*', S(0xFFC00002), S(0x7FC00001), {0xFFFF, 0xC000020000000000}, "larger first"},
    {'+', S(0xFFC00001), S(0x7FC00002), {0x7FFF, 0xC000020000000000}, "larger second, add"},
    {'/', S(0x7FC00002), S(0xFFC00001), {0x7FFF, 0xC000020000000000}, "larger, divide"},
    {'*',
     D(0xFFF8000000000001),
     S(0x7FC00001),
     {0x7FFF, 0xC000010000000000},
     "double's payload below the single's"},
    {'/',
     S(0x7F800001),
     D(0xFFF8000000000001),
     {0x7FFF, 0xC000010000000000},
     "widened sNaN is quiet"},
    {'/', S(0x3F800000), S(0x40400000), {0x3FFD, 0xAAAAAAAAAAAAAAAB}, "1 / 3"},
    {'*', S(0x3DCCCCCD), D(0x4008000000000000), {0x3FFD, 0x999999C000000000}, "0.1f * 3"},
};

TEST_F(ExtendedRealTest, SpecialValuesFollowTheX87Rules) {
  for (const OperationCase& c : kSpecialCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(encodingOf(apply(c.op, soft(c.a), soft(c.b))), c.result);
    if constexpr (kHaveX87) {
      EXPECT_EQ(encodingOf(apply(c.op, hard(c.a), hard(c.b))), c.result);
    }
  }
}

TEST_F(ExtendedRealTest, RoundsToSingleOnceToNearestEven) {
  // Built from exact sums: 1 + 2^-24 is the midpoint between 1 and the next
  // single; ties go to the even neighbour.
  const ExtendedReal one(1.0f);
  const ExtendedReal halfUlp(0x1p-24);
  const ExtendedReal tiny(0x1p-63);
  struct Case {
    ExtendedReal value;
    std::uint32_t single;
    const char* what;
  };
  const Case cases[] = {
      {one + halfUlp, 0x3F800000, "tie to even: down"},
      {ExtendedReal(0x1.000002p0f) + halfUlp, 0x3F800002, "tie to even: up"},
      {one + halfUlp + tiny, 0x3F800001, "just above the tie"},
      {ExtendedReal(0x1.fffffep127f) + ExtendedReal(0x1p103), 0x7F800000,
       "max + half ulp: infinity"},
      {ExtendedReal(0x1.fffffep127f) + ExtendedReal(0x1p102), 0x7F7FFFFF, "max + quarter ulp"},
      {ExtendedReal(0x1p-150) * ExtendedReal(1.0f), 0x00000000, "half the least subnormal: 0"},
      {ExtendedReal(0x1p-150) + ExtendedReal(0x1p-200), 0x00000001, "a little more: least"},
      {ExtendedReal(0x1.8p-149) * one, 0x00000002, "1.5 least subnormals: tie to 2"},
      {ExtendedReal(0x1.fffffcp-127) + ExtendedReal(0x1p-150), 0x00800000,
       "largest subnormal + half: smallest normal"},
      {ExtendedReal(0x1p200) * ExtendedReal(0x1p-400), 0x00000000, "far below"},
      {ExtendedReal(-0x1p200) * ExtendedReal(0x1p200), 0xFF800000, "far above"},
      {ExtendedReal(std::bit_cast<double>(0x7FF8000000000ABCull)), 0x7FC00000,
       "NaN: low payload bits dropped, still quiet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(c.value.toFloat()), c.single);
  }
  EXPECT_EQ(std::bit_cast<std::uint32_t>((ExtendedReal(1.0f) / ExtendedReal(3.0f)).toFloat()),
            0x3EAAAAABu);
}

// Products of binary64 extremes reach the ends of the 15-bit exponent:
// denormal results, zeros and infinities of the extended format itself.
TEST_F(ExtendedRealTest, ExtremeExponentsUnderflowGraduallyAndOverflow) {
  const double smallest = std::bit_cast<double>(std::uint64_t{1});  // 2^-1074
  ExtendedReal soft(smallest);
  volatile long double atRunTime = smallest;  // not folded by the compiler
  long double hard = atRunTime;
  // 2^-1074 to the 15th power is 2^-16110; further factors of 2^-100 step
  // through the denormals (below 2^-16382) to zero.
  for (int i = 1; i < 15; ++i) {
    soft = soft * ExtendedReal(smallest);
    hard = hard * atRunTime;
  }
  EXPECT_EQ(encodingOf(soft), (Encoding{0x0111, 0x8000000000000000}));  // 2^-16110
  // Three steps of about 2^-100 go below 2^-16382, where the results are
  // denormals with fewer significant bits, rounded at their last one.
  const double step = 0x1.8000000000001p-100;
  for (int i = 0; i < 3; ++i) {
    soft = soft * ExtendedReal(step);
    hard = hard * static_cast<long double>(step);
    if constexpr (kHaveX87) {
      EXPECT_EQ(encodingOf(soft), encodingOf(hard)) << "step " << i;
    }
  }
  EXPECT_EQ(encodingOf(soft), (Encoding{0, 0x0000001B00000000}));
  const ExtendedReal up = soft / ExtendedReal(0x1p-200);  // normal again
  EXPECT_EQ(encodingOf(up), (Encoding{0x00AE, 0xD800000000000000}));
  EXPECT_EQ(encodingOf(soft * ExtendedReal(0x1p-100)), (Encoding{0, 0}));
  const double largest = 0x1p1023;
  ExtendedReal big(largest);
  for (int i = 1; i < 16; ++i) big = big * ExtendedReal(largest);  // 2^16368
  EXPECT_EQ(encodingOf(big), (Encoding{0x7FEF, 0x8000000000000000}));
  EXPECT_EQ(encodingOf(big * ExtendedReal(0x1p15)), (Encoding{0x7FFE, 0x8000000000000000}));
  EXPECT_EQ(encodingOf(big * ExtendedReal(-0x1p16)), (Encoding{0xFFFF, 0x8000000000000000}));
  EXPECT_EQ(encodingOf(big / ExtendedReal(0x1p-16)), (Encoding{0x7FFF, 0x8000000000000000}));
  EXPECT_EQ(encodingOf(big + big), (Encoding{0x7FF0, 0x8000000000000000}));
}

TEST_F(ExtendedRealTest, AdditionCancelsAndAlignsExactly) {
  if constexpr (!kHaveX87) GTEST_SKIP() << "no x87 unit to compare with";
  // Operands of opposite signs at every exponent distance around the
  // significand's width, with bits that are lost, kept or tie.
  const double values[] = {1.0, 1.0 + 0x1p-52, 1.5, 0x1.fffffffffffffp0, 3.0, 0x1.0000000000001p1};
  for (double a : values) {
    for (double b : values) {
      for (int distance = -70; distance <= 130; ++distance) {
        for (double sign : {1.0, -1.0}) {
          const double scaled = std::ldexp(b, -distance) * sign;
          const ExtendedReal s = ExtendedReal(a) + ExtendedReal(scaled);
          const ExtendedReal sum3 = s + ExtendedReal(-a);
          volatile long double ha = a, hb = scaled;
          const long double h = ha + hb;
          const long double h3 = h + -ha;
          ASSERT_EQ(encodingOf(s), encodingOf(h)) << a << " " << scaled;
          ASSERT_EQ(encodingOf(sum3), encodingOf(h3)) << a << " " << scaled;
        }
      }
    }
  }
}

}  // namespace
}  // namespace pelm::correction
