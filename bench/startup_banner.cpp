// Start-up time of pelm on a pseudo-terminal: from fork to the moment the
// complete banner has been drawn (the write that brings the heading
// "perm cond" has been read to its end). Repeated in a fresh directory each
// time; reports the median and the slowest run.
//
//   startup_banner path/to/pelm [runs=20]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/pty_session.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Reads until `text` has come and the write that carried it has been read
// to its end (nothing more within a millisecond); returns when the last of
// it arrived, or nothing after `ms` without it.
std::optional<Clock::time_point> readBanner(int fd, const std::string& text, int ms) {
  std::string seen;
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  Clock::time_point last;
  while (Clock::now() < end) {
    const bool found = seen.find(text) != std::string::npos;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, found ? 1 : 10) <= 0) {
      if (found) return last;
      continue;
    }
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    last = Clock::now();
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  char pelm[PATH_MAX];
  if (argc < 2 || realpath(argv[1], pelm) == nullptr) {
    std::fprintf(stderr, "usage: %s path/to/pelm [runs]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
  std::vector<double> millis;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    auto session = pelm::bench::startInPty(pelm);
    const pid_t pid = session.pid;
    const int master = session.master;
    const auto shown = pid < 0 ? std::nullopt : readBanner(master, "perm cond", 10000);
    if (!shown) {
      std::fprintf(stderr, "pelm did not show its banner\n");
      return 1;
    }
    millis.push_back(std::chrono::duration<double, std::milli>(*shown - start).count());
    session.stop();
  }
  std::sort(millis.begin(), millis.end());
  std::printf("start-up to a complete banner over %d runs: median %.2f ms, slowest %.2f ms\n", runs,
              millis[millis.size() / 2], millis.back());
  return 0;
}
