// System calls: isatty on file descriptors 0 and 1.
#include <unistd.h>

#include "platform/posix/redirected_platform.hpp"
#include "platform/posix/standard_descriptors.hpp"
#include "platform/posix/terminal_platform.hpp"
#include "platform/system.hpp"

namespace pelm::platform {

// Both streams redirected: the batch tool, no console at all. Otherwise the
// console model on the terminal, with whichever stream is redirected going
// to its file or pipe.
std::unique_ptr<Platform> createSystemPlatform() {
  const bool outputClosed = claimStandardDescriptors();
  TerminalOptions options;
  options.inputIsTerminal = isatty(0) == 1;
  options.outputIsTerminal = isatty(1) == 1;
  options.outputClosed = outputClosed;
  if (!options.inputIsTerminal && !options.outputIsTerminal) {
    return std::make_unique<RedirectedPlatform>(outputClosed);
  }
  return std::make_unique<TerminalPlatform>(options);
}

}  // namespace pelm::platform
