// System calls: isatty on file descriptors 0 and 1, open (/dev/tty, the
// controlling terminal), getenv (TERM).
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/posix/cursor_addressing.hpp"
#include "platform/posix/redirected_platform.hpp"
#include "platform/posix/standard_descriptors.hpp"
#include "platform/posix/terminal_platform.hpp"
#include "platform/system.hpp"

namespace pelm::platform {

// Both streams redirected: the batch tool, no console at all. Otherwise the
// console model on the terminal, with whichever stream is redirected going
// to its file or pipe; keys from the terminal with output redirected draw
// the screen on the controlling terminal. A terminal that cannot address the
// cursor is no screen: its output is a stream like a file's, so it shows the
// lines a file would hold; with output redirected it is opened all the same,
// to show the lines as they are typed.
std::unique_ptr<Platform> createSystemPlatform() {
  const bool outputClosed = claimStandardDescriptors();
  const bool addressable = canAddressCursor(std::getenv("TERM"));
  TerminalOptions options;
  options.inputIsTerminal = isatty(0) == 1;
  options.outputIsTerminal = isatty(1) == 1 && addressable;
  options.outputClosed = outputClosed;
  if (!options.inputIsTerminal && !options.outputIsTerminal) {
    return std::make_unique<RedirectedPlatform>(outputClosed);
  }
  if (options.inputIsTerminal && !options.outputIsTerminal) {
    // A terminal without cursor addressing that is the output itself takes
    // the lines there, once.
    if (addressable) {
      options.screenFd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } else if (isatty(1) != 1) {
      options.lineFd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
  }
  return std::make_unique<TerminalPlatform>(options);
}

}  // namespace pelm::platform
