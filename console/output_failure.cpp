// Platform calls used here: GetStdHandle, GetLastError, FormatMessageA,
// WriteFile (to standard error), FlushFileBuffers, ExitProcess.
#include "console/output_failure.hpp"

#include <cstdint>
#include <cstring>

#include "console/screen_geometry.hpp"
#include "platform/platform.hpp"

namespace pelm::console {
namespace {

bool failed = false;

}  // namespace

void endOnOutputFailure() {
  if (failed) return;
  failed = true;
  auto& p = platform::current();
  // Taken first: the calls below may set errors of their own.
  const std::uint32_t error = p.GetLastError();
  static constexpr char kPrefix[] = "pelm: cannot write the results: ";
  char line[sizeof kPrefix + 256];
  std::memcpy(line, kPrefix, sizeof kPrefix - 1);
  std::uint32_t length = sizeof kPrefix - 1;
  length += p.FormatMessageA(error, line + length, 256);
  line[length++] = '\n';
  std::uint32_t written = 0;
  p.WriteFile(p.GetStdHandle(platform::StdHandle::Error), line, length, &written);
  p.ExitProcess(kOutputFailureStatus);
}

bool outputFailed() { return failed; }

int finishOutput() {
  if (failed) return kOutputFailureStatus;
  // A console shows what it is given at once; only a stream holds results.
  if (screenState().geometry.usable()) return 0;
  auto& p = platform::current();
  if (p.FlushFileBuffers(getConsoleHandle(false))) return 0;
  endOnOutputFailure();
  return kOutputFailureStatus;
}

void resetOutputFailure() { failed = false; }

}  // namespace pelm::console
