// CPU that pelm uses while it waits for a key, and how often it wakes: pelm
// runs on a pseudo-terminal, shows its banner and then waits in its line
// editor; its CPU time (from the scheduler's statistics in /proc) and its
// threads' context switches (each wake-up is one) are read before and after
// a quiet spell. Reports the share of one core and the wake-ups a second.
//
//   idle_cpu path/to/pelm [seconds=10]
#include <dirent.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "bench/pty_session.hpp"

namespace {

// Calls `read` with the path of each of the process's threads in /proc.
template <typename Read>
void forEachThread(pid_t pid, Read&& read) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* dir = opendir(tasks.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') read(tasks + "/" + entry->d_name);
    }
    closedir(dir);
  }
}

// The process's CPU time in seconds, summed over its threads: the first
// field of each thread's schedstat, in nanoseconds (the tick counts of
// /proc/PID/stat are too coarse for a process that hardly runs).
double cpuSeconds(pid_t pid) {
  double nanos = 0;
  forEachThread(pid, [&nanos](const std::string& thread) {
    std::ifstream stat(thread + "/schedstat");
    double onCpu = 0;
    if (stat >> onCpu) nanos += onCpu;
  });
  return nanos / 1e9;
}

// Context switches of all the process's threads, voluntary or not: a
// thread that sleeps until something happens adds none while nothing does.
long contextSwitches(pid_t pid) {
  long switches = 0;
  forEachThread(pid, [&switches](const std::string& thread) {
    std::ifstream status(thread + "/status");
    std::string line;
    while (std::getline(status, line)) {
      const auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      const std::string key = line.substr(0, colon);
      if (key == "voluntary_ctxt_switches" || key == "nonvoluntary_ctxt_switches") {
        switches += std::atol(line.c_str() + colon + 1);
      }
    }
  });
  return switches;
}

}  // namespace

int main(int argc, char** argv) {
  char pelm[PATH_MAX];
  if (argc < 2 || realpath(argv[1], pelm) == nullptr) {
    std::fprintf(stderr, "usage: %s path/to/pelm [seconds]\n", argv[0]);
    return 2;
  }
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  pelm::bench::PtySession session;
  if (!pelm::bench::startAtBanner(pelm, session)) return 1;
  const pid_t pid = session.pid;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double before = cpuSeconds(pid);
  const long switchesBefore = contextSwitches(pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double after = cpuSeconds(pid);
  const long switchesAfter = contextSwitches(pid);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  session.stop();
  std::printf("idle CPU while waiting for a key: %.4f s of CPU in %.1f s = %.3f %% of a core\n",
              after - before, wall, 100.0 * (after - before) / wall);
  std::printf("wake-ups while waiting: %ld in %.1f s = %.2f a second\n",
              switchesAfter - switchesBefore, wall,
              static_cast<double>(switchesAfter - switchesBefore) / wall);
  return 0;
}
