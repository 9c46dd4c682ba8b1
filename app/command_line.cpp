/*
 * Turns argv into one CommandLine value and carries out the outcomes that need no calculation. The
 * parser only decides: it gathers options, then settles on a single action, and prints nothing
 * itself. The reporter takes that value, picks the stream and text, and returns the process's exit
 * status. Between them, one table of format names and one test of a name serve both the check of
 * --format and the list in its error message. Parsing works through getopt_long's global
 * variables, so two scans must not overlap.
 */
#include "app/command_line.hpp"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "formats/format_writer.hpp"

#ifndef PELM_VERSION
#error "PELM_VERSION comes from the CMake project's version"
#endif

namespace pelm::app {
namespace {

// The colon after f means that it takes a value; h and V take none. refusedOption searches this
// same string to tell a known letter from an unknown one.
constexpr char kShortOptions[] = "hVf:";
// With a null flag pointer, getopt_long returns the letter in the last column, so "--format=csv"
// and "-f csv" reach the same branch of the parser. The all-zero row ends the table and must stay
// last.
const option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"format", required_argument, nullptr, 'f'},
    {nullptr, 0, nullptr, 0},
};

// The text format is compared by name before makeFormatWriter is asked. For other names a writer
// is made just to see whether one exists, and is destroyed at once.
bool isFormat(std::string_view name) {
  return name == kTextFormat || formats::makeFormatWriter(name) != nullptr;
}

// getopt_long reports a refused option as '?'. An unknown long option
// leaves optopt 0, a long option given a value ("--help=1") or denied one
// ("--format" last) leaves its letter there; both name the argument just
// passed. An unknown letter may sit inside a cluster ("-hx"), so it is
// named on its own.
std::string refusedOption(char** argv) {
  // Zero is tested first because strchr would find it too, as the string's terminator. For "pelm
  // -hx", optopt is 'x', which is not in the string, so the result is "-x". For "pelm --format",
  // optopt is 'f' and optind is 2, so argv[1] is named.
  if (optopt == 0 || std::strchr(kShortOptions, optopt) != nullptr) {
    return optind > 0 ? argv[optind - 1] : "";
  }
  return std::string("-") + static_cast<char>(optopt);
}

// fputs may only fill the stream's buffer, so success is known only after the flush: a full disk
// often shows up there.
bool writeAll(std::FILE* stream, const char* text) {
  return std::fputs(text, stream) >= 0 && std::fflush(stream) == 0 && !std::ferror(stream);
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv) {
  CommandLine command;
  // Messages are ours; 0 also restarts the scan (glibc and mingw-w64 alike),
  // so the parser can run more than once in a process.
  opterr = 0;
  optind = 0;
  bool help = false;
  bool version = false;
  // Help and version are only noted here and acted on after the loop. An invalid option later on
  // the line therefore still wins: "--help --frobnicate" is Invalid.
  for (;;) {
    const int c = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (c == -1) break;
    if (c == 'h') {
      help = true;
    } else if (c == 'V') {
      version = true;
    } else if (c == 'f') {
      // A later -f replaces the earlier name, and the name is checked only once the scan is over,
      // so "-f xml -f csv" runs as csv.
      command.format = optarg;
    } else {
      // This return skips the format check and leaves files empty, so only action and
      // invalidOption mean anything to the caller.
      command.action = CommandAction::Invalid;
      command.invalidOption = refusedOption(argv);
      return command;
    }
  }
  // The order of these tests is the precedence: "-f xml --help" shows the help, since the format
  // is not looked at once help or version was asked for.
  if (help) {
    command.action = CommandAction::Help;
  } else if (version) {
    command.action = CommandAction::Version;
  } else if (!isFormat(command.format)) {
    command.action = CommandAction::InvalidFormat;
    // The refused name has to be saved before format goes back to the default, or the message
    // would name "text".
    command.invalidFormat = command.format;
    command.format = kTextFormat;
  } else {
    // The scan has moved the options to the front, so the files are what remains from optind on.
    // "pelm a.txt -f csv b.txt" becomes "pelm -f csv a.txt b.txt" with optind 3, giving a.txt and
    // b.txt. A lone "-" counts as a file, not an option.
    for (int i = optind; i < argc; ++i) command.files.emplace_back(argv[i]);
  }
  return command;
}

