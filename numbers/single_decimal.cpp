#include "numbers/single_decimal.hpp"

#include <array>
#include <bit>

#include "numbers/wide_unsigned.hpp"

namespace pelm::numbers {
namespace {

// Why a few exact steps give the step loop's digits. The step-by-step
// conversion (toDecimal) takes a magnitude m x 2^p through -p steps, each
// either x5 or a halving that may round, and rounds the result once more to
// 16 digits. Its m ends in the interval (T/2, 5T], T = 0x3333333333333333,
// which spans exactly one power of ten: so the decimal exponent follows
// from the value alone, and the exact m for it is M x 5^a x 2^s, one
// 128-bit product. The halvings round only once the powers of two of M are
// used up; each such rounding moves the final m by less than 5 units, and a
// 16-digit rounding decided more than that many units away from its tie
// comes out the same for the exact m. Where it is not so far (or the value
// is beyond the product's range: below about 1e-9 or at or above 2^53),
// singleToDecimal answers false and the step loop decides.
constexpr std::uint64_t kFiveFits = 0x3333333333333333U;  // T
constexpr std::uint64_t kLow = kFiveFits / 2;             // m > T/2 ...
constexpr std::uint64_t kHigh = kFiveFits * 5;            // ... and m <= 5T
constexpr int kMaxFivePower = 27;                         // 5^27 < 2^63
constexpr std::uint64_t kSixteenDigits = 10000000000000000U;

constexpr std::array<std::uint64_t, kMaxFivePower + 1> kFivePowers = [] {
  std::array<std::uint64_t, kMaxFivePower + 1> powers{};
  std::uint64_t power = 1;
  for (auto& entry : powers) {
    entry = power;
    power *= 5;
  }
  return powers;
}();

constexpr std::array<std::uint64_t, 5> kTenPowers = {1, 10, 100, 1000, 10000};

// The exact m = M x 5^a x 2^s: its integer part, and whether it has a
// fractional part at all.
struct Exact {
  std::uint64_t whole = 0;
  bool hasFraction = false;
  bool fits = false;  // whole < 2^64
};

Exact exactProduct(std::uint64_t mantissa, int a, int s) {
  Exact exact;
  const wide::U128 product =
      wide::multiply(mantissa, kFivePowers[static_cast<std::size_t>(a)]);  // < 2^87
  if (s >= 0) {
    if (s > 40) return exact;  // far beyond 2^64
    const wide::U128 shifted = wide::shiftLeft(product, s);
    exact.fits = shifted.high == 0;
    exact.whole = shifted.low;
    return exact;
  }
  if (s < -100) return exact;
  const wide::U128 whole = wide::shiftRight(product, -s);
  exact.fits = whole.high == 0;
  exact.whole = whole.low;
  // 5^a is odd, so the product has M's trailing zero bits: it is a multiple
  // of 2^-s exactly when M is.
  exact.hasFraction = std::countr_zero(mantissa) < -s;
  return exact;
}

}  // namespace

bool singleToDecimal(std::uint32_t bits, std::uint64_t& significand, int& exponent) {
  const std::uint32_t exponentField = (bits >> 23) & 0xFFU;
  const std::uint32_t fraction = bits & 0x7FFFFFU;
  if (exponentField == 0xFFU || (exponentField == 0 && fraction == 0)) return false;
  // The value is M x 2^q; the loop starts from it widened to a double:
  // M x 2^shift with 53 significant bits, and p = q - shift.
  const std::uint64_t mantissa = exponentField == 0 ? fraction : fraction | 0x800000U;
  const int q = exponentField == 0 ? -149 : static_cast<int>(exponentField) - 150;
  const int top = 63 - std::countl_zero(mantissa);
  const int shift = 52 - top;
  const int steps = shift - q;  // -p: the loop's step count
  if (steps < 0) return false;  // p > 0: the other loop, at or above 2^53
  // 10^a x value in (T/2, 5T]: about 10^18.6 / value, by the binary exponent.
  int a = (((61 - (q + top)) * 19728) >> 16);  // about (61 - log2 value) x log10(2)
  Exact exact;
  for (int tries = 0; tries < 3; ++tries) {
    if (a < 0 || a > kMaxFivePower || a > steps) return false;
    exact = exactProduct(mantissa, a, a - steps + shift);
    if (!exact.fits || exact.whole > kHigh || (exact.whole == kHigh && exact.hasFraction)) {
      --a;
    } else if (exact.whole <= kLow) {
      ++a;
    } else {
      break;
    }
    if (tries == 2) return false;
  }
  // The halvings: steps - a of them; those beyond M's powers of two round.
  const int halvings = steps - a;
  const int exactHalvings = shift + std::countr_zero(mantissa);
  const int rounding = halvings > exactHalvings ? halvings - exactHalvings : 0;
  const std::uint64_t slack = 5U * static_cast<std::uint64_t>(rounding) + 1;
  // Far enough inside the interval that the loop's m lands in it too.
  if (rounding > 0 && (exact.whole < kLow + 16 * slack || exact.whole > kHigh - 16 * slack)) {
    return false;
  }
  // 19 or 20 digits: keep 16.
  constexpr std::uint64_t kNineteenDigits = 10000000000000000000U;
  if (rounding > 0 && exact.whole > kNineteenDigits - slack &&
      exact.whole < kNineteenDigits + slack) {
    return false;
  }
  const int dropped = exact.whole >= kNineteenDigits ? 4 : 3;
  const std::uint64_t power = kTenPowers[static_cast<std::size_t>(dropped)];
  const std::uint64_t half = power / 2;
  // Constant divisors: a multiplication each, not a division.
  std::uint64_t kept = dropped == 3 ? exact.whole / 1000 : exact.whole / 10000;
  const std::uint64_t rest = exact.whole - kept * power;
  // The exact rest is rest plus the fraction; within slack of the tie the
  // loop's own roundings decide.
  if (rounding > 0 && rest + slack >= half && rest <= half + slack) return false;
  if (rounding == 0 && exact.hasFraction) return false;  // cannot be: no rounding, no fraction
  if (rest >= half) ++kept;
  int e = dropped - a;
  if (kept == kSixteenDigits) {
    kept /= 10;
    ++e;
  }
  significand = kept;
  exponent = e;
  return true;
}

}  // namespace pelm::numbers
