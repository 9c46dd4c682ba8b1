/*
 * Both functions move a cursor over the caller's text, each field read starting where the previous
 * one stopped.
 */
#include "numbers/entry_text.hpp"

namespace pelm::numbers {

Entry readLineEntry(std::string_view line) {
  TextBytes bytes(line);
  Entry entry;
  entry.perm = readField(bytes);
  entry.cond = readField(bytes);
  entry.freq = readField(bytes);
  return entry;
}

std::vector<Entry> readEntries(std::string_view text) {
  TextBytes bytes(text);
  EntryReader<TextBytes> reader(bytes);
  std::vector<Entry> entries;
  // Reusable between rounds because a successful next() overwrites all three fields.
  Entry entry;
  while (reader.next(entry)) entries.push_back(entry);
  return entries;
}

}  // namespace pelm::numbers
