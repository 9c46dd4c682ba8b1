// System calls: fstat (which terminal a descriptor is), memfd_create (the
// anonymous file), fcntl(F_DUPFD_CLOEXEC), dup2, close, lseek, read,
// write, ftruncate.
#include "platform/posix/held_messages.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace pelm::platform {
namespace {

// Kept for the whole process, so that a crash handler finds them ready.
struct HeldState {
  int file = -1;      // the anonymous file that descriptor 2 is while held
  int terminal = -1;  // while held, the terminal that descriptor 2 was
  std::atomic<bool> held{false};
};
HeldState state;

bool sameTerminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  if (fstat(a, &first) != 0 || fstat(b, &second) != 0) return false;
  return S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev;
}

void writeAll(int fd, const char* bytes, ssize_t count) {
  while (count > 0) {
    const ssize_t n = write(fd, bytes, static_cast<std::size_t>(count));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that is gone takes nothing more
    bytes += n;
    count -= n;
  }
}

}  // namespace

bool holdStandardError(int screenFd) {
  if (state.held.load()) return true;
  if (!sameTerminal(2, screenFd)) return false;
  if (state.file < 0) state.file = memfd_create("pelm-messages", MFD_CLOEXEC);
  if (state.file < 0) return false;
  state.terminal = fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (state.terminal < 0) return false;
  if (dup2(state.file, 2) < 0) {
    close(state.terminal);
    state.terminal = -1;
    return false;
  }
  state.held.store(true);
  return true;
}

void releaseStandardError() {
  if (!state.held.exchange(false)) return;
  const int saved = errno;
  // Writers from now on reach the terminal; what they wrote before is
  // copied after it.
  dup2(state.terminal, 2);
  close(state.terminal);
  state.terminal = -1;
  if (lseek(state.file, 0, SEEK_SET) == 0) {
    char buffer[512];
    for (;;) {
      const ssize_t n = read(state.file, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      writeAll(2, buffer, n);
    }
  }
  // Empty for a later hold (after Ctrl+Z, the terminal is taken again).
  while (ftruncate(state.file, 0) != 0 && errno == EINTR) {
  }
  lseek(state.file, 0, SEEK_SET);
  errno = saved;
}

bool standardErrorHeld() { return state.held.load(); }

}  // namespace pelm::platform
