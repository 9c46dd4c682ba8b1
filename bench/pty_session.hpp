// pelm started on a pseudo-terminal of 80 x 24, in a fresh temporary
// directory, for the terminal benchmarks.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace pelm::bench {

struct PtySession {
  pid_t pid = -1;
  int master = -1;
  std::string dir;

  // Ends pelm (SIGTERM, its shut-down event) and removes its directory.
  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
    unlink((dir + "/pelm.ini").c_str());
    rmdir(dir.c_str());
  }
};

// Forks pelm onto the slave side of a new pseudo-terminal; pid is negative
// when that failed.
inline PtySession startInPty(const char* pelm) {
  PtySession session;
  char dir[] = "/tmp/pelm-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) return session;
  session.dir = dir;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 24;
  session.pid = forkpty(&session.master, nullptr, nullptr, &size);
  if (session.pid == 0) {
    if (chdir(dir) != 0) _exit(127);
    // The screen is measured: a TERM left unset (CI) would run pelm line
    // by line.
    setenv("TERM", "xterm", 1);
    execl(pelm, pelm, static_cast<char*>(nullptr));
    _exit(127);
  }
  return session;
}

// Reads from `fd` until `text` has come (true) or `ms` pass (false).
inline bool readUntil(int fd, const std::string& text, int ms) {
  using Clock = std::chrono::steady_clock;
  std::string seen;
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (seen.find(text) == std::string::npos && Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return seen.find(text) != std::string::npos;
}

// Starts pelm and waits until its banner is complete; false (with a message)
// when it does not show within ten seconds.
inline bool startAtBanner(const char* pelm, PtySession& session) {
  session = startInPty(pelm);
  if (session.pid < 0 || !readUntil(session.master, "perm cond", 10000)) {
    std::fprintf(stderr, "pelm did not show its banner\n");
    return false;
  }
  return true;
}

}  // namespace pelm::bench
