// System calls: tcgetattr, tcsetattr (TCSADRAIN to enter, TCSAFLUSH to
// leave), tcgetpgrp, getpgrp, ioctl(TIOCGWINSZ), isatty, write; and those
// of held_messages.cpp, whose lines follow the restore.
#include "platform/posix/terminal_mode.hpp"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/posix/held_messages.hpp"

namespace pelm::platform {
namespace {

constexpr std::size_t kTextCapacity = 64;

// The one terminal of the process. Signal handlers read it, so it is plain
// fixed storage; the restore text is double-buffered so that a handler never
// sees a half-written one.
struct ModeState {
  int fd = -1;
  TerminalMode mode = TerminalMode::Keys;
  termios saved{};
  std::atomic<bool> active{false};
  int textFd = -1;
  char text[2][kTextCapacity] = {};
  std::size_t textLength[2] = {0, 0};
  std::atomic<int> textIndex{0};
};
ModeState state;

termios pelmModes(termios t, TerminalMode mode) {
  if (mode == TerminalMode::Quiet) {
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    return t;
  }
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  t.c_lflag |= ISIG;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

int setModes(int fd, int when, const termios& t) {
  int result = 0;
  do {
    result = tcsetattr(fd, when, &t);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

bool enterTerminalMode(int fd, TerminalMode mode) {
  if (state.active.load() || !isatty(fd)) return false;
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) return false;
  state.fd = fd;
  state.mode = mode;
  state.saved = saved;
  if (setModes(fd, TCSADRAIN, pelmModes(saved, mode)) != 0) return false;
  state.active.store(true);
  return true;
}

bool reenterTerminalMode(bool saveAgain) {
  if (state.fd < 0) return false;
  if (saveAgain) {
    termios current{};
    if (tcgetattr(state.fd, &current) != 0) return false;
    state.saved = current;
  }
  if (setModes(state.fd, TCSADRAIN, pelmModes(state.saved, state.mode)) != 0) return false;
  state.active.store(true);
  return true;
}

void leaveTerminalMode() {
  // The messages held meanwhile come last, below the calculator's rows, on
  // every way out; from the background they are written as any job's
  // standard error is.
  if (!state.active.exchange(false)) {
    releaseStandardError();
    return;
  }
  const int saved = errno;
  if (!inForeground(state.fd)) {
    releaseStandardError();
    errno = saved;
    return;
  }
  const int index = state.textIndex.load();
  const char* text = state.text[index];
  std::size_t left = state.textLength[index];
  while (left > 0 && state.textFd >= 0) {
    const ssize_t n = write(state.textFd, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
  setModes(state.fd, TCSAFLUSH, state.saved);
  releaseStandardError();
  errno = saved;
}

bool terminalModeActive() { return state.active.load(); }

bool inForeground(int fd) {
  const int saved = errno;
  const pid_t foreground = tcgetpgrp(fd);
  errno = saved;
  // No foreground group to compare with (fd is not the controlling
  // terminal): nothing here can stop the process.
  return foreground < 0 || foreground == getpgrp();
}

void setRestoreText(int fd, const char* text, std::size_t length) {
  if (length >= kTextCapacity) length = 0;
  const int next = 1 - state.textIndex.load();
  for (std::size_t i = 0; i < length; ++i) state.text[next][i] = text[i];
  state.textLength[next] = length;
  state.textFd = fd;
  state.textIndex.store(next);
}

TerminalSize terminalSize(int fd) {
  winsize size{};
  TerminalSize result;
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    result.columns = size.ws_col;
    result.rows = size.ws_row;
  }
  return result;
}

void resetTerminalMode() {
  state.active.store(false);
  state.fd = -1;
  state.textFd = -1;
  state.textLength[0] = state.textLength[1] = 0;
}

}  // namespace pelm::platform