// One string literal, so the caller frees nothing. It holds a bare percent sign ("55 %2063") and
// must be printed as data, never passed as a printf format.
const char* usageText() {
  return "Usage: pelm [FILE]...\n"
         "       pelm --format=FORMAT [FILE]...\n"
         "       pelm --help | --version\n"
         "\n"
         "Corrects published ground parameters: a relative permittivity (perm) and\n"
         "a conductivity (cond, mS/m) reported for a frequency (freq, MHz) are each\n"
         "divided by 1 + x*x, where x = cond * 0.001 / (perm * freq * 5.56325e-5)\n"
         "is the ground's loss ratio (5.56325e-5 = 2 pi 1e6 e0, with e0 in F/m).\n"
         "\n"
         "In a terminal: type the three numbers, perm cond freq, on a line and\n"
         "press Enter; the corrected perm and cond appear on the same line from\n"
         "column 16, or on the next row when the entry's text reaches column 16.\n"
         "Separate the numbers with blanks or commas. An entry with a zero,\n"
         "negative or missing number shows nothing. A value too large for its\n"
         "digits is shown whole after a %: 80 3000 1000 gives 55 %2063.\n"
         "Editing keys: Left, Right, Home, End, Up, Down, Backspace, Delete,\n"
         "Esc (erase the line), Tab.\n"
         "Ctrl+C quits. The window position is kept in pelm.ini in the working\n"
         "directory.\n"
         "\n"
         "Batch use: pelm < entries.txt > results.txt, or pelm FILE... > results.txt.\n"
         "The numbers are read as one stream, three to an entry whatever the line\n"
         "breaks: a line of two or four numbers, or an empty line (a missing\n"
         "number), shifts the entries after it. pelm writes the banner, then one\n"
         "line per entry: the two corrected values, each followed by one space,\n"
         "or none (an empty line) for an entry with a zero, negative or missing\n"
         "number; every line ends in CR LF. It ends at the end of its input.\n"
         "FILEs are read in turn, as one stream, as 'cat FILE... | pelm' would;\n"
         "- is standard input. A UTF-8 byte-order mark at the start of the input\n"
         "or of a FILE is skipped. A FILE that cannot be opened is reported, the\n"
         "others are read, and the exit status is 1.\n"
         "\n"
         "Formats: with --format=FORMAT (or -f FORMAT) other than text, pelm reads\n"
         "the entries as batch use does, from the FILEs or standard input, shows\n"
         "no screen, writes no banner, leaves pelm.ini alone, and writes FORMAT to\n"
         "standard output. From a terminal, end the entries with Ctrl+D (Ctrl+Z\n"
         "then Enter on Windows). Each number is the shortest decimal that reads\n"
         "back as the same single-precision value: plain from 0.00001 to below 1e16,\n"
         "else with an exponent (5e-6); infinity and NaN are inf, -inf and nan.\n"
         "The entry 15 5 10 gives, in each format:\n"
         "  text  the output above (the default): 11 3.7\n"
         "  csv   a header row (perm,cond_mS_per_m,freq_MHz,loss_ratio,perm_corrected,\n"
         "        cond_corrected_mS_per_m), then a row per entry, CR LF line ends:\n"
         "          15,5,10,0.59917015,11.037488,3.6791627\n"
         "        An entry with a zero, negative or missing number keeps its row\n"
         "        with its last three cells empty: 0,1,1,,,\n"
         "  json  JSON Lines, an object per entry:\n"
         "          {\"perm\":15,\"cond_mS_per_m\":5,\"freq_MHz\":10,\"usable\":true,\n"
         "           \"loss_ratio\":0.59917015,\"perm_corrected\":11.037488,\n"
         "           \"cond_corrected_mS_per_m\":3.6791627}   (on one line)\n"
         "        An entry with a zero, negative or missing number has \"usable\":false\n"
         "        and null results; infinity and NaN are null.\n"
         "  nec   a NEC ground card per entry, the conductivity in S/m:\n"
         "          GN 2 0 0 0 11.037488 0.0036791627\n"
         "        An entry that gives no card (a zero, negative or missing number,\n"
         "        or a result that is not finite) is named on standard error\n"
         "        instead; the exit status stays 0.\n"
         "  svg   a plot: permittivity and conductivity over frequency, each entry's\n"
         "        published value (hollow) joined to its corrected one (filled);\n"
         "        a standalone SVG file: pelm -f svg entries.txt > plot.svg\n"
         "\n"
         "Options:\n"
         "  -f, --format=FORMAT  write FORMAT: text, csv, json, nec or svg (see Formats)\n"
         "  -h, --help           show this text and exit\n"
         "  -V, --version        show the version and exit\n"
         "\n"
         "Exit status: 0 when all the input was read; 1 when a FILE or standard\n"
         "input could not be opened or read, or the results could not be written;\n"
         "2 for an invalid option or format. In a POSIX terminal Ctrl+C ends pelm\n"
         "as SIGINT does (the shell shows 130) and Ctrl+\\ with status 131.\n";
}

// The pieces are joined at compile time, which requires PELM_VERSION to be a quoted string
// literal.
std::string versionLine() { return "pelm " PELM_VERSION "\n"; }

std::string formatChoices() {
  std::vector<std::string_view> names;
  for (const std::string_view name : formats::kFormatNames) {
    if (isFormat(name)) names.push_back(name);
  }
  std::string choices;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // With five names, i = 1 to 3 put ", " in front and i = 4 puts " or ", since 4 + 1 is not
    // below 5. A single name gets no separator.
    if (i > 0) choices += i + 1 < names.size() ? ", " : " or ";
    choices += names[i];
  }
  return choices;
}

int reportCommandLine(const CommandLine& command) {
  switch (command.action) {
    case CommandAction::Help:
    case CommandAction::Version: {
      const std::string text = command.action == CommandAction::Help ? usageText() : versionLine();
      // Library calls do not reset errno on success, so without this a failed write could be
      // blamed on some earlier error.
      errno = 0;
      if (writeAll(stdout, text.c_str())) return 0;
      std::fprintf(stderr, "pelm: cannot write to standard output: %s\n",
                   errno != 0 ? std::strerror(errno) : "write error");
      return 1;
    }
    case CommandAction::Invalid:
      std::fprintf(stderr, "pelm: invalid option '%s'; try 'pelm --help'\n",
                   command.invalidOption.c_str());
      return 2;
    case CommandAction::InvalidFormat:
      std::fprintf(stderr, "pelm: invalid format '%s'; choose %s\n", command.invalidFormat.c_str(),
                   formatChoices().c_str());
      return 2;
    // Nothing is printed for Run; the caller does that work itself.
    case CommandAction::Run:
      break;
  }
  return 0;
}

}  // namespace pelm::app
