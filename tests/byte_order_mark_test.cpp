// The byte-order mark at a stream's start: matched against the bytes at
// hand, and skipped by the first read however the reads cut it, with no
// wait for more bytes once they cannot be the mark.
#include "platform/byte_order_mark.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace pelm::platform {
namespace {

MarkMatch match(const std::string& bytes) {
  return matchByteOrderMark(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(ByteOrderMark, MatchesTheBytesAtHand) {
  const struct {
    std::string bytes;
    MarkMatch expected;
  } cases[] = {
      {"\xEF\xBB\xBF"
       "1",
       MarkMatch::Whole},
      {"\xEF\xBB\xBF", MarkMatch::Whole},
      {"\xEF\xBB\xBF\xEF\xBB\xBF", MarkMatch::Whole},
      {"\xEF\xBB", MarkMatch::Partial},
      {"\xEF", MarkMatch::Partial},
      {"", MarkMatch::Partial},
      {"\xEF"
       "1",
       MarkMatch::None},
      {"\xEF\xBB"
       "1",
       MarkMatch::None},
      {"\xBB\xBF", MarkMatch::None},
      {"\xFE\xFF", MarkMatch::None},  // UTF-16's mark is no UTF-8 mark
      {"15 5 10", MarkMatch::None},
  };
  for (const auto& c : cases) EXPECT_EQ(match(c.bytes), c.expected) << c.bytes;
}

TEST(ByteOrderMark, DropMovesTheBytesAfterTheMarkDown) {
  std::uint8_t bytes[] = {0xEF, 0xBB, 0xBF, '1', '5'};
  ASSERT_EQ(dropByteOrderMark(bytes, sizeof bytes), 2u);
  EXPECT_EQ(bytes[0], '1');
  EXPECT_EQ(bytes[1], '5');
  std::uint8_t mark[] = {0xEF, 0xBB, 0xBF};
  EXPECT_EQ(dropByteOrderMark(mark, sizeof mark), 0u);
}

// A stream handed over in the given reads, then its end; counts the reads.
class ChunkedStream {
 public:
  explicit ChunkedStream(std::vector<std::string> reads) : reads_(std::move(reads)) {}

  std::size_t read(std::uint8_t* into, std::size_t capacity) {
    ++calls;
    if (next_ == reads_.size()) return 0;
    std::string& piece = reads_[next_];
    const std::size_t n = std::min(capacity, piece.size());
    std::memcpy(into, piece.data(), n);
    piece.erase(0, n);
    if (piece.empty()) ++next_;
    return n;
  }
  // What the reads after the first still give.
  std::string rest() {
    std::string bytes;
    for (std::size_t i = next_; i < reads_.size(); ++i) bytes += reads_[i];
    return bytes;
  }

  int calls = 0;

 private:
  std::vector<std::string> reads_;
  std::size_t next_ = 0;
};

const std::string kMark = "\xEF\xBB\xBF";

TEST(ByteOrderMark, TheFirstReadSkipsAMarkAtTheStartOnly) {
  const struct {
    std::vector<std::string> reads;
    std::string first;  // what the first read gives
    int calls;          // the reads it takes
    std::string rest;   // what the stream holds after it
  } cases[] = {
      // The header's examples.
      {{kMark + "15 5 10\n"}, "15 5 10\n", 1, ""},
      {{"\xEF", "\xBB\xBF", "4 1 1\n"}, "4 1 1\n", 3, ""},
      {{"\xEF\xBB"}, "\xEF\xBB", 2, ""},
      // No mark: one read, nothing held back, nothing waited for.
      {{"15 5 10\n", "4 1 1\n"}, "15 5 10\n", 1, "4 1 1\n"},
      {{"1", "5 5 10\n"}, "1", 1, "5 5 10\n"},
      {{"15 5 10\n" + kMark}, "15 5 10\n" + kMark, 1, ""},
      // The mark and the next read: only the mark's bytes go.
      {{kMark, "15 5 10\n", "4 1 1\n"}, "15 5 10\n", 2, "4 1 1\n"},
      {{"\xEF\xBB",
        "\xBF"
        "15",
        " 5 10\n"},
       "15",
       2,
       " 5 10\n"},
      {{kMark + kMark + "1\n"}, kMark + "1\n", 1, ""},
      // A part of the mark that the stream does not complete is its text.
      {{"\xEF", "1 2 3\n"},
       "\xEF"
       "1 2 3\n",
       2,
       ""},
      {{"\xEF", "\xBB", "\xBE"}, "\xEF\xBB\xBE", 3, ""},
      // Nothing at all, or the mark alone.
      {{}, "", 1, ""},
      {{kMark}, "", 2, ""},
      {{"\xEF", "\xBB", "\xBF"}, "", 4, ""},
  };
  for (const auto& c : cases) {
    ChunkedStream stream(c.reads);
    std::uint8_t buffer[64];
    const std::size_t count =
        readStreamStart(buffer, sizeof buffer, [&stream](std::uint8_t* into, std::size_t capacity) {
          return stream.read(into, capacity);
        });
    const std::string first(reinterpret_cast<const char*>(buffer), count);
    EXPECT_EQ(first, c.first) << c.first;
    EXPECT_EQ(stream.calls, c.calls) << c.first;
    EXPECT_EQ(stream.rest(), c.rest) << c.first;
  }
}

// The smallest buffer holds the mark: it is skipped, and what follows it
// comes by the next read.
TEST(ByteOrderMark, ABufferOfTheMarksSizeIsEnough) {
  ChunkedStream stream({kMark + "15 5 10\n"});
  std::vector<std::uint8_t> buffer(kByteOrderMarkSize);
  const auto read = [&stream](std::uint8_t* into, std::size_t capacity) {
    return stream.read(into, capacity);
  };
  ASSERT_EQ(readStreamStart(buffer.data(), buffer.size(), read), 3u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "15 ");
  EXPECT_EQ(stream.rest(), "5 10\n");
}

}  // namespace
}  // namespace pelm::platform
