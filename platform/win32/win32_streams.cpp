// Platform calls used: GetStdHandle, GetConsoleMode, GetFileType,
// PeekNamedPipe, WriteFile, ReadFile, GetLastError, SetLastError,
// FormatMessageA.
#include "platform/win32/win32_streams.hpp"

#include <cstdio>
#include <cstring>

#include "platform/win32/win32_convert.hpp"

namespace pelm::platform::win32 {
namespace {

Handle standardHandle(DWORD which) { return fromHandle(::GetStdHandle(which)); }

// GetConsoleMode succeeds only on a console handle, so its success is the answer and the mode
// itself is dropped.
bool isConsole(Handle handle) {
  DWORD mode = 0;
  return handle != 0 && ::GetConsoleMode(toHandle(handle), &mode) != 0;
}

}  // namespace

StandardStreams::StandardStreams()
    : StandardStreams(standardHandle(STD_INPUT_HANDLE), standardHandle(STD_OUTPUT_HANDLE)) {}

StandardStreams::StandardStreams(Handle input, Handle output)
    : input_(input),
      output_(output),
      outputBuffered_(output != 0 && !isConsole(output)),
      // What the input is does not change: asked once, not before each read.
      inputType_(input != 0 ? ::GetFileType(toHandle(input)) : FILE_TYPE_UNKNOWN),
      out_(new unsigned char[kBufferSize]),
      in_(new unsigned char[kBufferSize]) {}

// Sends what is still buffered; a failure here has no caller left to hear of it.
StandardStreams::~StandardStreams() { flushOutput(); }

Bool StandardStreams::write(Handle handle, const void* bytes, std::uint32_t count,
                            std::uint32_t* written) {
  if (written) *written = 0;
  if (handle == 0) return kFalse;
  // Unbuffered handles go straight to the system, without the lock, and may report a partial
  // count.
  if (handle != output_ || !outputBuffered_) {
    DWORD n = 0;
    const BOOL ok = ::WriteFile(toHandle(handle), bytes, count, &n, nullptr);
    if (written) *written = n;
    return ok ? kTrue : kFalse;
  }
  std::lock_guard<std::mutex> lock(outputMutex_);
  const auto* p = static_cast<const unsigned char*>(bytes);
  std::size_t left = count;
  while (left > 0) {
    // A full buffer is flushed only when more bytes follow. With 65530 bytes held, a write of 10
    // copies 6, flushes 65536, then copies the last 4 to the front.
    if (outFailed_ || (outCount_ == kBufferSize && !flushLocked())) return failedOutput();
    const std::size_t room = kBufferSize - outCount_;
    const std::size_t n = left < room ? left : room;
    std::memcpy(out_.get() + outCount_, p, n);
    outCount_ += n;
    p += n;
    left -= n;
  }
  // Reached with outFailed_ set when count is 0: the loop never ran, yet the write must still
  // fail.
  if (outFailed_) return failedOutput();
  if (written) *written = count;
  return kTrue;
}

// Every write after the first refused one fails with that one's error.
Bool StandardStreams::failedOutput() const {
  ::SetLastError(outError_);
  return kFalse;
}

// The caller holds outputMutex_, which is not recursive, so this must not take it again.
bool StandardStreams::flushLocked() {
  std::size_t done = 0;
  while (done < outCount_ && !outFailed_) {
    DWORD n = 0;
    const auto piece = static_cast<DWORD>(outCount_ - done);
    // WriteFile may accept only part of the piece, hence the loop. Success with 0 bytes counts as
    // a failure, or the loop would never end.
    if (!::WriteFile(toHandle(output_), out_.get() + done, piece, &n, nullptr) || n == 0) {
      const DWORD error = ::GetLastError();
      outFailed_ = true;
      outError_ = error != 0 ? error : ERROR_WRITE_FAULT;
      break;
    }
    done += n;
  }
  // After a failure the unsent bytes are dropped too; outFailed_ then keeps write() from buffering
  // more.
  outCount_ = 0;
  return !outFailed_;
}

Bool StandardStreams::flush(Handle handle) {
  if (handle == 0) return kFalse;
  if (handle != output_ || !outputBuffered_) return kTrue;
  std::lock_guard<std::mutex> lock(outputMutex_);
  return flushLocked() ? kTrue : failedOutput();
}

void StandardStreams::flushOutput() {
  if (!outputBuffered_) return;
  std::lock_guard<std::mutex> lock(outputMutex_);
  flushLocked();
}

bool StandardStreams::inputWouldWait() const {
  HANDLE h = toHandle(input_);
  switch (inputType_) {
    case FILE_TYPE_DISK:
      return false;
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      // A pipe whose writer has gone fails here, and its read returns at
      // once; flushing first is harmless then.
      if (!::PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr)) return true;
      return available == 0;
    }
    default:
      // For a character device or an unknown type there is no cheap test, so a wait is assumed and
      // the output goes out first.
      return true;
  }
}

Bool StandardStreams::read(Handle handle, void* bytes, std::uint32_t count, std::uint32_t* read) {
  if (read) *read = 0;
  if (handle == 0) return kFalse;
  if (handle != input_) {
    DWORD n = 0;
    const BOOL ok = ::ReadFile(toHandle(handle), bytes, count, &n, nullptr);
    if (read) *read = n;
    return ok ? kTrue : kFalse;
  }
  if (count == 0) return kTrue;
  // Refills only once everything held has been handed out, so a read may return less than asked:
  // with 10 bytes held, reads of 4 give 4, 4 and 2.
  if (inStart_ == inEnd_) {
    if (inputWouldWait()) flushOutput();
    DWORD n = 0;
    if (!::ReadFile(toHandle(input_), in_.get(), static_cast<DWORD>(kBufferSize), &n, nullptr)) {
      const DWORD error = ::GetLastError();
      // Both indices are still equal and *read is still 0, so the end of a pipe looks like the end
      // of a file, and the next call asks the system again.
      return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? kTrue : kFalse;
    }
    inStart_ = 0;
    inEnd_ = n;
  }
  const std::size_t available = inEnd_ - inStart_;
  const std::size_t n = count < available ? count : available;
  std::memcpy(bytes, in_.get() + inStart_, n);
  inStart_ += n;
  if (read) *read = static_cast<std::uint32_t>(n);
  return kTrue;
}

std::uint32_t formatSystemMessage(std::uint32_t error, char* buffer, std::uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             error, 0, buffer, size, nullptr);
  if (n == 0)
    n = static_cast<DWORD>(std::snprintf(buffer, size, "error %u", static_cast<unsigned>(error)));
  // snprintf returns the length it wanted, not what fitted: "error 12345" in 8 bytes gives 11, cut
  // here to 7. The check for size 0 above keeps size - 1 from wrapping.
  if (n >= size) n = size - 1;
  // The system's texts end in ".\r\n"; one line of ours follows them.
  while (n > 0 && (buffer[n - 1] == '\r' || buffer[n - 1] == '\n' || buffer[n - 1] == ' ' ||
                   buffer[n - 1] == '.')) {
    --n;
  }
  // "Access is denied.\r\n" shrinks from 19 characters to 16, and the zero byte lands on the full
  // stop.
  buffer[n] = '\0';
  return n;
}

}  // namespace pelm::platform::win32
