#include "numbers/shortest_text.hpp"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>

// Only Dragonbox is used from {fmt}: the header-only build instantiates the
// binary32 conversion and its table of powers here, and none of the
// formatting machinery.
#include <fmt/format.h>

#include "numbers/decimal_conversion.hpp"
#include "numbers/number_text.hpp"
#include "numbers/plain_field.hpp"

namespace pelm::numbers {
namespace {

// Where binary64 arithmetic is done in binary64 (not in the x87's wider
// registers: plainFieldsConvertDirectly tells), one product or quotient by
// an exact power of ten is the correctly rounded binary64 of a decimal.
constexpr int kExactPowerLimit = 22;  // 10^22 is the last power of ten binary64 holds
constexpr double kPowers[kExactPowerLimit + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMostDigits = 9;  // every binary32 has a text of 9 digits

// A decimal T = D x 10^e (D < 2^30) that rounds once to a binary32 reads
// back through binary64 as another one only if it lies within half a
// binary64 step of a half-way point m = M x 2^k (M odd, M < 2^25), but
// not on it: 0 < |T - m| <= 2^-53 m. With k >= 0 and 0 <= e, the
// difference is a multiple of 2^min(e, k) and then needs k - e > 28, so
// 2^28 < D x 5^e / M < 2^6 x 5^e (M > 2^24 there): e >= 10. With e < 0 and
// k < 0, D 2^-k - M 5^-e 2^-e over 10^-e 2^-k is at least 1 / (5^-e M)
// when -k > -e, which needs 5^-e > 2^28: e <= -13; otherwise, and with e
// and k of opposite signs, the difference is at least m / 2^30. So only
// exponents outside -12 to 9 need the reading tried.
constexpr int kHalfWayFreeLowest = -12;
constexpr int kHalfWayFreeHighest = 9;

// Plain notation for a leading digit of weight 10^kPlainLowest to
// 10^kPlainHighest.
constexpr int kPlainLowest = -5;
constexpr int kPlainHighest = 15;

int digitCount(std::uint32_t value) {
  // 1233 / 4096 is just above log10(2): the count from the bit width is
  // right or one too many.
  const int guess = (std::bit_width(value) * 1233) >> 12;
  return guess + 1 - int{value < kPowersOfTen[static_cast<std::size_t>(guess)]};
}

// The eight decimal digits of `value` (below 10^8, leading zeros included)
// as eight bytes, the leading digit in the lowest: stored little-endian
// they read in order. Each step splits every lane in two by a multiply and
// a shift, exact for these ranges, so the digits take no division and no
// table: 12345678 -> "12345678".
std::uint64_t eightDigits(std::uint32_t value) {
  const std::uint64_t x = value;
  // x / 10^4 = (x * 109951163) >> 40 for x < 10^8: the high half to the low lane.
  const std::uint64_t fours = (x << 32) + ((x * 109951163) >> 40) * (1 - (10000ULL << 32));
  // y / 100 = (y * 10486) >> 20 for y < 10^4, in both 32-bit lanes at once.
  const std::uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000007F0000007FULL;
  const std::uint64_t twos = (fours << 16) + hundreds * (1 - (100ULL << 16));
  // z / 10 = (z * 103) >> 10 for z < 100, in the four 16-bit lanes.
  const std::uint64_t tens = ((twos * 103) >> 10) & 0x000F000F000F000FULL;
  const std::uint64_t ones = (twos << 8) + tens * (1 - (10ULL << 8));
  return ones | 0x3030303030303030ULL;
}

// Up to sixteen characters held in two words, the first in the lowest byte
// of `low`.
struct Characters {
  std::uint64_t low;
  std::uint64_t high;
};

void store(const Characters& characters, char* out) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &characters.low, 8);
    std::memcpy(out + 8, &characters.high, 8);
  } else {
    for (int i = 0; i < 8; ++i) {
      out[i] = static_cast<char>(characters.low >> (8 * i));
      out[8 + i] = static_cast<char>(characters.high >> (8 * i));
    }
  }
}

// The characters from the `skip`-th on (0 <= skip <= 8).
Characters dropFirst(const Characters& characters, int skip) {
  if (skip == 0) return characters;
  if (skip == 8) return {characters.high, 0};
  const int bits = 8 * skip;
  return {(characters.low >> bits) | (characters.high << (64 - bits)), characters.high >> bits};
}

