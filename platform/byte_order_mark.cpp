/*
 * Compares a stream's first bytes with the three-byte UTF-8 mark and, once the mark is known to be
 * whole, closes the gap it leaves at the front of the buffer.
 */
#include "platform/byte_order_mark.hpp"

#include <cstring>

namespace pelm::platform {

MarkMatch matchByteOrderMark(const std::uint8_t* bytes, std::size_t count) {
  static constexpr std::uint8_t kMark[kByteOrderMarkSize] = {0xEF, 0xBB, 0xBF};
  const std::size_t compared = count < kByteOrderMarkSize ? count : kByteOrderMarkSize;
  for (std::size_t i = 0; i < compared; ++i) {
    if (bytes[i] != kMark[i]) return MarkMatch::None;
  }
  return compared == kByteOrderMarkSize ? MarkMatch::Whole : MarkMatch::Partial;
}

std::size_t dropByteOrderMark(std::uint8_t* bytes, std::size_t count) {
  assert(count >= kByteOrderMarkSize);
  const std::size_t rest = count - kByteOrderMarkSize;
  // The two ranges overlap when more than three bytes remain, which memmove allows.
  std::memmove(bytes, bytes + kByteOrderMarkSize, rest);
  return rest;
}

}  // namespace pelm::platform
