/*
 * Stores entries already corrected and turns them into text on request. Both ways of adding rows
 * number an entry one past the current row count, so numbers run from 1 without gaps, and the
 * tab-separated, CSV and SVG outputs all draw on those same stored rows.
 */
#include "web/result_table.hpp"

#include "correction/ground_correction.hpp"
#include "formats/csv_writer.hpp"
#include "formats/svg_writer.hpp"
#include "formats/value_text.hpp"
#include "numbers/value_layout.hpp"

namespace pelm::web {
namespace {

// The value as the calculator's display mask for its size shows it.
void appendShown(float value, std::string& out) {
  out += numbers::maskedValueText(correction::displayMask(value), value);
}

void appendValue(float value, std::string& out) {
  char text[numbers::kShortestTextRoom];
  out.append(text, formats::putValue(text, value));
}

}  // namespace

void appendRowText(const formats::EntryResult& row, std::string& out) {
  // Twenty characters hold the largest 64-bit count, 18446744073709551615, with no terminating
  // zero.
  char number[20];
  out.append(number, formats::putCount(number, row.number));
  for (const float value : {row.entry.perm, row.entry.cond, row.entry.freq}) {
    out += '\t';
    appendValue(value, out);
  }
  if (!row.usable) {
    // Five empty cells keep an unusable row at the same ten columns as a usable one.
    out += "\t0\t\t\t\t\t\n";
    return;
  }
  out += "\t1\t";
  appendValue(row.lossRatio, out);
  out += '\t';
  appendShown(row.permCorrected, out);
  out += '\t';
  appendShown(row.condCorrected, out);
  out += '\t';
  appendValue(row.permCorrected, out);
  out += '\t';
  appendValue(row.condCorrected, out);
  out += '\n';
}

void ResultTable::addLine(std::string_view line) {
  rows_.push_back(formats::correctEntry(rows_.size() + 1, numbers::readLineEntry(line)));
}

void ResultTable::replaceWithStream(std::string_view text) {
  // Clearing first restarts the numbering at 1.
  rows_.clear();
  for (const numbers::Entry& entry : numbers::readEntries(text)) {
    rows_.push_back(formats::correctEntry(rows_.size() + 1, entry));
  }
}

std::string ResultTable::rowsText(std::size_t first) const {
  std::string out;
  // A first at or past the row count gives an empty text.
  for (std::size_t i = first; i < rows_.size(); ++i) appendRowText(rows_[i], out);
  return out;
}

std::string ResultTable::csv() const {
  const auto writer = formats::makeCsvWriter();
  std::string out;
  std::string diagnostics;  // CSV holds every entry: no line for the user
  writer->begin(out);
  for (const formats::EntryResult& row : rows_) writer->entry(row, out, diagnostics);
  writer->end(out);
  return out;
}

std::string ResultTable::svg() const {
  std::string out;
  formats::writeSvgPlot(rows_, out);
  return out;
}

}  // namespace pelm::web
