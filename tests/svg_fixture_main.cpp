// The SVG plot of the entries on standard input, on standard output, made
// the way the batch path makes a format's text: the entries read as a
// stream, each corrected and handed to the "svg" writer. The browser test
// (tests/e2e/svg_browser_e2e.sh) renders what it writes.
//   svg_fixture < entries.txt > plot.svg
#include <cstdio>
#include <string>

#include "formats/svg_writer.hpp"
#include "numbers/entry_text.hpp"

int main() {
  std::string input;
  char buffer[1 << 16];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) input.append(buffer, count);

  const auto writer = pelm::formats::makeSvgWriter();
  std::string out;
  std::string diagnostics;
  writer->begin(out);
  std::uint64_t number = 0;
  for (const pelm::numbers::Entry& entry : pelm::numbers::readEntries(input)) {
    writer->entry(pelm::formats::correctEntry(++number, entry), out, diagnostics);
  }
  writer->end(out);
  std::fputs(diagnostics.c_str(), stderr);
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
