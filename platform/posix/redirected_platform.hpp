// The platform when neither standard stream is a terminal: no console and
// no console window, so every console and window call fails; bytes go
// through the buffered standard streams; the error handle writes straight to
// file descriptor 2.
#pragma once

#include "platform/platform.hpp"
#include "platform/posix/standard_streams.hpp"

namespace pelm::platform {

class RedirectedPlatform : public Platform {
 public:
  // outputClosed: descriptor 1 was closed when the program started (it now
  // holds /dev/null), so every write to the output fails.
  explicit RedirectedPlatform(bool outputClosed = false);
  ~RedirectedPlatform() override;

  Handle GetStdHandle(StdHandle which) override;
  Handle CreateFileA(const char*) override { return 0; }
  Bool GetConsoleMode(Handle, std::uint32_t*) override { return kFalse; }
  Bool SetConsoleMode(Handle, std::uint32_t) override { return kFalse; }
  Bool GetConsoleScreenBufferInfo(Handle, ScreenBufferInfo*) override { return kFalse; }
  Coord GetLargestConsoleWindowSize(Handle) override { return {0, 0}; }
  Bool SetConsoleScreenBufferSize(Handle, Coord) override { return kFalse; }
  Bool SetConsoleWindowInfo(Handle, Bool, const SmallRect&) override { return kFalse; }
  Bool GetConsoleCursorInfo(Handle, CursorInfo*) override { return kFalse; }
  Bool SetConsoleCursorInfo(Handle, const CursorInfo&) override { return kFalse; }
  Bool SetConsoleCursorPosition(Handle, Coord) override { return kFalse; }
  Bool SetConsoleTextAttribute(Handle, std::uint16_t) override { return kFalse; }
  Bool WriteConsoleOutputA(Handle, const CharInfo*, Coord, Coord, SmallRect*) override {
    return kFalse;
  }
  Bool ScrollConsoleScreenBufferA(Handle, const SmallRect&, const SmallRect*, Coord,
                                  const CharInfo&) override {
    return kFalse;
  }
  Bool FillConsoleOutputAttribute(Handle, std::uint16_t, std::uint32_t, Coord,
                                  std::uint32_t*) override {
    return kFalse;
  }
  Bool FillConsoleOutputCharacterA(Handle, char, std::uint32_t, Coord, std::uint32_t*) override {
    return kFalse;
  }
  Bool WriteFile(Handle handle, const void* bytes, std::uint32_t count,
                 std::uint32_t* written) override;
  Bool ReadFile(Handle handle, void* bytes, std::uint32_t count, std::uint32_t* read) override;
  Bool FlushFileBuffers(Handle handle) override;
  std::uint32_t GetLastError() override;
  std::uint32_t FormatMessageA(std::uint32_t error, char* buffer, std::uint32_t size) override;
  Bool PeekConsoleInputA(Handle, InputRecord*, std::uint32_t, std::uint32_t* read) override;
  Bool ReadConsoleInputA(Handle, InputRecord*, std::uint32_t, std::uint32_t* read) override;
  std::uint32_t WaitForSingleObject(Handle, std::uint32_t milliseconds) override;
  std::uint32_t MapVirtualKeyA(std::uint32_t, std::uint32_t) override { return 0; }
  Bool SetConsoleCtrlHandler(CtrlHandler, Bool) override { return kTrue; }
  Bool SetConsoleTitleA(const char*) override { return kFalse; }
  WindowHandle GetConsoleWindow() override { return 0; }
  Bool SetWindowPos(WindowHandle, WindowHandle, int, int, int, int, std::uint32_t) override {
    return kFalse;
  }
  Bool GetWindowRect(WindowHandle, Rect*) override { return kFalse; }
  MenuHandle GetSystemMenu(WindowHandle, Bool) override { return 0; }
  Bool DeleteMenu(MenuHandle, std::uint32_t, std::uint32_t) override { return kFalse; }
  std::int32_t GetWindowLongA(WindowHandle, int) override { return 0; }
  std::int32_t SetWindowLongA(WindowHandle, int, std::int32_t) override { return 0; }
  Bool Beep(std::uint32_t, std::uint32_t) override { return kFalse; }
  void Sleep(std::uint32_t milliseconds) override;
  void ExitProcess(std::uint32_t code) override;

 private:
  // WriteFile where the buffered output does not take the bytes: the error
  // handle, a handle that is none of ours, output that has failed.
  [[gnu::noinline]] Bool writeUnbuffered(Handle handle, const void* bytes, std::uint32_t count,
                                         std::uint32_t* written);
  StandardStreams streams_;
};

}  // namespace pelm::platform
