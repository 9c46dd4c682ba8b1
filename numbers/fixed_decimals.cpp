#include "numbers/fixed_decimals.hpp"

#include <bit>
#include <cstdint>

namespace pelm::numbers {
namespace {

constexpr unsigned kMaxDecimals = 2;
constexpr unsigned kMaxIntegerPositions = 12;
// A field's text may need three digits more than its integer positions.
constexpr int kWidening = 3;
constexpr std::uint32_t kBiasedLimit = 127 + 40;  // values from 2^40 on go the general way
constexpr std::uint64_t kScales[kMaxDecimals + 1] = {1, 10, 100};

// The value times 10^decimals, rounded half up, for the bits of a finite
// binary32 with its sign clear and below 2^40.
//
// Why rounding the exact value gives the general way's text: that way
// rounds the value's 16 decimal digits half up, and those digits lie within
// 10^-15 of the value. With v = M x 2^-s (M < 2^24) and d <= 2 decimals,
// v x 10^d is either exactly a half-way point (then it has at most d + 1
// decimals, 16 digits hold it exactly, and both ways round it up) or at
// least 1 / (2 x M x 10^d) > 3 x 10^-10 of itself away from every half-way
// point, far more than the 16 digits can be off. So the field's integer is
// (M x 10^d + 2^(s-1)) >> s, the exact value rounded half up.
std::uint64_t roundedScaled(std::uint32_t bits, int decimals) {
  const std::uint32_t biased = bits >> 23;
  std::uint64_t mantissa = bits & 0x7FFFFFU;
  int power = -149;  // a subnormal's
  if (biased != 0) {
    mantissa |= 0x800000U;
    power = static_cast<int>(biased) - 150;
  }
  const std::uint64_t scaled = mantissa * kScales[decimals];  // below 2^31
  if (power >= 0) return scaled << power;                     // below 2^47
  const int shift = -power;
  // scaled < 2^31 <= 2^(shift - 1): less than a half, so 0.
  if (shift >= 32) return 0;
  return (scaled + (std::uint64_t{1} << (shift - 1))) >> shift;
}

}  // namespace

int fixedDecimalsText(float value, int integerPositions, bool point, int decimals, char* text) {
  if (static_cast<unsigned>(decimals) > kMaxDecimals || (!point && decimals != 0)) return -1;
  if (static_cast<unsigned>(integerPositions) > kMaxIntegerPositions) return -1;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  // The sign bit, infinities and NaNs, and values from 2^40 on: all of them
  // have larger bit patterns than 2^40.
  if (bits >= kBiasedLimit << 23) return -1;

  const std::uint64_t rounded = roundedScaled(bits, decimals);
  const std::uint64_t unit = kScales[decimals];
  std::uint64_t whole = rounded / unit;
  const auto fraction = static_cast<int>(rounded - whole * unit);

  char wholeDigits[16];  // lowest first; whole < 2^47 has at most 15
  int width = 0;
  for (; whole != 0; whole /= 10) wholeDigits[width++] = static_cast<char>('0' + whole % 10);
  if (width > integerPositions + kWidening) return -1;  // the exponent form

  char* out = text;
  const bool mark = width > integerPositions;
  if (mark) *out++ = '%';
  const int available = mark ? width : integerPositions;
  // An integer part of 0 shows as "0" where there is a position for it.
  const int shown = width == 0 && available >= 1 ? 1 : width;
  for (int i = shown; i < available; ++i) *out++ = ' ';
  if (width == 0 && shown == 1) *out++ = '0';
  while (width > 0) *out++ = wholeDigits[--width];
  if (point) {
    *out++ = '.';
    if (decimals == 2) *out++ = static_cast<char>('0' + fraction / 10);
    if (decimals >= 1) *out++ = static_cast<char>('0' + fraction % 10);
  }
  return static_cast<int>(out - text);
}

}  // namespace pelm::numbers
