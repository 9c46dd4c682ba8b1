// Key-to-echo latency of pelm on a pseudo-terminal: pelm runs on the slave
// side; each key is written to the master and the time until the first byte
// of pelm's redraw comes back is taken. Digits and Backspace alternate, so
// the line stays short. Reports the median and the 99th percentile.
//
//   terminal_latency path/to/pelm [keys=2000]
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
#include <string>
#include <vector>

#include "bench/pty_session.hpp"

namespace {

using Clock = std::chrono::steady_clock;

void drain(int fd, int quietMs) {
  pollfd p{fd, POLLIN, 0};
  char buffer[4096];
  while (poll(&p, 1, quietMs) > 0 && read(fd, buffer, sizeof buffer) > 0) {
  }
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

}  // namespace

int main(int argc, char** argv) {
  char pelm[PATH_MAX];
  if (argc < 2 || realpath(argv[1], pelm) == nullptr) {
    std::fprintf(stderr, "usage: %s path/to/pelm [keys]\n", argv[0]);
    return 2;
  }
  const int keys = argc > 2 ? std::atoi(argv[2]) : 2000;
  pelm::bench::PtySession session;
  if (!pelm::bench::startAtBanner(pelm, session)) return 1;
  const int master = session.master;
  drain(master, 100);

  std::vector<double> micros;
  for (int i = 0; i < keys; ++i) {
    const char key = i % 2 == 0 ? static_cast<char>('1' + i % 9) : '\x7f';
    const auto start = Clock::now();
    if (write(master, &key, 1) != 1) return 1;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) {
      std::fprintf(stderr, "no echo for key %d\n", i);
      return 1;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    drain(master, 2);
  }
  session.stop();
  std::printf("key-to-echo latency over %d keys: median %.0f us, p99 %.0f us, max %.0f us\n", keys,
              percentile(micros, 0.5), percentile(micros, 0.99), percentile(micros, 1.0));
  return 0;
}
