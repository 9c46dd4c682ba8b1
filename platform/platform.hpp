// The platform boundary: every console, window and standard-stream call the
// program makes, named after the Windows call it stands for, with portable
// types of our own. Four implementations, in three backend directories:
// platform/win32 (Win32Platform, the real console), platform/posix
// (TerminalPlatform, the console model drawn on a terminal, and
// RedirectedPlatform, the plain standard streams when neither is a
// terminal) and platform/model (ModelConsole, the console kept in memory,
// for tests).
//
// Results follow the Windows conventions: Bool calls return nonzero on
// success; handles are 0 when there is none. The constants carry the
// Windows values under names of our own (kKeyEvent for KEY_EVENT,
// kWaitTimeout for WAIT_TIMEOUT, ...): <windows.h> defines the Windows
// spellings as macros, and with different names the order of includes can
// never change what a name means.
#pragma once

#include <cstdint>

namespace pelm::platform {

using Bool = int;
constexpr Bool kTrue = 1;
constexpr Bool kFalse = 0;

// Opaque values; 0 is "none".
using Handle = std::uintptr_t;
using WindowHandle = std::uintptr_t;
using MenuHandle = std::uintptr_t;

enum class StdHandle : int { Input = -10, Output = -11, Error = -12 };

struct Coord {
  std::int16_t x = 0;
  std::int16_t y = 0;
  friend bool operator==(const Coord&, const Coord&) = default;
};

// Inclusive rectangle of buffer cells.
struct SmallRect {
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::int16_t right = 0;
  std::int16_t bottom = 0;
  friend bool operator==(const SmallRect&, const SmallRect&) = default;
};

struct CharInfo {
  std::uint8_t ch = ' ';
  std::uint16_t attributes = 0;
  friend bool operator==(const CharInfo&, const CharInfo&) = default;
};

struct ScreenBufferInfo {
  Coord size;  // buffer columns and rows
  Coord cursorPosition;
  std::uint16_t attributes = 0;
  SmallRect window;
  Coord maximumWindowSize;
};

struct CursorInfo {
  std::uint32_t size = 25;  // percent of the cell
  Bool visible = kTrue;
};

// Window rectangle in screen pixels.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// Console input mode bits.
constexpr std::uint32_t kEnableProcessedInput = 0x0001;
constexpr std::uint32_t kEnableLineInput = 0x0002;
constexpr std::uint32_t kEnableEchoInput = 0x0004;
constexpr std::uint32_t kEnableQuickEditMode = 0x0040;
constexpr std::uint32_t kEnableExtendedFlags = 0x0080;

// Input event kinds.
constexpr std::uint16_t kKeyEvent = 0x0001;
constexpr std::uint16_t kMouseEvent = 0x0002;
constexpr std::uint16_t kWindowBufferSizeEvent = 0x0004;
constexpr std::uint16_t kMenuEvent = 0x0008;
constexpr std::uint16_t kFocusEvent = 0x0010;

// dwControlKeyState bits.
constexpr std::uint32_t kRightAltPressed = 0x0001;
constexpr std::uint32_t kLeftAltPressed = 0x0002;
constexpr std::uint32_t kRightCtrlPressed = 0x0004;
constexpr std::uint32_t kLeftCtrlPressed = 0x0008;
constexpr std::uint32_t kShiftPressed = 0x0010;
constexpr std::uint32_t kNumLockOn = 0x0020;
constexpr std::uint32_t kEnhancedKey = 0x0100;

struct KeyEventRecord {
  Bool keyDown = kFalse;
  std::uint16_t repeatCount = 0;
  std::uint16_t virtualKeyCode = 0;
  std::uint16_t virtualScanCode = 0;
  std::uint8_t asciiChar = 0;
  std::uint32_t controlKeyState = 0;
  friend bool operator==(const KeyEventRecord&, const KeyEventRecord&) = default;
};

// One console input event. Only key events carry data the program reads;
// the other kinds are drained and dropped.
struct InputRecord {
  std::uint16_t eventType = kKeyEvent;
  KeyEventRecord key;
  friend bool operator==(const InputRecord&, const InputRecord&) = default;
};

// Console control events.
constexpr std::uint32_t kCtrlCEvent = 0;
constexpr std::uint32_t kCtrlBreakEvent = 1;
constexpr std::uint32_t kCtrlCloseEvent = 2;
constexpr std::uint32_t kCtrlLogoffEvent = 5;
constexpr std::uint32_t kCtrlShutdownEvent = 6;

using CtrlHandler = Bool (*)(std::uint32_t ctrlType);

// MapVirtualKeyA map types.
constexpr std::uint32_t kMapVkToChar = 2;

// Window calls.
constexpr std::uint32_t kSwpNoSize = 0x0001;
constexpr std::uint32_t kSwpNoZOrder = 0x0004;
constexpr std::uint32_t kSwpShowWindow = 0x0040;
constexpr std::uint32_t kScSize = 0xF000;
constexpr std::uint32_t kScMaximize = 0xF030;
constexpr std::uint32_t kMfByCommand = 0x0000;
constexpr int kGwlStyle = -16;
constexpr std::int32_t kWsMaximizeBox = 0x00010000;

// The console's screen buffer, by the device name it has on Windows.
constexpr const char* kConsoleOutputName = "CONOUT$";

// WaitForSingleObject: the time-out that never ends, and the results.
constexpr std::uint32_t kInfinite = 0xFFFFFFFF;
constexpr std::uint32_t kWaitObject0 = 0;
constexpr std::uint32_t kWaitTimeout = 258;

class Platform {
 public:
  virtual ~Platform() = default;

