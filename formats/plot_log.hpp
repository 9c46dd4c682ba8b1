// Decimal logarithms and powers of ten for the plot's coordinates, the same
// bits on every machine: only IEEE 754 double addition, subtraction,
// multiplication and division (no math library, whose last bit differs
// between systems), a fixed number of series terms, and the binary exponent
// read from the bits. The plot units are compiled without contraction of
// a*b+c into one fused step (formats/CMakeLists.txt), which would round
// differently where the processor has one.
//
// Made for the positive finite binary32 values, 1e-45 to 3.4e38; the
// results are within a few units of the last place of the exact ones.
//   decimalLog(1000) -> 3 (within 1e-15)    decimalLog(2) -> 0.30102999566398...
//   powerOfTen(-1) -> 0.1 (the nearest double)    decimalPower(0.5) -> 3.16227766016838...
//   decadeOf(9.99f) -> 0    decadeOf(10) -> 1    decadeOf(0.1f) -> -1 (0.1f is above 1/10)
#pragma once

namespace pelm::formats {

// The decades the plot knows: every positive finite binary32 lies in one.
constexpr int kLeastDecade = -45;
constexpr int kGreatestDecade = 39;

// 10^k, the nearest double, for k in [kLeastDecade, kGreatestDecade]; k is
// clamped to that range.
double powerOfTen(int k);

// The decade k with 10^k <= value < 10^(k+1), comparing `value` with the
// doubles of powerOfTen (so a binary32 just above a negative power of ten,
// as 0.1f, is in that power's decade); clamped to the range above, and the
// least decade for anything not positive.
int decadeOf(double value);

// log10(value) for a positive finite `value`; 0 for anything else.
double decimalLog(double value);

// 10^exponent; exponents beyond the decades above give the nearest end.
double decimalPower(double exponent);

}  // namespace pelm::formats
