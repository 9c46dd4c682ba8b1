#include "correction/extended_real.hpp"

#include <bit>

#include "numbers/wide_unsigned.hpp"

namespace pelm::correction {

// Builds values from their encoding for the operations below.
struct ExtendedRealAccess {
  static ExtendedReal make(std::uint16_t signAndExponent, std::uint64_t significand) {
    return ExtendedReal::fromEncoding(signAndExponent, significand);
  }
};

namespace {

using numbers::wide::U128;

constexpr int kBias = 16383;
constexpr std::uint16_t kMaxExponent = 0x7FFF;
constexpr std::uint16_t kSignBit = 0x8000;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
constexpr std::uint64_t kHalf = kIntegerBit;  // of the low word, as a rounding remainder

std::uint16_t signOf(bool negative) { return negative ? kSignBit : 0; }

ExtendedReal make(bool negative, std::uint16_t exponent, std::uint64_t significand) {
  return ExtendedRealAccess::make(static_cast<std::uint16_t>(signOf(negative) | exponent),
                                  significand);
}
ExtendedReal infinity(bool negative) { return make(negative, kMaxExponent, kIntegerBit); }
ExtendedReal zero(bool negative) { return make(negative, 0, 0); }
// What an invalid operation gives.
ExtendedReal indefinite() { return make(true, kMaxExponent, kIntegerBit | kQuietBit); }

bool isNegative(ExtendedReal a) { return (a.signAndExponent() & kSignBit) != 0; }
std::uint16_t exponentField(ExtendedReal a) {
  return static_cast<std::uint16_t>(a.signAndExponent() & kMaxExponent);
}
bool isNaN(ExtendedReal a) {
  return exponentField(a) == kMaxExponent && (a.significand() << 1) != 0;
}
bool isInfinity(ExtendedReal a) {
  return exponentField(a) == kMaxExponent && (a.significand() << 1) == 0;
}
bool isZero(ExtendedReal a) { return exponentField(a) == 0 && a.significand() == 0; }
ExtendedReal quietened(ExtendedReal a) {
  return ExtendedRealAccess::make(a.signAndExponent(), a.significand() | kQuietBit);
}

// The NaN an operation with a NaN operand gives.
ExtendedReal propagateNaN(ExtendedReal a, ExtendedReal b) {
  if (!isNaN(b)) return quietened(a);
  if (!isNaN(a)) return quietened(b);
  const bool aQuiet = (a.significand() & kQuietBit) != 0;
  const bool bQuiet = (b.significand() & kQuietBit) != 0;
  if (aQuiet != bQuiet) return aQuiet ? a : b;
  if (a.significand() != b.significand()) {
    return quietened(a.significand() > b.significand() ? a : b);
  }
  return quietened(isNegative(a) ? b : a);
}

// A finite nonzero value as significand × 2^(exponent - 63), the significand
// with its top bit set (denormals normalised).
struct Unpacked {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

Unpacked unpack(ExtendedReal a) {
  const int field = exponentField(a);
  if (field == 0) {
    const int shift = std::countl_zero(a.significand());
    return {isNegative(a), 1 - kBias - shift, a.significand() << shift};
  }
  return {isNegative(a), field - kBias, a.significand()};
}

// The value (wide / 2^127) × 2^exponent, wide.high's top bit set, rounded
// once to the format: to nearest, ties to even, with gradual underflow
// (the value is denormalised before it is rounded) and overflow to infinity.
ExtendedReal roundAndPack(bool negative, int exponent, U128 wide) {
  int biased = exponent + kBias;
  if (biased <= 0) {
    wide = numbers::wide::shiftRightJam(wide, 1 - biased);
    biased = 0;
  }
  std::uint64_t significand = wide.high;
  const bool up = wide.low > kHalf || (wide.low == kHalf && (significand & 1) != 0);
  if (up) {
    ++significand;
    if (significand == 0) {
      significand = kIntegerBit;
      ++biased;
    }
  }
  // A denormal that rounded up to the smallest normal.
  if (biased == 0 && (significand & kIntegerBit) != 0) biased = 1;
  if (biased >= kMaxExponent) return infinity(negative);
  return make(negative, static_cast<std::uint16_t>(biased), significand);
}

// Significand bits a binary32 keeps below its top bit, out of 64.
constexpr int kSingleDropped = 40;

}  // namespace

ExtendedReal::ExtendedReal(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const auto field = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint64_t fraction = bits & 0x7FFFFFu;
  if (field == 0xFF) {
    *this = fraction == 0 ? infinity(negative)
                          : make(negative, kMaxExponent,
                                 kIntegerBit | kQuietBit | (fraction << kSingleDropped));
  } else if (field == 0) {
    if (fraction == 0) {
      *this = zero(negative);
    } else {
      // fraction × 2^-149, normalised.
      const int shift = std::countl_zero(fraction);
      *this =
          make(negative, static_cast<std::uint16_t>(63 - 149 - shift + kBias), fraction << shift);
    }
  } else {
    *this = make(negative, static_cast<std::uint16_t>(field - 127 + kBias),
                 kIntegerBit | (fraction << kSingleDropped));
  }
}

ExtendedReal::ExtendedReal(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const auto field = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & 0xFFFFFFFFFFFFFu;
  if (field == 0x7FF) {
    *this = fraction == 0
                ? infinity(negative)
                : make(negative, kMaxExponent, kIntegerBit | kQuietBit | (fraction << 11));
  } else if (field == 0) {
    if (fraction == 0) {
      *this = zero(negative);
    } else {
      // fraction × 2^-1074, normalised.
      const int shift = std::countl_zero(fraction);
      *this =
          make(negative, static_cast<std::uint16_t>(63 - 1074 - shift + kBias), fraction << shift);
    }
  } else {
    *this = make(negative, static_cast<std::uint16_t>(field - 1023 + kBias),
                 kIntegerBit | (fraction << 11));
  }
}

ExtendedReal operator*(ExtendedReal a, ExtendedReal b) {
  if (isNaN(a) || isNaN(b)) return propagateNaN(a, b);
  const bool negative = isNegative(a) != isNegative(b);
  if (isInfinity(a) || isInfinity(b)) {
    return isZero(a) || isZero(b) ? indefinite() : infinity(negative);
  }
  if (isZero(a) || isZero(b)) return zero(negative);
  const Unpacked x = unpack(a), y = unpack(b);
  U128 product = numbers::wide::multiply(x.significand, y.significand);  // in [2^126, 2^128)
  int exponent = x.exponent + y.exponent + 1;
  if ((product.high & kIntegerBit) == 0) {
    product = numbers::wide::shiftLeft(product, 1);
    --exponent;
  }
  return roundAndPack(negative, exponent, product);
}

ExtendedReal operator/(ExtendedReal a, ExtendedReal b) {
  if (isNaN(a) || isNaN(b)) return propagateNaN(a, b);
  const bool negative = isNegative(a) != isNegative(b);
  if (isInfinity(a)) return isInfinity(b) ? indefinite() : infinity(negative);
  if (isInfinity(b)) return zero(negative);
  if (isZero(b)) return isZero(a) ? indefinite() : infinity(negative);
  if (isZero(a)) return zero(negative);
  const Unpacked x = unpack(a), y = unpack(b);
  // A 64-bit quotient with its top bit set: x / y scaled by 2^63 when
  // x >= y (a ratio in [1, 2)), by 2^64 otherwise (a ratio in (1/2, 1)).
  const bool atLeastOne = x.significand >= y.significand;
  const U128 numerator =
      atLeastOne ? U128{x.significand >> 1, x.significand << 63} : U128{x.significand, 0};
  std::uint64_t remainder = 0;
  const std::uint64_t quotient = numbers::wide::divide(numerator, y.significand, &remainder);
  // The remainder against half the divisor stands for the bits below the
  // quotient: exactly half, above, below, or nothing.
  std::uint64_t below = 0;
  if (remainder != 0) {
    const std::uint64_t other = y.significand - remainder;
    below = remainder > other ? kHalf | 1 : remainder == other ? kHalf : 1;
  }
  const int exponent = x.exponent - y.exponent - (atLeastOne ? 0 : 1);
  return roundAndPack(negative, exponent, U128{quotient, below});
}

ExtendedReal operator+(ExtendedReal a, ExtendedReal b) {
  if (isNaN(a) || isNaN(b)) return propagateNaN(a, b);
  if (isInfinity(a)) {
    return isInfinity(b) && isNegative(a) != isNegative(b) ? indefinite() : a;
  }
  if (isInfinity(b)) return b;
  if (isZero(a) && isZero(b)) return zero(isNegative(a) && isNegative(b));
  if (isZero(a)) return b;
  if (isZero(b)) return a;
  Unpacked x = unpack(a), y = unpack(b);
  if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
    const Unpacked larger = y;
    y = x;
    x = larger;
  }
  const U128 big{x.significand, 0};
  const U128 small = numbers::wide::shiftRightJam(U128{y.significand, 0}, x.exponent - y.exponent);
  if (x.negative == y.negative) {
    bool carry = false;
    U128 sum = numbers::wide::add(big, small, &carry);
    int exponent = x.exponent;
    if (carry) {
      sum = numbers::wide::shiftRightJam(sum, 1);
      sum.high |= kIntegerBit;
      ++exponent;
    }
    return roundAndPack(x.negative, exponent, sum);
  }
  // Opposite signs. Bits were lost from the smaller operand only when the
  // exponents differ by two or more, and then the difference needs at most
  // one bit of normalisation, so the jammed bit stays far below the
  // rounding position.
  U128 difference = numbers::wide::subtract(big, small);
  if (numbers::wide::isZero(difference)) return zero(false);  // an exact zero sum is +0
  const int shift = numbers::wide::countLeadingZeros(difference);
  difference = numbers::wide::shiftLeft(difference, shift);
  return roundAndPack(x.negative, x.exponent - shift, difference);
}

float ExtendedReal::toFloat() const {
  const std::uint32_t sign = isNegative(*this) ? 0x80000000u : 0;
  if (isNaN(*this)) {
    return std::bit_cast<float>(
        sign | 0x7FC00000u |
        static_cast<std::uint32_t>((significand_ >> kSingleDropped) & 0x7FFFFF));
  }
  if (isInfinity(*this)) return std::bit_cast<float>(sign | 0x7F800000u);
  if (isZero(*this)) return std::bit_cast<float>(sign);
  const Unpacked u = unpack(*this);
  int biased = u.exponent + 127;
  if (biased >= 0xFF) return std::bit_cast<float>(sign | 0x7F800000u);
  std::uint64_t work = u.significand;
  if (biased <= 0) {
    const int shift = 1 - biased;
    work = shift >= 64 ? 1 : (work >> shift) | ((work << (64 - shift)) != 0 ? 1 : 0);
    biased = 0;
  }
  std::uint64_t kept = work >> kSingleDropped;  // 24 bits, or fewer for a subnormal
  const std::uint64_t rest = work & ((std::uint64_t{1} << kSingleDropped) - 1);
  const std::uint64_t half = std::uint64_t{1} << (kSingleDropped - 1);
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  // A carry out of the significand moves into the exponent field by itself,
  // up to infinity; a subnormal that rounds up becomes the smallest normal.
  const std::uint64_t magnitude =
      biased == 0 ? kept : (static_cast<std::uint64_t>(biased - 1) << 23) + kept;
  if (magnitude >= 0x7F800000u) return std::bit_cast<float>(sign | 0x7F800000u);
  return std::bit_cast<float>(sign | static_cast<std::uint32_t>(magnitude));
}

}  // namespace pelm::correction
