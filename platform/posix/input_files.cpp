// System calls: open, fstat, dup, dup2, pipe2, read, write, close,
// pthread_sigmask; strerror for the reasons.
#include "platform/input_files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/byte_order_mark.hpp"
#include "platform/posix/standard_descriptors.hpp"

namespace pelm::platform {
namespace {

std::atomic<bool> readFailed{false};

struct OpenInput {
  std::string path;
  int fd = -1;
};

// An open descriptor for the path ("-": a copy of standard input), or the
// reason there is none.
bool openInput(const std::string& path, OpenInput& input, std::string& reason) {
  input.path = path;
  input.fd = path == "-" ? ::dup(0) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (input.fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat status {};
  if (::fstat(input.fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    // Opening a directory succeeds; reading it would fail later.
    ::close(input.fd);
    reason = std::strerror(EISDIR);
    return false;
  }
  return true;
}

bool writeAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

// Up to `capacity` bytes of the input; 0 at its end, or when the read failed,
// which is reported.
std::size_t readInput(const OpenInput& input, std::uint8_t* into, std::size_t capacity) {
  while (true) {
    const ssize_t n = ::read(input.fd, into, capacity);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    std::fprintf(stderr, "pelm: cannot read '%s': %s\n", input.path.c_str(), std::strerror(errno));
    readFailed = true;
    return 0;
  }
}

// Copies each input in turn into the pipe, then closes it: the reader sees
// one stream and its end. A byte-order mark at the start of a file is
// skipped here once bytes have gone into the pipe; the one at the pipe's
// start is the reader's to skip, as at the start of any standard input.
// Stops early when the reader has gone.
void feed(std::vector<OpenInput> inputs, int pipeWrite) {
  std::vector<std::uint8_t> buffer(64 * 1024);
  bool readerGone = false;
  bool wrote = false;
  for (const OpenInput& input : inputs) {
    const auto read = [&input](std::uint8_t* into, std::size_t capacity) {
      return readInput(input, into, capacity);
    };
    bool first = true;
    while (!readerGone) {
      const std::size_t n = first && wrote ? readStreamStart(buffer.data(), buffer.size(), read)
                                           : read(buffer.data(), buffer.size());
      first = false;
      if (n == 0) break;
      readerGone = !writeAll(pipeWrite, reinterpret_cast<const char*>(buffer.data()), n);
      wrote = true;
    }
    ::close(input.fd);
  }
  ::close(pipeWrite);
}

// The feeder runs with every signal blocked: the program's handlers run on
// its other threads, and a reader that has gone makes write fail with EPIPE
// rather than raise SIGPIPE.
bool startFeeder(std::vector<OpenInput> inputs) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  std::thread(feed, std::move(inputs), fds[1]).detach();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::dup2(fds[0], 0);
  ::close(fds[0]);
  return true;
}

}  // namespace

std::vector<InputFileFailure> redirectInputToFiles(const std::vector<std::string>& paths) {
  // A closed standard descriptor must not be handed out to an input file
  // or the feeder's pipe, to be closed again below.
  claimStandardDescriptors();
  std::vector<InputFileFailure> failures;
  std::vector<OpenInput> inputs;
  for (const std::string& path : paths) {
    OpenInput input;
    std::string reason;
    if (openInput(path, input, reason)) {
      inputs.push_back(std::move(input));
    } else {
      failures.push_back({path, reason});
    }
  }
  if (inputs.size() == 1) {
    // One input: standard input itself, exactly as `pelm < FILE`.
    if (inputs[0].fd != 0) ::dup2(inputs[0].fd, 0);
    ::close(inputs[0].fd);
  } else if (inputs.size() > 1 && !startFeeder(inputs)) {
    for (const OpenInput& input : inputs) {
      failures.push_back({input.path, std::strerror(errno)});
      ::close(input.fd);
    }
  }
  return failures;
}

bool inputFileReadFailed() { return readFailed; }

}  // namespace pelm::platform
