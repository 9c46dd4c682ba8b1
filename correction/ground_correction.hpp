// The correction of published ground parameters. From relative permittivity,
// conductivity (mS/m) and frequency (MHz): the loss ratio
//   x = (cond * 0.001) / ((perm * freq) * 5.563250277239589e-05)
// and each value divided by x*x + 1, all in extended precision (64-bit
// significand) from binary32 inputs, each result rounded once to binary32.
// The results are the same bits on every machine: the x87 unit computes
// them where it is there, the portable ExtendedReal elsewhere.
//   15, 5, 10 -> x 0.599170148, perm 11.037488 ("## "), cond 3.67916274 ("#.# ")
//   4, 1, 1   -> x 4.49377584,  perm 0.188732475 ("#.## "), cond 0.0471831188 ("#.## ")
#pragma once

#include <string_view>

namespace pelm::correction {

// All three strictly positive (a NaN is not).
bool isUsable(float perm, float cond, float freq);
// x from the three inputs, and one value divided by x*x + 1, as above.
float lossRatio(float perm, float cond, float freq);
float corrected(float value, float x);
// "#.## " below 0.995, "#.# " below 9.95, "## " below 99.5, else "### ";
// the binary32 value compared exactly with the binary64 limits.
std::string_view displayMask(float value);

}  // namespace pelm::correction