// The `count` digits of `significand` (1 to 9 of them), then bytes of zero.
Characters digitsOf(std::uint32_t significand, int count) {
  if (count == 9) {
    const std::uint64_t rest = eightDigits(significand % 100000000);
    return {(rest << 8) | ('0' + significand / 100000000), rest >> 56};
  }
  return {eightDigits(significand) >> (8 * (8 - count)), 0};
}

// The `count` digits of `value` (1 to 9), most significant first, at
// `out`; the 16 bytes from `out` on are written, those past the digits as
// scratch.
void writeDigits(std::uint32_t value, int count, char* out) { store(digitsOf(value, count), out); }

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
  const int count = digitCount(significand);
  writeDigits(significand, count, out);
  return count + writeExponent(exponent, out + count);
}

// The binary64 nearest to significand x 10^exponent, as textToReal gives it.
double nearestDouble(std::uint32_t significand, int exponent) {
  if (plainFieldsConvertDirectly() && exponent >= -kExactPowerLimit &&
      exponent <= kExactPowerLimit) {
    const double digits = significand;  // exact
    return exponent >= 0 ? digits * kPowers[exponent] : digits / kPowers[-exponent];
  }
  char text[kShortestTextRoom];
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

// The shortest decimal of a finite, non-negative value (see shortestDecimal).
struct Digits {
  std::uint32_t significand;
  int exponent;
};
Digits shortestDigits(float magnitude) {
  // Dragonbox reads the magnitude's bits; zero gives {0, 0}. Its decimal is
  // the shortest, and the nearest of its length, that rounds once to the
  // value: no shorter one reads back either way. For one binary32 (see
  // the header) it lies within a binary64 step of a half-way point, the
  // reading through binary64 goes to the neighbour, and a longer one is
  // needed.
  const auto shortest = fmt::detail::dragonbox::to_decimal(magnitude);
  const bool mayMeetHalfWay =
      shortest.exponent < kHalfWayFreeLowest || shortest.exponent > kHalfWayFreeHighest;
  if (mayMeetHalfWay && shortest.significand != 0 &&
      !readsBackThroughDouble(shortest.significand, shortest.exponent, magnitude)) {
    const Decimal longer = searchLonger(magnitude, digitCount(shortest.significand));
    return {longer.significand, longer.exponent};
  }
  return {shortest.significand, shortest.exponent};
}

// The plain text of 0.DIGITS x 10^point (DIGITS the significand's `count`
// digits, -4 <= point <= 16): the digits of weight 10^0 and up (or one
// zero), then the '.' and the rest when there is a rest. The pieces are
// stored whole, later ones over the scratch of earlier ones, and never read
// back: a load of bytes just stored in smaller pieces would wait for them.
int writePlain(std::uint32_t significand, int count, int point, char* out) {
  static constexpr char kZeros[] = "0000000000000000";
  const Characters digits = digitsOf(significand, count);
  if (point <= 0) {  // 0.000DIGITS
    std::memcpy(out, "0.000000", 8);
    store(digits, out + 2 - point);
    return 2 - point + count;
  }
  store(digits, out);
  if (point >= count) {  // DIGITS000
    std::memcpy(out + count, kZeros, 16);
    return point;
  }
  store(dropFirst(digits, point), out + point + 1);  // DIG.ITS
  out[point] = '.';
  return count + 1;
}

int writeParts(bool negative, std::uint32_t significand, int exponent, char* out) {
  int length = 0;
  if (negative) out[length++] = '-';
  if (significand == 0) {
    out[length++] = '0';
    return length;
  }
  const int count = digitCount(significand);
  // The value is 0.DIGITS x 10^point: `point` digits stand before the '.'.
  const int point = count + exponent;
  const int leading = point - 1;
  if (leading >= kPlainLowest && leading <= kPlainHighest) {
    return length + writePlain(significand, count, point, out + length);
  }
  writeDigits(significand, count, out + length + 1);
  out[length] = out[length + 1];
  if (count > 1) {
    out[length + 1] = '.';
    length += count + 1;
  } else {
    length += 1;
  }
  length += writeExponent(leading, out + length);
  assert(length <= kShortestTextLimit);
  return length;
}

}  // namespace

Decimal shortestDecimal(float value) {
  const Digits digits = shortestDigits(std::fabs(value));
  return {digits.significand, digits.exponent, std::signbit(value)};
}

int writeDecimal(const Decimal& decimal, char* out) {
  return writeParts(decimal.negative, decimal.significand, decimal.exponent, out);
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
  const Digits digits = shortestDigits(std::fabs(value));
  return writeParts(std::signbit(value), digits.significand, digits.exponent, out);
}

}  // namespace pelm::numbers
