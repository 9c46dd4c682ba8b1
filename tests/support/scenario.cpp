/*
 * Runs the real entry loop against a model console, with scripted steps standing in for the user.
 * The constructor resets global state, enters the working directory and installs the model; then()
 * and thenType() queue steps, and run() plays them from the model's idle hook. The installed
 * platform and the current directory belong to the whole process, so the lifetimes of two
 * scenarios must not overlap.
 */
#include "tests/support/scenario.hpp"

#include <fstream>
#include <iterator>
#include <random>

#include "calc/entry_loop.hpp"
#include "calc/window_placement.hpp"
#include "console/field_reader.hpp"
#include "console/key_queue.hpp"
#include "console/line_editor.hpp"
#include "console/mask_formatter.hpp"
#include "console/output_failure.hpp"
#include "console/screen_geometry.hpp"
#include "console/text_output.hpp"
#include "files/file_table.hpp"

namespace pelm::test_support {
namespace {
// Thrown from the idle hook to end a run that would otherwise wait for keys
// for ever; nothing in the program catches it.
struct StopRun {};

std::filesystem::path makeTempDir() {
  std::random_device random;
  auto dir = std::filesystem::temp_directory_path() /
             ("pelm-scenario-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(dir);
  return dir;
}
}  // namespace

void resetAllState() {
  files::resetFileTable();
  console::resetScreenState();
  console::resetTextState();
  console::resetKeyQueue();
  console::resetLineEditor();
  console::resetInputSource();
  console::resetMaskState();
  console::resetOutputFailure();
  calc::resetWindowPlacement();
}

platform::ModelConfig freshConsole() { return platform::ModelConfig{}; }

// Members initialise in declaration order, so ownsDir_ records whether workingDirectory was empty
// before dir_ moves from it, and previousDir_ is read before the body changes directory.
Scenario::Scenario(platform::ModelConfig config, std::filesystem::path workingDirectory)
    : model_(std::move(config)),
      ownsDir_(workingDirectory.empty()),
      dir_(ownsDir_ ? makeTempDir() : std::move(workingDirectory)),
      previousDir_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir_);
  resetAllState();
  platform::install(&model_);
}

Scenario::~Scenario() {
  files::resetFileTable();  // closes pelm.ini before the directory goes
  platform::install(nullptr);
  std::filesystem::current_path(previousDir_);
  if (!ownsDir_) return;
  // Taking an error_code keeps a filesystem error during removal from throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void Scenario::then(std::function<void(platform::ModelConsole&)> step) {
  steps_.push_back(std::move(step));
}

void Scenario::thenType(const std::string& text) {
  then([text](platform::ModelConsole& m) { m.typeText(text); });
}

int Scenario::run() {
  std::size_t next = 0;
  model_.setIdleHook([this, &next] {
    // With two steps queued, the third idle call throws. The exception unwinds through
    // runEntryLoop to the catch below, which leaves status at -1.
    if (next >= steps_.size() || model_.processEnded()) throw StopRun{};
    steps_[next++](model_);
  });
  int status = -1;
  try {
    status = calc::runEntryLoop();
  } catch (const StopRun&) {
  }
  // The hook captures the local next by reference, so it must be removed before run() returns.
  model_.setIdleHook(nullptr);
  steps_.clear();
  return status;
}

std::vector<std::uint8_t> Scenario::settingsBytes() const {
  std::ifstream in(dir_ / "pelm.ini", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Scenario::writeSettings(const std::vector<std::uint8_t>& bytes) const {
  std::ofstream out(dir_ / "pelm.ini", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace pelm::test_support
