// Sleep lasts the whole time asked even when signals interrupt it: the
// terminal platform's signal watcher and a resized terminal (SIGWINCH) wake
// the process at any moment.
#include "platform/posix/sleep.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/posix/redirected_platform.hpp"

namespace pelm::platform {
namespace {

std::atomic<int> interruptions{0};

void countInterruption(int) { interruptions.fetch_add(1); }

// Runs `sleep` on this thread while another interrupts it with SIGUSR1 every
// few milliseconds (a handler without SA_RESTART, so nanosleep fails with
// EINTR each time); returns the milliseconds the sleep took.
std::int64_t sleepUnderSignals(const std::function<void()>& sleep) {
  struct sigaction action {};
  action.sa_handler = countInterruption;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  sigaction(SIGUSR1, &action, &previous);
  interruptions = 0;

  std::atomic<bool> done{false};
  const pthread_t sleeper = pthread_self();
  std::thread interrupter([&] {
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!done) pthread_kill(sleeper, SIGUSR1);
    }
  });
  const auto start = std::chrono::steady_clock::now();
  sleep();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  done = true;
  interrupter.join();
  sigaction(SIGUSR1, &previous, nullptr);
  return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

TEST(SleepFully, ResumesAfterEachSignalUntilTheWholeTimeHasPassed) {
  RedirectedPlatform redirected(false);
  struct Case {
    const char* name;
    std::function<void()> sleep;
  };
  const Case cases[] = {
      {"sleepFully", [] { sleepFully(80); }},
      {"RedirectedPlatform::Sleep", [&] { redirected.Sleep(80); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t slept = sleepUnderSignals(c.sleep);
    EXPECT_GE(interruptions.load(), 1) << "the sleep was not interrupted";
    EXPECT_GE(slept, 80);
  }
}

}  // namespace
}  // namespace pelm::platform
