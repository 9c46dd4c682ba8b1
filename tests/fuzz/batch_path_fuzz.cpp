// The whole batch path over arbitrary bytes: the real entry loop on the model
// console, the bytes its redirected standard input, its output a stream, no
// window. What must hold for any input: the run ends (a hang is the fuzzer's
// time-out), with status 0 and nothing on standard error; the output is the
// banner and then one line per entry, as the pure reading of entries counts
// them; each line is empty (an unusable entry) or the two corrected values
// under their display masks, as the pure value layout writes them; and the
// output stays in proportion to the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calc/entry_loop.hpp"
#include "correction/ground_correction.hpp"
#include "formats/entry_result.hpp"
#include "numbers/entry_text.hpp"
#include "numbers/value_layout.hpp"
#include "platform/model/model_console.hpp"
#include "tests/support/scenario.hpp"

namespace {

using namespace pelm;

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "batch path invariant broken: %s\n", what);
    std::abort();
  }
}

// The output's lines, each without its CR LF; false when a line does not
// end so.
bool splitLines(const std::string& output, std::vector<std::string>& lines) {
  std::size_t at = 0;
  while (at < output.size()) {
    const std::size_t end = output.find("\r\n", at);
    if (end == std::string::npos) return false;
    lines.push_back(output.substr(at, end - at));
    at = end + 2;
  }
  return true;
}

// The line a batch run writes for an entry.
std::string expectedLine(const numbers::Entry& entry) {
  const formats::EntryResult result = formats::correctEntry(1, entry);
  if (!result.usable) return "";
  std::string line;
  for (const float value : {result.permCorrected, result.condCorrected}) {
    line += numbers::formatWithMask(correction::displayMask(value), value);
  }
  return line;
}

constexpr std::size_t kBannerLines = 9;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  platform::ModelConfig config;
  config.inputIsConsole = false;
  config.outputIsConsole = false;
  config.hasWindow = false;  // no settings file is touched
  config.standardInput = input;
  platform::ModelConsole model(config);
  test_support::resetAllState();
  platform::install(&model);

  const int status = calc::runEntryLoop();
  require(status == 0, "the run did not end with status 0");
  require(model.standardError().empty(), "a message on standard error");
  const std::string& output = model.standardOutput();
  // A line is at most two values of a few dozen characters.
  require(output.size() <= 400 + 64 * (size + 1), "output out of proportion to the input");
  std::vector<std::string> lines;
  require(splitLines(output, lines), "a line without its CR LF");
  const std::vector<numbers::Entry> entries = numbers::readEntries(input);
  require(lines.size() == kBannerLines + entries.size(), "not one line per entry");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    require(lines[kBannerLines + i] == expectedLine(entries[i]), "a line not as the masks lay out");
  }

  test_support::resetAllState();
  platform::install(nullptr);
  return 0;
}
