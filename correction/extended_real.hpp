// Extended precision without the hardware: the 80-bit format of the x87
// unit (sign, 15-bit exponent, 64-bit significand with an explicit integer
// bit) and the operations the correction uses, each giving, to the bit, what
// the x87 gives with its precision control at 64 bits and round to nearest
// even:
//   - widening a binary32 or binary64 value (exact; a signalling NaN comes
//     out quiet);
//   - multiply, divide and add, each rounded once; results too large become
//     infinities, results too small denormals or zeros;
//   - an invalid operation (infinity / infinity, 0 / 0, 0 * infinity,
//     infinity - infinity) gives the "indefinite" NaN: negative, quiet bit
//     set, nothing else (significand 0xC000000000000000);
//   - NaN operands pass on: a NaN beside a number comes out as it went in
//     (quietened); of two NaNs the quiet one wins over a signalling one,
//     otherwise the larger significand, and on equal significands the
//     positive one;
//   - rounding to binary32 (once, from the extended value).
// Examples: ExtendedReal(0.1f) * ExtendedReal(3.0) is 0x3FFD 0x999999C000000000
// exactly (no rounding needed); (ExtendedReal(1.0f) / ExtendedReal(3.0f))
// has significand 0xAAAAAAAAAAAAAAAB; its toFloat() is 0x3EAAAAAB.
#pragma once

#include <cstdint>

namespace pelm::correction {

class ExtendedReal {
 public:
  // +0.
  constexpr ExtendedReal() = default;
  explicit ExtendedReal(float value);
  explicit ExtendedReal(double value);

  friend ExtendedReal operator*(ExtendedReal a, ExtendedReal b);
  friend ExtendedReal operator/(ExtendedReal a, ExtendedReal b);
  friend ExtendedReal operator+(ExtendedReal a, ExtendedReal b);

  // Rounded to nearest even binary32: overflow gives an infinity, tiny
  // values a subnormal or zero; a NaN keeps its sign and the top bits of its
  // payload.
  float toFloat() const;

  // The encoding, as the x87 stores it in memory: bit 15 the sign, bits
  // 0-14 the biased exponent; the significand with its integer bit.
  std::uint16_t signAndExponent() const { return signAndExponent_; }
  std::uint64_t significand() const { return significand_; }

 private:
  // Only the operations make values, so every value is a canonical
  // encoding: no unnormals, pseudo-denormals or pseudo-NaNs.
  static ExtendedReal fromEncoding(std::uint16_t signAndExponent, std::uint64_t significand) {
    ExtendedReal r;
    r.signAndExponent_ = signAndExponent;
    r.significand_ = significand;
    return r;
  }
  friend struct ExtendedRealAccess;

  std::uint64_t significand_ = 0;
  std::uint16_t signAndExponent_ = 0;
};

}  // namespace pelm::correction
