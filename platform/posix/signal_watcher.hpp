// Signals turned into ordinary calls on a thread of their own. The signal
// handler only writes the signal's number into a pipe (write() is
// async-signal-safe; nothing else is done there); a watcher thread reads the
// pipe and calls the callback once per signal, in arrival order, so the
// callback may lock, allocate and run console control handlers.
//
// Crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE) get a
// handler that calls a restore function (which must be async-signal-safe)
// and then lets the signal take the action it had before: a fault returns
// to the faulting instruction, which faults again; a sent signal is raised
// again.
//
//   SignalWatcher watcher;
//   watcher.start({SIGINT, SIGWINCH}, [](int signo) { ... });
//   ... Ctrl+C -> callback(SIGINT) on the watcher thread
//   watcher.stop();   // previous dispositions back, thread joined
#pragma once

#include <functional>
#include <thread>
#include <vector>

namespace pelm::platform {

class SignalWatcher {
 public:
  using Callback = std::function<void(int signo)>;

  SignalWatcher() = default;
  ~SignalWatcher();
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

  // Installs the handlers and starts the thread; false when a watcher is
  // already running in this process or the pipe can't be made.
  bool start(const std::vector<int>& signals, Callback callback);
  // Hands `signo` to the callback as if it had been caught. Any thread.
  void post(int signo);
  // Restores the previous dispositions and ends the thread (from the
  // watcher thread itself, the thread is left to end on its own).
  void stop();
  bool running() const { return thread_.joinable(); }

 private:
  void run();
  std::vector<int> signals_;
  Callback callback_;
  std::thread thread_;
  int readFd_ = -1;
};

// Installs the crash handlers with `restore` (async-signal-safe, may be
// called more than once); nullptr removes them.
void installCrashHandlers(void (*restore)());

}  // namespace pelm::platform
