// Entry fields split from bytes: the next field of an entered line or of a
// stream of entries, split at blanks, commas and line ends, with quotes, and
// converted to binary32 by the field grammar: integer text (decimal, or
// &H/&O/&B radixes), real text ('.', E, D exponents, hex reals,
// INF/INFINITY/NAN), at most 67 characters; number_text.hpp converts the
// text. Reading a field never fails: an empty, missing or malformed field
// gives 0 or its leading numeric part.
//   "15 5 10"  -> 15, 5, 10        "1,,5" -> 1, 0, 5      "1 2 3 4" -> 1, 2, 3
//   "&H1F" -> 31    "1d2" -> 100    "0x1A" -> 0    "0x1A." -> 26    "12abc" -> 12
//   "16777217" -> 16777216          "1.00000005960464478" -> 1.0 (binary64 first)
//   70 digits "1" -> +infinity (the first 67), then 111
//
// The scan works on any source of bytes with this shape (the console's field
// reader serves the entered line and redirected input through one; TextBytes
// below serves a text in memory):
//   int next();                      the next byte as 0 to 255, or -1 at the end
//   void unread(int ch);             gives back the byte next() gave last
//   const std::uint8_t* at() const;  the bytes at hand without a call,
//   const std::uint8_t* end() const;   [at(), end()), possibly none
//   void skipTo(const std::uint8_t* point);  moves past those up to `point`
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "numbers/plain_field.hpp"

namespace pelm::numbers {

// A field keeps at most this many characters; the rest begins the next one.
constexpr int kFieldLimit = 67;

// A text in memory as a source of bytes for the scan.
class TextBytes {
 public:
  explicit TextBytes(std::string_view text)
      : begin_(reinterpret_cast<const std::uint8_t*>(text.data())),
        next_(begin_),
        end_(begin_ + text.size()) {}
  int next() { return next_ != end_ ? *next_++ : -1; }
  void unread(int ch) {
    if (ch >= 0 && next_ != begin_) --next_;
  }
  const std::uint8_t* at() const { return next_; }
  const std::uint8_t* end() const { return end_; }
  void skipTo(const std::uint8_t* point) { next_ = point; }
  // Bytes taken so far.
  std::size_t position() const { return static_cast<std::size_t>(next_ - begin_); }
  bool atEnd() const { return next_ == end_; }

 private:
  const std::uint8_t* begin_;
  const std::uint8_t* next_;
  const std::uint8_t* end_;
};

inline bool isFieldBlank(int ch) { return ch == ' ' || ch == '\t'; }

// After a carriage return a line feed belongs to the same line end; any other
// character begins what follows.
template <typename Bytes>
void finishCarriageReturn(Bytes& bytes) {
  const int next = bytes.next();
  if (next >= 0 && next != '\n') bytes.unread(next);
}

// The character that stopped a field at a blank, at the end of input or at the
// length limit: blanks run on, one comma or line end goes with the field, and
// anything else is left to begin the next field.
template <typename Bytes>
void finishDelimiter(Bytes& bytes, int ch) {
  while (isFieldBlank(ch)) ch = bytes.next();
  if (ch < 0 || ch == ',' || ch == '\n') return;
  if (ch == '\r') {
    finishCarriageReturn(bytes);
    return;
  }
  bytes.unread(ch);
}

// Scans the next field into `buffer` (room for limit + 1 bytes), stores at
// most `limit` characters and a terminating zero, and returns the count.
// `real` tells whether a '.', E or D (not after an '&') made it real text.
// The separator that ended the field is consumed; a character that begins
// the next field is put back. At the end of input: 0, nothing consumed.
//   "12 , 34" -> "12" then "34"     "\"1 2\" 3" -> "1 2" then "3"
//   "1d-2"    -> "1e-2", real        "&Hd"       -> "&Hd", not real
template <typename Bytes>
int scanField(Bytes& bytes, char* buffer, int limit, bool& real) {
  assert(buffer != nullptr && limit >= 0);
  real = false;
  int ch = bytes.next();
  while (isFieldBlank(ch)) ch = bytes.next();
  int length = 0;
  bool quoted = false;
  bool radixSeen = false;
  while (ch >= 0 && length < limit) {
    // Digits make up most of an entry, and none of the rules below concerns
    // them, in quotes or out.
    if (ch >= '0' && ch <= '9') {
      buffer[length++] = static_cast<char>(ch);
      ch = bytes.next();
      continue;
    }
    if (ch == '\n' || (ch == ',' && !quoted)) {
      buffer[length] = '\0';
      return length;
    }
    if (ch == '\r') {
      buffer[length] = '\0';
      finishCarriageReturn(bytes);
      return length;
    }
    if (isFieldBlank(ch) && !quoted) break;
    if (ch == '"' && (quoted || length == 0)) {
      quoted = !quoted;
    } else {
      char stored = static_cast<char>(ch);
      if (ch == '&') {
        radixSeen = true;
      } else if (!radixSeen) {
        if (ch == '.' || ch == 'E' || ch == 'e') real = true;
        if (ch == 'D' || ch == 'd') {
          stored = ch == 'D' ? 'E' : 'e';
          real = true;
        }
      }
      buffer[length++] = stored;
    }
    ch = bytes.next();
  }
  buffer[length] = '\0';
  finishDelimiter(bytes, ch);
  return length;
}

// The binary32 value of a scanned field: integer text of up to 9 characters
// in 32 bits, of up to 18 (or with an '&' radix) in 64, real text in binary64
// and then binary32.
//   fieldValue("&H1F", 4, false) -> 31    fieldValue("1e2", 3, true) -> 100
float fieldValue(const char* field, int length, bool real);

// The next field by the general scan and conversion.
template <typename Bytes>
float readFieldGenerally(Bytes& bytes) {
  char field[kFieldLimit + 1];
  bool real = false;
  const int length = scanField(bytes, field, kFieldLimit, real);
  return fieldValue(field, length, real);
}

// The next field: a plain field that the bytes at hand hold whole
// (plain_field.hpp) is scanned and converted in one pass, any other goes the
// general way. Either way gives the same value and leaves the bytes at the
// same place.
template <typename Bytes>
float readField(Bytes& bytes) {
  float value = 0;
  if (const std::uint8_t* after = scanPlainField(bytes.at(), bytes.end(), value)) {
    bytes.skipTo(after);
    return value;
  }
  return readFieldGenerally(bytes);
}

}  // namespace pelm::numbers
