#include "platform/posix/redirected_platform.hpp"

#include <cerrno>
#include <cstdlib>

#include "platform/posix/sleep.hpp"

namespace pelm::platform {
namespace {
constexpr Handle kInputHandle = 1;
constexpr Handle kOutputHandle = 2;
constexpr Handle kErrorHandle = 3;

}  // namespace

RedirectedPlatform::RedirectedPlatform(bool outputClosed) : streams_(0, 1, outputClosed) {}

RedirectedPlatform::~RedirectedPlatform() { streams_.flush(); }

Handle RedirectedPlatform::GetStdHandle(StdHandle which) {
  switch (which) {
    case StdHandle::Input:
      return kInputHandle;
    case StdHandle::Output:
      return kOutputHandle;
    case StdHandle::Error:
      return kErrorHandle;
  }
  return 0;
}

Bool RedirectedPlatform::WriteFile(Handle handle, const void* bytes, std::uint32_t count,
                                   std::uint32_t* written) {
  // Results come here a few bytes at a time: the buffered output first, and
  // everything else in a function of its own, which this way does not pay
  // for.
  if (handle == kOutputHandle && streams_.write(bytes, count)) {
    if (written) *written = count;
    return kTrue;
  }
  return writeUnbuffered(handle, bytes, count, written);
}

Bool RedirectedPlatform::writeUnbuffered(Handle handle, const void* bytes, std::uint32_t count,
                                         std::uint32_t* written) {
  if (written) *written = 0;
  if (handle == kErrorHandle) {
    const std::size_t n = writeStandardError(bytes, count);
    if (written) *written = static_cast<std::uint32_t>(n);
    return n == count ? kTrue : kFalse;
  }
  if (handle != kOutputHandle) {
    errno = EBADF;
    return kFalse;
  }
  errno = streams_.error();  // the buffered output refused the bytes
  return kFalse;
}

Bool RedirectedPlatform::ReadFile(Handle handle, void* bytes, std::uint32_t count,
                                  std::uint32_t* read) {
  if (read) *read = 0;
  if (handle != kInputHandle) return kFalse;
  const std::size_t n = streams_.read(bytes, count);
  if (read) *read = static_cast<std::uint32_t>(n);
  if (n == 0 && count > 0 && streams_.readError() != 0) {
    errno = streams_.readError();
    return kFalse;
  }
  return kTrue;
}

Bool RedirectedPlatform::FlushFileBuffers(Handle handle) {
  if (handle != kOutputHandle) return kFalse;
  if (streams_.flush()) return kTrue;
  errno = streams_.error();
  return kFalse;
}

std::uint32_t RedirectedPlatform::GetLastError() { return static_cast<std::uint32_t>(errno); }

std::uint32_t RedirectedPlatform::FormatMessageA(std::uint32_t error, char* buffer,
                                                 std::uint32_t size) {
  return formatErrno(error, buffer, size);
}

Bool RedirectedPlatform::PeekConsoleInputA(Handle, InputRecord*, std::uint32_t,
                                           std::uint32_t* read) {
  if (read) *read = 0;
  return kFalse;
}

Bool RedirectedPlatform::ReadConsoleInputA(Handle, InputRecord*, std::uint32_t,
                                           std::uint32_t* read) {
  if (read) *read = 0;
  return kFalse;
}

std::uint32_t RedirectedPlatform::WaitForSingleObject(Handle, std::uint32_t milliseconds) {
  // Nothing here ends a wait early; one without a time-out would never end,
  // and the streams it could be for are always ready to be read.
  if (milliseconds == kInfinite) return kWaitObject0;
  Sleep(milliseconds);
  return kWaitTimeout;
}

void RedirectedPlatform::Sleep(std::uint32_t milliseconds) { sleepFully(milliseconds); }

void RedirectedPlatform::ExitProcess(std::uint32_t code) {
  streams_.flush();
  std::exit(static_cast<int>(code));
}

}  // namespace pelm::platform
