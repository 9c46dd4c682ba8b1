// Files named on the command line as the program's input. Each backend
// defines these (platform/posix/input_files.cpp,
// platform/win32/win32_input_files.cpp); the program calls them before it
// creates its platform, so everything after sees the files as its standard
// input, just as with `pelm < FILE`.
//
// Several files are read in turn as one stream, as `cat A B | pelm` would
// give them: a thread copies them, one after the other, into a pipe that
// becomes standard input. One file becomes standard input itself. "-"
// names standard input as it was. A UTF-8 byte-order mark at the start of
// each file is skipped (byte_order_mark.hpp): the feeder drops those after
// the first bytes, and the reader of standard input the one at its start.
//
//   redirectInputToFiles({"a.txt", "missing.txt", "-"})
//     -> {{"missing.txt", "No such file or directory"}}; standard input now
//        gives a.txt's bytes, then what standard input held.
#pragma once

#include <string>
#include <vector>

namespace pelm::platform {

struct InputFileFailure {
  std::string path;
  std::string reason;  // "No such file or directory", "Is a directory"
};

// Opens the files (a directory counts as a file that cannot be opened) and
// makes those that opened, in order, the process's standard input. Returns
// the files that could not be opened; when none opened, standard input is
// left as it was.
std::vector<InputFileFailure> redirectInputToFiles(const std::vector<std::string>& paths);

// Whether a file failed while it was being read (after it opened); the
// failure was reported on standard error then, as "pelm: cannot read
// 'PATH': REASON".
bool inputFileReadFailed();

}  // namespace pelm::platform
