// Terminal input of any shape, cut into reads at any times: the decoder
// never crashes, pairs every press with an identical release, settles
// everything once the wait runs out, and decodes bytes that came in one read
// the same as the same bytes fed one at a time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/posix/key_decoder.hpp"

using pelm::platform::KeyDecoder;
using pelm::platform::KeyEventRecord;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void checkPairs(const std::vector<KeyEventRecord>& events) {
  check(events.size() % 2 == 0);
  for (std::size_t i = 0; i + 1 < events.size(); i += 2) {
    KeyEventRecord up = events[i + 1];
    check(events[i].keyDown != 0 && up.keyDown == 0);
    check(events[i].repeatCount == 1);
    up.keyDown = events[i].keyDown;
    check(up == events[i]);
  }
}

}  // namespace

// Input: the first byte of each chunk is a time step in milliseconds (0 to
// 255), its low nibble + 1 the chunk's length; the rest are terminal bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder chunked;
  std::vector<KeyEventRecord> events;
  std::uint64_t now = 0;
  std::size_t i = 0;
  bool allWithinWait = true;
  std::vector<std::uint8_t> bytes;
  while (i < size) {
    const std::uint8_t step = data[i++];
    const std::size_t length = std::min<std::size_t>((step & 0x0F) + 1u, size - i);
    now += step;
    if (step >= KeyDecoder::kEscapeWaitMs) allWithinWait = false;
    chunked.feed(data + i, length, now, events);
    bytes.insert(bytes.end(), data + i, data + i + length);
    i += length;
    const auto due = chunked.deadline();
    if (length > 0 && due) check(*due >= now);
  }
  chunked.expire(now + KeyDecoder::kEscapeWaitMs, events);
  check(!chunked.deadline().has_value());
  checkPairs(events);

  if (allWithinWait) {
    KeyDecoder single;
    std::vector<KeyEventRecord> oneByOne;
    for (const std::uint8_t byte : bytes) single.feed(&byte, 1, 0, oneByOne);
    single.expire(KeyDecoder::kEscapeWaitMs, oneByOne);
    check(oneByOne == events);
  }
  return 0;
}
