// System calls: fcntl and open (standard descriptors closed at start),
// isatty on file descriptors 0 and 1.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/redirected_platform.hpp"
#include "platform/posix/terminal_platform.hpp"
#include "platform/system.hpp"

namespace pelm::platform {
namespace {

// A standard descriptor that the caller closed (pelm >&-) is free, and the
// next file opened, the settings file, would take its place: the results
// and messages would land in it, or it would be read as the entries. Each
// closed one among 0, 1 and 2 is taken by /dev/null at once, in order, so
// the lowest free descriptor that open hands out is the one being filled.
// Returns whether descriptor 1 was closed: output to it fails from the
// first write. A closed input reads as /dev/null, at its end at once.
bool occupyClosedStandardDescriptors() {
  bool outputClosed = false;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
    if (fd == 1) outputClosed = true;
  }
  return outputClosed;
}

}  // namespace

// Both streams redirected: the batch tool, no console at all. Otherwise the
// console model on the terminal, with whichever stream is redirected going
// to its file or pipe.
std::unique_ptr<Platform> createSystemPlatform() {
  const bool outputClosed = occupyClosedStandardDescriptors();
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
