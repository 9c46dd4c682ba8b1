// Entry fields for the calculator: the next field of the entered line, or of
// the standard input stream (or a numbered file) when input is redirected,
// split and converted as numbers/field_scan.hpp has it. This unit keeps the
// process's input source and serves its bytes to that scan.
//   setInputText("15 5 10"): readSingleField gives 15, 5, 10, then 0
// Redirected input ("15 5 10 4\n1 1\n" on standard input, selectInputFile(0)):
// the first entry reads 15, 5, 10 and the 4 stays for the next: 4, 1, 1.
#pragma once

#include <cstdint>
#include <string>

#include "files/error_code.hpp"
#include "files/file_table.hpp"
#include "numbers/field_scan.hpp"

namespace pelm::console {

using numbers::kFieldLimit;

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
// Scans the next field of the source as numbers::scanField does.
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
