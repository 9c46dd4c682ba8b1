// The terminal platform on a pseudo-terminal: the test holds the master
// side (the user's terminal), the platform the slave side.
#include "platform/posix/terminal_platform.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/posix/cursor_addressing.hpp"

namespace pelm::platform {
namespace {

// Drives a TerminalPlatform through its console calls and checks both directions of a
// pseudo-terminal: bytes typed on the master come back as input records, and drawing is read from
// the master as escape sequences. Pty owns both descriptors, and onTerminal points the platform's
// input and output at the slave, which the redirection tests then change in part. Output once read
// is gone, so tests drain it before the step they want to look at. Where a test checks what the
// destructor writes or restores, the platform sits in an inner block and the Pty outlives it.
class Pty {
 public:
  // The size goes to openpty itself, so the terminal has it before a platform is built on it.
  // EXPECT stands here because ASSERT returns from the function, which a constructor does not
  // allow.
  Pty(int columns = 40, int rows = 20) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  }
  // The platform only borrows the slave. Tests declare the Pty first, so it is destroyed last and
  // the platform can still restore modes and write its closing bytes.
  ~Pty() {
    close(master);
    close(slave);
  }
  // Everything goes in a single write, so an escape sequence, or Esc and the keys after it, is
  // there together for the platform to read.
  void type(const std::string& bytes) const {
    EXPECT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the platform wrote, until nothing more comes for `quietMs`.
  std::string output(int quietMs = 50) const {
    std::string out;
    pollfd p{master, POLLIN, 0};
    // The quiet time starts again after each chunk, so the total wait can be longer than
    // `quietMs`. A silent terminal costs one full `quietMs` and gives an empty string.
    while (poll(&p, 1, quietMs) > 0) {
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      // poll also returns above zero for a hangup or an error; without this break the loop would
      // spin on it.
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  // Reads until `text` has come or `ms` pass.
  bool waitFor(const std::string& text, int ms = 5000) const {
    std::string seen;
    for (int waited = 0; waited < ms && seen.find(text) == std::string::npos; waited += 10) {
      seen += output(10);
    }
    return seen.find(text) != std::string::npos;
  }
  termios modes() const {
    termios t{};
    // The struct is zeroed first, so a failed call yields all-zero modes and not stray stack
    // bytes.
    tcgetattr(slave, &t);
    return t;
  }
  int master = -1;
  int slave = -1;
};

// Compares the four flag words one by one; control characters and line speeds take no part.
bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag;
}

TerminalOptions onTerminal(const Pty& pty) {
  TerminalOptions options;
  options.inputFd = pty.slave;
  options.outputFd = pty.slave;
  options.inputIsTerminal = true;
  options.outputIsTerminal = true;
  // With this off, the resize tests call handleSignal themselves, so the redraw happens at a known
  // point in the test.
  options.handleSignals = false;
  return options;
}

class TerminalPlatformTest : public testing::Test {
 protected:
  // Runs after the test body has ended, when its platform and Pty are already destroyed, and also
  // when an ASSERT left the body early.
  void TearDown() override { resetTerminalMode(); }
};

TEST_F(TerminalPlatformTest, TakesRawKeysAndGivesTheModesBack) {
  Pty pty;
  // Read before the platform exists, as this is the state its destructor has to bring back.
  const termios before = pty.modes();
  {
    TerminalPlatform platform(onTerminal(pty));
    const termios raw = pty.modes();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl+C must stay a signal";
    // ICRNL off lets Enter arrive as a carriage return and not as a line feed; IXON off lets
    // Ctrl+S and Ctrl+Q through as keys where they would otherwise stop and restart output.
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  }
  EXPECT_TRUE(sameModes(pty.modes(), before));
}

TEST_F(TerminalPlatformTest, WaitWakesForAKeyAndQueuesItsEvents) {
  Pty pty;
  TerminalPlatform platform(onTerminal(pty));
  const Handle input = platform.GetStdHandle(StdHandle::Input);
  EXPECT_EQ(platform.WaitForSingleObject(input, 0), kWaitTimeout);
  // The xterm form of Ctrl+Left: D is the left arrow, and the modifier 5 is 1 plus 4 for Ctrl.
  pty.type("\x1b[1;5D");
  EXPECT_EQ(platform.WaitForSingleObject(input, 5000), kWaitObject0);
  InputRecord records[4];
  std::uint32_t read = 0;
  ASSERT_TRUE(platform.ReadConsoleInputA(input, records, 4, &read));
  // One key makes two records, down and then up. The array has room for four, so a surplus event
  // would show in the count.
  ASSERT_EQ(read, 2u);
  EXPECT_EQ(records[0].key.virtualKeyCode, 0x25);  // Left
  EXPECT_EQ(records[0].key.controlKeyState, kLeftCtrlPressed | kEnhancedKey);
  EXPECT_EQ(records[1].key.keyDown, kFalse);
}

TEST_F(TerminalPlatformTest, LoneEscComesOutAfterItsWait) {
  Pty pty;
  TerminalPlatform platform(onTerminal(pty));
  const Handle input = platform.GetStdHandle(StdHandle::Input);
  pty.type("\x1b");
  std::uint32_t result = kWaitTimeout;
  // A lone Esc may be the start of a longer sequence, so the platform holds it back for a while
  // and early waits may time out. The loop allows up to 200 waits of 25 ms, about 5 seconds,
  // before the test fails.
  for (int i = 0; i < 200 && result != kWaitObject0; ++i) {
    result = platform.WaitForSingleObject(input, 25);
  }
  ASSERT_EQ(result, kWaitObject0);
  InputRecord record;
  std::uint32_t read = 0;
  platform.PeekConsoleInputA(input, &record, 1, &read);
  ASSERT_EQ(read, 1u);
  EXPECT_EQ(record.key.asciiChar, 27);
}

// tmux and GNU screen pass a typed Esc on together with the next key: one
// read holds both, and both keys arrive.
TEST_F(TerminalPlatformTest, EscAndTheNextKeysInOneReadAreEachAKey) {
  Pty pty;
  TerminalPlatform platform(onTerminal(pty));
  const Handle input = platform.GetStdHandle(StdHandle::Input);
  // The literal is split because a hex escape takes every hex digit that follows: written as one
  // string, the 1 and the 0 would become part of the escape.
  pty.type(
      "\x1b"
      "10");
  ASSERT_EQ(platform.WaitForSingleObject(input, 5000), kWaitObject0);
  InputRecord records[6];
  std::uint32_t read = 0;
  ASSERT_TRUE(platform.ReadConsoleInputA(input, records, 6, &read));
  ASSERT_EQ(read, 6u);
  const char expected[] = {27, '1', '0'};
  // Three keys give six records in down, up order, so the key-downs are at 0, 2 and 4. A terminal
  // also sends Alt plus a key as Esc and that key, hence the check that no modifier is set.
  for (int key = 0; key < 3; ++key) {
    EXPECT_EQ(records[2 * key].key.keyDown, kTrue);
    EXPECT_EQ(records[2 * key].key.asciiChar, expected[key]);
    EXPECT_EQ(records[2 * key].key.controlKeyState, 0u) << "no Alt";
  }
}

TEST_F(TerminalPlatformTest, DrawsBeforeWaitingAndOnlyWhatChanged) {
  Pty pty;
  TerminalPlatform platform(onTerminal(pty));
  const Handle input = platform.GetStdHandle(StdHandle::Input);
  const Handle output = platform.GetStdHandle(StdHandle::Output);
  platform.SetConsoleScreenBufferSize(output, {40, 20});
  // Attribute 10 is 8 for bright plus 2 for green, which the drawing sends as SGR 92.
  const CharInfo cells[2] = {{'h', 10}, {'i', 10}};
  SmallRect region{3, 2, 4, 2};
  platform.WriteConsoleOutputA(output, cells, {2, 1}, {0, 0}, &region);
  EXPECT_EQ(pty.output(20), "") << "nothing is drawn before the program waits";
  platform.WaitForSingleObject(input, 0);
  const std::string first = pty.output();
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
  // The region starts at column 3, so three blanks come before the text; the blank after it is
  // back in the terminal's own colours.
  EXPECT_NE(first.find("   \x1b[92;49mhi\x1b[39;49m "), std::string::npos);

  const CharInfo one{'!', 12};
  SmallRect cell{0, 0, 0, 0};
  platform.WriteConsoleOutputA(output, &one, {1, 1}, {0, 0}, &cell);
  InputRecord record;
  std::uint32_t read = 0;
  platform.PeekConsoleInputA(input, &record, 1, &read);  // an empty look draws too
  // The terminal's cursor already stands in the top left cell, so no move comes before the
  // character; the final sequence takes it home again. Attribute 12 is 8 plus 4, bright red, sent
  // as 91. The unchanged cells with "hi" are not sent again.
  EXPECT_EQ(pty.output(), "\x1b[91;49m!\x1b[H");
}

// NO_COLOR set and not empty: the same screen without a colour; set but
// empty, it asks for nothing.
TEST_F(TerminalPlatformTest, NoColorDrawsWithoutColours) {
  for (const char* value : {"1", ""}) {
    SCOPED_TRACE(std::string("NO_COLOR=") + value);
    // Set before the platform is built and removed after it is destroyed, so the value holds for
    // its whole life. The checks in between are EXPECTs, which do not return early and skip the
    // unsetenv.
    setenv("NO_COLOR", value, 1);
    std::string drawn;
    {
      Pty pty;
      TerminalPlatform platform(onTerminal(pty));
      const Handle output = platform.GetStdHandle(StdHandle::Output);
      const CharInfo cells[2] = {{'h', 10}, {'i', 7}};
      SmallRect region{3, 2, 4, 2};
      platform.WriteConsoleOutputA(output, cells, {2, 1}, {0, 0}, &region);
      platform.render();
      drawn = pty.output();
    }
    unsetenv("NO_COLOR");
    const bool noColour = *value != '\0';
    // The two cells differ in attribute, so with colours an SGR separates the letters; without
    // colours they are adjacent.
    EXPECT_NE(drawn.find(noColour ? "hi" : "   \x1b[92;49mh\x1b[39;49mi"), std::string::npos);
    if (noColour) {
      // Every SGR sent is the reset to the terminal's own colours.
      for (std::size_t at = drawn.find("\x1b["); at != std::string::npos;
           at = drawn.find("\x1b[", at + 1)) {
        // The search for the final byte starts after the bracket, because '[' is 0x5B and so lies
        // in the range 0x40 to 0x7E itself. For a reset at offset 0 the 'm' is found at 3, and the
        // substring is 4 bytes long.
        std::size_t end = at + 2;
        while (end < drawn.size() && !(drawn[end] >= 0x40 && drawn[end] <= 0x7E)) ++end;
        if (end < drawn.size() && drawn[end] == 'm') {
          EXPECT_EQ(drawn.substr(at, end + 1 - at), "\x1b[0m");
        }
      }
    }
  }
}

TEST_F(TerminalPlatformTest, EndLeavesTheCursorBelowTheWindow) {
  Pty pty;
  {
    TerminalPlatform platform(onTerminal(pty));
    platform.SetConsoleScreenBufferSize(platform.GetStdHandle(StdHandle::Output), {40, 20});
    platform.SetConsoleWindowInfo(platform.GetStdHandle(StdHandle::Output), kTrue, {0, 0, 30, 18});
    platform.render();
    // Drains the drawing, so that the check below sees only what the destructor writes.
    pty.output();
  }
  EXPECT_EQ(pty.output(), "\x1b[0m\x1b[?25h\x1b[19;1H\r\n");
}

TEST_F(TerminalPlatformTest, ResizeChangesOnlyTheLargestWindow) {
  Pty pty(40, 20);
  TerminalPlatform platform(onTerminal(pty));
  const Handle output = platform.GetStdHandle(StdHandle::Output);
  platform.SetConsoleWindowInfo(output, kTrue, {0, 0, 30, 18});
  platform.render();
  pty.output();

  winsize bigger{};
  bigger.ws_col = 100;
  bigger.ws_row = 50;
  // This changes only the size the kernel keeps for the terminal; the platform takes it up in the
  // handleSignal call that follows.
  ioctl(pty.master, TIOCSWINSZ, &bigger);
  platform.handleSignal(SIGWINCH);
  EXPECT_EQ(platform.GetLargestConsoleWindowSize(output), (Coord{100, 50}));
  EXPECT_NE(pty.output().find("\x1b[2J"), std::string::npos) << "redrawn at the new size";

  winsize smaller{};
  smaller.ws_col = 20;
  smaller.ws_row = 10;
  ioctl(pty.master, TIOCSWINSZ, &smaller);
  platform.handleSignal(SIGWINCH);
  EXPECT_EQ(platform.model().window(), (SmallRect{0, 0, 30, 18})) << "the window is not cut";
  // The terminal is now 20 by 10, but the answer does not drop below the current window: columns 0
  // to 30 and rows 0 to 18 give 31 by 19.
  EXPECT_EQ(platform.GetLargestConsoleWindowSize(output), (Coord{31, 19}));
}

// Shrunk below the window, the terminal shows the rows that hold the
// cursor (so typing is never on a row that is not drawn); grown back, the
// whole window again.
TEST_F(TerminalPlatformTest, ShortTerminalShowsTheRowsAroundTheCursor) {
  Pty pty(40, 20);
  TerminalPlatform platform(onTerminal(pty));
  const Handle output = platform.GetStdHandle(StdHandle::Output);
  platform.SetConsoleScreenBufferSize(output, {31, 19});
  platform.SetConsoleWindowInfo(output, kTrue, {0, 0, 30, 18});
  // Each row starts with its own letter, so the output tells which row was drawn where: row 8 is
  // 'i', row 15 'p' and row 18 's'.
  for (int r = 0; r < 19; ++r) {
    const CharInfo cell{static_cast<std::uint8_t>('a' + r), 7};
    SmallRect region{0, static_cast<std::int16_t>(r), 0, static_cast<std::int16_t>(r)};
    platform.WriteConsoleOutputA(output, &cell, {1, 1}, {0, 0}, &region);
  }
  platform.SetConsoleCursorPosition(output, {1, 15});
  platform.render();
  pty.output();

  winsize smaller{};
  smaller.ws_col = 40;
  smaller.ws_row = 8;
  ioctl(pty.master, TIOCSWINSZ, &smaller);
  platform.handleSignal(SIGWINCH);
  // Rows 8 to 15 of the window: 'i' on the top row, the cursor on the last.
  const std::string shrunk = pty.output();
  EXPECT_NE(shrunk.find("\x1b[8Hp"), std::string::npos) << shrunk;
  EXPECT_EQ(shrunk.find("\x1b[9H"), std::string::npos) << shrunk;
  EXPECT_NE(shrunk.find("\x1b[8;2H"), std::string::npos) << shrunk;

  winsize grown{};
  grown.ws_col = 40;
  grown.ws_row = 20;
  ioctl(pty.master, TIOCSWINSZ, &grown);
  platform.handleSignal(SIGWINCH);
  const std::string whole = pty.output();
  EXPECT_NE(whole.find("\x1b[19Hs"), std::string::npos) << whole;
  EXPECT_NE(whole.find("\x1b[16;2H"), std::string::npos) << whole;
}

TEST_F(TerminalPlatformTest, RedirectedOutputGoesToTheStream) {
  Pty pty;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TerminalOptions options = onTerminal(pty);
  options.outputFd = fds[1];
  options.outputIsTerminal = false;
  {
    TerminalPlatform platform(options);
    const Handle output = platform.GetStdHandle(StdHandle::Output);
    ScreenBufferInfo info;
    EXPECT_FALSE(platform.GetConsoleScreenBufferInfo(output, &info));
    EXPECT_EQ(platform.CreateFileA(kConsoleOutputName), 0u) << "no screen was given";
    std::uint32_t written = 0;
    EXPECT_TRUE(platform.WriteFile(output, "15 5 10\r\n", 9, &written));
    EXPECT_EQ(written, 9u);
    EXPECT_TRUE(platform.FlushFileBuffers(output));
    EXPECT_EQ(pty.modes().c_lflag & ICANON, 0u) << "keys still come from the terminal";
  }
  // With the last write end closed, reading an empty pipe returns 0, so bytes that never arrived
  // fail the check below and do not hang the test.
  close(fds[1]);
  char buffer[32];
  EXPECT_EQ(read(fds[0], buffer, sizeof buffer), 9);
  EXPECT_EQ(std::string(buffer, 9), "15 5 10\r\n");
  EXPECT_EQ(pty.output(), "") << "nothing is drawn on a terminal that isn't the output";
  close(fds[0]);
}

// Keys from the terminal, output a pipe: the console's screen is drawn on
// the terminal given for it, the stream gets only what is written to the
// output handle, and the whole screen is drawn again shortly after the
// stream's bytes went out, over whatever a reader such as tee put there.
TEST_F(TerminalPlatformTest, RedirectedOutputWithAScreenDrawsOnTheTerminal) {
  Pty pty;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TerminalOptions options = onTerminal(pty);
  options.outputFd = fds[1];
  options.outputIsTerminal = false;
  options.screenFd = pty.slave;
  {
    TerminalPlatform platform(options);
    const Handle output = platform.GetStdHandle(StdHandle::Output);
    const Handle screen = platform.CreateFileA(kConsoleOutputName);
    ASSERT_NE(screen, 0u);
    EXPECT_NE(screen, output);
    ScreenBufferInfo info;
    EXPECT_TRUE(platform.GetConsoleScreenBufferInfo(screen, &info));
    EXPECT_FALSE(platform.GetConsoleScreenBufferInfo(output, &info));
    std::uint32_t written = 0;
    EXPECT_TRUE(platform.WriteFile(screen, "on screen", 9, &written));
    EXPECT_TRUE(platform.WriteFile(output, "15 51\r\n", 7, &written));
    const Handle input = platform.GetStdHandle(StdHandle::Input);
    // The wait is the point where both outputs go out: the screen is drawn on the terminal and the
    // stream's bytes are flushed to the pipe.
    EXPECT_EQ(platform.WaitForSingleObject(input, 20), kWaitTimeout);
    const std::string first = pty.output();
    EXPECT_NE(first.find("on screen"), std::string::npos) << first;
    EXPECT_EQ(first.find("15 51"), std::string::npos) << "the stream's bytes stay off the screen";
    pollfd p{fds[0], POLLIN, 0};
    // This has to be an ASSERT: the write end is still open, so the read below would block on an
    // empty pipe.
    ASSERT_EQ(poll(&p, 1, 0), 1) << "the stream is flushed before the wait";
    char buffer[32];
    EXPECT_EQ(read(fds[0], buffer, sizeof buffer), 7);
    EXPECT_EQ(std::string(buffer, 7), "15 51\r\n");
    // No key comes, so the wait runs its full 300 ms, which gives the delayed redraw time to
    // happen inside it. The next wait is just as long, but no stream bytes went out since, so it
    // draws nothing.
    EXPECT_EQ(platform.WaitForSingleObject(input, 300), kWaitTimeout);
    const std::string again = pty.output();
    EXPECT_NE(again.find("\x1b[2J"), std::string::npos) << "drawn anew: " << again;
    EXPECT_NE(again.find("on screen"), std::string::npos);
    EXPECT_EQ(platform.WaitForSingleObject(input, 300), kWaitTimeout);
    EXPECT_EQ(pty.output(), "") << "once, not at every wait";
  }
  close(fds[0]);
  close(fds[1]);
}

// Keys from a terminal that cannot address the cursor, output a pipe: the
// terminal opens as a plain device, which takes bytes at once and no
// console call, and nothing else is written on it.
TEST_F(TerminalPlatformTest, RedirectedOutputWithALineTerminalWritesItBytes) {
  Pty pty;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TerminalOptions options = onTerminal(pty);
  options.outputFd = fds[1];
  options.outputIsTerminal = false;
  options.lineFd = pty.slave;
  {
    TerminalPlatform platform(options);
    const Handle line = platform.CreateFileA(kConsoleOutputName);
    ASSERT_NE(line, 0u);
    EXPECT_NE(line, platform.GetStdHandle(StdHandle::Output));
    std::uint32_t mode = 0;
    // A failing GetConsoleMode is how a program tells a plain device from a console.
    EXPECT_FALSE(platform.GetConsoleMode(line, &mode));
    ScreenBufferInfo info;
    EXPECT_FALSE(platform.GetConsoleScreenBufferInfo(line, &info));
    std::uint32_t written = 0;
    EXPECT_TRUE(platform.WriteFile(line, "15 5 1\b", 7, &written));
    EXPECT_EQ(written, 7u);
    EXPECT_TRUE(platform.FlushFileBuffers(line));
    // A wait is when a screen would be drawn, so the output is checked only after one.
    EXPECT_EQ(platform.WaitForSingleObject(platform.GetStdHandle(StdHandle::Input), 20),
              kWaitTimeout);
    EXPECT_EQ(pty.output(), "15 5 1\b") << "no screen, no escape sequence";
  }
  close(fds[0]);
  close(fds[1]);
}

TEST(CursorAddressing, DumbAndUnsetTerminalsRunLineByLine) {
  struct Case {
    const char* term;
    bool addresses;
  };
  // "dumb" counts alone or with a hyphen after it; the same letters at the start of a longer word,
  // as in "dumber", do not. A null name is treated like an empty one.
  for (const Case& c :
       {Case{nullptr, false}, Case{"", false}, Case{"dumb", false}, Case{"dumb-emacs-ansi", false},
        Case{"xterm-256color", true}, Case{"screen", true}, Case{"tmux-256color", true},
        Case{"linux", true}, Case{"dumber", true}, Case{"vt100", true}}) {
    EXPECT_EQ(canAddressCursor(c.term), c.addresses) << (c.term ? c.term : "unset");
  }
}

TEST_F(TerminalPlatformTest, RedirectedInputIsReadFromTheStream) {
  Pty pty;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "4 1 1\n", 6), 6);
  // Closing the write end lets the second ReadFile meet the end of the input, which it reports as
  // success with 0 bytes, and not block.
  close(fds[1]);
  TerminalOptions options = onTerminal(pty);
  options.inputFd = fds[0];
  options.inputIsTerminal = false;
  TerminalPlatform platform(options);
  EXPECT_EQ(pty.modes().c_lflag & ECHO, 0u) << "typing must not scribble on the screen";
  // Unlike with keys from the terminal, line mode stays on here; only the echo is taken away.
  EXPECT_NE(pty.modes().c_lflag & ICANON, 0u);
  const Handle input = platform.GetStdHandle(StdHandle::Input);
  std::uint32_t mode = 0;
  EXPECT_FALSE(platform.GetConsoleMode(input, &mode));
  char buffer[16];
  std::uint32_t read = 0;
  EXPECT_TRUE(platform.ReadFile(input, buffer, sizeof buffer, &read));
  EXPECT_EQ(std::string(buffer, read), "4 1 1\n");
  EXPECT_EQ(pty.output(20), "") << "no drawing while the input keeps coming";
  EXPECT_TRUE(platform.ReadFile(input, buffer, sizeof buffer, &read));
  EXPECT_EQ(read, 0u);
  platform.finish();
  const std::string drawn = pty.output();
  EXPECT_NE(drawn.find("\x1b[2J"), std::string::npos) << "drawn at the end";
  // The terminal keeps its output translation here, so the line feed may
  // come with an extra carriage return.
  EXPECT_NE(drawn.find("\x1b[0m\x1b[?25h\x1b[20;1H\r"), std::string::npos);
  close(fds[0]);
}

TEST_F(TerminalPlatformTest, WindowCallsStayInTheModel) {
  Pty pty;
  TerminalPlatform platform(onTerminal(pty));
  const WindowHandle window = platform.GetConsoleWindow();
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(platform.SetConsoleTitleA(" "));
  EXPECT_TRUE(platform.SetWindowPos(window, 0, -5, 352, 0, 0, 0x45));
  Rect rect;
  ASSERT_TRUE(platform.GetWindowRect(window, &rect));
  EXPECT_EQ(rect.left, -5);
  EXPECT_EQ(rect.top, 352);
  // Gives the platform its chance to draw, so that a title sequence, which would begin with Esc
  // and ']', would be in the output by now.
  platform.WaitForSingleObject(platform.GetStdHandle(StdHandle::Input), 0);
  EXPECT_EQ(pty.output().find("\x1b]"), std::string::npos) << "the terminal is never retitled";
}

}  // namespace
}  // namespace pelm::platform
