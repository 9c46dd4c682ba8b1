/*
 * Turns numbers into text by peeling off decimal digits with integer division. appendCoordinate
 * scales its value to whole hundredths and passes the whole part to appendCount, which decadeLabel
 * also uses for exponents outside its plain range. They keep no state between calls.
 */
#include "formats/plot_text.hpp"

namespace pelm::formats {
namespace {

constexpr double kCoordinateLimit = 1e12;
constexpr int kPlainLeast = -5;
constexpr int kPlainGreatest = 6;

}  // namespace

void appendCount(std::string& out, std::uint64_t count) {
  // The largest 64-bit count, 18446744073709551615, has 20 digits.
  char digits[20];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + count % 10);
    count /= 10;
  } while (count != 0);
  while (length > 0) out += digits[--length];
}

void appendCoordinate(std::string& out, double value) {
  // NaN and huge values must go before the conversion to an integer, which is undefined outside
  // the target's range.
  if (value != value) value = 0;
  if (value < -kCoordinateLimit) value = -kCoordinateLimit;
  if (value > kCoordinateLimit) value = kCoordinateLimit;
  const bool negative = value < 0;
  // Hundredths, half away from zero; the product and the sum are single
  // IEEE steps, the conversion drops the fraction.
  const auto hundredths = static_cast<std::uint64_t>((negative ? -value : value) * 100 + 0.5);
  // Tested before the sign is written, so -0.004 gives "0", not "-0".
  if (hundredths == 0) {
    out += '0';
    return;
  }
  if (negative) out += '-';
  appendCount(out, hundredths / 100);
  const auto fraction = static_cast<unsigned>(hundredths % 100);
  if (fraction == 0) return;
  out += '.';
  out += static_cast<char>('0' + fraction / 10);
  if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
}

std::string decadeLabel(int k) {
  std::string label;
  if (k < kPlainLeast || k > kPlainGreatest) {
    label = "1e";
    if (k < 0) label += '-';
    appendCount(label, static_cast<std::uint64_t>(k < 0 ? -k : k));
  } else if (k < 0) {
    label = "0.";
    // k = -2 puts one zero before the 1.
    label.append(static_cast<std::size_t>(-k - 1), '0');
    label += '1';
  } else {
    label = "1";
    label.append(static_cast<std::size_t>(k), '0');
  }
  return label;
}

}  // namespace pelm::formats