  // Handles and modes.
  virtual Handle GetStdHandle(StdHandle which) = 0;
  // Opens the console device `name` for reading and writing. Only
  // kConsoleOutputName is asked for: the console's screen buffer, which a
  // process whose keys come from the console has even when its standard
  // output is a file or a pipe. 0 when there is none (no console, or a
  // terminal that cannot address the cursor).
  //   standard output a pipe, keys from a console:
  //   CreateFileA(kConsoleOutputName) -> a screen handle; GetStdHandle(Output)
  //   stays the pipe
  virtual Handle CreateFileA(const char* name) = 0;
  virtual Bool GetConsoleMode(Handle handle, std::uint32_t* mode) = 0;
  virtual Bool SetConsoleMode(Handle handle, std::uint32_t mode) = 0;

  // Screen buffer and window.
  virtual Bool GetConsoleScreenBufferInfo(Handle output, ScreenBufferInfo* info) = 0;
  virtual Coord GetLargestConsoleWindowSize(Handle output) = 0;
  virtual Bool SetConsoleScreenBufferSize(Handle output, Coord size) = 0;
  virtual Bool SetConsoleWindowInfo(Handle output, Bool absolute, const SmallRect& window) = 0;

  // Cursor and attribute.
  virtual Bool GetConsoleCursorInfo(Handle output, CursorInfo* info) = 0;
  virtual Bool SetConsoleCursorInfo(Handle output, const CursorInfo& info) = 0;
  virtual Bool SetConsoleCursorPosition(Handle output, Coord position) = 0;
  virtual Bool SetConsoleTextAttribute(Handle output, std::uint16_t attributes) = 0;

  // Cells. WriteConsoleOutputA copies the block [origin, size) of `cells`
  // (row-major, size.x wide) into `region` of the buffer, clipped to the
  // buffer; `region` comes back as the rectangle actually written.
  virtual Bool WriteConsoleOutputA(Handle output, const CharInfo* cells, Coord size, Coord origin,
                                   SmallRect* region) = 0;
  virtual Bool ScrollConsoleScreenBufferA(Handle output, const SmallRect& scroll,
                                          const SmallRect* clip, Coord destination,
                                          const CharInfo& fill) = 0;
  virtual Bool FillConsoleOutputAttribute(Handle output, std::uint16_t attributes,
                                          std::uint32_t length, Coord start,
                                          std::uint32_t* written) = 0;
  virtual Bool FillConsoleOutputCharacterA(Handle output, char ch, std::uint32_t length,
                                           Coord start, std::uint32_t* written) = 0;

  // Standard streams. WriteFile is how bytes reach an output that is not a
  // console; ReadFile reads the standard input stream when it is not one.
  // Pending output is flushed before ReadFile waits for input, so a program
  // talking to pelm through pipes sees each result before pelm waits.
  virtual Bool WriteFile(Handle handle, const void* bytes, std::uint32_t count,
                         std::uint32_t* written) = 0;
  virtual Bool ReadFile(Handle handle, void* bytes, std::uint32_t count, std::uint32_t* read) = 0;
  // Pushes buffered WriteFile output to its destination.
  virtual Bool FlushFileBuffers(Handle handle) = 0;
  // The error of the last call that failed on this thread: an errno value on
  // POSIX, a system error code on Windows, 0 when none is known. A write to
  // the output that fails because an earlier buffered write failed reports
  // that earlier error.
  virtual std::uint32_t GetLastError() = 0;
  // The system's text for `error`, without a line end or final full stop,
  // in `buffer` (at most size - 1 bytes and a zero byte); returns its length.
  //   FormatMessageA(ENOSPC, buf, 128) -> "No space left on device" (POSIX)
  virtual std::uint32_t FormatMessageA(std::uint32_t error, char* buffer, std::uint32_t size) = 0;

  // Input events.
  virtual Bool PeekConsoleInputA(Handle input, InputRecord* records, std::uint32_t count,
                                 std::uint32_t* read) = 0;
  virtual Bool ReadConsoleInputA(Handle input, InputRecord* records, std::uint32_t count,
                                 std::uint32_t* read) = 0;
  // Waits until the handle has input or `milliseconds` pass; the editor's
  // pause between polls.
  virtual std::uint32_t WaitForSingleObject(Handle handle, std::uint32_t milliseconds) = 0;
  virtual std::uint32_t MapVirtualKeyA(std::uint32_t code, std::uint32_t mapType) = 0;
  virtual Bool SetConsoleCtrlHandler(CtrlHandler handler, Bool add) = 0;

  // The console window.
  virtual Bool SetConsoleTitleA(const char* title) = 0;
  virtual WindowHandle GetConsoleWindow() = 0;
  virtual Bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx,
                            int cy, std::uint32_t flags) = 0;
  virtual Bool GetWindowRect(WindowHandle window, Rect* rect) = 0;
  virtual MenuHandle GetSystemMenu(WindowHandle window, Bool revert) = 0;
  virtual Bool DeleteMenu(MenuHandle menu, std::uint32_t item, std::uint32_t flags) = 0;
  virtual std::int32_t GetWindowLongA(WindowHandle window, int index) = 0;
  virtual std::int32_t SetWindowLongA(WindowHandle window, int index, std::int32_t value) = 0;

  // Sound and time.
  virtual Bool Beep(std::uint32_t frequency, std::uint32_t milliseconds) = 0;
  virtual void Sleep(std::uint32_t milliseconds) = 0;

  // Ends the process with `code` after the run-time's normal exit work.
  virtual void ExitProcess(std::uint32_t code) = 0;
};

// The platform the process runs on. A backend (or a test) installs it once
// before any console, file or window call; installing nullptr uninstalls.
Platform& current();
void install(Platform* platform);
bool installed();

}  // namespace pelm::platform
