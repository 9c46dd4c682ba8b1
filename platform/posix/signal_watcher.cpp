// System calls: sigaction, pipe2 (O_CLOEXEC | O_NONBLOCK), write (in the
// handler), poll, read, close, raise.
#include "platform/posix/signal_watcher.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace pelm::platform {
namespace {

constexpr int kMaxSignal = 65;
constexpr unsigned char kStopByte = 0;  // no signal has number 0

// What the handlers see: fixed storage only.
struct SignalState {
  std::atomic<int> pipeWrite{-1};
  struct sigaction previous[kMaxSignal];
  void (*restore)() = nullptr;
  bool crashHandlersInstalled = false;
  struct sigaction previousCrash[kMaxSignal];
};
SignalState signalState;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE};

void writeByte(int fd, unsigned char byte) {
  while (write(fd, &byte, 1) < 0 && errno == EINTR) {
  }
}

void forwardSignal(int signo) {
  const int saved = errno;
  const int fd = signalState.pipeWrite.load();
  if (fd >= 0) writeByte(fd, static_cast<unsigned char>(signo));
  errno = saved;
}

bool isFault(int signo) {
  return signo == SIGSEGV || signo == SIGBUS || signo == SIGFPE || signo == SIGILL;
}

void crashHandler(int signo, siginfo_t* info, void*) {
  if (signalState.restore != nullptr) signalState.restore();
  sigaction(signo, &signalState.previousCrash[signo], nullptr);
  // A real fault (si_code > 0) happens again when the handler returns; a
  // signal that was sent must be sent again. Either way the previous
  // action, the default or a sanitizer's report, takes over.
  if (info == nullptr || info->si_code <= 0 || !isFault(signo)) raise(signo);
}

}  // namespace

SignalWatcher::~SignalWatcher() { stop(); }

bool SignalWatcher::start(const std::vector<int>& signals, Callback callback) {
  if (running() || signalState.pipeWrite.load() >= 0) return false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  readFd_ = fds[0];
  signalState.pipeWrite.store(fds[1]);
  signals_ = signals;
  callback_ = std::move(callback);
  for (const int signo : signals_) {
    if (signo <= 0 || signo >= kMaxSignal) continue;
    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signo, &action, &signalState.previous[signo]);
  }
  thread_ = std::thread([this] { run(); });
  return true;
}

void SignalWatcher::post(int signo) {
  const int fd = signalState.pipeWrite.load();
  if (fd >= 0 && signo > 0 && signo < kMaxSignal) writeByte(fd, static_cast<unsigned char>(signo));
}

void SignalWatcher::stop() {
  if (!running()) return;
  for (const int signo : signals_) {
    if (signo > 0 && signo < kMaxSignal) sigaction(signo, &signalState.previous[signo], nullptr);
  }
  const int writeFd = signalState.pipeWrite.exchange(-1);
  writeByte(writeFd, kStopByte);
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();  // called back from our own callback: it ends after it
  } else {
    thread_.join();
    close(readFd_);
  }
  close(writeFd);
  readFd_ = -1;
}

void SignalWatcher::run() {
  const int fd = readFd_;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, -1) < 0 && errno != EINTR) return;
    unsigned char bytes[64];
    const ssize_t n = read(fd, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      if (bytes[i] == kStopByte) return;
      callback_(bytes[i]);
    }
  }
}

void installCrashHandlers(void (*restore)()) {
  if (restore == nullptr) {
    if (!signalState.crashHandlersInstalled) return;
    for (const int signo : kCrashSignals) {
      sigaction(signo, &signalState.previousCrash[signo], nullptr);
    }
    signalState.crashHandlersInstalled = false;
    signalState.restore = nullptr;
    return;
  }
  signalState.restore = restore;
  if (signalState.crashHandlersInstalled) return;
  for (const int signo : kCrashSignals) {
    struct sigaction action {};
    action.sa_sigaction = crashHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(signo, &action, &signalState.previousCrash[signo]);
    // A signal the parent chose to ignore (SIGPIPE, mostly) stays ignored:
    // it ends nothing, so there is nothing to restore for.
    if (signalState.previousCrash[signo].sa_handler == SIG_IGN) {
      sigaction(signo, &signalState.previousCrash[signo], nullptr);
    }
  }
  signalState.crashHandlersInstalled = true;
}

}  // namespace pelm::platform
