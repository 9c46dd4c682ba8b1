// Platform calls used: PeekConsoleInputA, ReadConsoleInputA, GetConsoleMode,
// GetLastError, FormatMessageA (through win32_streams), WaitForSingleObject,
// WaitForMultipleObjects, Sleep, MapVirtualKeyA, SetConsoleCtrlHandler
// (through the trampolines of win32_control), WriteFile, ReadFile (through
// win32_streams).
#include <array>

#include "platform/win32/win32_control.hpp"
#include "platform/win32/win32_convert.hpp"
#include "platform/win32/win32_platform.hpp"

namespace pelm::platform {
namespace {

// Records taken per call; a caller asking for more simply gets fewer, as
// the calls allow. The key queue takes one at a time.
constexpr std::uint32_t kRecordsPerCall = 64;

// The pause of a wait without a time-out on a handle that cannot be waited
// on (a console that went away).
constexpr DWORD kFailedWaitPause = 25;

using ConsoleInputCall = BOOL(WINAPI*)(HANDLE, PINPUT_RECORD, DWORD, LPDWORD);

Bool takeInput(ConsoleInputCall call, Handle input, InputRecord* records, std::uint32_t count,
               std::uint32_t* read) {
  if (read) *read = 0;
  if (records == nullptr && count > 0) return kFalse;
  std::array<INPUT_RECORD, kRecordsPerCall> raw{};
  const DWORD wanted = count < kRecordsPerCall ? count : kRecordsPerCall;
  DWORD n = 0;
  const BOOL ok = call(win32::toHandle(input), raw.data(), wanted, &n);
  if (!ok) return kFalse;
  for (DWORD i = 0; i < n; ++i) records[i] = win32::fromInputRecord(raw[i]);
  if (read) *read = n;
  return kTrue;
}

}  // namespace

Bool Win32Platform::PeekConsoleInputA(Handle input, InputRecord* records, std::uint32_t count,
                                      std::uint32_t* read) {
  if (knownNotConsole(input)) {
    if (read) *read = 0;
    return refuseNotConsole();
  }
  return takeInput(::PeekConsoleInputA, input, records, count, read);
}

Bool Win32Platform::ReadConsoleInputA(Handle input, InputRecord* records, std::uint32_t count,
                                      std::uint32_t* read) {
  if (knownNotConsole(input)) {
    if (read) *read = 0;
    return refuseNotConsole();
  }
  return takeInput(::ReadConsoleInputA, input, records, count, read);
}

std::uint32_t Win32Platform::WaitForSingleObject(Handle handle, std::uint32_t milliseconds) {
  DWORD mode = 0;
  if (handle != 0 && !knownNotConsole(handle) && ::GetConsoleMode(win32::toHandle(handle), &mode)) {
    // The console's input, and the signal of a control handler that ran: a
    // control event ends the wait too, as if it had timed out, so that the
    // caller looks again.
    // Keys from the console and the output a stream: what the program wrote
    // for the stream (a line per entry) reaches it before the user types on.
    if (!outputIsConsole_) streams_.flushOutput();
    const HANDLE signal = static_cast<HANDLE>(win32::controlEventSignal());
    const HANDLE objects[2] = {win32::toHandle(handle), signal};
    const DWORD result =
        ::WaitForMultipleObjects(signal != nullptr ? 2 : 1, objects, FALSE, milliseconds);
    if (result == WAIT_OBJECT_0) return kWaitObject0;
    if (result == WAIT_OBJECT_0 + 1 || result == WAIT_TIMEOUT) return kWaitTimeout;
  }
  // Not a console, or the wait failed: the pause still takes its time, and
  // one without a time-out a short while, so that the caller goes on.
  ::Sleep(milliseconds == kInfinite ? kFailedWaitPause : milliseconds);
  return kWaitTimeout;
}

std::uint32_t Win32Platform::MapVirtualKeyA(std::uint32_t code, std::uint32_t mapType) {
  return ::MapVirtualKeyA(code, mapType);
}

Bool Win32Platform::SetConsoleCtrlHandler(CtrlHandler handler, Bool add) {
  return add ? win32::addControlHandler(handler) : win32::removeControlHandler(handler);
}

Bool Win32Platform::WriteFile(Handle handle, const void* bytes, std::uint32_t count,
                              std::uint32_t* written) {
  if (handle == stdError_ && holdErrors_) {
    std::lock_guard<std::mutex> held(heldMutex_);
    heldErrors_.append(static_cast<const char*>(bytes), count);
    if (written) *written = count;
    return kTrue;
  }
  return streams_.write(handle, bytes, count, written);
}

Bool Win32Platform::ReadFile(Handle handle, void* bytes, std::uint32_t count, std::uint32_t* read) {
  return streams_.read(handle, bytes, count, read);
}

Bool Win32Platform::FlushFileBuffers(Handle handle) { return streams_.flush(handle); }

std::uint32_t Win32Platform::GetLastError() { return ::GetLastError(); }

std::uint32_t Win32Platform::FormatMessageA(std::uint32_t error, char* buffer, std::uint32_t size) {
  return win32::formatSystemMessage(error, buffer, size);
}

}  // namespace pelm::platform
