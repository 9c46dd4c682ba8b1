// Entry fields: the next field of the entered line (or of the standard input
// stream when input is redirected), split at blanks, commas and line ends,
// with quotes, and converted to binary32 by the field grammar: integer text
// (decimal, or &H/&O/&B radixes), real text ('.', E, D exponents, hex reals,
// INF/INFINITY/NAN), at most 67 characters; number_text.hpp converts the
// text. Reading a field never fails: an empty, missing or malformed field
// gives 0 or its leading numeric part.
//   "15 5 10"  -> 15, 5, 10        "1,,5" -> 1, 0, 5      "1 2 3 4" -> 1, 2, 3
//   "&H1F" -> 31    "1d2" -> 100    "0x1A" -> 0    "0x1A." -> 26    "12abc" -> 12
//   "16777217" -> 16777216          "1.00000005960464478" -> 1.0 (binary64 first)
//   70 digits "1" -> +infinity (the first 67), then 111
// Redirected input ("15 5 10 4\n1 1\n" on standard input, selectInputFile(0)):
// the first entry reads 15, 5, 10 and the 4 stays for the next: 4, 1, 1.
#pragma once

#include <cstdint>
#include <string>

#include "files/error_code.hpp"
#include "files/file_table.hpp"

namespace pelm::console {

// A field keeps at most this many characters; the rest begins the next one.
constexpr int kFieldLimit = 67;

// Where fields come from: a numbered file's slot, or else the entered text
// from `position` on.
struct InputSource {
  files::FileSlot* sourceSlot = nullptr;  // null: read from `text`
  std::string text;
  std::int32_t position = 0;
};

InputSource& inputSource();  // the one source of the process
void resetInputSource();     // start of each entry: no slot, empty text, position 0
// The entered line becomes the source: no slot, position 0.
void setInputText(std::string text);

// The next field, converted; always Success. Allocates nothing. A plain
// field that the bytes at hand hold whole (plain_field.hpp) is scanned and
// converted in one pass; any other goes as readFieldGenerally. Either way
// gives the same value and leaves the input at the same byte.
ErrorCode readSingleField(float& destination);
// The next field by the general scan (nextField) and conversion; always
// Success.
ErrorCode readFieldGenerally(float& destination);
// Scans the next field into `buffer` (room for limit + 1 bytes), stores at
// most `limit` characters and a terminating zero, and returns the count.
// `real` tells whether a '.', E or D (not after an '&') made it real text.
// The separator that ended the field is consumed; a character that begins
// the next field is put back. At the end of input: 0, nothing consumed.
//   "12 , 34" -> "12" then "34"     "\"1 2\" 3" -> "1 2" then "3"
//   "1d-2"    -> "1e-2", real        "&Hd"       -> "&Hd", not real
int nextField(char* buffer, int limit, bool& real);
// The next byte as 0 to 255 (255 is an ordinary byte), or -1 at the end.
int readFieldChar();
// Puts back a byte that readFieldChar gave (at most one between two reads);
// -1 is never put back.
void unreadFieldChar(int ch);
// 0 the console's slot (redirected input), 1 to 255 an open numbered file:
// fields then come from that slot byte by byte. Anything else, or a slot
// that is not open: InvalidCall, nothing changed.
ErrorCode selectInputFile(files::FileNumber number);
// True when the fields come from a stream (redirected input) and no byte is
// left in it: none held back and none unread. A byte it has to read to find
// out is pushed back. False when the fields come from the entered line.
bool endOfRedirectedInput();

}  // namespace pelm::console
