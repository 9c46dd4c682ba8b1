// System calls: nanosleep.
#include "platform/posix/sleep.hpp"

#include <time.h>

#include <cerrno>

namespace pelm::platform {

// Uses one timespec as both request and remainder, so each retry sleeps only what is left.
void sleepFully(std::uint32_t milliseconds) {
  // 1500 gives 1 s and 500000000 ns.
  timespec left{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace pelm::platform
