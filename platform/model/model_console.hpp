// The model console: a complete console kept in memory. It is the console
// itself, not a test double: the terminal backend draws exactly this state on
// a real terminal, and tests drive it with input events and read it back.
//
// What it keeps: a screen buffer of character-and-attribute cells, the window
// rectangle and the largest window size, the cursor (position, size,
// visibility), the current text attribute, the input mode, the input event
// queue, the control handlers, the console window (handle, pixel rectangle,
// style bits, system menu entries, title), the standard streams when they are
// not consoles, beeps and virtual time. Every call is counted, and a test can
// make any one of them fail (failCallNumber).
//
// Rules the program relies on (see the calls' comments in platform.hpp):
// - GetConsoleMode fails on a handle that is not a console; the console
//   screen calls fail on an output handle that is not a console.
// - SetConsoleScreenBufferSize keeps the cells that stay inside the new size
//   and keeps the cursor inside; it fails when the buffer would be smaller
//   than the current window in either direction.
// - SetConsoleWindowInfo fails when the rectangle leaves the buffer or
//   exceeds the largest window.
// - Control events run the handlers on a thread of their own, newest first,
//   until one returns TRUE; when all return FALSE, and always for close,
//   log-off and shut-down, the default action ends the process.
// - Beep and Sleep advance virtual time; nothing sleeps for real.
// - Nothing blocks: where the console would wait for input (ReadConsoleInputA
//   on an empty queue, WaitForSingleObject on the input handle, Sleep with
//   nothing queued), the idle hook is called; if it queues nothing, the wait
//   ends as on a time-out (virtual time passes) or the read returns nothing.
// - SetConsoleCursorPosition moves the window so that the cursor is in it.
// - CreateFileA(kConsoleOutputName) gives a handle of its own to the same
//   screen buffer, usable whatever the standard output handle is; on a
//   console without a screen, the line terminal if there is one.
// - WriteFile on the console screen is processed output (BEL, BS, TAB, CR,
//   LF interpreted); on an output that is not a console it appends to
//   standardOutput() (standardError() for the error handle).
// - MapVirtualKeyA answers for a US layout (us_layout.hpp).
// The model is safe to call from several threads (one lock, never held while
// a control handler or a hook runs, so those may call back in).
//
//   ModelConsole model({.bufferSize = {120, 9001}, .window = {0, 40, 119, 69}});
//   platform::install(&model);
//   model.typeText("1 2 3\r");   // key events, as a US keyboard sends them
//   ... run the program ...
//   model.screenRow(1);          // "Correct Pelm ground parameters "
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/model/us_layout.hpp"
#include "platform/platform.hpp"

namespace pelm::platform {

struct ModelConfig {
  bool inputIsConsole = true;
  bool outputIsConsole = true;
  // The console has a screen buffer, which CreateFileA(kConsoleOutputName)
  // opens even when standard output is not a console (a process with either
  // standard stream a console has one). False: a terminal that cannot
  // address the cursor, which has keys but no screen.
  bool hasScreen = true;
  // With hasScreen false: CreateFileA(kConsoleOutputName) opens that
  // terminal all the same, as a device that takes bytes (terminalOutput())
  // and refuses every console call; false: it opens nothing.
  bool hasLineTerminal = false;
  // Buffer size in cells, window rectangle inside it, largest window.
  Coord bufferSize{80, 25};
  SmallRect window{0, 0, 79, 24};
  Coord largestWindow{80, 25};
  Coord cursor{0, 0};
  std::uint16_t attributes = 7;
  std::uint32_t inputMode = 0x01F7;  // a console's usual start mode
  // Bytes of the standard input stream when input is not a console.
  std::string standardInput;
  // Nonzero: the standard output is not a console and refuses every byte
  // (a full disk, a closed pipe); WriteFile and FlushFileBuffers on it fail
  // and GetLastError then answers this code.
  std::uint32_t outputError = 0;
  // Non-zero: once the bytes of standardInput are read, the next read of a
  // redirected standard input fails with this error (a disk that fails).
  std::uint32_t inputError = 0;
  // The console window; without one GetConsoleWindow answers 0.
  bool hasWindow = true;
  Rect windowRect{100, 100, 380, 420};
  std::int32_t windowStyle = 0x14CF0000;  // overlapped window, visible
};

// A beep as the model heard it, at a virtual time.
struct BeepRecord {
  std::uint32_t frequency = 0;
  std::uint32_t milliseconds = 0;
  std::uint64_t at = 0;
};

class ModelConsole : public Platform {
 public:
  explicit ModelConsole(ModelConfig config = {});
  ~ModelConsole() override;

