/*
 * Checks how an argument list becomes an action with its files, format or refused word, and what
 * the version and usage texts say. The table tests send each row through one helper, which builds
 * an argv as a C main receives it, and compare the result with the row. The text tests call their
 * functions directly, without arguments.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelm::app {
namespace {

// Takes args by value because argv needs writable characters. The strings die on return, so a
// result that kept pointers into argv would dangle.
CommandLine parse(std::vector<std::string> args) {
  // The program name goes in before any pointer is taken, since inserting can move the strings.
  args.insert(args.begin(), "pelm");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  // The null ends argv but is not counted: for {"-h"} argc is 2 and argv has 3 elements.
  argv.push_back(nullptr);
  return parseCommandLine(static_cast<int>(args.size()), argv.data());
}

// All three expectations are compared on every row, so a Run row also demands an empty
// invalidOption.
struct Case {
  std::vector<std::string> args;
  CommandAction action;
  std::vector<std::string> files;
  std::string invalidOption;
};

// Runs on both builds: the same table holds for glibc's getopt_long and
// mingw-w64's.
TEST(CommandLine, ArgumentsGiveTheAction) {
  using A = CommandAction;
  // An invalid option outranks help, and help outranks version, in either order: "-hx" is Invalid,
  // "-V -h" is Help. Files are expected only with Run, so "a.txt --version" lists none.
  const std::vector<Case> table = {
      {{}, A::Run, {}, ""},
      {{"-h"}, A::Help, {}, ""},
      {{"--help"}, A::Help, {}, ""},
      {{"--he"}, A::Help, {}, ""},
      {{"-V"}, A::Version, {}, ""},
      {{"--version"}, A::Version, {}, ""},
      {{"-V", "-h"}, A::Help, {}, ""},
      {{"-hV"}, A::Help, {}, ""},
      {{"a.txt", "--version"}, A::Version, {}, ""},
      {{"a.txt"}, A::Run, {"a.txt"}, ""},
      {{"a.txt", "-", "b.txt"}, A::Run, {"a.txt", "-", "b.txt"}, ""},
      {{"--", "-h", "x"}, A::Run, {"-h", "x"}, ""},
      {{"-x"}, A::Invalid, {}, "-x"},
      {{"-hx"}, A::Invalid, {}, "-x"},
      {{"-xh"}, A::Invalid, {}, "-x"},
      {{"--frobnicate"}, A::Invalid, {}, "--frobnicate"},
      {{"--help=1"}, A::Invalid, {}, "--help=1"},
      {{"a.txt", "--nope", "-h"}, A::Invalid, {}, "--nope"},
      {{"-v"}, A::Invalid, {}, "-v"},
  };
  // The rows are parsed one after another in one process, so no parse may leave scanning state
  // that alters the next.
  for (const Case& c : table) {
    const std::string args = testing::PrintToString(c.args);
    const CommandLine got = parse(c.args);
    EXPECT_EQ(got.action, c.action) << args;
    EXPECT_EQ(got.files, c.files) << args;
    EXPECT_EQ(got.invalidOption, c.invalidOption) << args;
  }
}

struct FormatCase {
  std::vector<std::string> args;
  CommandAction action;
  std::string format;
  std::vector<std::string> files;
  std::string invalid;  // the option or the format name refused
};

TEST(CommandLine, FormatOptionNamesTheOutput) {
  using A = CommandAction;
  // The last format given wins, and a bad name yields to --help but otherwise refuses the run.
  const std::vector<FormatCase> table = {
      {{}, A::Run, "text", {}, ""},
      {{"--format=csv", "a.txt"}, A::Run, "csv", {"a.txt"}, ""},
      {{"--format", "json", "-"}, A::Run, "json", {"-"}, ""},
      {{"-f", "nec"}, A::Run, "nec", {}, ""},
      {{"-fnec", "a.txt"}, A::Run, "nec", {"a.txt"}, ""},
      {{"--form=csv"}, A::Run, "csv", {}, ""},
      {{"a.txt", "-f", "csv"}, A::Run, "csv", {"a.txt"}, ""},
      {{"-f", "csv", "--format=text"}, A::Run, "text", {}, ""},
      // The value is taken whole, even one that looks like an option.
      {{"-f", "-h"}, A::InvalidFormat, "text", {}, "-h"},
      {{"--format=xml"}, A::InvalidFormat, "text", {}, "xml"},
      {{"--format=CSV"}, A::InvalidFormat, "text", {}, "CSV"},
      {{"--format="}, A::InvalidFormat, "text", {}, ""},
      {{"--format=xml", "--help"}, A::Help, "xml", {}, ""},
      {{"--format"}, A::Invalid, "text", {}, "--format"},
      {{"a.txt", "-f"}, A::Invalid, "text", {}, "-f"},
  };
  for (const FormatCase& c : table) {
    const std::string args = testing::PrintToString(c.args);
    const CommandLine got = parse(c.args);
    EXPECT_EQ(got.action, c.action) << args;
    EXPECT_EQ(got.files, c.files) << args;
    // Only the field that belongs to the action is compared; the format column counts on Run rows
    // alone.
    if (c.action == A::Run) {
      EXPECT_EQ(got.format, c.format) << args;
    } else if (c.action == A::Invalid) {
      EXPECT_EQ(got.invalidOption, c.invalid) << args;
    } else if (c.action == A::InvalidFormat) {
      EXPECT_EQ(got.invalidFormat, c.invalid) << args;
    }
  }
}

// Compared whole, so adding, renaming or reordering a format changes this string.
TEST(CommandLine, TheFormatsOnOffer) { EXPECT_EQ(formatChoices(), "text, csv, json, nec or svg"); }

TEST(CommandLine, VersionLineNamesTheProjectVersion) {
  const std::string line = versionLine();
  ASSERT_TRUE(line.starts_with("pelm ")) << line;
  ASSERT_TRUE(line.ends_with("\n")) << line;
  // Drops the 5 characters of "pelm " and the newline: "pelm 1.2.3\n" has 11, leaving 5, "1.2.3".
  const std::string version = line.substr(5, line.size() - 6);
  int dots = 0;
  for (const char c : version) {
    if (c == '.') {
      ++dots;
    } else {
      EXPECT_TRUE(c >= '0' && c <= '9') << line;
    }
  }
  EXPECT_EQ(dots, 2) << line;
}

TEST(CommandLine, UsageTellsHowToQuitAndWhereThePositionIsKept) {
  const std::string usage = usageText();
  // Each phrase must stand unbroken in the text, so rewrapping a usage line inside one fails here.
  for (const char* part :
       {"Usage: pelm [FILE]...", "Ctrl+C quits", "pelm.ini", "--help", "--version", "1 + x*x",
        "Esc", "Batch use", "--format=FORMAT", "15,5,10,0.59917015,11.037488,3.6791627",
        "\"cond_corrected_mS_per_m\":3.6791627}", "GN 2 0 0 0 11.037488 0.0036791627"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  std::size_t start = 0;
  while (start < usage.size()) {
    const std::size_t end = usage.find('\n', start);
    // The newline is not counted: a line of 79 characters passes, one of 80 fails.
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
    start = end + 1;
  }
}

// What a new user needs to read the output: where results of a long entry
// go, the overflow mark, the batch line's bytes, the empty line, the
// byte-order mark and every exit status.
TEST(CommandLine, UsageTellsWhatTheOutputIsAndHowPelmEnds) {
  const std::string usage = usageText();
  for (const char* part :
       {"next row when the entry's text reaches column 16", "55 %2063",
        "each followed by one space", "CR LF", "an empty line (a missing", "byte-order mark",
        "Exit status: 0", "1 when a FILE", "2 for an invalid", "130", "Ctrl+\\ with status 131"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace pelm::app
