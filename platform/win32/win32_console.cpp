// Platform calls used: GetStdHandle, CreateFileA (CONOUT$), GetConsoleMode,
// SetConsoleMode, SetLastError,
// GetConsoleScreenBufferInfo, GetLargestConsoleWindowSize,
// SetConsoleScreenBufferSize, SetConsoleWindowInfo, GetConsoleCursorInfo,
// SetConsoleCursorInfo, SetConsoleCursorPosition, SetConsoleTextAttribute,
// WriteConsoleOutputA, ScrollConsoleScreenBufferA,
// FillConsoleOutputAttribute, FillConsoleOutputCharacterA.
#include <array>
#include <vector>

#include "platform/win32/win32_convert.hpp"
#include "platform/win32/win32_platform.hpp"

namespace pelm::platform {

using win32::fromBool;
using win32::toHandle;

// What a standard handle is does not change while the program runs, so it
// is learned once (learnStandardHandles, at construction): a console call on
// a standard handle that is a file or a pipe fails at once, as the console
// would refuse it, without asking (under wine each such call is a round
// trip to its server, on Windows a kernel call).
void Win32Platform::learnStandardHandles() {
  DWORD mode = 0;
  stdInput_ = win32::fromHandle(::GetStdHandle(STD_INPUT_HANDLE));
  stdOutput_ = win32::fromHandle(::GetStdHandle(STD_OUTPUT_HANDLE));
  inputIsConsole_ = stdInput_ != 0 && ::GetConsoleMode(toHandle(stdInput_), &mode) != 0;
  outputIsConsole_ = stdOutput_ != 0 && ::GetConsoleMode(toHandle(stdOutput_), &mode) != 0;
  // A process has one console: standard error that is a console is the one
  // the calculator draws in, on standard output or (keys from the console,
  // standard output a file or a pipe) on the console's own screen.
  stdError_ = win32::fromHandle(::GetStdHandle(STD_ERROR_HANDLE));
  holdErrors_ = (outputIsConsole_ || inputIsConsole_) && stdError_ != 0 &&
                ::GetConsoleMode(toHandle(stdError_), &mode) != 0;
}

bool Win32Platform::knownNotConsole(Handle handle) const {
  return (handle == stdInput_ && !inputIsConsole_) || (handle == stdOutput_ && !outputIsConsole_);
}

Bool Win32Platform::refuseNotConsole() {
  ::SetLastError(ERROR_INVALID_HANDLE);
  return kFalse;
}

Handle Win32Platform::GetStdHandle(StdHandle which) {
  return win32::fromHandle(::GetStdHandle(static_cast<DWORD>(static_cast<int>(which))));
}

// The console's screen buffer, the one that shows the calculator when
// standard output is a file or a pipe. Shared for reading and writing, as
// the console itself and other programs keep it open.
Handle Win32Platform::CreateFileA(const char* name) {
  if (name == nullptr) return 0;
  return win32::fromHandle(::CreateFileA(name, GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                         0, nullptr));
}

Bool Win32Platform::GetConsoleMode(Handle handle, std::uint32_t* mode) {
  if (knownNotConsole(handle)) return refuseNotConsole();
  DWORD m = 0;
  const BOOL ok = ::GetConsoleMode(toHandle(handle), &m);
  if (ok && mode) *mode = m;
  return fromBool(ok);
}

Bool Win32Platform::SetConsoleMode(Handle handle, std::uint32_t mode) {
  if (knownNotConsole(handle)) return refuseNotConsole();
  return fromBool(::SetConsoleMode(toHandle(handle), mode));
}

Bool Win32Platform::GetConsoleScreenBufferInfo(Handle output, ScreenBufferInfo* info) {
  if (knownNotConsole(output)) return refuseNotConsole();
  CONSOLE_SCREEN_BUFFER_INFO csbi{};
  const BOOL ok = ::GetConsoleScreenBufferInfo(toHandle(output), &csbi);
  if (ok && info) {
    info->size = win32::fromCoord(csbi.dwSize);
    info->cursorPosition = win32::fromCoord(csbi.dwCursorPosition);
    info->attributes = csbi.wAttributes;
    info->window = win32::fromSmallRect(csbi.srWindow);
    info->maximumWindowSize = win32::fromCoord(csbi.dwMaximumWindowSize);
  }
  return fromBool(ok);
}

Coord Win32Platform::GetLargestConsoleWindowSize(Handle output) {
  return win32::fromCoord(::GetLargestConsoleWindowSize(toHandle(output)));
}

Bool Win32Platform::SetConsoleScreenBufferSize(Handle output, Coord size) {
  if (knownNotConsole(output)) return refuseNotConsole();
  return fromBool(::SetConsoleScreenBufferSize(toHandle(output), win32::toCoord(size)));
}

Bool Win32Platform::SetConsoleWindowInfo(Handle output, Bool absolute, const SmallRect& window) {
  if (knownNotConsole(output)) return refuseNotConsole();
  const SMALL_RECT rect = win32::toSmallRect(window);
  return fromBool(::SetConsoleWindowInfo(toHandle(output), absolute ? TRUE : FALSE, &rect));
}

Bool Win32Platform::GetConsoleCursorInfo(Handle output, CursorInfo* info) {
  if (knownNotConsole(output)) return refuseNotConsole();
  CONSOLE_CURSOR_INFO cci{};
  const BOOL ok = ::GetConsoleCursorInfo(toHandle(output), &cci);
  if (ok && info) {
    info->size = cci.dwSize;
    info->visible = fromBool(cci.bVisible);
  }
  return fromBool(ok);
}

Bool Win32Platform::SetConsoleCursorInfo(Handle output, const CursorInfo& info) {
  if (knownNotConsole(output)) return refuseNotConsole();
  const CONSOLE_CURSOR_INFO cci{info.size, info.visible ? TRUE : FALSE};
  return fromBool(::SetConsoleCursorInfo(toHandle(output), &cci));
}

Bool Win32Platform::SetConsoleCursorPosition(Handle output, Coord position) {
  if (knownNotConsole(output)) return refuseNotConsole();
  return fromBool(::SetConsoleCursorPosition(toHandle(output), win32::toCoord(position)));
}

Bool Win32Platform::SetConsoleTextAttribute(Handle output, std::uint16_t attributes) {
  if (knownNotConsole(output)) return refuseNotConsole();
  return fromBool(::SetConsoleTextAttribute(toHandle(output), attributes));
}

Bool Win32Platform::WriteConsoleOutputA(Handle output, const CharInfo* cells, Coord size,
                                        Coord origin, SmallRect* region) {
  if (knownNotConsole(output)) return refuseNotConsole();
  if (region == nullptr) return kFalse;
  const std::size_t count =
      size.x > 0 && size.y > 0 ? static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y)
                               : 0;
  if (count > 0 && cells == nullptr) return kFalse;
  // Text output writes at most one row of a run at a time; a row fits here.
  std::array<CHAR_INFO, 512> small;
  std::vector<CHAR_INFO> large;
  CHAR_INFO* converted = small.data();
  if (count > small.size()) {
    large.resize(count);
    converted = large.data();
  }
  for (std::size_t i = 0; i < count; ++i) converted[i] = win32::toCharInfo(cells[i]);
  SMALL_RECT rect = win32::toSmallRect(*region);
  const BOOL ok = ::WriteConsoleOutputA(toHandle(output), converted, win32::toCoord(size),
                                        win32::toCoord(origin), &rect);
  *region = win32::fromSmallRect(rect);
  return fromBool(ok);
}

