// System calls: fcntl, open, dup2, close.
#include "platform/posix/standard_descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pelm::platform {
namespace {

// Each closed descriptor is filled in order, so the lowest free descriptor
// that open hands out is the one being filled.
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

bool claimStandardDescriptors() {
  // Decided once: after the first call no standard descriptor is closed,
  // and a later call must still report what the caller handed over.
  static const bool outputClosed = occupyClosedStandardDescriptors();
  return outputClosed;
}

}  // namespace pelm::platform
