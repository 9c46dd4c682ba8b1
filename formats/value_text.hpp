// Values as the formats write them: the shortest text that reads back as the
// same binary32 (numbers/shortest_text.hpp). A writer lays out an entry's
// text in a buffer of its own with these and appends it to the format's
// text in one piece: an entry is a few dozen bytes, and a string append per
// piece would cost more than the digits.
//   char row[64];
//   char* at = putValue(row, 11.037488f);    // "11.037488", at == row + 9
//   at = putText(at, ",");
//   at = putDecimal(at, scaled(shortestDecimal(3.6791627f), -3));  // "0.0036791627"
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numbers/shortest_text.hpp"

namespace pelm::formats {

// Non-finite values as "inf", "-inf" and "nan". Room for
// numbers::kShortestTextRoom bytes at `at`; returns the end of the text.
inline char* putValue(char* at, float value) { return at + numbers::writeShortest(value, at); }

inline char* putDecimal(char* at, const numbers::Decimal& decimal) {
  return at + numbers::writeDecimal(decimal, at);
}

// A literal, without its terminating zero.
template <std::size_t N>
char* putText(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + N - 1;
}

// Room for 20 characters.
//   putCount(at, 12) -> "12"
inline char* putCount(char* at, std::uint64_t count) {
  return std::to_chars(at, at + 20, count).ptr;
}

}  // namespace pelm::formats
