// The correction's arithmetic written once over the extended type that
// carries it, so that the program and the tests run the same steps on the
// x87 unit and on the portable type:
//   lossRatioIn<ExtendedReal>(15, 5, 10)  -> 0.599170148 (0x3F196337)
//   correctedIn<ExtendedReal>(15, x)      -> 11.037488   (0x4130998D)
// Real needs explicit constructors from float and double, *, / and + each
// rounded once to a 64-bit significand, and toFloat().
#pragma once

namespace pelm::correction {

// The constants are binary64 values widened exactly: the double 0.001, not
// the extended value nearest to 0.001.
inline constexpr double kMilli = 0.001;
inline constexpr double kLossFactor = 5.563250277239589e-05;

template <class Real>
float lossRatioIn(float perm, float cond, float freq) {
  const Real numerator = Real(cond) * Real(kMilli);
  const Real denominator = (Real(perm) * Real(freq)) * Real(kLossFactor);
  // Rounded once, from extended straight to binary32.
  return (numerator / denominator).toFloat();
}

template <class Real>
float correctedIn(float value, float x) {
  const Real wide(x);
  return (Real(value) / (wide * wide + Real(1.0))).toFloat();
}

// long double as the Real above. Exact x87 arithmetic only where long double
// is the x87 format and the unit's precision control is at 64 bits.
struct LongDoubleReal {
  long double value;
  explicit LongDoubleReal(long double v) : value(v) {}
  explicit LongDoubleReal(float v) : value(v) {}
  explicit LongDoubleReal(double v) : value(v) {}
  friend LongDoubleReal operator*(LongDoubleReal a, LongDoubleReal b) {
    return LongDoubleReal(a.value * b.value);
  }
  friend LongDoubleReal operator/(LongDoubleReal a, LongDoubleReal b) {
    return LongDoubleReal(a.value / b.value);
  }
  friend LongDoubleReal operator+(LongDoubleReal a, LongDoubleReal b) {
    return LongDoubleReal(a.value + b.value);
  }
  float toFloat() const { return static_cast<float>(value); }
};

}  // namespace pelm::correction
