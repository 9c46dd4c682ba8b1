// Code page 437 <-> Unicode, for drawing console cells on a UTF-8 terminal
// and for turning typed UTF-8 characters into the console's input bytes.
//
//   cp437ToUnicode(0x82) -> U+00E9 (é)     cp437FromUnicode(U+00E9) -> 0x82
//   cp437ToUnicode(0x0C) -> U+2640 (♀)     cp437FromUnicode(U+20AC) -> -1 (no €)
//   cp437ToUnicode(0)    -> U+0020 (a blank cell)
#pragma once

#include <cstdint>
#include <string>

namespace pelm::platform {

// The glyph a console cell byte shows.
char32_t cp437ToUnicode(std::uint8_t byte);
// The byte 128..255 that shows `codePoint`, or -1 when code page 437 has
// none there. ASCII and the control-code glyphs give -1: typed, they would
// be taken for other keys.
int cp437FromUnicode(char32_t codePoint);

void appendUtf8(std::string& out, char32_t codePoint);
void appendCp437AsUtf8(std::string& out, std::uint8_t byte);

}  // namespace pelm::platform
