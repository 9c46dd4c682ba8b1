// Platform calls used here: GetStdHandle, GetLastError, FormatMessageA,
// WriteFile (to standard error), FlushFileBuffers, ExitProcess.
#include "console/output_failure.hpp"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/screen_geometry.hpp"
#include "files/file_device.hpp"
#include "platform/platform.hpp"

namespace pelm::console {
namespace {

bool failed = false;

// One line on standard error: `prefix`, the platform's text for `error`.
void writeErrorLine(std::string_view prefix, std::uint32_t error) {
  auto& p = platform::current();
  constexpr std::uint32_t kReasonRoom = 256;
  char line[64 + kReasonRoom];
  const std::size_t prefixLength = prefix.size() < 64 ? prefix.size() : 64;
  std::memcpy(line, prefix.data(), prefixLength);
  auto length = static_cast<std::uint32_t>(prefixLength);
  length += p.FormatMessageA(error, line + length, kReasonRoom);
  line[length++] = '\n';
  std::uint32_t written = 0;
  p.WriteFile(p.GetStdHandle(platform::StdHandle::Error), line, length, &written);
}

}  // namespace

void endOnOutputFailure() {
  if (failed) return;
  failed = true;
  auto& p = platform::current();
  // Taken first: the calls below may set errors of their own.
  const std::uint32_t error = p.GetLastError();
  writeErrorLine("pelm: cannot write the results: ", error);
  p.ExitProcess(kOutputFailureStatus);
}

bool outputFailed() { return failed; }

int finishOutput() {
  if (failed) return kOutputFailureStatus;
  auto& p = platform::current();
  // A console shows what it is given at once; only a stream holds results.
  if (!screenState().geometry.usable() && !p.FlushFileBuffers(getConsoleHandle(false))) {
    endOnOutputFailure();
    return kOutputFailureStatus;
  }
  // The results of what was read are out; input that ended in a failed read
  // is not all the entries, and the run does not pass for a success.
  if (const std::uint32_t error = files::standardInputReadError(); error != 0) {
    writeErrorLine("pelm: cannot read the entries: ", error);
    return kInputFailureStatus;
  }
  return 0;
}

void resetOutputFailure() { failed = false; }

}  // namespace pelm::console
