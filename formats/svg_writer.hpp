// The entries as a picture: a standalone SVG 1.1 document with two panels
// over one logarithmic frequency axis (MHz), relative permittivity above and
// conductivity (mS/m) below, each on a logarithmic axis with labelled
// decades (formats/plot_geometry.hpp). Each drawn entry shows its published
// value as a hollow circle and its corrected value as a filled one, joined
// by a line; entries whose loss ratio is 1 or more in a second colour, which
// the legend names. The title line counts the entries and those left out:
// unusable ones, and usable ones with a value of 0 or infinity, which no
// logarithmic axis holds.
//
// The same entries give the same bytes everywhere: no clock, no locale, no
// random ids; coordinates from formats/plot_log.hpp, written to
// hundredths by formats/plot_text.hpp. The picture has an opaque light
// background and generic fonts, and scales to any width (a viewBox and
// width="100%").
//
// The marks are in groups a reader can find by id, each in input order of
// the drawn entries: "permittivity-published", "permittivity-corrected",
// "conductivity-published", "conductivity-corrected" hold one circle each
// per entry (cx, cy), and "permittivity-joins", "conductivity-joins" one
// line each.
//   writeSvgPlot({}, out)  -> a valid document: the title "Ground parameters:
//                             0 entries" and two empty panels from 1 to 10
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "formats/entry_result.hpp"
#include "formats/format_writer.hpp"

namespace pelm::formats {

// The marks' colours: loss ratio below 1, and 1 or more.
inline constexpr std::string_view kLowLossColour = "#1f5fbf";
inline constexpr std::string_view kHighLossColour = "#d9480f";
// The background behind everything.
inline constexpr std::string_view kBackgroundColour = "#ffffff";

// The whole document for `results`, appended to `out`.
void writeSvgPlot(std::span<const EntryResult> results, std::string& out);

// The format writer "svg": keeps every entry and writes the document at the
// end, since the title counts them and the axes span them.
std::unique_ptr<FormatWriter> makeSvgWriter();

}  // namespace pelm::formats