Bool Win32Platform::ScrollConsoleScreenBufferA(Handle output, const SmallRect& scroll,
                                               const SmallRect* clip, Coord destination,
                                               const CharInfo& fill) {
  const SMALL_RECT scrollRect = win32::toSmallRect(scroll);
  SMALL_RECT clipRect{};
  if (clip) clipRect = win32::toSmallRect(*clip);
  const CHAR_INFO fillCell = win32::toCharInfo(fill);
  return fromBool(::ScrollConsoleScreenBufferA(toHandle(output), &scrollRect,
                                               clip ? &clipRect : nullptr,
                                               win32::toCoord(destination), &fillCell));
}

// The count of cells written is not optional for the system call.
Bool Win32Platform::FillConsoleOutputAttribute(Handle output, std::uint16_t attributes,
                                               std::uint32_t length, Coord start,
                                               std::uint32_t* written) {
  DWORD n = 0;
  const BOOL ok =
      ::FillConsoleOutputAttribute(toHandle(output), attributes, length, win32::toCoord(start), &n);
  if (written) *written = n;
  return fromBool(ok);
}

Bool Win32Platform::FillConsoleOutputCharacterA(Handle output, char ch, std::uint32_t length,
                                                Coord start, std::uint32_t* written) {
  DWORD n = 0;
  const BOOL ok =
      ::FillConsoleOutputCharacterA(toHandle(output), ch, length, win32::toCoord(start), &n);
  if (written) *written = n;
  return fromBool(ok);
}

}  // namespace pelm::platform
