#include "console/mask_formatter.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <limits>

#include "console/single_decimal.hpp"
#include "console/text_output.hpp"

// Everything here works on the single's bits with unsigned 64-bit integers,
// so the text never depends on the floating-point unit's precision, rounding
// or denormal settings. Ties round away from zero on the 16-digit decimal
// significand: 0.125 shows as "0.13" with two decimals.

namespace pelm::console {
namespace {

constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (auto& entry : powers) {
    entry = power;
    power *= 10;  // wraps harmlessly after the last entry, which is not used
  }
  return powers;
}();
constexpr int kMaxDigits = 20;  // 2^64 has 20 decimal digits
constexpr int kSignificantDigits = 16;
// Field counts stop growing here; any count above the field limit is cut to
// the limit anyway, and this keeps a huge mask from overflowing them.
constexpr int kCountCeiling = 1 << 24;

int decimalDigits(std::uint64_t m) {
  int digits = 1;
  while (digits < kMaxDigits && m >= kPowersOfTen[static_cast<std::size_t>(digits)]) ++digits;
  return digits;
}

// R >= 10^t for a power that may be negative or beyond 64 bits.
bool reachesPowerOfTen(std::uint64_t r, int t) {
  if (t <= 0) return r >= 1;
  if (t >= kMaxDigits) return false;
  return r >= kPowersOfTen[static_cast<std::size_t>(t)];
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

// The number text grows from the right end of a fixed buffer.
class TextBuffer {
 public:
  void put(char c) {
    assert(start_ > 0);
    if (start_ > 0) chars_[static_cast<std::size_t>(--start_)] = c;
  }
  void putRepeated(char c, int count) {
    for (int i = 0; i < count; ++i) put(c);
  }
  std::string_view text() const {
    return {chars_.data() + start_, static_cast<std::size_t>(kNumberTextCapacity - start_)};
  }

 private:
  std::array<char, kNumberTextCapacity> chars_;
  int start_ = kNumberTextCapacity;
};

// The shape of one value in one field. R is the rounded significand with r
// digits, e0 the power of ten of its last digit, Z the "0" characters that
// follow that digit, W the integer digits the rounded value needs, A the
// integer positions left for digits.
struct Layout {
  std::uint64_t r = 0;
  int digits = 0;
  int lastPower = 0;
  int zeros = 0;
  int width = 0;
  int available = 0;
  bool mark = false;
  bool exponentForm = false;
  int x = 0;  // the exponent of the exponent form
};

// Rounds the significand to the field's decimals.
void roundToDecimals(const NumberField& field, const DecimalValue& value, Layout& layout) {
  const int s = value.digitCount;
  const int d = field.decimalPositions;
  if (value.exponent >= -d) {
    layout.r = value.significand;
    layout.digits = s;
    layout.lastPower = value.exponent;
    layout.width = s + value.exponent;
  } else {
    const int k = -d - value.exponent;
    layout.r = roundOffDigits(value.significand, k);
    const int m = s - k;
    if (layout.r == 0) {
      layout.digits = 0;
      layout.lastPower = -d;
      layout.width = -d;
    } else if (m <= 0 ? layout.r == 1
                      : m < kMaxDigits && layout.r == kPowersOfTen[static_cast<std::size_t>(m)]) {
      // The rounding carried into a new digit: 9.996 -> 10.00.
      layout.r = 1;
      layout.digits = 1;
      layout.lastPower = m - d;
      layout.width = m - d + 1;
    } else {
      layout.digits = m;
      layout.lastPower = -d;
      layout.width = m - d;
    }
  }
  if (layout.width < 0) layout.width = 0;
}

// Too wide even with three more digits: a mantissa of T digits and a power
// of ten, "0.10E+7" or " 10E+5".
void useExponentForm(const NumberField& field, const DecimalValue& value, Layout& layout) {
  layout.exponentForm = true;
  layout.mark = true;
  const int d = field.decimalPositions;
  int t = layout.available + d;
  // A non-negative value keeps one integer position free.
  if (!value.negative && layout.available > 0 && t > 1) --t;
  const int s = value.digitCount;
  layout.x = value.exponent + d + s - t;
  if (s > t) {
    layout.r = s - t > 19 ? 0 : roundOffDigits(value.significand, s - t);
    if (reachesPowerOfTen(layout.r, t)) {
      layout.r /= 10;
      ++layout.x;
    }
    layout.digits = t;
    layout.zeros = 0;
  } else {
    layout.r = value.significand;
    layout.digits = s;
    layout.zeros = t - s;
  }
}

Layout layOut(const NumberField& field, const DecimalValue& value) {
  Layout layout;
  layout.available = value.negative ? field.integerPositions - 1 : field.integerPositions;
  roundToDecimals(field, value, layout);
  if (layout.width <= layout.available + 3) {
    if (layout.width > layout.available) {
      // The text grows to the left by the missing digits, behind a "%".
      layout.mark = true;
      layout.available = layout.width;
    }
    const int d = field.decimalPositions;
    layout.zeros = layout.lastPower > -d ? layout.lastPower + d : 0;
  } else {
    useExponentForm(field, value, layout);
  }
  return layout;
}

// R's digits, lowest first, with letters standing in for the lowest ones
// for the infinity and NaN kinds.
class DigitSource {
 public:
  DigitSource(const Layout& layout, ValueKind kind, bool& mark) {
    count_ = layout.digits > 0 ? layout.digits : 0;
    // Only R's own digits are ever taken; the places above them show "0".
    std::uint64_t r = layout.r;
    for (int i = 0; i < count_ && i < kMaxDigits; ++i) {
      digits_[static_cast<std::size_t>(i)] = static_cast<char>('0' + r % 10);
      r /= 10;
    }
    if (kind == ValueKind::Zero || kind == ValueKind::Finite) return;
    if (count_ >= 5) {
      const char* letters = kind == ValueKind::Infinity     ? "#INF"
                            : kind == ValueKind::Indefinite ? "#IND"
                                                            : "#NAN";
      for (int i = 0; i < 4; ++i) digits_[static_cast<std::size_t>(i)] = letters[3 - i];
    } else {
      // "$", "$0" or "$00" in the lowest r - 1 positions.
      if (count_ >= 2) {
        for (int i = 0; i < count_ - 2; ++i) digits_[static_cast<std::size_t>(i)] = '0';
        digits_[static_cast<std::size_t>(count_ - 2)] = '$';
      }
      mark = true;
    }
  }
  bool hasNext() const { return next_ < count_; }
  char take() {
    const int at = next_++;
    return at < kMaxDigits ? digits_[static_cast<std::size_t>(at)] : '0';
  }

 private:
  std::array<char, kMaxDigits> digits_{};
  int count_ = 0;
  int next_ = 0;
};

void putExponent(int x, TextBuffer& text) {
  std::uint64_t magnitude =
      x < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
  const bool wide = magnitude > 9;
  do {
    text.put(static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (wide) text.put('%');
  text.put(x < 0 ? '-' : '+');
  text.put('E');
}

std::string_view renderInto(const NumberField& field, const DecimalValue& value, TextBuffer& text) {
  assert(value.digitCount >= 0 && value.digitCount <= kMaxDigits);
  assert(field.integerPositions >= 0 && field.decimalPositions >= 0);
  assert(field.integerPositions + (field.point ? 1 + field.decimalPositions : 0) <=
         kMaskFieldLimit);
  Layout layout = layOut(field, value);
  DigitSource digits(layout, value.kind, layout.mark);
  int zeros = layout.zeros;
  if (layout.exponentForm) putExponent(layout.x, text);
  if (field.point) {
    for (int i = 0; i < field.decimalPositions; ++i) {
      if (zeros > 0) {
        text.put('0');
        --zeros;
      } else {
        text.put(digits.hasNext() ? digits.take() : '0');
      }
    }
    text.put('.');
  }
  int integerChars = zeros;
  text.putRepeated('0', zeros);
  while (digits.hasNext()) {
    text.put(digits.take());
    ++integerChars;
  }
  if (integerChars == 0 && layout.available >= 1) {
    text.put('0');
    integerChars = 1;
  }
  if (value.negative) text.put('-');
  if (layout.available > integerChars) text.putRepeated(' ', layout.available - integerChars);
  if (layout.mark) text.put('%');
  return text.text();
}

MaskState& maskState() {
  static MaskState state;
  return state;
}

// Moves past the literal text up to the next field ('#', or a '.' followed
// by '#') or the end of the mask, and returns it: the characters are
// contiguous in the mask, so no copy is needed.
std::string_view takeMaskLiterals(MaskState& state) {
  if (!state.hasMask) {
    state.remaining = 0;
    return {};
  }
  const std::size_t start = state.position;
  while (state.remaining > 0) {
    const char c = state.mask[state.position];
    if (c == '#' || (c == '.' && state.remaining > 1 && state.mask[state.position + 1] == '#')) {
      break;
    }
    ++state.position;
    --state.remaining;
  }
  return std::string_view(state.mask).substr(start, state.position - start);
}

void writeMaskLiterals(files::FileNumber fileNumber) {
  const std::string_view literals = takeMaskLiterals(maskState());
  if (!literals.empty()) writeText(fileNumber, literals, EndAction::None);
}

// formatSingle's steps 1 to 5 with the writes handed to `write`; the
// literal runs go out only when they are not empty, the number always.
template <typename Write>
void formatValue(MaskState& state, float value, Write&& write) {
  if (state.remaining == 0) {
    state.position = 0;
    state.remaining = state.hasMask ? state.mask.size() : 0;
  }
  if (const std::string_view before = takeMaskLiterals(state); !before.empty()) write(before);
  const NumberField field = parseNumberField(state);
  TextBuffer text;
  write(renderInto(field, decimalValueOf(value), text));
  if (const std::string_view after = takeMaskLiterals(state); !after.empty()) write(after);
}

}  // namespace

void resetMaskState() { maskState() = MaskState{}; }

ErrorCode beginMask(std::string_view mask) {
  MaskState& state = maskState();
  state.mask.assign(mask);
  state.hasMask = true;
  state.position = 0;
  state.remaining = state.mask.size();
  return ErrorCode::Success;
}

ErrorCode formatSingle(files::FileNumber fileNumber, float value, int endAction) {
  formatValue(maskState(), value, [fileNumber](std::string_view text) {
    writeText(fileNumber, text, EndAction::None);
  });
  if (endAction != 0) writeNewline(fileNumber, static_cast<EndAction>(endAction));
  return ErrorCode::Success;
}

ErrorCode endMask(files::FileNumber fileNumber) {
  writeMaskLiterals(fileNumber);
  // Back to no mask; the text's storage stays for the next beginMask.
  MaskState& state = maskState();
  state.hasMask = false;
  state.mask.clear();
  state.position = 0;
  state.remaining = 0;
  return ErrorCode::Success;
}

std::string formatWithMask(std::string_view mask, float value) {
  MaskState state;
  state.hasMask = true;
  state.mask.assign(mask);
  state.remaining = state.mask.size();
  std::string result;
  formatValue(state, value, [&result](std::string_view text) { result.append(text); });
  return result;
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

namespace {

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
// keeps it there: a interval that wide holds one value per power of ten.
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

std::uint64_t roundOffDigits(std::uint64_t m, int k) {
  if (k <= 0) return m;
  // m < 2^64 < 10^20 / 2, so dropping 20 or more digits always rounds down.
  if (k > 19) return 0;
  const std::uint64_t power = kPowersOfTen[static_cast<std::size_t>(k)];
  const std::uint64_t q = m / power;
  return m % power >= (power + 1) / 2 ? q + 1 : q;
}

NumberField parseNumberField(MaskState& state) {
  int integers = 0;
  int decimals = -1;  // -1: no point read
  while (state.remaining > 0) {
    const char c = state.mask[state.position];
    if (c == '#') {
      int& count = decimals == -1 ? integers : decimals;
      if (count < kCountCeiling) ++count;
    } else if (c == '.' && decimals == -1) {
      decimals = 0;
    } else {
      break;
    }
    ++state.position;
    --state.remaining;
  }
  if (integers + 1 + decimals > kMaskFieldLimit) {
    decimals = kMaskFieldLimit - 1 - integers;
    if (decimals <= -1) {
      decimals = -1;
      integers = kMaskFieldLimit;
    }
  }
  NumberField field;
  field.integerPositions = integers;
  field.point = decimals != -1;
  field.decimalPositions = decimals == -1 ? 0 : decimals;
  return field;
}

std::string renderNumber(const NumberField& field, const DecimalValue& value) {
  TextBuffer text;
  return std::string(renderInto(field, value, text));
}

}  // namespace pelm::console
