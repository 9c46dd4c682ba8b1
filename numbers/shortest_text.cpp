#include "numbers/shortest_text.hpp"

#include <bit>
#include <cassert>
#include <cfloat>
#include <cmath>

// Only Dragonbox is used from {fmt}: the header-only build instantiates the
// binary32 conversion and its table of powers here, and none of the
// formatting machinery.
#include <fmt/format.h>

#include "numbers/decimal_conversion.hpp"
#include "numbers/number_text.hpp"

namespace pelm::numbers {
namespace {

// Where binary64 arithmetic is done in binary64 (not in the x87's wider
// registers), one product or quotient by an exact power of ten is the
// correctly rounded binary64 of a decimal.
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
constexpr bool kDirect = true;
#else
constexpr bool kDirect = false;
#endif
constexpr int kExactPowerLimit = 22;  // 10^22 is the last power of ten binary64 holds
constexpr double kPowers[kExactPowerLimit + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMostDigits = 9;  // every binary32 has a text of 9 digits

// Plain notation for a leading digit of weight 10^kPlainLowest to
// 10^kPlainHighest.
constexpr int kPlainLowest = -5;
constexpr int kPlainHighest = 15;

// The significand's digits, most significant first, at `out`; returns how
// many.
int writeDigits(std::uint32_t significand, char* out) {
  char reversed[10];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + significand % 10);
    significand /= 10;
  } while (significand != 0);
  for (int i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  return count;
}

int writeExponent(int exponent, char* out) {
  int length = 0;
  out[length++] = 'e';
  unsigned magnitude = static_cast<unsigned>(exponent);
  if (exponent < 0) {
    out[length++] = '-';
    magnitude = 0U - magnitude;
  }
  char reversed[12];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) out[length++] = reversed[--count];
  return length;
}

int writeScientific(std::uint32_t significand, int exponent, char* out) {
  const int count = writeDigits(significand, out);
  return count + writeExponent(exponent, out + count);
}

// The binary64 nearest to significand x 10^exponent, as textToReal gives it.
double nearestDouble(std::uint32_t significand, int exponent) {
  if (kDirect && exponent >= -kExactPowerLimit && exponent <= kExactPowerLimit) {
    const double digits = significand;  // exact
    return exponent >= 0 ? digits * kPowers[exponent] : digits / kPowers[-exponent];
  }
  char text[kShortestTextLimit];
  return textToReal(text, writeScientific(significand, exponent, text));
}

// Whether `wide`, a non-negative binary64 that rounds to `narrow`, lies
// exactly half-way between `narrow` and a neighbouring binary32.
bool isHalfWay(double wide, float narrow) {
  if (static_cast<double>(narrow) == wide) return false;
  const auto bits = std::bit_cast<std::uint32_t>(narrow);
  const double below = std::bit_cast<float>(bits - 1);  // narrow > 0 here
  if (wide < narrow) return wide == (below + narrow) * 0.5;
  const float above = std::bit_cast<float>(bits + 1);
  // Above the greatest binary32, the next step is as wide as the last.
  if (std::isinf(above)) return wide == narrow + (narrow - below) * 0.5;
  return wide == (narrow + static_cast<double>(above)) * 0.5;
}

// Whether the decimal reads back as `magnitude` through binary64: rounded
// to binary64 first (as an entry field is read, or by any program that
// reads binary64), then to binary32.
bool readsBackThroughDouble(std::uint32_t significand, int exponent, float magnitude) {
  return static_cast<float>(nearestDouble(significand, exponent)) == magnitude;
}

// Whether it reads back as `magnitude` that way and also rounded once to
// binary32. The two agree unless the binary64 lies half-way between two
// binary32s, where only the decimal's own digits can tell.
bool readsBackBothWays(std::uint32_t significand, int exponent, float magnitude) {
  const double wide = nearestDouble(significand, exponent);
  const auto narrow = static_cast<float>(wide);
  return narrow == magnitude && !isHalfWay(wide, narrow);
}

int digitCount(std::uint32_t significand) {
  int count = 1;
  while (significand >= 10) {
    significand /= 10;
    ++count;
  }
  return count;
}

// The shortest decimal that reads back both ways, the nearest of its
// length, from `fewest` digits on. Its candidates of each length are the
// neighbours of the value's 16 digits cut to that length.
Decimal searchLonger(float magnitude, int fewest) {
  const DecimalValue anchor = decimalValueOf(magnitude);
  for (int digits = fewest; digits <= kMostDigits; ++digits) {
    const int dropped = anchor.digitCount - digits;
    const std::uint64_t unit = kPowersOfTen[static_cast<std::size_t>(dropped)];
    const std::uint64_t cut = anchor.significand / unit;
    std::uint64_t best = 0;
    std::uint64_t bestDistance = 0;
    for (std::uint64_t candidate = cut > 0 ? cut - 1 : 0; candidate <= cut + 2; ++candidate) {
      if (candidate == 0 || !readsBackBothWays(static_cast<std::uint32_t>(candidate),
                                               anchor.exponent + dropped, magnitude)) {
        continue;
      }
      const std::uint64_t scaledCandidate = candidate * unit;
      const std::uint64_t distance = scaledCandidate > anchor.significand
                                         ? scaledCandidate - anchor.significand
                                         : anchor.significand - scaledCandidate;
      if (best == 0 || distance < bestDistance ||
          (distance == bestDistance && candidate % 2 == 0)) {
        best = candidate;
        bestDistance = distance;
      }
    }
    if (best != 0) {
      Decimal decimal{static_cast<std::uint32_t>(best), anchor.exponent + dropped, false};
      while (decimal.significand % 10 == 0) {
        decimal.significand /= 10;
        ++decimal.exponent;
      }
      return decimal;
    }
  }
  assert(false && "nine digits always read back");
  return {};
}

}  // namespace

