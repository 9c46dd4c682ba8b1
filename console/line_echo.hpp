// The line input's editing on a terminal that cannot address the cursor
// (TERM=dumb): the same keys as on the screen, each change shown with
// characters, spaces and backspaces (BS, 0x08) only. Pure: a key in, the
// bytes that show its change out.
//   LineEcho e;  e.apply('1'); e.apply('5');   // echoes "1", "5"
//   e.apply(kKeyLeft)                          // -> "\b"; position 1
//   e.apply('0')                               // -> "05\b"; line "105"
//   e.apply(kKeyBackspace)                     // -> "\b5 \b\b"; line "15"
#pragma once

#include <cstddef>
#include <string>

#include "console/key_queue.hpp"

namespace pelm::console {

class LineEcho {
 public:
  struct Echo {
    std::string bytes;  // what to write to the terminal
    bool beep = false;  // Delete at the end of the line
  };

  // Applies one key. Characters 32..255 and Tab (spaces to the next multiple
  // of 8) are inserted at the position; Backspace, Delete, Left, Right, Home,
  // End and Esc (erase the line) act as on the screen; Up and Down, which
  // move by a screen row, and every other key do nothing. Enter and Ctrl+
  // Enter change nothing: finish() ends the line.
  Echo apply(KeyCode code);
  // The bytes that take the terminal's cursor to the end of the line, where
  // what follows the entry is written.
  std::string finish();

  const std::string& line() const { return line_; }
  std::size_t position() const { return pos_; }

 private:
  Echo insert(char ch, std::size_t count);
  // The line from the position on, then blanks over `erased` cells that
  // the line no longer reaches, then back to the position.
  std::string redrawTail(std::size_t erased) const;

  std::string line_;
  std::size_t pos_ = 0;
};

}  // namespace pelm::console
