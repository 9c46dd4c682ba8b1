// The web page's results table: rows read as the calculator reads a line
// and as batch use reads a stream, their texts, and the formats' bytes.
#include "web/result_table.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/csv_writer.hpp"
#include "numbers/entry_text.hpp"

namespace pelm::web {
namespace {

TEST(ResultTable, HeaderExamples) {
  ResultTable table;
  table.addLine("15 5 10");
  EXPECT_EQ(table.rowsText(0), "1\t15\t5\t10\t1\t0.59917015\t11\t3.7\t11.037488\t3.6791627\n");
  table.addLine("0 1 1");
  EXPECT_EQ(table.rowsText(1), "2\t0\t1\t1\t0\t\t\t\t\t\n");
  EXPECT_EQ(table.size(), 2u);
}

TEST(ResultTable, RowsShowEachMaskAndTheFieldGrammar) {
  struct Case {
    const char* line;
    const char* row;
  };
  const Case cases[] = {
      // "#.## " for both values.
      {"4 1 1", "1\t4\t1\t1\t1\t4.493776\t0.19\t0.05\t0.18873248\t0.04718312\n"},
      // A D exponent, a radix and a hexadecimal real; commas and blanks.
      {"1d2,&H1F 0x1.8p3", "1\t100\t31\t12\t1\t0.46435684\t82\t26\t82.262054\t25.501238\n"},
      // "### ": a value it cannot hold goes behind a '%' in an exponent form.
      {"1e6 1 1", "1\t1000000\t1\t1\t1\t0.000017975104\t% 10E+5\t1.0\t1000000\t1\n"},
      // Only a line's first three fields count; a missing one is 0.
      {"15 5 10 99", "1\t15\t5\t10\t1\t0.59917015\t11\t3.7\t11.037488\t3.6791627\n"},
      {"15 5", "1\t15\t5\t0\t0\t\t\t\t\t\n"},
      {"-1 5 10", "1\t-1\t5\t10\t0\t\t\t\t\t\n"},
      {"", "1\t0\t0\t0\t0\t\t\t\t\t\n"},
  };
  for (const Case& c : cases) {
    ResultTable table;
    table.addLine(c.line);
    EXPECT_EQ(table.rowsText(0), c.row) << c.line;
  }
}

TEST(ResultTable, AStreamReplacesTheRowsAsBatchUseReadsIt) {
  ResultTable table;
  table.addLine("1 1 1");
  // Three fields to an entry whatever the line breaks.
  table.replaceWithStream("15 5\n10 4 1\r\n1\n");
  EXPECT_EQ(table.rowsText(0),
            "1\t15\t5\t10\t1\t0.59917015\t11\t3.7\t11.037488\t3.6791627\n"
            "2\t4\t1\t1\t1\t4.493776\t0.19\t0.05\t0.18873248\t0.04718312\n");
  table.replaceWithStream("");
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.rowsText(0), "");
}

TEST(ResultTable, CsvIsTheFormatWritersText) {
  const std::string text = "15 5 10\n0 1 1\n4 1 1\n0x1p-149 1e39 nan.\n";
  ResultTable table;
  table.replaceWithStream(text);
  const auto writer = formats::makeCsvWriter();
  std::string expected;
  std::string diagnostics;
  writer->begin(expected);
  std::uint64_t number = 0;
  for (const numbers::Entry& entry : numbers::readEntries(text)) {
    writer->entry(formats::correctEntry(++number, entry), expected, diagnostics);
  }
  writer->end(expected);
  EXPECT_EQ(table.csv(), expected);
  EXPECT_EQ(table.csv().substr(0, 9), "perm,cond");
}

TEST(ResultTable, SvgCountsTheRows) {
  ResultTable table;
  table.addLine("15 5 10");
  table.addLine("0 1 1");
  const std::string svg = table.svg();
  EXPECT_NE(svg.find("<title>Ground parameters: 2 entries, 1 left out as unusable</title>"),
            std::string::npos);
  table.clear();
  EXPECT_NE(table.svg().find("<title>Ground parameters: 0 entries</title>"), std::string::npos);
}

}  // namespace
}  // namespace pelm::web
