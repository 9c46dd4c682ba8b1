// The record of a session typed on the console while its lines also go to a
// stream. Keys from a console and standard output a file or a pipe: the
// console shows the calculator as usual, and the stream receives what the
// program writes (banner, headings, each entry's final text and results),
// one clean line for each line of the screen, as a batch run writes them:
// the entry's text, not the keys that edited it; spaces to the results'
// column, one when the text reaches it; the results; CR LF.
//   "15 5 10" typed, results 11 and 3.7 at column 16
//   -> "15 5 10        11 3.7 \r\n" on the stream
// On a terminal that cannot address the cursor the text reaches it as it is
// written, the entry as it is typed, and only the spaces to the results'
// column are written here (RecordMode::Inline); the stream is that terminal,
// or, with output redirected, gets the record as well (InlineAndStream).
#pragma once

#include <string_view>

#include "platform/platform.hpp"

namespace pelm::console {

enum class RecordMode {
  None,             // no record: the screen alone, or a batch run
  Stream,           // lines kept here, each written to the stream at its end
  Inline,           // the output is the line terminal: spaces to a column added
  InlineAndStream,  // both: the line terminal, and the record to the stream
};

// Starts the record (screen_geometry, when it finds the streams); `stream`
// is the standard output's handle, for the modes with a stream.
void startRecord(RecordMode mode, platform::Handle stream = 0);
RecordMode recordMode();
void resetEntryRecord();  // tests: back to process start

// Each does nothing without a record.
// Text written on the current line.
void recordText(std::string_view text);
// Spaces up to `column` (1-based), at least one after text.
void recordColumn(int column);
// The line ends: CR LF, and with a stream the line goes out. A write the
// stream refuses ends the run (output_failure.hpp).
void recordLineEnd();

// How many spaces take a line of `length` bytes to `column`: the cells
// before it, but at least one when the line holds text, so that the results
// never run into the entry.
//   spacesToColumn(7, 16) -> 8;  spacesToColumn(15, 16) -> 1;
//   spacesToColumn(21, 16) -> 1; spacesToColumn(0, 16) -> 15
int spacesToColumn(int length, int column);

}  // namespace pelm::console
