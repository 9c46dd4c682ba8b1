// The web page's calculation: the results table (web/result_table.hpp)
// behind a few C functions that the page's script calls in the WebAssembly
// module. Texts cross as UTF-8 bytes in the module's memory: the script
// asks for room with pelm_input, writes the bytes there and names their
// count; a call that gives text back returns where it starts, and
// pelm_output_length tells how long it is. Both stay valid until the next
// call.
//
//   room = pelm_input(7); copy "15 5 10" to room; at = pelm_add_line(7);
//   the bytes [at, at + pelm_output_length()) are the new row's text:
//   "1\t15\t5\t10\t1\t0.59917015\t11\t3.7\t11.037488\t3.6791627\n"
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "web/result_table.hpp"

namespace {

pelm::web::ResultTable table;
std::string input;
std::string output;

std::string_view inputText(std::size_t length) { return std::string_view(input).substr(0, length); }

const char* give(std::string text) {
  output = std::move(text);
  return output.data();
}

}  // namespace

extern "C" {

// Room for `length` bytes of input.
char* pelm_input(std::size_t length) {
  input.resize(length);
  return input.data();
}

// The input's first `length` bytes as an entered line: a new row, whose
// text is given back.
const char* pelm_add_line(std::size_t length) {
  table.addLine(inputText(length));
  return give(table.rowsText(table.size() - 1));
}

// The input's first `length` bytes read as a stream of entries replace the
// rows; every row's text is given back.
const char* pelm_replace_with_stream(std::size_t length) {
  table.replaceWithStream(inputText(length));
  return give(table.rowsText(0));
}

void pelm_clear() { table.clear(); }

// The rows as `pelm --format=csv` writes them.
const char* pelm_csv() { return give(table.csv()); }

// The rows' plot as `pelm --format=svg` writes it.
const char* pelm_svg() { return give(table.svg()); }

std::size_t pelm_output_length() { return output.size(); }

}  // extern "C"
