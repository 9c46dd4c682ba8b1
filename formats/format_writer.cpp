/*
 * Matches the name exactly, case included, and hands the caller a new writer of its own on each
 * call; null has to be checked before use.
 */
#include "formats/format_writer.hpp"

#include "formats/csv_writer.hpp"
#include "formats/json_writer.hpp"
#include "formats/nec_writer.hpp"
#include "formats/svg_writer.hpp"

namespace pelm::formats {

std::unique_ptr<FormatWriter> makeFormatWriter(std::string_view name) {
  if (name == "csv") return makeCsvWriter();
  if (name == "json") return makeJsonWriter();
  if (name == "nec") return makeNecWriter();
  if (name == "svg") return makeSvgWriter();
  return nullptr;
}

}  // namespace pelm::formats
