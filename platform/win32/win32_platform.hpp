// The Windows backend: every Platform call made for real on the console,
// the window manager and the standard handles. Our portable types are
// converted to and from the system's at this boundary; handles travel as
// their bit patterns, and INVALID_HANDLE_VALUE comes back as 0 ("none").
//
// The calls are split by subject: win32_console.cpp (handles, modes, the
// screen buffer, cursor and cells), win32_input.cpp (input events, the wait
// for a key, control handlers), win32_streams.cpp (the standard streams when
// they are not consoles) and win32_window.cpp (the console window, sound,
// time, exit).
//
// Whether each standard handle is a console is learned once, at
// construction: console calls on one that is not fail at once, so that the
// per-entry work of a batch run (pelm.exe < entries.txt > results.txt) is
// ReadFile and WriteFile on buffered data only.
//
// Standard error on the console that the calculator draws in is held: the
// lines written to it (a file that could not be opened, a write that
// failed) would be wiped by the screen, so they are written when the
// program ends (ExitProcess, a control event, the destruction of this
// object), below the calculator's rows.
//
// Standard output that is not a console is buffered: WriteFile collects the
// bytes, and they go out when the buffer fills, on FlushFileBuffers, before a
// read of standard input would have to wait, before a console control
// handler of ours runs, and at exit (ExitProcess, or the destruction of this
// object).
//
//   auto platform = createSystemPlatform();   // a Win32Platform
//   install(platform.get());
//   current().WriteFile(current().GetStdHandle(StdHandle::Output), "x", 1, &n);
//   // with output redirected, "x" reaches the file at exit at the latest
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/platform.hpp"
#include "platform/win32/win32_streams.hpp"

namespace pelm::platform {

class Win32Platform : public Platform {
 public:
  Win32Platform();
  ~Win32Platform() override;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  // Handles and modes.
  Handle GetStdHandle(StdHandle which) override;
  Handle CreateFileA(const char* name) override;
  Bool GetConsoleMode(Handle handle, std::uint32_t* mode) override;
  Bool SetConsoleMode(Handle handle, std::uint32_t mode) override;

  // Screen buffer and window.
  Bool GetConsoleScreenBufferInfo(Handle output, ScreenBufferInfo* info) override;
  Coord GetLargestConsoleWindowSize(Handle output) override;
  Bool SetConsoleScreenBufferSize(Handle output, Coord size) override;
  Bool SetConsoleWindowInfo(Handle output, Bool absolute, const SmallRect& window) override;

  // Cursor and attribute.
  Bool GetConsoleCursorInfo(Handle output, CursorInfo* info) override;
  Bool SetConsoleCursorInfo(Handle output, const CursorInfo& info) override;
  Bool SetConsoleCursorPosition(Handle output, Coord position) override;
  Bool SetConsoleTextAttribute(Handle output, std::uint16_t attributes) override;

  // Cells.
  Bool WriteConsoleOutputA(Handle output, const CharInfo* cells, Coord size, Coord origin,
                           SmallRect* region) override;
  Bool ScrollConsoleScreenBufferA(Handle output, const SmallRect& scroll, const SmallRect* clip,
                                  Coord destination, const CharInfo& fill) override;
  Bool FillConsoleOutputAttribute(Handle output, std::uint16_t attributes, std::uint32_t length,
                                  Coord start, std::uint32_t* written) override;
  Bool FillConsoleOutputCharacterA(Handle output, char ch, std::uint32_t length, Coord start,
                                   std::uint32_t* written) override;

  // Standard streams.
  Bool WriteFile(Handle handle, const void* bytes, std::uint32_t count,
                 std::uint32_t* written) override;
  Bool ReadFile(Handle handle, void* bytes, std::uint32_t count, std::uint32_t* read) override;
  Bool FlushFileBuffers(Handle handle) override;
  std::uint32_t GetLastError() override;
  // The system's message text (FormatMessageA from the system's table),
  // without its line end and final full stop.
  std::uint32_t FormatMessageA(std::uint32_t error, char* buffer, std::uint32_t size) override;

  // Input events.
  Bool PeekConsoleInputA(Handle input, InputRecord* records, std::uint32_t count,
                         std::uint32_t* read) override;
  Bool ReadConsoleInputA(Handle input, InputRecord* records, std::uint32_t count,
                         std::uint32_t* read) override;
  // A real wait on a console input handle: it ends as soon as an input event
  // arrives. Any other handle (a pipe or file is always "signalled") gets a
  // plain Sleep, so a poll loop never spins.
  std::uint32_t WaitForSingleObject(Handle handle, std::uint32_t milliseconds) override;
  std::uint32_t MapVirtualKeyA(std::uint32_t code, std::uint32_t mapType) override;
  Bool SetConsoleCtrlHandler(CtrlHandler handler, Bool add) override;

  // The console window.
  Bool SetConsoleTitleA(const char* title) override;
  WindowHandle GetConsoleWindow() override;
  Bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                    std::uint32_t flags) override;
  Bool GetWindowRect(WindowHandle window, Rect* rect) override;
  MenuHandle GetSystemMenu(WindowHandle window, Bool revert) override;
  Bool DeleteMenu(MenuHandle menu, std::uint32_t item, std::uint32_t flags) override;
  std::int32_t GetWindowLongA(WindowHandle window, int index) override;
  std::int32_t SetWindowLongA(WindowHandle window, int index, std::int32_t value) override;

  // Sound and time.
  Bool Beep(std::uint32_t frequency, std::uint32_t milliseconds) override;
  void Sleep(std::uint32_t milliseconds) override;

  // Flushes standard output, then std::exit: atexit work and static
  // destructors run before the system ends the process.
  void ExitProcess(std::uint32_t code) override;

 private:
  static void flushBeforeControlHandlers(void* self);
  void learnStandardHandles();
  bool knownNotConsole(Handle handle) const;
  static Bool refuseNotConsole();
  // The held lines of standard error, on a line of their own; then none.
  void releaseHeldErrors();

  Handle stdInput_ = 0;
  Handle stdOutput_ = 0;
  bool inputIsConsole_ = false;
  bool outputIsConsole_ = false;
  Handle stdError_ = 0;
  bool holdErrors_ = false;  // standard error is the calculator's console
  std::mutex heldMutex_;     // the program's thread and the control threads
  std::string heldErrors_;
  win32::StandardStreams streams_;
};

}  // namespace pelm::platform
