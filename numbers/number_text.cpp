#include "numbers/number_text.hpp"

#include <fast_float/fast_float.h>

#include <cfloat>
#include <limits>
#include <system_error>

#include "numbers/hex_real.hpp"

namespace pelm::numbers {
namespace {

constexpr int kShortTextLimit = 67;  // an entry field's length

// The white space of the C library's "C" locale, which strtod and strtoul
// skip; the user's locale plays no part in a field.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ---- Integer text -------------------------------------------------------------

// strtoul/strtoumax in base 10: white space, a sign, digits; a '-' negates
// modulo 2^N, and a magnitude beyond the type gives its maximum whatever the
// sign.
template <typename U>
U decimalText(const char* p, const char* end) {
  while (p < end && isSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  constexpr U kMax = std::numeric_limits<U>::max();
  U value = 0;
  bool overflow = false;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    const auto digit = static_cast<U>(*p - '0');
    if (overflow || value > (kMax - digit) / 10) {
      overflow = true;
    } else {
      value = static_cast<U>(value * 10 + digit);
    }
  }
  if (overflow) return kMax;
  return negative ? static_cast<U>(U{0} - value) : value;
}

// The text after '&': H, O or B choose base 16, 8 or 2; anything else is
// octal digits straight away. No sign; the digits wrap modulo 2^N.
template <typename U>
U radixText(const char* p, const char* end) {
  U base = 8;
  if (p < end) {
    switch (*p) {
      case 'H':
      case 'h':
        base = 16;
        ++p;
        break;
      case 'O':
      case 'o':
        ++p;
        break;
      case 'B':
      case 'b':
        base = 2;
        ++p;
        break;
      default:
        break;
    }
  }
  U value = 0;
  for (; p < end; ++p) {
    const int digit = digitValue(*p);
    if (digit < 0 || static_cast<U>(digit) >= base) break;
    value = static_cast<U>(value * base + static_cast<U>(digit));
  }
  return value;
}

template <typename U>
U integerText(const char* text, int length) {
  if (text == nullptr || length <= 0) return 0;
  const char* p = text;
  const char* end = text + length;
  while (p < end && *p == ' ') ++p;
  if (p == end) return 0;
  if (end - p == 1 || *p != '&') return decimalText<U>(p, end);
  return radixText<U>(p + 1, end);
}

// ---- Real text ------------------------------------------------------------------

// One unsigned decimal number in strtod's grammar (digits with a point and
// an exponent, "inf", "infinity", "nan", "nan(chars)"), correctly rounded
// to binary64: beyond the range +-infinity, below it +-0. fast_float gives
// the same reading on every target, WebAssembly included, whose C++
// library has no floating-point from_chars. False when no number starts at
// `first`.
bool convertMagnitude(const char* first, const char* end, double* magnitude) {
  // from_chars takes a '-' of its own; the sign has been taken already.
  if (first == end || *first == '-' || *first == '+') return false;
  double value = 0.0;
  const auto result = fast_float::from_chars(first, end, value);
  if (result.ec != std::errc()) return false;
  *magnitude = value;
  return true;
}

// Decimal text whose digits, taken as an integer, stay within 2^53 and whose
// power of ten lies within 10^-22 to 10^22 (both exact in binary64) is one
// correctly rounded multiplication or division away from its value. That
// covers nearly every number typed into an entry ("67.37", "0.9374",
// "1e+03") at a fraction of the general conversion's cost. Only where
// binary64 arithmetic is carried out in binary64: wider registers (the x87)
// would round twice. False when the text needs the general conversion.
bool convertShortDecimal(const char* p, const char* end, double* magnitude) {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr std::uint64_t kExact = std::uint64_t{1} << 53;
  constexpr int kMaxPower = 22;
  // Longer text than a field holds goes the general way; this keeps the
  // digit counts below from overflowing.
  if (end - p > kShortTextLimit) return false;
  std::uint64_t digits = 0;
  const auto takeDigits = [&]() {
    const char* first = p;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
      digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');  // at most 10 x 2^53 + 9
      if (digits > kExact) return -1;
    }
    return static_cast<int>(p - first);
  };
  const int integerDigits = takeDigits();
  if (integerDigits < 0) return false;
  int scale = 0;  // the power of ten of the last digit taken
  if (p < end && *p == '.') {
    ++p;
    scale = -takeDigits();
    if (scale > 0) return false;
  }
  if (integerDigits == 0 && scale == 0) return false;  // no digit at all
  // An exponent counts only with a digit; "1e" and "1e+" are the number 1.
  if (end - p >= 2 && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    const bool negative = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    if (q < end && *q >= '0' && *q <= '9') {
      int exponent = 0;
      for (; q < end && *q >= '0' && *q <= '9'; ++q) {
        if (exponent > kMaxPower + 64) return false;
        exponent = exponent * 10 + (*q - '0');
      }
      scale += negative ? -exponent : exponent;
    }
  }
  if (scale < -kMaxPower || scale > kMaxPower) return false;
  const auto value = static_cast<double>(digits);
  *magnitude = scale < 0 ? value / kPowers[-scale] : value * kPowers[scale];
  return true;
#else
  (void)p;
  (void)end;
  (void)magnitude;
  return false;
#endif
}

// The text after "0x". Without a hexadecimal digit there (possibly after a
// point) the number is the "0" alone: strtod stops at the 'x'.
double hexMagnitude(const char* p, const char* end) {
  double magnitude = 0.0;
  if (!hexTextToReal(p, end, &magnitude)) return 0.0;
  return magnitude;
}

}  // namespace

std::int32_t textToInt32(const char* text, int length) {
  return static_cast<std::int32_t>(integerText<std::uint32_t>(text, length));
}

std::int64_t textToInt64(const char* text, int length) {
  return static_cast<std::int64_t>(integerText<std::uint64_t>(text, length));
}

double textToReal(const char* text, int length) {
  if (text == nullptr || length <= 0) return 0.0;
  const char* p = text;
  const char* end = text + length;
  while (p < end && isSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  double magnitude = 0.0;
  if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    magnitude = hexMagnitude(p + 2, end);
  } else if (!convertShortDecimal(p, end, &magnitude) && !convertMagnitude(p, end, &magnitude)) {
    return 0.0;  // no number at all: +0, whatever sign stood in front
  }
  // Negation keeps a NaN a NaN and gives "-nan" its sign, as strtod does.
  return negative ? -magnitude : magnitude;
}

}  // namespace pelm::numbers
