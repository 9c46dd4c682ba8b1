// Entries' results written by a format writer, for the writers' tests: the
// results are given as they are, so that each test checks the writer's
// bytes alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/format_writer.hpp"

namespace pelm::formats {

// An entry with a zero, negative or missing number (or a NaN).
inline EntryResult unusable(std::uint64_t number, float perm, float cond, float freq) {
  EntryResult result;
  result.number = number;
  result.entry = {perm, cond, freq};
  return result;
}

inline EntryResult usable(std::uint64_t number, float perm, float cond, float freq, float x,
                          float permCorrected, float condCorrected) {
  EntryResult result = unusable(number, perm, cond, freq);
  result.usable = true;
  result.lossRatio = x;
  result.permCorrected = permCorrected;
  result.condCorrected = condCorrected;
  return result;
}

struct WrittenText {
  std::string out;
  std::string diagnostics;
};

// begin, each result, end.
inline WrittenText writeResults(FormatWriter& writer, const std::vector<EntryResult>& results) {
  WrittenText written;
  writer.begin(written.out);
  for (const EntryResult& result : results) writer.entry(result, written.out, written.diagnostics);
  writer.end(written.out);
  return written;
}

}  // namespace pelm::formats
