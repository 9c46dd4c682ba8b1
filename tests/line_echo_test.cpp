// The line input's echo on a terminal that cannot address the cursor: each
// case types keys from an empty line and gives the bytes echoed, the line
// and the position. A small terminal that knows only BS and printable bytes
// then shows that the echo leaves the line on the terminal, with the cursor
// at the position.
#include "console/line_echo.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelm::console {
namespace {

// What a terminal with only BS and printable bytes shows: the row and the
// cursor column.
struct DumbRow {
  std::string cells;
  std::size_t cursor = 0;
  void show(const std::string& bytes) {
    for (const char ch : bytes) {
      if (ch == '\b') {
        if (cursor > 0) --cursor;
        continue;
      }
      if (cursor == cells.size()) cells.push_back(ch);
      cells[cursor++] = ch;
    }
  }
  // The row holds `line`, then blanks only.
  bool holds(const std::string& line) const {
    if (cells.size() < line.size() || cells.compare(0, line.size(), line) != 0) return false;
    return cells.find_first_not_of(' ', line.size()) == std::string::npos;
  }
};

std::vector<KeyCode> keys(const std::string& typed) { return {typed.begin(), typed.end()}; }

struct Case {
  const char* name;
  std::vector<KeyCode> keys;
  std::string echo;
  std::string line;
  std::size_t position;
};

std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(LineEcho, KeysEchoWithCharactersAndBackspaces) {
  const std::vector<Case> cases = {
      {"typed", keys("15 5 10"), "15 5 10", "15 5 10", 7},
      {"header example", keys("15") + std::vector<KeyCode>{kKeyLeft, '0', kKeyBackspace},
       "15\b05\b\b5 \b\b", "15", 1},
      {"left then backspace", keys("15 5 1") + std::vector<KeyCode>{kKeyLeft, kKeyBackspace},
       "15 5 1\b\b1 \b\b", "15 51", 4},
      {"backspace at the start", {kKeyBackspace, 'a', kKeyHome, kKeyBackspace}, "a\b", "a", 0},
      {"delete under the cursor", keys("abc") + std::vector<KeyCode>{kKeyHome, kKeyDelete},
       "abc\b\b\bbc \b\b\b", "bc", 0},
      {"delete at the end changes nothing", keys("ab") + std::vector<KeyCode>{kKeyDelete}, "ab",
       "ab", 2},
      {"right walks over the text",
       keys("abc") + std::vector<KeyCode>{kKeyHome, kKeyRight, kKeyRight, kKeyRight, kKeyRight},
       "abc\b\b\babc", "abc", 3},
      {"end from the start", keys("ab") + std::vector<KeyCode>{kKeyHome, kKeyEnd}, "ab\b\bab", "ab",
       2},
      {"escape erases the line", keys("12 3") + std::vector<KeyCode>{kKeyLeft, kKeyEscape},
       "12 3\b\b\b\b    \b\b\b\b", "", 0},
      {"tab to the next multiple of 8", keys("ab") + std::vector<KeyCode>{kKeyTab, 'c'},
       "ab      c", "ab      c", 9},
      {"tab in the middle", keys("ab") + std::vector<KeyCode>{kKeyLeft, kKeyTab}, "ab\b       b\b",
       "a       b", 8},
      {"up, down and other keys do nothing",
       keys("ab") + std::vector<KeyCode>{kKeyUp, kKeyDown, 1, 0x3BFF}, "ab", "ab", 2},
      {"bytes 127 to 255 are typed", {127, 200, 255}, "\x7f\xc8\xff", "\x7f\xc8\xff", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineEcho echo;
    std::string bytes;
    DumbRow row;
    for (const KeyCode code : c.keys) {
      const LineEcho::Echo change = echo.apply(code);
      bytes += change.bytes;
      row.show(change.bytes);
      EXPECT_TRUE(row.holds(echo.line())) << "after key " << code << ": " << row.cells;
      EXPECT_EQ(row.cursor, echo.position()) << "after key " << code;
    }
    EXPECT_EQ(bytes, c.echo);
    EXPECT_EQ(echo.line(), c.line);
    EXPECT_EQ(echo.position(), c.position);
  }
}

TEST(LineEcho, DeleteAtTheEndBeepsAndNothingElseDoes) {
  LineEcho echo;
  EXPECT_FALSE(echo.apply('a').beep);
  EXPECT_FALSE(echo.apply(kKeyBackspace).beep);
  EXPECT_FALSE(echo.apply(kKeyLeft).beep);
  EXPECT_TRUE(echo.apply(kKeyDelete).beep);
}

TEST(LineEcho, FinishTakesTheCursorToTheEnd) {
  LineEcho echo;
  for (const KeyCode code : keys("15 5 10")) echo.apply(code);
  echo.apply(kKeyHome);
  echo.apply(kKeyRight);
  EXPECT_EQ(echo.finish(), "5 5 10");
  EXPECT_EQ(echo.position(), 7u);
  EXPECT_EQ(echo.finish(), "");
}

// Random keys: the terminal's row is always the line, the cursor at the
// position.
TEST(LineEcho, AnyKeysKeepTheTerminalRowEqualToTheLine) {
  const std::vector<KeyCode> pool = {'1',       '5',           ' ',        '.',
                                     kKeyTab,   kKeyBackspace, kKeyDelete, kKeyLeft,
                                     kKeyRight, kKeyHome,      kKeyEnd,    kKeyEscape};
  unsigned seed = 12345;
  for (int run = 0; run < 200; ++run) {
    LineEcho echo;
    DumbRow row;
    for (int i = 0; i < 60; ++i) {
      seed = seed * 1103515245u + 12345u;
      const KeyCode code = pool[(seed >> 16) % pool.size()];
      row.show(echo.apply(code).bytes);
      ASSERT_TRUE(row.holds(echo.line())) << "run " << run << " key " << i;
      ASSERT_EQ(row.cursor, echo.position()) << "run " << run << " key " << i;
    }
  }
}

}  // namespace
}  // namespace pelm::console
