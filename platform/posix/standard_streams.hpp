// The process's standard input and output as byte streams (file descriptors
// 0 and 1), buffered for speed. Output is collected in a buffer and written
// when it fills, on flush, and before a read of input would have to wait, so
// a program that feeds pelm through a pipe and waits for each result line
// gets it without closing its end.
//
// The first write that the output descriptor refuses ends all output: every
// later write and flush fails, and error() tells why (an errno value).
// Output that was closed before the program started fails from the first
// write, with EBADF. A read that fails ends the input, as its end does, and
// readError() tells why. A descriptor left in non-blocking mode by whoever
// started the program is waited for (poll) where it is not ready, and
// interrupted or partial reads and writes go on: the bytes are those a
// blocking descriptor gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pelm::platform {

class StandardStreams {
 public:
  StandardStreams(int inputFd = 0, int outputFd = 1, bool outputClosed = false);
  ~StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  // Appends to the output buffer; false when the descriptor refuses bytes.
  // Results come a few bytes per call: bytes that fit are copied right here,
  // without a call.
  bool write(const void* bytes, std::size_t count) {
    if (count > kBufferSize - outCount_ || outFailed_) return writeThrough(bytes, count);
    const auto* p = static_cast<const unsigned char*>(bytes);
    unsigned char* to = out_ + outCount_;
    // The text output's few bytes at a time are copied here, without a
    // call; a row of a format (dozens of bytes) by the library's copy.
    if (count >= kCopyByCall) {
      std::memcpy(to, p, count);
    } else {
      for (std::size_t i = 0; i < count; ++i) to[i] = p[i];
    }
    outCount_ += count;
    return true;
  }
  bool flush();
  // Why output failed: the errno of the refused write; 0 while none failed.
  int error() const { return outError_; }
  // Reads up to `count` bytes; 0 at the end of input (or on an error).
  std::size_t read(void* bytes, std::size_t count);
  // Why input ended early: the errno of the failed read; 0 while none failed.
  int readError() const { return inError_; }

 private:
  // Out of line, so that write keeps to a few instructions.
  [[gnu::noinline]] bool writeThrough(const void* bytes, std::size_t count);
  bool inputReadyNow() const;
  int inputFd_;
  int outputFd_;
  static constexpr std::size_t kBufferSize = 64 * 1024;
  static constexpr std::size_t kCopyByCall = 16;
  unsigned char* out_;
  std::size_t outCount_ = 0;
  bool outFailed_ = false;
  int outError_ = 0;
  unsigned char* in_;
  std::size_t inStart_ = 0;
  std::size_t inEnd_ = 0;
  bool inEnded_ = false;
  int inError_ = 0;
};

// Writes to descriptor 2 at once, unbuffered: a line there must be out
// before the process ends. Returns the bytes written.
std::size_t writeStandardError(const void* bytes, std::size_t count);
// strerror's text for an errno value into buffer (FormatMessageA's
// contract): at most size - 1 bytes and a zero; returns the length.
//   formatErrno(EPIPE, buf, 64) -> "Broken pipe"
std::uint32_t formatErrno(std::uint32_t error, char* buffer, std::uint32_t size);

}  // namespace pelm::platform
