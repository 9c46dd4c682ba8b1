// Fuzzes the mask formatter: the first four bytes are a single's bit
// pattern, shown with each display mask and checked against what its
// rounded value calls for; the rest of the input is a mask of its own
// (short, or repeated far past the field limit).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "numbers/value_layout.hpp"

namespace {

using pelm::numbers::DecimalValue;
using pelm::numbers::formatWithMask;
using pelm::numbers::kNumberTextCapacity;
using pelm::numbers::NumberField;
using pelm::numbers::ValueKind;

void check(bool condition) {
  if (!condition) std::abort();
}

struct SystemMask {
  const char* text;
  int integers;
  int decimals;
};

constexpr SystemMask kSystemMasks[] = {
    {"#.## ", 1, 2}, {"#.# ", 1, 1}, {"## ", 2, 0}, {"### ", 3, 0}};

// A finite single is never within 1e-10 of these limits (relative) unless
// it equals one, so long double compares them exactly enough.
void checkSystemMask(const SystemMask& mask, float value, const DecimalValue& decimal) {
  const std::string text = formatWithMask(mask.text, value);
  check(!text.empty() && text.back() == ' ');
  const std::string number = text.substr(0, text.size() - 1);
  const int plainWidth = mask.integers + (mask.decimals > 0 ? 1 + mask.decimals : 0);
  const bool marked = number[0] == '%';
  const bool exponentForm = number.find('E') != std::string::npos;
  if (decimal.kind != ValueKind::Zero && decimal.kind != ValueKind::Finite) {
    // 1.1234 cut to at most two decimals: digits too few for the letters.
    check(marked && !exponentForm && number.find('1') != std::string::npos);
    // A "-" with no integer position left widens the text by one.
    const int widened = decimal.negative && mask.integers == 1 ? 1 : 0;
    check(static_cast<int>(number.size()) == 1 + plainWidth + widened);
    return;
  }
  const int available = decimal.negative ? mask.integers - 1 : mask.integers;
  const long double magnitude = std::fabs(static_cast<long double>(value));
  const long double half = 0.5L * std::pow(10.0L, -mask.decimals);
  const bool fits = magnitude < std::pow(10.0L, available) - half;
  const bool tooWide = magnitude >= std::pow(10.0L, available + 3) - half;
  check(marked == !fits);
  check(exponentForm == tooWide);
  if (fits) {
    check(static_cast<int>(number.size()) == plainWidth);
    check(number.back() != ' ');
  } else if (!tooWide) {
    const int extra = static_cast<int>(number.size()) - 1 - plainWidth;
    check(extra >= 1 && extra <= 3);
  } else {
    // "%0.10E+7", "% 10E+%19": a two- or one-digit mantissa.
    check(number.size() <= 12);
  }
  check((number.find('-') != std::string::npos) == decimal.negative);
}

// Where the formatter's next field begins, from `from` on: at a '#', or at
// a '.' that a '#' follows (a '.' before anything else is literal text);
// the mask's size when no field follows.
std::size_t nextFieldStart(std::string_view mask, std::size_t from) {
  for (std::size_t i = from; i < mask.size(); ++i) {
    if (mask[i] == '#' || (mask[i] == '.' && i + 1 < mask.size() && mask[i + 1] == '#')) return i;
  }
  return mask.size();
}

// Shows the value in the first field of an arbitrary mask, and checks that
// the field stays within its limit, its text within the buffer, and that
// the whole text is the literals in front, the number and the literals up
// to the next field.
void checkArbitraryMask(std::string_view mask, float value) {
  const std::string text = formatWithMask(mask, value);
  const std::size_t fieldStart = nextFieldStart(mask, 0);
  std::size_t fieldEnd = fieldStart;
  const NumberField field = pelm::numbers::parseNumberField(mask, fieldEnd);
  check(field.integerPositions >= 0 && field.decimalPositions >= 0);
  check(field.integerPositions + (field.point ? 1 + field.decimalPositions : 0) <=
        pelm::numbers::kMaskFieldLimit);
  const std::string number =
      pelm::numbers::renderNumber(field, pelm::numbers::decimalValueOf(value));
  check(number.size() < static_cast<std::size_t>(kNumberTextCapacity));
  // The literals around the number come from the mask.
  check(text.size() <= mask.size() + number.size());
  const std::string_view after = mask.substr(fieldEnd, nextFieldStart(mask, fieldEnd) - fieldEnd);
  check(text == std::string(mask.substr(0, fieldStart)) + number + std::string(after));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::uint32_t bits = 0;
  std::memcpy(&bits, data, sizeof bits);
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  const DecimalValue decimal = pelm::numbers::decimalValueOf(value);
  if (decimal.kind == ValueKind::Finite) {
    check(decimal.significand >= 1000000000000000u && decimal.significand < 10000000000000000u);
  }
  for (const SystemMask& mask : kSystemMasks) checkSystemMask(mask, value, decimal);

  const std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
  if (rest.empty()) return 0;
  // A first byte with the top bit set repeats the bytes after it far past
  // the field limit; otherwise the mask is at most 64 bytes.
  if ((static_cast<unsigned char>(rest[0]) & 0x80U) != 0) {
    const std::string_view unit = rest.substr(1, 64);
    if (unit.empty()) return 0;
    std::string longMask;
    while (longMask.size() < 2100) longMask.append(unit);
    checkArbitraryMask(longMask, value);
  } else {
    checkArbitraryMask(rest.substr(0, 64), value);
  }
  return 0;
}
