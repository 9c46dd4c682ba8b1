// Sleeping the whole time asked, for both POSIX platforms' Sleep.
#pragma once

#include <cstdint>

namespace pelm::platform {

// Sleeps `milliseconds`, all of them: a signal that interrupts the sleep
// (the handler returns, nanosleep fails with EINTR) resumes it for the time
// left. Any other failure ends it, since retrying the same request would
// fail the same way for ever; a well-formed request cannot fail otherwise.
//
//   sleepFully(250) with SIGWINCH arriving after 100 ms  ->  returns after 250 ms
void sleepFully(std::uint32_t milliseconds);

}  // namespace pelm::platform
