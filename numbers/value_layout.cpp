#include "numbers/value_layout.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>

#include "numbers/fixed_decimals.hpp"

// The digits come from decimal_conversion; the rounding here is half up on
// those 16 digits (0.125 shows as "0.13" with two decimals), in integers
// only, so a text never depends on the floating-point unit's settings.

namespace pelm::numbers {
namespace {

// Field counts stop growing here; any count above the field limit is cut to
// the limit anyway, and this keeps a huge mask from overflowing them.
constexpr int kCountCeiling = 1 << 24;

// value >= 10^power, for a power that may be negative or beyond 64 bits.
bool reachesPowerOfTen(std::uint64_t value, int power) {
  if (power <= 0) return value >= 1;
  if (power >= kMaxDecimalDigits) return false;
  return value >= kPowersOfTen[static_cast<std::size_t>(power)];
}

// The number text grows from the right end of a fixed buffer.
class TextBuffer {
 public:
  explicit TextBuffer(ValueTextRoom& room) : chars_(room) {}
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
  ValueTextRoom& chars_;
  int start_ = kNumberTextCapacity;
};

// The shape of one value in one field.
struct Layout {
  std::uint64_t rounded = 0;  // the significand rounded to what the field shows
  int digits = 0;             // the digits of `rounded` that are shown
  int lastPower = 0;          // the power of ten of its last digit
  int zeros = 0;              // the "0" characters that follow that digit
  int width = 0;              // the integer digits the rounded value needs
  int available = 0;          // the integer positions left for digits
  bool mark = false;          // a "%" in front: the value did not fit
  bool exponentForm = false;
  int powerOfTen = 0;  // the exponent behind the "E" of the exponent form
};

// Rounds the significand to the field's decimals, and tells how many
// integer digits the rounded value needs.
void roundToDecimals(const NumberField& field, const DecimalValue& value, Layout& layout) {
  const int significantDigits = value.digitCount;
  const int decimals = field.decimalPositions;
  if (value.exponent >= -decimals) {
    // Every digit fits in front of the field's last decimal.
    layout.rounded = value.significand;
    layout.digits = significantDigits;
    layout.lastPower = value.exponent;
    layout.width = significantDigits + value.exponent;
  } else {
    const int dropped = -decimals - value.exponent;
    layout.rounded = roundOffDigits(value.significand, dropped);
    const int keptDigits = significantDigits - dropped;
    if (layout.rounded == 0) {
      layout.digits = 0;
      layout.lastPower = -decimals;
      layout.width = -decimals;
    } else if (keptDigits <= 0
                   ? layout.rounded == 1
                   : keptDigits < kMaxDecimalDigits &&
                         layout.rounded == kPowersOfTen[static_cast<std::size_t>(keptDigits)]) {
      // The rounding carried into a new digit: 9.996 -> 10.00.
      layout.rounded = 1;
      layout.digits = 1;
      layout.lastPower = keptDigits - decimals;
      layout.width = keptDigits - decimals + 1;
    } else {
      layout.digits = keptDigits;
      layout.lastPower = -decimals;
      layout.width = keptDigits - decimals;
    }
  }
  if (layout.width < 0) layout.width = 0;
}

// Too wide even with three more digits: a mantissa that fills the field's
// positions, and a power of ten: "0.10E+7" or " 10E+5".
void useExponentForm(const NumberField& field, const DecimalValue& value, Layout& layout) {
  layout.exponentForm = true;
  layout.mark = true;
  const int decimals = field.decimalPositions;
  int mantissaDigits = layout.available + decimals;
  // A non-negative value keeps one integer position free.
  if (!value.negative && layout.available > 0 && mantissaDigits > 1) --mantissaDigits;
  const int significantDigits = value.digitCount;
  layout.powerOfTen = value.exponent + decimals + significantDigits - mantissaDigits;
  if (significantDigits > mantissaDigits) {
    const int dropped = significantDigits - mantissaDigits;
    layout.rounded = dropped > 19 ? 0 : roundOffDigits(value.significand, dropped);
    if (reachesPowerOfTen(layout.rounded, mantissaDigits)) {
      // Rounding carried into one digit more (9996 kept to three digits
      // is 1000): keep the first three and raise the power of ten.
      layout.rounded /= 10;
      ++layout.powerOfTen;
    }
    layout.digits = mantissaDigits;
    layout.zeros = 0;
  } else {
    layout.rounded = value.significand;
    layout.digits = significantDigits;
    layout.zeros = mantissaDigits - significantDigits;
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
    const int decimals = field.decimalPositions;
    layout.zeros = layout.lastPower > -decimals ? layout.lastPower + decimals : 0;
  } else {
    useExponentForm(field, value, layout);
  }
  return layout;
}

// The rounded significand's digits, lowest first, with letters standing in for the lowest ones
// for the infinity and NaN kinds.
class DigitSource {
 public:
  DigitSource(const Layout& layout, ValueKind kind, bool& mark) {
    count_ = layout.digits > 0 ? layout.digits : 0;
    // Only the significand's own digits are ever taken; the places above
    // them show "0".
    std::uint64_t rest = layout.rounded;
    for (int i = 0; i < count_ && i < kMaxDecimalDigits; ++i) {
      digits_[static_cast<std::size_t>(i)] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
    if (kind == ValueKind::Zero || kind == ValueKind::Finite) return;
    if (count_ >= 5) {
      const char* letters = kind == ValueKind::Infinity     ? "#INF"
                            : kind == ValueKind::Indefinite ? "#IND"
                                                            : "#NAN";
      for (int i = 0; i < 4; ++i) digits_[static_cast<std::size_t>(i)] = letters[3 - i];
    } else {
      // "$", "$0" or "$00" in all but the highest of the positions.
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
    return at < kMaxDecimalDigits ? digits_[static_cast<std::size_t>(at)] : '0';
  }

 private:
  std::array<char, kMaxDecimalDigits> digits_{};
  int count_ = 0;
  int next_ = 0;
};

void putExponent(int powerOfTen, TextBuffer& text) {
  std::uint64_t magnitude = powerOfTen < 0
                                ? std::uint64_t{0} - static_cast<std::uint64_t>(powerOfTen)
                                : static_cast<std::uint64_t>(powerOfTen);
  const bool wide = magnitude > 9;
  do {
    text.put(static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (wide) text.put('%');
  text.put(powerOfTen < 0 ? '-' : '+');
  text.put('E');
}

// The number text, put together from its right end: the exponent, the
// decimals and the point, the integer digits with the zeros behind them,
// the sign, the blanks that fill the field and the "%" mark.
std::string_view renderInto(const NumberField& field, const DecimalValue& value, TextBuffer& text) {
  assert(value.digitCount >= 0 && value.digitCount <= kMaxDecimalDigits);
  assert(field.integerPositions >= 0 && field.decimalPositions >= 0);
  assert(field.integerPositions + (field.point ? 1 + field.decimalPositions : 0) <=
         kMaskFieldLimit);
  Layout layout = layOut(field, value);
  DigitSource digits(layout, value.kind, layout.mark);
  int zeros = layout.zeros;
  if (layout.exponentForm) putExponent(layout.powerOfTen, text);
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

}  // namespace

std::string_view takeMaskLiterals(std::string_view mask, std::size_t& position) {
  const std::size_t start = std::min(position, mask.size());
  std::size_t at = start;
  while (at < mask.size()) {
    const char c = mask[at];
    if (c == '#' || (c == '.' && at + 1 < mask.size() && mask[at + 1] == '#')) break;
    ++at;
  }
  position = at;
  return mask.substr(start, at - start);
}

NumberField parseNumberField(std::string_view mask, std::size_t& position) {
  int integers = 0;
  int decimals = -1;  // -1: no point read
  std::size_t at = std::min(position, mask.size());
  for (; at < mask.size(); ++at) {
    const char c = mask[at];
    if (c == '#') {
      int& count = decimals == -1 ? integers : decimals;
      if (count < kCountCeiling) ++count;
    } else if (c == '.' && decimals == -1) {
      decimals = 0;
    } else {
      break;
    }
  }
  position = at;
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

std::string_view layOutValue(const NumberField& field, float value, ValueTextRoom& room) {
  static_assert(kFixedDecimalsCapacity <= kNumberTextCapacity);
  const int length = fixedDecimalsText(value, field.integerPositions, field.point,
                                       field.decimalPositions, room.data());
  if (length >= 0) return {room.data(), static_cast<std::size_t>(length)};
  TextBuffer text(room);
  return renderInto(field, decimalValueOf(value), text);
}

std::string renderNumber(const NumberField& field, const DecimalValue& value) {
  ValueTextRoom room;
  TextBuffer text(room);
  return std::string(renderInto(field, value, text));
}

std::string formatWithMask(std::string_view mask, float value) {
  std::size_t position = 0;
  std::string result(takeMaskLiterals(mask, position));
  const NumberField field = parseNumberField(mask, position);
  ValueTextRoom room;
  result.append(layOutValue(field, value, room));
  result.append(takeMaskLiterals(mask, position));
  return result;
}

std::string maskedValueText(std::string_view mask, float value) {
  std::size_t position = 0;
  takeMaskLiterals(mask, position);
  const NumberField field = parseNumberField(mask, position);
  ValueTextRoom room;
  return std::string(layOutValue(field, value, room));
}

}  // namespace pelm::numbers