  // ---- Platform calls -----------------------------------------------------
  Handle GetStdHandle(StdHandle which) override;
  // The screen handle for kConsoleOutputName while the console has a screen;
  // 0 otherwise (GetLastError: 2, file not found).
  Handle CreateFileA(const char* name) override;
  Bool GetConsoleMode(Handle handle, std::uint32_t* mode) override;
  Bool SetConsoleMode(Handle handle, std::uint32_t mode) override;
  Bool GetConsoleScreenBufferInfo(Handle output, ScreenBufferInfo* info) override;
  Coord GetLargestConsoleWindowSize(Handle output) override;
  Bool SetConsoleScreenBufferSize(Handle output, Coord size) override;
  Bool SetConsoleWindowInfo(Handle output, Bool absolute, const SmallRect& window) override;
  Bool GetConsoleCursorInfo(Handle output, CursorInfo* info) override;
  Bool SetConsoleCursorInfo(Handle output, const CursorInfo& info) override;
  Bool SetConsoleCursorPosition(Handle output, Coord position) override;
  Bool SetConsoleTextAttribute(Handle output, std::uint16_t attributes) override;
  Bool WriteConsoleOutputA(Handle output, const CharInfo* cells, Coord size, Coord origin,
                           SmallRect* region) override;
  Bool ScrollConsoleScreenBufferA(Handle output, const SmallRect& scroll, const SmallRect* clip,
                                  Coord destination, const CharInfo& fill) override;
  Bool FillConsoleOutputAttribute(Handle output, std::uint16_t attributes, std::uint32_t length,
                                  Coord start, std::uint32_t* written) override;
  Bool FillConsoleOutputCharacterA(Handle output, char ch, std::uint32_t length, Coord start,
                                   std::uint32_t* written) override;
  Bool WriteFile(Handle handle, const void* bytes, std::uint32_t count,
                 std::uint32_t* written) override;
  Bool ReadFile(Handle handle, void* bytes, std::uint32_t count, std::uint32_t* read) override;
  Bool FlushFileBuffers(Handle handle) override;
  std::uint32_t GetLastError() override;
  // "error N": the model has no texts of its own.
  std::uint32_t FormatMessageA(std::uint32_t error, char* buffer, std::uint32_t size) override;
  Bool PeekConsoleInputA(Handle input, InputRecord* records, std::uint32_t count,
                         std::uint32_t* read) override;
  Bool ReadConsoleInputA(Handle input, InputRecord* records, std::uint32_t count,
                         std::uint32_t* read) override;
  std::uint32_t WaitForSingleObject(Handle handle, std::uint32_t milliseconds) override;
  std::uint32_t MapVirtualKeyA(std::uint32_t code, std::uint32_t mapType) override;
  Bool SetConsoleCtrlHandler(CtrlHandler handler, Bool add) override;
  Bool SetConsoleTitleA(const char* title) override;
  WindowHandle GetConsoleWindow() override;
  Bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                    std::uint32_t flags) override;
  Bool GetWindowRect(WindowHandle window, Rect* rect) override;
  MenuHandle GetSystemMenu(WindowHandle window, Bool revert) override;
  Bool DeleteMenu(MenuHandle menu, std::uint32_t item, std::uint32_t flags) override;
  std::int32_t GetWindowLongA(WindowHandle window, int index) override;
  std::int32_t SetWindowLongA(WindowHandle window, int index, std::int32_t value) override;
  Bool Beep(std::uint32_t frequency, std::uint32_t milliseconds) override;
  void Sleep(std::uint32_t milliseconds) override;
  void ExitProcess(std::uint32_t code) override;

  // ---- Driving the console (tests, the terminal backend) ------------------
  void pushInput(const InputRecord& record);
  // A key press and release of a character on a US layout, with the virtual
  // key, scan code and Shift state that layout gives it (13 is Enter, 8
  // Backspace, 9 Tab, 27 Esc).
  void typeChar(std::uint8_t ch);
  void typeText(const std::string& text);
  // A press and release of a key given by virtual key and scan code.
  void typeKey(std::uint16_t virtualKey, std::uint16_t scanCode, std::uint32_t controlKeyState,
               std::uint8_t ch = 0);
  // The same for a named key (kGreyLeft ...).
  void typeKey(const KeyIdentity& key, std::uint8_t ch = 0);
  std::size_t pendingInput() const;

  // Raises a console control event: the handlers run on a thread of their
  // own, newest first, then the default action. Returns once they are done.
  void raiseControlEvent(std::uint32_t ctrlType);
  // Called, instead of ending the test process, when the process would end
  // (ExitProcess or a control event's default action). The terminal backend
  // sets it to restore the terminal and end for real.
  void setProcessEndHook(std::function<void(std::uint32_t code)> hook);
  // Called when the program waits for input (WaitForSingleObject on the
  // input handle, or Sleep) and no input event is queued: a test script can
  // feed more keys or stop the run from here.
  void setIdleHook(std::function<void()> hook);

