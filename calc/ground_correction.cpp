#include "calc/ground_correction.hpp"

namespace pelm::calc {
namespace {
// The constants are binary64 values widened exactly: the double 0.001, not
// the long double nearest to 0.001.
constexpr double kMilli = 0.001;
constexpr double kLossFactor = 5.563250277239589e-05;
}  // namespace

bool isUsable(float perm, float cond, float freq) { return perm > 0 && cond > 0 && freq > 0; }

float lossRatio(float perm, float cond, float freq) {
  const long double numerator = static_cast<long double>(cond) * static_cast<long double>(kMilli);
  const long double denominator =
      (static_cast<long double>(perm) * static_cast<long double>(freq)) *
      static_cast<long double>(kLossFactor);
  // Rounded once, from extended straight to binary32.
  return static_cast<float>(numerator / denominator);
}

float corrected(float value, float x) {
  const long double wide = static_cast<long double>(x);
  const long double denominator = wide * wide + 1.0L;
  return static_cast<float>(static_cast<long double>(value) / denominator);
}

std::string_view displayMask(float value) {
  const double v = value;
  if (v < 0.995) return "#.## ";
  if (v < 9.95) return "#.# ";
  if (v < 99.5) return "## ";
  return "### ";
}

}  // namespace pelm::calc
