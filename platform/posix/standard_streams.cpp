#include "platform/posix/standard_streams.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pelm::platform {
namespace {

// A descriptor in non-blocking mode that has nothing to give, or no room.
bool notReadyYet(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Sleeps until the descriptor is ready for `events`, or reports an error or
// a hang-up, which the next read or write then meets.
void waitUntilReady(int fd, short events) {
  pollfd p{fd, events, 0};
  while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace

StandardStreams::StandardStreams(int inputFd, int outputFd, bool outputClosed)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      out_(new unsigned char[kBufferSize]),
      outFailed_(outputClosed),
      outError_(outputClosed ? EBADF : 0),
      in_(new unsigned char[kBufferSize]) {}

StandardStreams::~StandardStreams() {
  flush();
  delete[] out_;
  delete[] in_;
}

// What does not fit in the buffer as it stands: it fills and goes out as
// often as it takes.
bool StandardStreams::writeThrough(const void* bytes, std::size_t count) {
  if (outFailed_) return false;
  const auto* p = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    if (outCount_ == kBufferSize && !flush()) return false;
    const std::size_t n = count < kBufferSize - outCount_ ? count : kBufferSize - outCount_;
    std::memcpy(out_ + outCount_, p, n);
    outCount_ += n;
    p += n;
    count -= n;
  }
  return true;
}

bool StandardStreams::flush() {
  std::size_t done = 0;
  while (done < outCount_ && !outFailed_) {
    const ssize_t n = ::write(outputFd_, out_ + done, outCount_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && notReadyYet(errno)) {
      waitUntilReady(outputFd_, POLLOUT);
      continue;
    }
    if (n <= 0) {
      outFailed_ = true;
      outError_ = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  outCount_ = 0;
  return !outFailed_;
}

bool StandardStreams::inputReadyNow() const {
  pollfd fd{inputFd_, POLLIN, 0};
  return ::poll(&fd, 1, 0) > 0;
}

std::size_t StandardStreams::read(void* bytes, std::size_t count) {
  // The field reader takes one byte at a time.
  if (count == 1 && inStart_ < inEnd_) {
    *static_cast<unsigned char*>(bytes) = in_[inStart_++];
    return 1;
  }
  if (count == 0) return 0;
  if (inStart_ == inEnd_ && !inEnded_) {
    // Whoever feeds us may be waiting for the output of what they sent.
    if (outCount_ > 0 && !inputReadyNow()) flush();
    for (;;) {
      const ssize_t n = ::read(inputFd_, in_, kBufferSize);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && notReadyYet(errno)) {
        waitUntilReady(inputFd_, POLLIN);
        continue;
      }
      if (n <= 0) {
        inEnded_ = true;
        if (n < 0) inError_ = errno;
        break;
      }
      inStart_ = 0;
      inEnd_ = static_cast<std::size_t>(n);
      break;
    }
  }
  const std::size_t available = inEnd_ - inStart_;
  const std::size_t n = count < available ? count : available;
  std::memcpy(bytes, in_ + inStart_, n);
  inStart_ += n;
  return n;
}

std::size_t writeStandardError(const void* bytes, std::size_t count) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(2, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && notReadyYet(errno)) {
      waitUntilReady(2, POLLOUT);
      continue;
    }
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::uint32_t formatErrno(std::uint32_t error, char* buffer, std::uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  const char* text = std::strerror(static_cast<int>(error));
  std::size_t n = std::strlen(text);
  if (n > size - 1) n = size - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return static_cast<std::uint32_t>(n);
}

}  // namespace pelm::platform