  // The terminal's size changed (or any outside change to the largest window).
  void setLargestWindowSize(Coord size);
  void setWindowRectPixels(const Rect& rect);
  // Puts a cell straight into the buffer (a screen that was there before the
  // program started); cells outside the buffer are ignored.
  void setCell(int column, int row, CharInfo cell);

  // ---- Reading the console back -------------------------------------------
  CharInfo cell(int column, int row) const;  // 0-based buffer cell
  // Characters of a buffer row, or of a screen row (1-based, counted from
  // the window's top) as a string of bytes.
  std::string bufferRow(int row) const;
  std::string screenRow(int row) const;
  std::vector<std::string> screenRows() const;
  Coord bufferSize() const;
  SmallRect window() const;
  Coord cursorPosition() const;
  CursorInfo cursorInfo() const;
  std::uint16_t textAttribute() const;
  std::uint32_t inputMode() const;
  std::string title() const;
  Rect windowRect() const;
  std::int32_t windowStyle() const;
  std::vector<std::uint32_t> deletedMenuItems() const;
  std::vector<BeepRecord> beeps() const;
  std::uint64_t virtualMillis() const;
  std::string standardOutput() const;  // bytes given to WriteFile
  std::string terminalOutput() const;  // the same for the line terminal
  std::string standardError() const;   // the same for the error handle
  std::size_t standardInputLeft() const;
  bool processEnded() const;
  std::uint32_t exitCode() const;
  std::size_t handlerCount() const;

  // Every platform call is counted under its own name ("WriteConsoleOutputA"...).
  std::size_t callCount(const std::string& name) const;
  void resetCallCounts();

  // ---- Refusing a call (tests) ----------------------------------------------
  // The calls that can fail are numbered in the order they are made, from 1,
  // counting from the last failCallNumber (or from the model's start), on
  // whichever thread makes them: every platform call but GetLastError, Sleep
  // and ExitProcess, which cannot fail. failCallNumber(n) makes the nth of
  // them fail as the console fails a call: it has no effect (it neither waits
  // nor calls the idle hook), returns the call's failure value and leaves
  // kRefusedCallError for GetLastError. The failure values: 0 from
  // GetStdHandle and CreateFileA (our "none", which an invalid handle becomes),
  // GetConsoleWindow, GetSystemMenu, GetWindowLongA, SetWindowLongA,
  // MapVirtualKeyA and FormatMessageA; {0, 0} from
  // GetLargestConsoleWindowSize; WAIT_FAILED from WaitForSingleObject; kFalse
  // from the others, where ReadFile and WriteFile report 0 bytes, as Windows
  // sets their counts before anything else. 0 refuses nothing.
  //   model.failCallNumber(3);
  //   GetStdHandle(Input); GetStdHandle(Output);  // 1 and 2 succeed
  //   GetConsoleMode(input, &mode);               // 3: kFalse, mode untouched
  //   GetLastError();                             // kRefusedCallError
  static constexpr std::uint32_t kRefusedCallError = 6;  // ERROR_INVALID_HANDLE
  void failCallNumber(std::uint64_t n);
  // How many calls have been numbered since, and the name of the one that
  // was refused ("" while none was).
  std::uint64_t numberedCalls() const;
  std::string refusedCall() const;
  // Called before every platform call with its name, on the thread that
  // makes it and without the model's lock: as the world around a console can
  // act between any two calls, the hook may drive the console (type keys,
  // raise a control event) and read it back, and numberedCalls() then counts
  // the calls before this one. Set it only while no call is being made.
  void setCallHook(std::function<void(const char* name)> hook);

  // A change counter for renderers: bumped by every call that changes what
  // the screen shows (cells, window, cursor).
  std::uint64_t generation() const;
  // A consistent copy of what the window shows, for a renderer.
  struct Snapshot {
    Coord bufferSize;
    SmallRect window;
    Coord cursor;
    CursorInfo cursorInfo;
    std::vector<CharInfo> cells;  // the window's cells, row-major
  };
  Snapshot snapshot() const;

 private:
  struct State;
  // Runs the call hook, then takes the lock for a platform call, counts it
  // under `name`, numbers it and decides whether it is refused
  // (State::refusing); enterInfallible is the same for the calls that cannot
  // fail, which take no number.
  std::unique_lock<std::mutex> enter(const char* name) const;
  std::unique_lock<std::mutex> enterInfallible(const char* name) const;
  std::unique_lock<std::mutex> lock() const;
  // Records the end of the process and calls the process-end hook.
  void endProcess(std::uint32_t code);
  // Calls the idle hook, if any, with the lock released.
  void runIdleHook(std::unique_lock<std::mutex>& held);
  mutable std::mutex mutex_;
  std::unique_ptr<State> state_;
  // Outside the lock, which the hook must be free to take: set only while
  // no call is being made.
  std::function<void(const char* name)> callHook_;
};

}  // namespace pelm::platform
