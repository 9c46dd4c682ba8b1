// The process's standard input and output as byte streams (file descriptors
// 0 and 1), buffered for speed. Output is collected in a buffer and written
// when it fills, on flush, and before a read of input would have to wait, so
// a program that feeds pelm through a pipe and waits for each result line
// gets it without closing its end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pelm::platform {

class StandardStreams {
 public:
  StandardStreams(int inputFd = 0, int outputFd = 1);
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
    for (std::size_t i = 0; i < count; ++i) to[i] = p[i];
    outCount_ += count;
    return true;
  }
  bool flush();
  // Reads up to `count` bytes; 0 at the end of input (or on an error).
  std::size_t read(void* bytes, std::size_t count);

 private:
  bool writeThrough(const void* bytes, std::size_t count);
  bool inputReadyNow() const;
  int inputFd_;
  int outputFd_;
  static constexpr std::size_t kBufferSize = 64 * 1024;
  unsigned char* out_;
  std::size_t outCount_ = 0;
  bool outFailed_ = false;
  unsigned char* in_;
  std::size_t inStart_ = 0;
  std::size_t inEnd_ = 0;
  bool inEnded_ = false;
};

}  // namespace pelm::platform
