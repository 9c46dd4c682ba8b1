// 128-bit unsigned arithmetic for the extended-precision type and the
// few-step decimal conversion of a single: exactly the steps they need.
// Where the compiler has unsigned __int128 it does the work; otherwise (32-bit
// targets, or with PELM_EXTENDED_HALVES defined, so both ways can be tested on
// one machine) the same results come from 64-bit halves.
//   multiply(2^63, 6)                 -> {3, 0}
//   divide({1, 0}, 2^63, &r)          -> 2, r = 0
//   shiftRightJam({0, 9}, 2)          -> {0, 3}: 0b1001 >> 2 is 0b10, and the 1
//                                        shifted out sets the lowest bit
//   shiftRightJam({0, 8}, 2)          -> {0, 2}: nothing lost
//   shiftRight({1, 9}, 2)             -> {0, 2^62 + 2}: the low 1 is lost
#pragma once

#include <bit>
#include <cstdint>

#if defined(__SIZEOF_INT128__) && !defined(PELM_EXTENDED_HALVES)
#define PELM_WIDE_INT128 1
#else
#define PELM_WIDE_INT128 0
#endif

namespace pelm::numbers::wide {

struct U128 {
  std::uint64_t high;
  std::uint64_t low;
};

inline bool operator==(U128 a, U128 b) { return a.high == b.high && a.low == b.low; }
inline bool isZero(U128 a) { return (a.high | a.low) == 0; }

#if PELM_WIDE_INT128
__extension__ typedef unsigned __int128 Native;  // __extension__: not ISO C++
inline Native toNative(U128 a) { return (static_cast<Native>(a.high) << 64) | a.low; }
inline U128 fromNative(Native a) {
  return {static_cast<std::uint64_t>(a >> 64), static_cast<std::uint64_t>(a)};
}
#endif

// The full product of two 64-bit numbers.
inline U128 multiply(std::uint64_t a, std::uint64_t b) {
#if PELM_WIDE_INT128
  return fromNative(static_cast<Native>(a) * b);
#else
  const std::uint64_t mask = 0xFFFFFFFFu;
  const std::uint64_t a1 = a >> 32, a0 = a & mask, b1 = b >> 32, b0 = b & mask;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  // The middle column: at most three 32-bit values, so no overflow.
  const std::uint64_t middle = (p00 >> 32) + (p01 & mask) + (p10 & mask);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & mask)};
#endif
}

// a + b; *carry tells whether the sum passed 2^128.
inline U128 add(U128 a, U128 b, bool* carry) {
  const std::uint64_t low = a.low + b.low;
  const std::uint64_t lowCarry = low < a.low ? 1 : 0;
  const std::uint64_t high = a.high + b.high + lowCarry;
  *carry = high < a.high || (high == a.high && lowCarry != 0);
  return {high, low};
}

// a - b for a >= b.
inline U128 subtract(U128 a, U128 b) {
  const std::uint64_t borrow = a.low < b.low ? 1 : 0;
  return {a.high - b.high - borrow, a.low - b.low};
}

// a shifted right by count (any count); when a bit set is shifted out, the
// lowest bit of the result is set, so rounding still sees that the value
// was inexact.
inline U128 shiftRightJam(U128 a, int count) {
  if (count <= 0) return a;
  if (count >= 128) return {0, isZero(a) ? 0u : 1u};
#if PELM_WIDE_INT128
  const Native n = toNative(a);
  const Native lost = n & ((static_cast<Native>(1) << count) - 1);
  return fromNative((n >> count) | (lost != 0 ? 1 : 0));
#else
  if (count >= 64) {
    const std::uint64_t lost = (count == 64 ? 0 : a.high << (128 - count)) | a.low;
    return {0, (count == 64 ? a.high : a.high >> (count - 64)) | (lost != 0 ? 1u : 0u)};
  }
  const std::uint64_t lost = a.low << (64 - count);
  return {a.high >> count, (a.low >> count) | (a.high << (64 - count)) | (lost != 0 ? 1u : 0u)};
#endif
}

// a shifted right by count, 0 <= count < 128; the bits shifted out are lost.
inline U128 shiftRight(U128 a, int count) {
  if (count == 0) return a;
#if PELM_WIDE_INT128
  return fromNative(toNative(a) >> count);
#else
  if (count >= 64) return {0, a.high >> (count - 64)};
  return {a.high >> count, (a.low >> count) | (a.high << (64 - count))};
#endif
}

// a shifted left by count, 0 <= count < 128.
inline U128 shiftLeft(U128 a, int count) {
  if (count == 0) return a;
#if PELM_WIDE_INT128
  return fromNative(toNative(a) << count);
#else
  if (count >= 64) return {a.low << (count - 64), 0};
  return {(a.high << count) | (a.low >> (64 - count)), a.low << count};
#endif
}

// Leading zero bits of a nonzero a.
inline int countLeadingZeros(U128 a) {
  return a.high != 0 ? std::countl_zero(a.high) : 64 + std::countl_zero(a.low);
}

// floor(n / d) and its remainder, for d >= 2^63 and n.high < d (so the
// quotient fits in 64 bits).
inline std::uint64_t divide(U128 n, std::uint64_t d, std::uint64_t* remainder) {
#if PELM_WIDE_INT128
  const Native numerator = toNative(n);
  const std::uint64_t q = static_cast<std::uint64_t>(numerator / d);
  *remainder = static_cast<std::uint64_t>(numerator - static_cast<Native>(q) * d);
  return q;
#else
  // Long division in 32-bit digits with an estimated digit corrected at most
  // twice; d is normalised (top bit set), so no pre-shift is needed.
  const std::uint64_t base = std::uint64_t{1} << 32;
  const std::uint64_t d1 = d >> 32, d0 = d & 0xFFFFFFFFu;
  const std::uint64_t n1 = n.low >> 32, n0 = n.low & 0xFFFFFFFFu;
  std::uint64_t q1 = n.high / d1;
  std::uint64_t rest = n.high - q1 * d1;
  while (q1 >= base || q1 * d0 > ((rest << 32) | n1)) {
    --q1;
    rest += d1;
    if (rest >= base) break;
  }
  const std::uint64_t partial = (n.high << 32) + n1 - q1 * d;  // modulo 2^64: the true value
  std::uint64_t q0 = partial / d1;
  rest = partial - q0 * d1;
  while (q0 >= base || q0 * d0 > ((rest << 32) | n0)) {
    --q0;
    rest += d1;
    if (rest >= base) break;
  }
  *remainder = (partial << 32) + n0 - q0 * d;
  return (q1 << 32) + q0;
#endif
}

}  // namespace pelm::numbers::wide
