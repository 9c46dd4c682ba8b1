// Platform calls used here: WriteFile (a record line to the stream).
#include "console/entry_record.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "console/output_failure.hpp"
#include "console/text_output.hpp"

namespace pelm::console {
namespace {

struct RecordState {
  RecordMode mode = RecordMode::None;
  platform::Handle stream = 0;
  std::string line;  // with a stream: the line so far
  // Kept in Inline mode as well, where line stays empty, so padding is worked out from this and
  // not from line.size().
  int length = 0;    // bytes on the line so far
};

RecordState record;

bool keepsLines() {
  return record.mode == RecordMode::Stream || record.mode == RecordMode::InlineAndStream;
}
bool writesSpaces() {
  return record.mode == RecordMode::Inline || record.mode == RecordMode::InlineAndStream;
}

// One line, in as few writes as the stream takes.
void writeLine(const std::string& line) {
  if (outputFailed()) return;
  auto& p = platform::current();
  const char* bytes = line.data();
  auto left = static_cast<std::uint32_t>(std::min<std::size_t>(line.size(), UINT32_MAX));
  while (left > 0) {
    std::uint32_t written = 0;
    // A write that succeeds but takes no bytes counts as refused; otherwise left would never
    // shrink and the loop would not end.
    if (!p.WriteFile(record.stream, bytes, left, &written) || written == 0) {
      endOnOutputFailure();
      return;
    }
    // Keeps the unsigned subtraction below from wrapping should the reported count exceed what was
    // asked for.
    written = std::min(written, left);
    bytes += written;
    left -= written;
  }
}

}  // namespace

void startRecord(RecordMode mode, platform::Handle stream) {
  record = RecordState{};
  record.mode = mode;
  record.stream = stream;
}

RecordMode recordMode() { return record.mode; }

void resetEntryRecord() { record = RecordState{}; }

int spacesToColumn(int length, int column) {
  // Length 20 to column 16 gives -5 cells, raised to 1; an empty line to column 1 gives 0 and
  // stays 0.
  const int cells = column - 1 - length;
  return cells > 0 ? cells : (length > 0 ? 1 : 0);
}

void recordText(std::string_view text) {
  if (record.mode == RecordMode::None) return;
  if (keepsLines()) record.line.append(text);
  // Summed as size_t and capped at half of INT_MAX, so the narrowing cannot turn negative and
  // spaces added later have headroom.
  record.length = static_cast<int>(
      std::min<std::size_t>(static_cast<std::size_t>(record.length) + text.size(), INT_MAX / 2));
}

void recordColumn(int column) {
  if (record.mode == RecordMode::None) return;
  const int spaces = spacesToColumn(record.length, column);
  if (spaces <= 0) return;
  if (keepsLines()) record.line.append(static_cast<std::size_t>(spaces), ' ');
  if (writesSpaces()) writeConsoleText(std::string(static_cast<std::size_t>(spaces), ' '), 0);
  record.length += spaces;
}

void recordLineEnd() {
  if (record.mode == RecordMode::None) return;
  if (keepsLines()) {
    record.line += "\r\n";
    writeLine(record.line);
    record.line.clear();
  }
  // Needed in Inline mode too: a count left over would shorten the next line's padding.
  record.length = 0;
}

}  // namespace pelm::console
