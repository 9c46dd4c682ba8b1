#include "formats/plot_log.hpp"

#include <bit>
#include <cstdint>

namespace pelm::formats {
namespace {

// The compiler reads each literal to the nearest double.
constexpr double kPowers[kGreatestDecade - kLeastDecade + 1] = {
    1e-45, 1e-44, 1e-43, 1e-42, 1e-41, 1e-40, 1e-39, 1e-38, 1e-37, 1e-36, 1e-35, 1e-34, 1e-33,
    1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20,
    1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,
    1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,
    1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,
    1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30,  1e31,  1e32,
    1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39};

constexpr double kLn10 = 2.302585092994045684;
constexpr double kLog10E = 0.4342944819032518277;
constexpr double kLn2 = 0.6931471805599453094;
constexpr double kSqrt2 = 1.414213562373095049;

// ln(m) for m in [sqrt(1/2), sqrt(2)] as 2 atanh(s), s = (m - 1) / (m + 1):
// |s| < 0.172, so the 13 terms of s^(2n+1) / (2n+1) leave less than 1e-19.
double naturalLogNearOne(double m) {
  const double s = (m - 1) / (m + 1);
  const double square = s * s;
  double sum = 0;
  for (int n = 12; n >= 0; --n) sum = 1.0 / (2 * n + 1) + square * sum;
  return 2 * s * sum;
}

// e^t for t in [0, ln 10): 28 terms of the series, all positive, leave less
// than 1e-18.
double exponentialToTen(double t) {
  double sum = 1;
  for (int n = 27; n >= 1; --n) sum = 1 + t / n * sum;
  return sum;
}

}  // namespace

double powerOfTen(int k) {
  if (k < kLeastDecade) k = kLeastDecade;
  if (k > kGreatestDecade) k = kGreatestDecade;
  return kPowers[k - kLeastDecade];
}

int decadeOf(double value) {
  if (!(value >= kPowers[0])) return kLeastDecade;
  int low = kLeastDecade;  // powerOfTen(low) <= value throughout
  int high = kGreatestDecade + 1;
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    if (powerOfTen(middle) <= value) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

double decimalLog(double value) {
  if (!(value > 0) || value - value != 0) return 0;  // not positive, infinite or NaN
  int exponent = 0;
  if (value < 0x1p-1022) {  // a subnormal double: scaled up exactly
    value *= 0x1p64;
    exponent = -64;
  }
  const auto bits = std::bit_cast<std::uint64_t>(value);
  exponent += static_cast<int>(bits >> 52) - 1023;
  constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;
  double m = std::bit_cast<double>((bits & kFraction) | (std::uint64_t{1023} << 52));  // [1, 2)
  if (m > kSqrt2) {
    m /= 2;
    ++exponent;
  }
  return (exponent * kLn2 + naturalLogNearOne(m)) * kLog10E;
}

double decimalPower(double exponent) {
  if (!(exponent >= kLeastDecade)) return powerOfTen(kLeastDecade);  // NaN too
  if (exponent >= kGreatestDecade) return powerOfTen(kGreatestDecade);
  int k = static_cast<int>(exponent);  // toward zero; one down for a negative fraction
  if (k > exponent) --k;
  return exponentialToTen((exponent - k) * kLn10) * powerOfTen(k);
}

}  // namespace pelm::formats
