// Test support, POSIX: a library to load with LD_PRELOAD that makes chosen
// read or write calls on one descriptor fail, or come back short, so that
// the real program meets the faults of its standard streams:
//
//   PELM_FAULT="CALL FD WHEN WHAT"
//     CALL  read or write
//     FD    the descriptor (0 standard input, 1 standard output)
//     WHEN  N (the Nth such call only) or everyN (every Nth, so the
//           program can make progress between the faults)
//     WHAT  EIO, EAGAIN, EINTR or ENOSPC (the call fails with that errno),
//           or short (the call takes or gives at most one byte)
//
//   PELM_FAULT="read 0 3 EIO" pelm <entries.txt    the third read fails
//   PELM_FAULT="write 1 every2 EAGAIN" pelm ...    as a non-blocking pipe
//
// Only the program's own read and write calls are seen; the C library's
// internal ones go past. Without PELM_FAULT, or with one it cannot parse,
// every call goes through unchanged.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum class Call { Read, Write };

struct Fault {
  bool valid = false;
  Call call = Call::Read;
  int fd = -1;
  long when = 0;
  bool every = false;
  int error = 0;  // 0: short
};

int errorNamed(const std::string& name) {
  if (name == "EIO") return EIO;
  if (name == "EAGAIN") return EAGAIN;
  if (name == "EINTR") return EINTR;
  if (name == "ENOSPC") return ENOSPC;
  return -1;
}

Fault parse() {
  Fault fault;
  const char* text = std::getenv("PELM_FAULT");
  if (text == nullptr) return fault;
  char call[16] = {};
  char when[32] = {};
  char what[16] = {};
  int fd = -1;
  if (std::sscanf(text, "%15s %d %31s %15s", call, &fd, when, what) != 4) return fault;
  fault.call = std::strcmp(call, "write") == 0 ? Call::Write : Call::Read;
  fault.fd = fd;
  std::string whenText(when);
  fault.every = whenText.rfind("every", 0) == 0;
  fault.when = std::atol(whenText.c_str() + (fault.every ? 5 : 0));
  fault.error = std::strcmp(what, "short") == 0 ? 0 : errorNamed(what);
  fault.valid = fault.when > 0 && fault.error >= 0 &&
                (std::strcmp(call, "read") == 0 || std::strcmp(call, "write") == 0);
  return fault;
}

const Fault& fault() {
  static const Fault parsed = parse();
  return parsed;
}

std::atomic<long> calls{0};

// Whether this call on `fd` is one the fault strikes.
bool strikes(Call call, int fd) {
  const Fault& f = fault();
  if (!f.valid || f.call != call || f.fd != fd) return false;
  const long count = ++calls;
  return f.every ? count % f.when == 0 : count == f.when;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t read(int fd, void* bytes, size_t count) {
  using Read = ssize_t (*)(int, void*, size_t);
  static const Read real = next<Read>("read");
  if (strikes(Call::Read, fd)) {
    if (fault().error == 0) return real(fd, bytes, count > 1 ? 1 : count);
    errno = fault().error;
    return -1;
  }
  return real(fd, bytes, count);
}

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const Write real = next<Write>("write");
  if (strikes(Call::Write, fd)) {
    if (fault().error == 0) return real(fd, bytes, count > 1 ? 1 : count);
    errno = fault().error;
    return -1;
  }
  return real(fd, bytes, count);
}
