/*
 * Feeds a test's text to the console input code as redirected standard input. The constructor
 * resets the shared state and fills the operations table, start() installs a model holding the
 * text and selects its input, and the destructor resets and uninstalls again.
 */
#include "tests/support/redirected_input.hpp"

#include <utility>

#include "console/field_reader.hpp"
#include "files/file_device.hpp"

namespace pelm::test_support {
namespace {

ErrorCode discardWrite(files::FileSlot&, const std::uint8_t*, std::int64_t) {
  return ErrorCode::Success;
}

}  // namespace

RedirectedInput::RedirectedInput() {
  files::resetFileTable();
  console::resetInputSource();
  ops_.readBytes = files::readStandardInput;
  ops_.writeBytes = discardWrite;
}

RedirectedInput::~RedirectedInput() {
  console::resetInputSource();
  files::resetFileTable();
  platform::install(nullptr);
}

ErrorCode RedirectedInput::start(std::string input) {
  platform::ModelConfig config;
  config.inputIsConsole = false;
  config.outputIsConsole = false;
  config.standardInput = std::move(input);
  model_ = std::make_unique<platform::ModelConsole>(config);
  platform::install(model_.get());
  files::consoleSlot() = files::FileSlot{};
  // The slot holds a pointer to the member ops_, so it must not be read through once this object
  // is gone.
  files::consoleSlot().ops = &ops_;
  return console::selectInputFile(0);
}

}  // namespace pelm::test_support
