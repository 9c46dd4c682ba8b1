// The x87 unit as the reference for the portable extended type: the
// encoding of a long double, and the unit's control word set to a 64-bit
// significand and round to nearest. Only meaningful where kHaveX87.
#pragma once

#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <ostream>

#include "correction/extended_real.hpp"

namespace pelm::test_support {

inline constexpr bool kHaveX87 = std::numeric_limits<long double>::digits == 64 &&
                                 std::numeric_limits<long double>::max_exponent == 16384;

struct Encoding {
  std::uint16_t signAndExponent;
  std::uint64_t significand;
  friend bool operator==(const Encoding&, const Encoding&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Encoding& e) {
    const auto flags = out.flags();
    out << std::hex << std::uppercase << "0x" << e.signAndExponent << " 0x" << e.significand;
    out.flags(flags);
    return out;
  }
};

inline Encoding encodingOf(correction::ExtendedReal v) {
  return {v.signAndExponent(), v.significand()};
}

inline Encoding encodingOf(long double v) {
  Encoding e{0, 0};
  if constexpr (kHaveX87 && sizeof(long double) >= 10) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &v, sizeof bytes);
    std::memcpy(&e.significand, bytes, 8);
    std::memcpy(&e.signAndExponent, bytes + 8, 2);
  }
  return e;
}

// A signalling NaN single gets two answers from the x87: widened by a load
// of its own (fld) it is quiet before the operation, but as the memory
// operand of the operation (fmul m32, which compilers emit too) it is still
// signalling there and loses to a quiet NaN operand. ExtendedReal widens as
// a load does. The program never computes with a NaN field (the entry is
// unusable), so comparisons of the whole correction leave such fields out.
inline bool isSignallingNaN(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits & 0x7FC00000u) == 0x7F800000u && (bits & 0x003FFFFFu) != 0;
}

// Precision control 64 bits, round to nearest; the program's start-up does
// the same. Windows starts processes at 53 bits.
inline void setX87Precision() {
#if defined(__i386__) || defined(__x86_64__)
  unsigned short word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  word = static_cast<unsigned short>((word & ~0x0F00u) | 0x0300u);
  __asm__ volatile("fldcw %0" : : "m"(word));
#endif
}

}  // namespace pelm::test_support
