#include "numbers/hex_real.hpp"

#include <bit>
#include <cstdint>
#include <limits>

namespace pelm::numbers {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digits as significand * 2^exponent, the significand keeping the first
// 60 bits' worth of digits; `sticky` records a nonzero digit dropped beyond
// them, which is all the rounding needs to know of the rest.
struct HexDigits {
  std::uint64_t significand = 0;
  std::int64_t exponent = 0;
  bool sticky = false;
  bool any = false;
};

constexpr std::uint64_t kRoomForDigit = std::uint64_t{1} << 60;
// Exponents beyond this take every value to infinity or 0 all the same, and
// keep the sums below from overflowing.
constexpr std::int64_t kExponentCap = 100000;

void takeDigit(HexDigits& digits, int digit, bool fraction) {
  digits.any = true;
  if (digits.significand < kRoomForDigit) {
    digits.significand = digits.significand * 16 + static_cast<std::uint64_t>(digit);
    if (fraction) digits.exponent -= 4;
  } else {
    digits.sticky = digits.sticky || digit != 0;
    if (!fraction) digits.exponent += 4;
  }
}

// The exponent at `p` ('p', a sign, decimal digits), or 0 with `p` unmoved
// when no digit follows the 'p' and its sign.
std::int64_t takeExponent(const char*& p, const char* end) {
  if (p == end || (*p != 'p' && *p != 'P')) return 0;
  const char* q = p + 1;
  const bool negative = q < end && *q == '-';
  if (q < end && (*q == '-' || *q == '+')) ++q;
  if (q == end || *q < '0' || *q > '9') return 0;
  std::int64_t exponent = 0;
  for (; q < end && *q >= '0' && *q <= '9'; ++q) {
    if (exponent < kExponentCap) exponent = exponent * 10 + (*q - '0');
  }
  p = q;
  return negative ? -exponent : exponent;
}

// significand * 2^exponent (+ a little, when sticky) rounded to binary64.
double roundToDouble(std::uint64_t significand, std::int64_t exponent, bool sticky) {
  if (significand == 0) return 0.0;
  const int zeros = std::countl_zero(significand);
  significand <<= zeros;
  // The power of two of the leading bit.
  const std::int64_t lead = exponent - zeros + 63;
  if (lead > 1023) return std::numeric_limits<double>::infinity();
  // Bits dropped below the 53 a normal double keeps, more below the least
  // normal exponent; beyond 64 every bit goes and the value is below half
  // the least subnormal.
  const std::int64_t drop = lead >= -1022 ? 11 : 11 + (-1022 - lead);
  if (drop > 64) return 0.0;
  const std::uint64_t kept = drop == 64 ? 0 : significand >> drop;
  const bool half = ((significand >> (drop - 1)) & 1) != 0;
  const std::uint64_t belowHalf = significand & ((std::uint64_t{1} << (drop - 1)) - 1);
  const bool up = half && (belowHalf != 0 || sticky || (kept & 1) != 0);
  std::uint64_t rounded = kept + (up ? 1 : 0);
  if (lead < -1022) {
    // A subnormal's bits are its significand; rounding up to 2^52 gives the
    // least normal's bits just the same.
    return std::bit_cast<double>(rounded);
  }
  std::int64_t biased = lead + 1023;
  if (rounded == std::uint64_t{1} << 53) {
    rounded >>= 1;
    ++biased;
    if (biased > 2046) return std::numeric_limits<double>::infinity();
  }
  const std::uint64_t fraction = rounded - (std::uint64_t{1} << 52);
  return std::bit_cast<double>(static_cast<std::uint64_t>(biased) << 52 | fraction);
}

}  // namespace

bool hexTextToReal(const char* first, const char* end, double* value) {
  HexDigits digits;
  const char* p = first;
  for (int digit = 0; p < end && (digit = hexDigit(*p)) >= 0; ++p) takeDigit(digits, digit, false);
  if (p < end && *p == '.') {
    ++p;
    for (int digit = 0; p < end && (digit = hexDigit(*p)) >= 0; ++p) {
      takeDigit(digits, digit, true);
    }
  }
  if (!digits.any) return false;
  const std::int64_t exponent = takeExponent(p, end);
  *value = roundToDouble(digits.significand, digits.exponent + exponent, digits.sticky);
  return true;
}

}  // namespace pelm::numbers