Decimal shortestDecimal(float value) {
  const float magnitude = std::fabs(value);
  // Dragonbox reads the magnitude's bits; zero gives {0, 0}. Its decimal is
  // the shortest, and the nearest of its length, that rounds once to the
  // value: no shorter one reads back either way. For one binary32 (see
  // the header) it lies within a binary64 step of a half-way point, the
  // reading through binary64 goes to the neighbour, and a longer one is
  // needed.
  const auto shortest = fmt::detail::dragonbox::to_decimal(magnitude);
  Decimal decimal{shortest.significand, shortest.exponent, false};
  if (decimal.significand != 0 &&
      !readsBackThroughDouble(decimal.significand, decimal.exponent, magnitude)) {
    decimal = searchLonger(magnitude, digitCount(decimal.significand));
  }
  decimal.negative = std::signbit(value);
  return decimal;
}

int writeDecimal(const Decimal& decimal, char* out) {
  int length = 0;
  if (decimal.negative) out[length++] = '-';
  if (decimal.significand == 0) {
    out[length++] = '0';
    return length;
  }
  char digits[10];
  const int count = writeDigits(decimal.significand, digits);
  // The value is 0.DIGITS x 10^point: `point` digits stand before the '.'.
  const int point = count + decimal.exponent;
  const int leading = point - 1;
  if (leading < kPlainLowest || leading > kPlainHighest) {
    out[length++] = digits[0];
    if (count > 1) {
      out[length++] = '.';
      for (int i = 1; i < count; ++i) out[length++] = digits[i];
    }
    return length + writeExponent(leading, out + length);
  }
  if (point <= 0) {
    out[length++] = '0';
    out[length++] = '.';
    for (int i = point; i < 0; ++i) out[length++] = '0';
    for (int i = 0; i < count; ++i) out[length++] = digits[i];
  } else if (point < count) {
    for (int i = 0; i < point; ++i) out[length++] = digits[i];
    out[length++] = '.';
    for (int i = point; i < count; ++i) out[length++] = digits[i];
  } else {
    for (int i = 0; i < count; ++i) out[length++] = digits[i];
    for (int i = count; i < point; ++i) out[length++] = '0';
  }
  assert(length <= kShortestTextLimit);
  return length;
}

int writeShortest(float value, char* out) {
  if (std::isnan(value)) {
    out[0] = 'n';
    out[1] = 'a';
    out[2] = 'n';
    return 3;
  }
  if (std::isinf(value)) {
    int length = 0;
    if (value < 0) out[length++] = '-';
    out[length++] = 'i';
    out[length++] = 'n';
    out[length++] = 'f';
    return length;
  }
  return writeDecimal(shortestDecimal(value), out);
}

}  // namespace pelm::numbers
