// The machine-readable formats of the batch path: each writes the entries'
// results as one kind of text. Pure (no console, no platform): the program
// hands each writer's text to standard output, and the web page reuses
// the writers.
//
//   auto writer = makeFormatWriter("csv");
//   std::string out, errors;
//   writer->begin(out);
//   writer->entry(correctEntry(1, {15, 5, 10}), out, errors);
//   writer->end(out);
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "formats/entry_result.hpp"

namespace pelm::formats {

class FormatWriter {
 public:
  virtual ~FormatWriter() = default;
  // Text in front of the first entry (a header row), appended to `out`.
  virtual void begin(std::string& out) = 0;
  // One entry, in input order. A line for the user (an entry the format
  // cannot hold) goes to `diagnostics`, ending in '\n'.
  virtual void entry(const EntryResult& result, std::string& out, std::string& diagnostics) = 0;
  // Text after the last entry (a writer that needs every entry first writes
  // it all here).
  virtual void end(std::string& out) = 0;
};

// The format names, in the order the help text gives them.
inline constexpr std::string_view kFormatNames[] = {"text", "csv", "json", "nec", "svg"};

// A writer for `name` ("csv", "json", "nec" or "svg"); null for any other
// name, "text" included (the text output is the calculator's own path).
std::unique_ptr<FormatWriter> makeFormatWriter(std::string_view name);

}  // namespace pelm::formats
