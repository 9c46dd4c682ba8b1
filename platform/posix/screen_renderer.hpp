// Draws the model console's window on a terminal: each render compares a
// snapshot of the model with what the terminal shows (as far as this
// renderer has drawn it) and returns the bytes that change only the cells
// that differ, the colours, the cursor position and its visibility. Pure:
// the caller writes the bytes, in one write per update.
//
// Layout: window cell (column c, row r) goes to terminal column c + 1, row
// r - firstRow + 1, clipped to the terminal; everything else on the terminal is blank
// in the terminal's own colours. Cell bytes are code page 437 shown as
// UTF-8, control bytes as their console glyphs (byte 12 shows U+2640),
// byte 0 as a blank.
//
// Colours: the console's colour at start stands for the terminal's own
// colours, so a light terminal keeps its background. A foreground equal to
// the start-up foreground is drawn as SGR 39, a background equal to the
// start-up background as SGR 49; other attribute bits 1 blue, 2 green, 4
// red, 8 intensity of the foreground (and the same bits x 16 of the
// background) become SGR 30-37 / 90-97 and 40-47 / 100-107. Without colours
// (the user's NO_COLOR) every cell is drawn in the terminal's own colours
// and no colour is ever sent.
//
//   first render of a 31 x 19 window on 80 x 24: "\e[0m\e[H\e[2J", then every
//   window row, the start-up colour 7 as "\e[39;49m"; a later render after
//   one cell changed to 'x' in colour 10 at (column 4, row 2):
//   "\e[3;5H\e[92;49mx" plus the cursor's move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/model/model_console.hpp"

namespace pelm::platform {

struct RendererColours {
  // The console's colour at start (foreground + 16 x background).
  std::uint16_t startAttributes = 7;
  // False: no colours at all, everything in the terminal's own.
  bool enabled = true;
};

class ScreenRenderer {
 public:
  explicit ScreenRenderer(RendererColours colours = {}) : colours_(colours) {}

  // The terminal's contents are unknown (start, after a suspension or a
  // resize): the next render clears the terminal and draws everything.
  void invalidate();
  // The bytes that bring the terminal to `frame`; empty when nothing changed.
  // `firstRow` is the window row drawn on the terminal's top row (a
  // terminal shorter than the window shows a part of it).
  std::string render(const ModelConsole::Snapshot& frame, int terminalColumns, int terminalRows,
                     int firstRow = 0);
  // Terminal rows the window covers in the last render (0 before any).
  int rowsDrawn() const { return rowsDrawn_; }
  // What gives the terminal back: colours reset, cursor shown, on column 1
  // of the row below the window (empty when nothing was ever drawn).
  std::string restoreSequence() const;

  // The same into a fixed buffer, without allocating, for signal handlers;
  // returns the length.
  static std::size_t formatRestoreSequence(char* buffer, std::size_t capacity, int rowsDrawn);

  // The SGR sequence that draws a console attribute: "\e[92;49m" for 10
  // and "\e[39;49m" for 7 when the console started in 7; empty without
  // colours.
  std::string colourSequence(std::uint16_t attributes) const;

 private:
  // A cell as drawn: its character and its pen, the console attribute with
  // the marks below (two attributes that look the same have one pen).
  struct Cell {
    std::uint8_t ch = ' ';
    std::uint16_t pen = kTerminalDefault;
    friend bool operator==(const Cell&, const Cell&) = default;
  };
  // Not a console attribute: a blank in the terminal's own colours.
  static constexpr std::uint16_t kTerminalDefault = 0xFFFF;
  // Pen marks: the terminal's own foreground (SGR 39), background (SGR 49).
  static constexpr std::uint16_t kOwnForeground = 0x100;
  static constexpr std::uint16_t kOwnBackground = 0x200;
  std::uint16_t penFor(std::uint16_t attributes) const;
  static std::string penSequence(std::uint16_t pen);
  // Unchanged cells between two changes that are rewritten rather than
  // jumped over with a cursor move (which costs about as many bytes).
  static constexpr int kMaxGap = 4;

  void reset(int columns, int rows, std::string& out);
  void drawRow(int row, const Cell* want, std::string& out);
  void moveTo(int row, int column, std::string& out);
  void put(int row, int column, const Cell& cell, std::string& out);
  void setPen(std::uint16_t pen, std::string& out);
  void placeCursor(const ModelConsole::Snapshot& frame, std::string& out);

  RendererColours colours_;
  bool known_ = false;
  int columns_ = 0;
  int rows_ = 0;
  std::vector<Cell> shown_;  // what the terminal shows, row-major
  int penRow_ = -1;          // where the terminal's cursor is; -1 unknown
  int penColumn_ = -1;
  int pen_ = -1;          // last SGR sent; -1 unknown
  int cursorShown_ = -1;  // 1 shown, 0 hidden, -1 unknown
  int rowsDrawn_ = 0;
  int firstRow_ = 0;
};

}  // namespace pelm::platform
