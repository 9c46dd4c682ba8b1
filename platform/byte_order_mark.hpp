// The UTF-8 byte-order mark, EF BB BF, that Notepad and spreadsheets' "CSV
// UTF-8" write at the start of a text file. It counts only at the very start
// of a stream, and of each file read in turn into one: there it is no part
// of the entries and is skipped. Anywhere else its bytes are ordinary bytes
// of the text.
//   a stream "\xEF\xBB\xBF" "15 5 10\n" reads as "15 5 10\n"
//   a stream "15 5 10\n\xEF\xBB\xBF" reads as it is
// Pure: the readers of standard input (files/file_device.cpp,
// app/format_run.cpp) and the backends' feeders of named files use it.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

namespace pelm::platform {

constexpr std::size_t kByteOrderMarkSize = 3;

// How the first `count` bytes of a stream stand to the mark: they begin with
// all of it, or are a part of it that more bytes may complete (no bytes at
// all are), or are not it.
//   "\xEF\xBB\xBF" "1" -> Whole    "\xEF\xBB" -> Partial    "" -> Partial
//   "\xEF" "1" -> None             "15 5 10" -> None
enum class MarkMatch { Whole, Partial, None };
MarkMatch matchByteOrderMark(const std::uint8_t* bytes, std::size_t count);

// Moves the `count` bytes at `bytes`, which begin with the whole mark, down
// over it; returns how many are left: count - 3.
//   "\xEF\xBB\xBF" "15" -> 2, "15"
std::size_t dropByteOrderMark(std::uint8_t* bytes, std::size_t count);

// The first read of a stream, its mark skipped. `read(into, capacity)`
// reads at most `capacity` bytes into `into` and gives their count, 0 at the
// end of the stream. The bytes go to `buffer` (capacity at least 3); a part
// of the mark is completed by further reads (a pipe may hand over one byte
// at a time), so this waits for more only while the bytes at hand could
// still be the mark. A whole mark is dropped, and when it was all that was
// read the stream is read again. Returns the count of bytes now at the start
// of `buffer`: 0 only at the end of the stream.
//   the stream "\xEF\xBB\xBF" "15 5 10\n" in one read -> 8, "15 5 10\n"
//   the stream "\xEF", "\xBB\xBF", "4 1 1\n" in three reads -> 6, "4 1 1\n"
//   the stream "\xEF\xBB" and its end -> 2, "\xEF\xBB"
template <typename Read>
std::size_t readStreamStart(std::uint8_t* buffer, std::size_t capacity, Read&& read) {
  assert(capacity >= kByteOrderMarkSize);
  std::size_t count = 0;
  MarkMatch match = MarkMatch::Partial;
  while (match == MarkMatch::Partial) {
    const std::size_t got = read(buffer + count, capacity - count);
    if (got == 0) break;
    count += got;
    match = matchByteOrderMark(buffer, count);
  }
  if (match != MarkMatch::Whole) return count;
  count = dropByteOrderMark(buffer, count);
  return count > 0 ? count : read(buffer, capacity);
}

}  // namespace pelm::platform
