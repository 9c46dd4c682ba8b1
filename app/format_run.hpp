// The batch path in a machine-readable format (pelm --format=csv [FILE]...):
// the entries of standard input, read as batch use reads them (one stream
// of fields, three to an entry, whatever the line breaks), each corrected
// and handed to the format's writer, whose text goes to standard output and
// whose lines for the user go to standard error. No console and no screen
// are made, no banner is written and pelm.ini is never touched; input ends
// at the end of standard input (Ctrl+D in a terminal, Ctrl+Z and Enter on a
// Windows console).
//
// The first write that standard output refuses ends the run: nothing more
// is read, one line "pelm: cannot write the results: REASON" goes to
// standard error and the status is 1. Otherwise the status is 0, whatever
// the entries held: an entry a format cannot hold is the input's matter,
// reported on standard error by the writer (a NEC card left out).
//
//   printf '15 5 10\n' | pelm --format=nec   ->  "GN 2 0 0 0 11.037488 0.0036791627\n", 0
#pragma once

#include <string_view>

#include "formats/format_writer.hpp"
#include "platform/byte_streams.hpp"

namespace pelm::app {

// Runs `writer` over the entries of `streams`' input; returns the status.
int writeFormat(formats::FormatWriter& writer, platform::ByteStreams& streams);

// The whole run for a format name that makeFormatWriter knows, on the
// process's standard streams (main opens them: the system's backend is
// the program's to choose); returns the status.
int runFormat(std::string_view name, platform::ByteStreams& streams);

}  // namespace pelm::app
