#include "correction/ground_correction.hpp"

#include <limits>
#include <type_traits>

#include "correction/correction_formula.hpp"
#include "correction/extended_real.hpp"

namespace pelm::correction {
namespace {
// The x87 unit does the arithmetic where long double is its 80-bit format
// (x86 and x86-64 with gcc, clang and mingw); elsewhere long double has a
// 113-bit significand (aarch64 Linux) or is a plain double (MSVC, Apple
// arm64), and the portable type gives the same bits instead.
#if defined(PELM_SOFT_EXTENDED) && PELM_SOFT_EXTENDED
constexpr bool kX87 = false;
#else
constexpr bool kX87 = std::numeric_limits<long double>::digits == 64 &&
                      std::numeric_limits<long double>::max_exponent == 16384;
#endif
using Real = std::conditional_t<kX87, LongDoubleReal, ExtendedReal>;
}  // namespace

bool isUsable(float perm, float cond, float freq) { return perm > 0 && cond > 0 && freq > 0; }

float lossRatio(float perm, float cond, float freq) { return lossRatioIn<Real>(perm, cond, freq); }

float corrected(float value, float x) { return correctedIn<Real>(value, x); }

std::string_view displayMask(float value) {
  static constexpr std::string_view kMasks[] = {"#.## ", "#.# ", "## ", "### "};
  // Counted rather than branched on: which mask a value takes changes from
  // value to value. A NaN is below none of the limits, and takes "### ".
  const double v = value;
  const int wide = int{!(v < 0.995)} + int{!(v < 9.95)} + int{!(v < 99.5)};
  return kMasks[wide];
}

}  // namespace pelm::correction
