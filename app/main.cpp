#include <cstdint>
#include <cstdio>
#include <string>

#include "app/command_line.hpp"
#include "app/format_run.hpp"
#include "app/startup.hpp"
#include "platform/byte_streams.hpp"
#include "platform/input_files.hpp"
#include "platform/system.hpp"

namespace {

// Names each file that could not be opened on standard error: through the
// installed platform when there is one, which keeps the lines from a
// screen drawn where standard error shows (both backends write them once
// they give the terminal or console back), else straight.
void reportInputFileFailures(const std::vector<pelm::platform::InputFileFailure>& failures,
                             pelm::platform::Platform* platform) {
  for (const auto& failure : failures) {
    const std::string line = "pelm: cannot open '" + failure.path + "': " + failure.reason + "\n";
    if (platform == nullptr) {
      std::fputs(line.c_str(), stderr);
      continue;
    }
    std::uint32_t written = 0;
    platform->WriteFile(platform->GetStdHandle(pelm::platform::StdHandle::Error), line.data(),
                        static_cast<std::uint32_t>(line.size()), &written);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const pelm::app::CommandLine command = pelm::app::parseCommandLine(argc, argv);
  if (command.action != pelm::app::CommandAction::Run) {
    return pelm::app::reportCommandLine(command);
  }
  std::vector<pelm::platform::InputFileFailure> failures;
  if (!command.files.empty()) {
    failures = pelm::platform::redirectInputToFiles(command.files);
    if (failures.size() == command.files.size()) {
      reportInputFileFailures(failures, nullptr);
      return 1;
    }
  }

  int status = 0;
  if (command.format != pelm::app::kTextFormat) {
    // No console: the format's text alone, on the standard streams.
    reportInputFileFailures(failures, nullptr);
    const auto streams = pelm::platform::openStandardByteStreams();
    status = pelm::app::runFormat(command.format, *streams);
  } else {
    // Kept for the whole run: control events and exit handlers use it.
    static std::unique_ptr<pelm::platform::Platform> platform =
        pelm::platform::createSystemPlatform();
    pelm::platform::install(platform.get());
    // Only now, through the platform: the calculator's screen would wipe
    // lines written before it.
    reportInputFileFailures(failures, platform.get());
    status = pelm::app::run();
  }
  if (status != 0) return status;
  return !failures.empty() || pelm::platform::inputFileReadFailed() ? 1 : 0;
}
