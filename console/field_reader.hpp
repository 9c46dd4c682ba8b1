// Entry fields: the next field of the entered line (or of the standard input
// stream when input is redirected), split at blanks, commas and line ends,
// with quotes, and converted to binary32 by the field grammar: integer text
// (decimal, or &H/&O/&B radixes), real text ('.', E, D exponents, hex reals,
// INF/INFINITY/NAN), at most 67 characters.
//   "15 5 10"  -> 15, 5, 10        "1,,5" -> 1, 0, 5
//   "&H1F" -> 31    "1d2" -> 100    "0x1A" -> 0    "0x1A." -> 26
#pragma once

#include <cstdint>
#include <string>

#include "files/error_code.hpp"
#include "files/file_table.hpp"

namespace pelm::console {

constexpr int kFieldLimit = 67;

struct InputSource {
  files::FileSlot* sourceSlot = nullptr;  // null: read from `text`
  std::string text;
  std::int32_t position = 0;
};

InputSource& inputSource();
void resetInputSource();  // start of each entry: no slot, empty text, position 0
void setInputText(std::string text);

ErrorCode readSingleField(float& destination);
int nextField(char* buffer, int limit, bool& real);
int readFieldChar();
void unreadFieldChar(int ch);
std::int32_t textToInt32(const char* text, int length);
std::int64_t textToInt64(const char* text, int length);
// strtod's grammar with '.', whatever the locale.
double textToReal(const char* text, int length);
ErrorCode selectInputFile(files::FileNumber number);
// True when the fields come from a stream (redirected input) and no byte is
// left in it: none held back and none unread. A byte it has to read to find
// out is pushed back.
bool endOfRedirectedInput();

}  // namespace pelm::console
