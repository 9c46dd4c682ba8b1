// Values as the formats write them: the shortest text that reads back as the
// same binary32 (numbers/shortest_text.hpp), appended to a format's text.
//   appendValue(out, 11.037488f)                                 -> "11.037488"
//   appendDecimal(out, scaled(shortestDecimal(3.6791627f), -3))  -> "0.0036791627"
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

#include "numbers/shortest_text.hpp"

namespace pelm::formats {

// Non-finite values as "inf", "-inf" and "nan".
inline void appendValue(std::string& out, float value) {
  char text[numbers::kShortestTextLimit];
  out.append(text, static_cast<std::size_t>(numbers::writeShortest(value, text)));
}

inline void appendDecimal(std::string& out, const numbers::Decimal& decimal) {
  char text[numbers::kShortestTextLimit];
  out.append(text, static_cast<std::size_t>(numbers::writeDecimal(decimal, text)));
}

//   appendCount(out, 12) -> "12"
inline void appendCount(std::string& out, std::uint64_t count) {
  char text[20];
  const auto result = std::to_chars(text, text + sizeof text, count);
  out.append(text, result.ptr);
}

}  // namespace pelm::formats
