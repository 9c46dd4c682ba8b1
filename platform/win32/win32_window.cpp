// Platform calls used: SetConsoleTitleA, GetConsoleWindow, SetWindowPos,
// GetWindowRect, GetSystemMenu, DeleteMenu, GetWindowLongA, SetWindowLongA,
// Beep, Sleep; std::exit, which ends in ExitProcess; GetConsoleScreenBufferInfo
// and WriteFile (the held lines of standard error).
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/win32/win32_control.hpp"
#include "platform/win32/win32_convert.hpp"
#include "platform/win32/win32_platform.hpp"

namespace pelm::platform {

using win32::fromBool;
using win32::toWindow;

Win32Platform::Win32Platform() {
  learnStandardHandles();
  win32::setControlPrologue(&Win32Platform::flushBeforeControlHandlers, this);
}

Win32Platform::~Win32Platform() {
  win32::setControlPrologue(nullptr, nullptr);
  streams_.flushOutput();
  releaseHeldErrors();
}

// A control event may end the process without the run-time's exit work;
// what the program has written must not be lost with it.
void Win32Platform::flushBeforeControlHandlers(void* self) {
  auto* platform = static_cast<Win32Platform*>(self);
  platform->streams_.flushOutput();
  platform->releaseHeldErrors();
}

void Win32Platform::releaseHeldErrors() {
  std::string text;
  {
    std::lock_guard<std::mutex> held(heldMutex_);
    text.swap(heldErrors_);
  }
  if (text.empty()) return;
  const HANDLE error = win32::toHandle(stdError_);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  // A line of their own, not the rest of the row the cursor stands on.
  if (::GetConsoleScreenBufferInfo(error, &info) && info.dwCursorPosition.X != 0) {
    text.insert(0, "\r\n");
  }
  DWORD written = 0;
  ::WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

Bool Win32Platform::SetConsoleTitleA(const char* title) {
  return fromBool(::SetConsoleTitleA(title));
}

WindowHandle Win32Platform::GetConsoleWindow() { return win32::fromWindow(::GetConsoleWindow()); }

Bool Win32Platform::SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y,
                                 int cx, int cy, std::uint32_t flags) {
  return fromBool(::SetWindowPos(toWindow(window), toWindow(insertAfter), x, y, cx, cy, flags));
}

Bool Win32Platform::GetWindowRect(WindowHandle window, Rect* rect) {
  RECT r{};
  const BOOL ok = ::GetWindowRect(toWindow(window), &r);
  if (ok && rect) *rect = Rect{r.left, r.top, r.right, r.bottom};
  return fromBool(ok);
}

MenuHandle Win32Platform::GetSystemMenu(WindowHandle window, Bool revert) {
  return win32::fromMenu(::GetSystemMenu(toWindow(window), revert ? TRUE : FALSE));
}

Bool Win32Platform::DeleteMenu(MenuHandle menu, std::uint32_t item, std::uint32_t flags) {
  return fromBool(::DeleteMenu(win32::toMenu(menu), item, flags));
}

std::int32_t Win32Platform::GetWindowLongA(WindowHandle window, int index) {
  return ::GetWindowLongA(toWindow(window), index);
}

std::int32_t Win32Platform::SetWindowLongA(WindowHandle window, int index, std::int32_t value) {
  return ::SetWindowLongA(toWindow(window), index, value);
}

Bool Win32Platform::Beep(std::uint32_t frequency, std::uint32_t milliseconds) {
  return fromBool(::Beep(frequency, milliseconds));
}

void Win32Platform::Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

void Win32Platform::ExitProcess(std::uint32_t code) {
  streams_.flushOutput();
  releaseHeldErrors();
  std::exit(static_cast<int>(code));
}

}  // namespace pelm::platform
