// The rows of the web page's results table: entries read exactly as the
// calculator reads them (an entered line, or a stream as `pelm < text`
// reads it), each corrected as the formats correct it, and the texts the
// page shows and offers for them. Pure: the page's WebAssembly binding
// (web/pelm_web.cpp) wraps it, and native tests run the same code.
//
// A row's text is one line of tab-separated cells, '\n' at its end:
//   number, perm, cond, freq, usable (1 or 0), loss ratio, perm and cond as
//   the calculator shows them, perm and cond at full precision
// where every value is its shortest text (numbers/shortest_text.hpp) and
// the shown texts are those of the calculator's display masks; an unusable
// entry leaves the last five cells empty.
//   addLine("15 5 10") -> "1\t15\t5\t10\t1\t0.59917015\t11\t3.7\t11.037488\t3.6791627\n"
//   addLine("0 1 1")   -> "2\t0\t1\t1\t0\t\t\t\t\t\n"
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/entry_result.hpp"

namespace pelm::web {

class ResultTable {
 public:
  // One entry from an entered line (its first three fields), as a new row.
  void addLine(std::string_view line);
  // The rows become the entries of `text` read as one stream.
  void replaceWithStream(std::string_view text);
  void clear() { rows_.clear(); }

  std::size_t size() const { return rows_.size(); }
  // The rows' texts from row `first` (0-based) to the end, as above.
  std::string rowsText(std::size_t first) const;
  // Every row as `pelm --format=csv` writes it, header included.
  std::string csv() const;
  // The rows' plot as `pelm --format=svg` writes it.
  std::string svg() const;

 private:
  std::vector<formats::EntryResult> rows_;
};

// One row's text, as above.
void appendRowText(const formats::EntryResult& row, std::string& out);

}  // namespace pelm::web
