// The plot's logarithms: the header's examples, closeness to the library's
// log10 over many singles, the decades at the powers of ten, and the very
// bits of a few results, which every machine must reproduce.
#include "formats/plot_log.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "tests/generated_singles.hpp"

namespace pelm::formats {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(PlotLog, HeaderExamples) {
  EXPECT_NEAR(decimalLog(1000), 3, 1e-15);
  EXPECT_NEAR(decimalLog(2), 0.30102999566398120, 1e-16);
  EXPECT_EQ(powerOfTen(-1), 0.1);
  EXPECT_NEAR(decimalPower(0.5), 3.1622776601683795, 1e-15);
  EXPECT_EQ(decadeOf(9.99f), 0);
  EXPECT_EQ(decadeOf(10), 1);
  EXPECT_EQ(decadeOf(0.1f), -1);
}

TEST(PlotLog, CloseToTheLibraryLogarithmForEverySingle) {
  for (const float single : test_support::generatedSingles(20000, 20000)) {
    if (!(single > 0) || std::isinf(single)) continue;
    const double value = single;
    const double logarithm = std::log10(value);
    ASSERT_NEAR(decimalLog(value), logarithm, 1e-15 * std::max(1.0, std::fabs(logarithm)))
        << std::hexfloat << value;
    ASSERT_NEAR(decimalPower(decimalLog(value)) / value, 1, 1e-13) << std::hexfloat << value;
  }
}

TEST(PlotLog, PowersRunOverWholeDecadesAndTheirFractions) {
  for (int k = kLeastDecade; k < kGreatestDecade; ++k) {
    ASSERT_NEAR(decimalLog(powerOfTen(k)), k, 1e-13) << k;
    ASSERT_NEAR(decimalPower(k) / powerOfTen(k), 1, 1e-15) << k;
    ASSERT_NEAR(decimalPower(k + 0.25) / std::pow(10.0, k + 0.25), 1, 1e-14) << k;
  }
}

// The decade of a single next to a power of ten is the one its exact value
// lies in: no single falls between 10^k and the double nearest it, where the
// comparison with that double would put it in the wrong decade.
TEST(PlotLog, DecadesOfTheSinglesNextToEachPowerOfTen) {
  for (int k = kLeastDecade + 1; k <= 38; ++k) {
    const long double exact = std::strtold(("1e" + std::to_string(k)).c_str(), nullptr);
    const auto nearest = std::bit_cast<std::uint32_t>(static_cast<float>(exact));
    for (std::uint32_t bits = nearest - 2; bits <= nearest + 2; ++bits) {
      const float single = std::bit_cast<float>(bits);
      const int expected = static_cast<long double>(single) < exact ? k - 1 : k;
      ASSERT_EQ(decadeOf(single), expected) << std::hexfloat << single;
    }
  }
}

TEST(PlotLog, ValuesOutsideTheDecadesAreHeldAtTheEnds) {
  EXPECT_EQ(decadeOf(0), kLeastDecade);
  EXPECT_EQ(decadeOf(-5), kLeastDecade);
  EXPECT_EQ(decadeOf(kNaN), kLeastDecade);
  EXPECT_EQ(decadeOf(kInfinity), kGreatestDecade);
  EXPECT_EQ(decadeOf(std::numeric_limits<float>::denorm_min()), kLeastDecade);
  EXPECT_EQ(decadeOf(std::numeric_limits<float>::max()), 38);
  EXPECT_EQ(powerOfTen(-400), powerOfTen(kLeastDecade));
  EXPECT_EQ(powerOfTen(400), powerOfTen(kGreatestDecade));
  for (const double notPositiveFinite : {0.0, -1.0, kInfinity, -kInfinity, kNaN}) {
    EXPECT_EQ(decimalLog(notPositiveFinite), 0) << notPositiveFinite;
  }
  EXPECT_NEAR(decimalLog(0x1p-1070), -1070 * std::log10(2.0), 1e-12);  // a subnormal double
  EXPECT_EQ(decimalPower(-1000), powerOfTen(kLeastDecade));
  EXPECT_EQ(decimalPower(1000), powerOfTen(kGreatestDecade));
  EXPECT_EQ(decimalPower(kNaN), powerOfTen(kLeastDecade));
}

// The bits this build gives, pinned: a machine with another math library, a
// fused multiply-add or another evaluation precision must give them too, or
// the same entries would not give the same picture.
TEST(PlotLog, SameBitsOnEveryMachine) {
  struct Case {
    double value;
    double logarithm;
  };
  const Case cases[] = {
      {15, 0x1.2d145116c16ffp+0},
      {0.0471831188f, -0x1.5382b7efb2edcp+0},
      {3.4e38f, 0x1.34407803e7a58p+5},
      {1.4e-45f, -0x1.66d3e7bd9a402p+5},
      {0.599170148f, -0x1.c793c70c5b3d7p-3},
      {7, 0x1.b0b0b0b78cc3ep-1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decimalLog(c.value), c.logarithm)
        << std::hexfloat << c.value << " gives " << decimalLog(c.value);
  }
  EXPECT_EQ(decimalPower(1.5), 0x1.f9f6e4990f228p+4) << std::hexfloat << decimalPower(1.5);
  EXPECT_EQ(decimalPower(-2.75), 0x1.d22a4fa316fadp-10) << std::hexfloat << decimalPower(-2.75);
}

}  // namespace
}  // namespace pelm::formats
