#include <cstdio>

#include "app/command_line.hpp"
#include "app/format_run.hpp"
#include "app/startup.hpp"
#include "platform/byte_streams.hpp"
#include "platform/input_files.hpp"
#include "platform/system.hpp"

namespace {

// Makes the named files standard input; false when none could be opened.
// Each one that could not is named on standard error.
bool useInputFiles(const std::vector<std::string>& files, bool& someFailed) {
  const auto failures = pelm::platform::redirectInputToFiles(files);
  for (const auto& failure : failures) {
    std::fprintf(stderr, "pelm: cannot open '%s': %s\n", failure.path.c_str(),
                 failure.reason.c_str());
  }
  someFailed = !failures.empty();
  return failures.size() < files.size();
}

}  // namespace

int main(int argc, char** argv) {
  const pelm::app::CommandLine command = pelm::app::parseCommandLine(argc, argv);
  if (command.action != pelm::app::CommandAction::Run) {
    return pelm::app::reportCommandLine(command);
  }
  bool someFailed = false;
  if (!command.files.empty() && !useInputFiles(command.files, someFailed)) return 1;

  int status = 0;
  if (command.format != pelm::app::kTextFormat) {
    // No console: the format's text alone, on the standard streams.
    const auto streams = pelm::platform::openStandardByteStreams();
    status = pelm::app::runFormat(command.format, *streams);
  } else {
    // Kept for the whole run: control events and exit handlers use it.
    static std::unique_ptr<pelm::platform::Platform> platform =
        pelm::platform::createSystemPlatform();
    pelm::platform::install(platform.get());
    status = pelm::app::run();
  }
  if (status != 0) return status;
  return someFailed || pelm::platform::inputFileReadFailed() ? 1 : 0;
}
