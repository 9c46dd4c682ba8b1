// The command line: the options a user of command-line tools expects, and
// the files whose entries pelm reads in place of standard input.
//
//   pelm                      the calculator (or the batch tool), as always
//   pelm -h | --help          usage text on standard output, status 0
//   pelm -V | --version       "pelm 1.0.0" on standard output, status 0
//   pelm a.txt - b.txt        the entries of a.txt, standard input, b.txt
//   pelm --format=csv a.txt   a.txt's entries as CSV (also --format csv,
//                             -f csv, -fcsv); text, the default, is the
//                             calculator's own output
//   pelm --frobnicate         "pelm: invalid option '--frobnicate'; ..." on
//                             standard error, status 2
//   pelm --format=xml         "pelm: invalid format 'xml'; choose text, csv,
//                             json or nec" on standard error, status 2
//
// Options are parsed by getopt_long (glibc, and mingw-w64's run-time on
// Windows): they may come after the files, unambiguous abbreviations of
// the long names are accepted ("--vers"), and "--" ends the options.
// Neither --help nor --version touches the console or pelm.ini.
#pragma once

#include <string>
#include <vector>

namespace pelm::app {

enum class CommandAction { Run, Help, Version, Invalid, InvalidFormat };

// The default format: the calculator's own output, its screen or the batch
// text.
inline constexpr char kTextFormat[] = "text";

struct CommandLine {
  CommandAction action = CommandAction::Run;
  // Run: the files to read in turn ("-" is standard input); none when the
  // entries come from standard input as they are.
  std::vector<std::string> files;
  // Run: the format's name, kTextFormat or one that
  // formats::makeFormatWriter knows. The last --format given counts.
  std::string format = kTextFormat;
  // Invalid: the argument that was refused, as typed ("-x", "--help=1").
  std::string invalidOption;
  // InvalidFormat: the name that is no format, as typed.
  std::string invalidFormat;
};

// Reads argv. Help and Version win over files and formats; the first
// invalid option makes the whole command Invalid, and a format name that is
// none InvalidFormat. argv may be reordered (options first).
CommandLine parseCommandLine(int argc, char** argv);

// The text --help prints, and the version line --version prints.
const char* usageText();
std::string versionLine();

// The formats --format takes, in the help text's order, as the message
// for a name that is none gives them: "text, csv, json, nec or svg".
std::string formatChoices();

// Carries out Help, Version, Invalid and InvalidFormat (the text on its
// stream); returns the exit status: 0, or 1 when standard output cannot
// take the text, or 2 for an invalid option or format.
int reportCommandLine(const CommandLine& command);

}  // namespace pelm::app
