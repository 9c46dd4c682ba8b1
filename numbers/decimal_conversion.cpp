#include "numbers/decimal_conversion.hpp"

#include <algorithm>
#include <bit>

#include "numbers/single_decimal.hpp"

namespace pelm::numbers {
namespace {

constexpr int kSignificantDigits = 16;

int decimalDigits(std::uint64_t value) {
  int digits = 1;
  while (digits < kMaxDecimalDigits && value >= kPowersOfTen[static_cast<std::size_t>(digits)]) {
    ++digits;
  }
  return digits;
}

// A single widened to double precision, exactly and by its bits: a
// subnormal single becomes a normal double.
double widenedMagnitude(std::uint32_t bits) {
  const std::uint32_t exponentField = (bits >> 23) & 0xFFU;
  const std::uint64_t fraction = bits & 0x7FFFFFU;
  std::uint64_t wide = 0;
  if (exponentField == 0) {
    if (fraction != 0) {
      const int top = 63 - std::countl_zero(fraction);  // 0..22
      wide = (static_cast<std::uint64_t>(top + 874) << 52) |
             ((fraction << (52 - top)) & ((std::uint64_t{1} << 52) - 1));
    }
  } else if (exponentField == 0xFFU) {
    wide = (std::uint64_t{0x7FF} << 52) | (fraction << 29);
  } else {
    wide = (static_cast<std::uint64_t>(exponentField + 896) << 52) | (fraction << 29);
  }
  return std::bit_cast<double>(wide);
}

// The largest m that the conversion's p < 0 steps multiply by 5 (5 x it is
// the largest 64-bit value).
constexpr std::uint64_t kFiveFits = 0x3333333333333333U;
constexpr int kMaxFivePower = 27;  // 5^27 < 2^64 < 5^28

struct FivePowerLimits {
  // For x = m >> b: x * 5^a <= kFiveFits * 5 exactly when x <= upper[a], and
  // x * 5^a > kFiveFits / 2 exactly when x > lower[a].
  std::array<std::uint64_t, kMaxFivePower + 1> power{}, upper{}, lower{};
};

constexpr FivePowerLimits kFiveLimits = [] {
  FivePowerLimits limits;
  std::uint64_t power = 1;
  for (int a = 0; a <= kMaxFivePower; ++a) {
    const auto i = static_cast<std::size_t>(a);
    limits.power[i] = power;
    limits.upper[i] = (kFiveFits * 5) / power;
    limits.lower[i] = (kFiveFits / 2) / power;
    power *= 5;
  }
  return limits;
}();

// The p < 0 steps round only when they halve an odd m. A double widened from
// a single has at least 29 low zero bits, so its first steps are all exact,
// and once m lies in (T/2, 5T] (T = kFiveFits), which every step keeps it
// in, the state after n exact steps is m x 10^a / 2^n for the one a that
// keeps it there: an interval that wide holds one value per power of ten.
// This takes those steps at once; the step loop does the rest.
void skipExactSteps(std::uint64_t& m, int& p, int& e) {
  while (p < 0 && m <= kFiveFits / 2) {  // below the interval: only x5 steps
    m *= 5;
    --e;
    ++p;
  }
  if (p >= 0) return;
  const int zeros = std::countr_zero(m);
  for (int n = std::min(-p, zeros + zeros / 2 + 1); n > 0; --n) {
    int a = std::min(n * 30103 / 100000, kMaxFivePower);  // about n log10(2)
    const auto above = [&](int power) {
      return (m >> std::min(n - power, 63)) > kFiveLimits.upper[static_cast<std::size_t>(power)];
    };
    const auto below = [&](int power) {
      return (m >> std::min(n - power, 63)) <= kFiveLimits.lower[static_cast<std::size_t>(power)];
    };
    while (a > 0 && above(a)) --a;
    while (a < kMaxFivePower && a < n && below(a)) ++a;
    const int halvings = n - a;
    if (halvings < 0 || halvings > zeros || above(a) || below(a)) continue;
    m = (m >> halvings) * kFiveLimits.power[static_cast<std::size_t>(a)];
    p += n;
    e -= a;
    return;
  }
}

}  // namespace

void toDecimal(double magnitude, std::uint64_t& significand, int& exponent) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>((bits >> 52) & 0x7FFU);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  significand = 0;
  exponent = 0;
  if (biased == 0 && fraction == 0) return;
  // magnitude = m x 2^p x 10^e, kept so while m stays within 64 bits.
  std::uint64_t m = biased == 0 ? fraction : fraction + (std::uint64_t{1} << 52);
  int p = biased == 0 ? -1074 : biased - 1075;
  int e = 0;
  while (p > 0) {
    --p;
    if (m < (std::uint64_t{1} << 63)) {
      m *= 2;
    } else {
      m = (m - 3) / 5 + 1;  // m / 5 to the nearest; a tie cannot occur
      ++e;
    }
  }
  skipExactSteps(m, p, e);
  // Written without branches: which way each step goes follows no pattern
  // a branch predictor could learn, and this loop runs some sixty times for
  // an ordinary value.
  while (p < 0) {
    ++p;
    const bool fits = m <= kFiveFits;
    const std::uint64_t timesFive = m * 5;
    const std::uint64_t halved =
        m / 2 + ((m & 3) == 3 ? 1 : 0);  // a tie goes to the even neighbour
    m = fits ? timesFive : halved;
    e -= fits ? 1 : 0;
  }
  const int digits = decimalDigits(m);
  if (digits > kSignificantDigits) {
    m = roundOffDigits(m, digits - kSignificantDigits);
    e += digits - kSignificantDigits;
    // Rounding 9999999999999999.5 up gives 17 digits; keep 16.
    if (m == kPowersOfTen[kSignificantDigits]) {
      m = kPowersOfTen[kSignificantDigits - 1];
      ++e;
    }
  }
  significand = m;
  exponent = e;
}

std::uint64_t roundOffDigits(std::uint64_t value, int dropped) {
  if (dropped <= 0) return value;
  // value < 2^64 < 10^20 / 2, so dropping 20 or more digits always rounds down.
  if (dropped > 19) return 0;
  const std::uint64_t power = kPowersOfTen[static_cast<std::size_t>(dropped)];
  const std::uint64_t kept = value / power;
  return value % power >= (power + 1) / 2 ? kept + 1 : kept;
}

DecimalValue decimalValueOf(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  DecimalValue result;
  result.negative = (bits >> 31) != 0;
  const std::uint32_t exponentField = (bits >> 23) & 0xFFU;
  const std::uint32_t fraction = bits & 0x7FFFFFU;
  if (exponentField == 0 && fraction == 0) return result;
  if (exponentField == 0xFFU) {
    result.kind = fraction == 0         ? ValueKind::Infinity
                  : bits == 0xFFC00000U ? ValueKind::Indefinite
                                        : ValueKind::OtherNaN;
    result.significand = 11234;
    result.exponent = -4;
    result.digitCount = 5;
    return result;
  }
  result.kind = ValueKind::Finite;
  // The same digits in a few exact steps where that can tell; else every step.
  if (!singleToDecimal(bits, result.significand, result.exponent)) {
    toDecimal(widenedMagnitude(bits & 0x7FFFFFFFU), result.significand, result.exponent);
  }
  result.digitCount = kSignificantDigits;
  return result;
}

}  // namespace pelm::numbers
