// Entries read from text exactly as pelm reads them, without a console: the
// calculator's entered line, and a stream of entries as batch use reads it.
// The fields are those of field_scan.hpp.
//
// A line gives one entry, its first three fields; the rest of the line is
// dropped. A stream is one run of fields, three to an entry whatever the
// line breaks: after an entry's third field, blanks and one line end belong
// to it, and anything after them begins the next entry, so a short or long
// line shifts the entries after it. An entry begins wherever a byte is left.
//   line "15 5 10"                -> {15, 5, 10}
//   stream "15 5 10 4\n1 1\n"     -> {15, 5, 10}, {4, 1, 1}
//   stream "15 5\n10\n"           -> {15, 5, 10}
//   stream "15 5 10\n\n"          -> {15, 5, 10}, {0, 0, 0} (an empty last line)
#pragma once

#include <string_view>
#include <vector>

#include "numbers/field_scan.hpp"

namespace pelm::numbers {

// The three numbers of an entry, as read; 0 for a missing field.
struct Entry {
  float perm = 0;
  float cond = 0;
  float freq = 0;
};

// The entry of one entered line.
//   readLineEntry("15,,10 9") -> {15, 0, 10}    readLineEntry("") -> {0, 0, 0}
Entry readLineEntry(std::string_view line);

// The entries of a stream of bytes (see field_scan.hpp for their shape), one
// after another.
template <typename Bytes>
class EntryReader {
 public:
  explicit EntryReader(Bytes& bytes) : bytes_(bytes) {}
  // The next entry; false, with nothing read, when no byte is left.
  bool next(Entry& entry) {
    const int ch = bytes_.next();
    if (ch < 0) return false;
    bytes_.unread(ch);
    entry.perm = readField(bytes_);
    entry.cond = readField(bytes_);
    entry.freq = readField(bytes_);
    return true;
  }

 private:
  Bytes& bytes_;
};

// Every entry of a text read as a stream, as `pelm < text` reads them.
std::vector<Entry> readEntries(std::string_view text);

}  // namespace pelm::numbers
