/*
 * Builds the SVG document as one string, appended piece by piece to the caller's buffer. SvgWriter
 * collects entries as they arrive and hands them to writeSvgPlot at the end, which takes the
 * layout from all of them, then writes the header, background, title, legend, both panels and the
 * frequency labels. Later elements paint over earlier ones, so the order of the append calls is
 * also the stacking order. The helpers share no state but that string; several leave a tag open or
 * rely on attributes of the enclosing group, so they must be called in matching order.
 */
#include "formats/svg_writer.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include "formats/plot_geometry.hpp"
#include "formats/plot_log.hpp"
#include "formats/plot_text.hpp"

namespace pelm::formats {
namespace {

constexpr std::string_view kInk = "#222222";
constexpr std::string_view kLegendInk = "#555555";
constexpr std::string_view kFrameColour = "#666666";
constexpr std::string_view kDecadeLineColour = "#c8c8c8";
constexpr std::string_view kMinorLineColour = "#ebebeb";
constexpr double kFilledRadius = 3.5;
constexpr double kHollowRadius = 4.5;
// Labels closer than these would run into each other.
constexpr double kHorizontalLabelSpacing = 64;
constexpr double kVerticalLabelSpacing = 20;
// Lines at 2 to 9 times each power of ten where a decade is this long.
constexpr double kMinorLinesDecade = 90;

void appendNumberAttribute(std::string& out, std::string_view name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  appendCoordinate(out, value);
  out += '"';
}

// The value goes in as given, without escaping, so it must not contain a quote, an ampersand or a
// less-than sign.
void appendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
}

void appendLine(std::string& out, double x1, double y1, double x2, double y2,
                std::string_view stroke = {}) {
  out += "<line";
  appendNumberAttribute(out, "x1", x1);
  appendNumberAttribute(out, "y1", y1);
  appendNumberAttribute(out, "x2", x2);
  appendNumberAttribute(out, "y2", y2);
  // Without a stroke of its own the line inherits the one of its enclosing group, which keeps the
  // many grid lines short.
  if (!stroke.empty()) appendAttribute(out, "stroke", stroke);
  out += "/>\n";
}

// A text at (x, y); `attributes` (each with its leading space) go in as given.
void appendText(std::string& out, double x, double y, std::string_view text,
                std::string_view attributes = {}) {
  out += "<text";
  appendNumberAttribute(out, "x", x);
  appendNumberAttribute(out, "y", y);
  out += attributes;
  out += '>';
  out += text;
  out += "</text>\n";
}

// "<circle cx=.. cy=.. r=..", the rest of the element left to the caller.
void openCircle(std::string& out, double x, double y, bool filled) {
  out += "<circle";
  appendNumberAttribute(out, "cx", x);
  appendNumberAttribute(out, "cy", y);
  appendNumberAttribute(out, "r", filled ? kFilledRadius : kHollowRadius);
}

// A published (hollow) or corrected (filled) mark, with the entry's number
// for a reader that shows titles on hover. A hollow mark's fill and stroke
// width come from its group.
void appendMark(std::string& out, double x, double y, bool filled, std::string_view colour,
                std::uint64_t number) {
  openCircle(out, x, y, filled);
  appendAttribute(out, filled ? "fill" : "stroke", colour);
  out += "><title>entry ";
  appendCount(out, number);
  out += filled ? ", corrected" : ", published";
  out += "</title></circle>\n";
}

// A NaN ratio fails the comparison and so takes the low-loss colour.
std::string_view colourOf(const EntryResult& result) {
  return result.lossRatio >= 1 ? kHighLossColour : kLowLossColour;
}

void appendCountOf(std::string& out, std::uint64_t count, std::string_view one,
                   std::string_view many) {
  appendCount(out, count);
  // Zero takes the plural: "0 entries", "1 entry", "2 entries".
  out += count == 1 ? one : many;
}

// Usability is tested first, so an entry counts under one reason at most. Five entries, one
// unusable and two usable but not drawn, give "Ground parameters: 5 entries, 1 left out as
// unusable, 2 left out as 0 or infinite"; a reason with no entries is left out.
std::string titleOf(std::span<const EntryResult> results) {
  std::uint64_t unusable = 0;
  std::uint64_t offScale = 0;
  for (const EntryResult& result : results) {
    if (!result.usable) {
      ++unusable;
    } else if (!isDrawn(result)) {
      ++offScale;
    }
  }
  std::string title = "Ground parameters: ";
  appendCountOf(title, results.size(), " entry", " entries");
  if (unusable != 0) {
    title += ", ";
    appendCount(title, unusable);
    title += " left out as unusable";
  }
  if (offScale != 0) {
    title += ", ";
    appendCount(title, offScale);
    title += " left out as 0 or infinite";
  }
  return title;
}

// Lines across `panel` at the decades (and, where a decade is long enough,
// at 2 to 9 times each power of ten) of `axis`, which runs along x when
// `alongX`, else along y.
void appendGridLines(std::string& out, const PlotRect& panel, const LogAxis& axis, bool alongX,
                     double labelSpacing) {
  // `at` is a pixel position along the axis; the line runs at right angles to that axis, from one
  // edge of the panel to the other.
  const auto across = [&](double at) {
    if (alongX) {
      appendLine(out, at, panel.top, at, panel.bottom);
    } else {
      appendLine(out, panel.left, at, panel.right, at);
    }
  };
  // The spacing must be the one the axis's labels use, or the lines and the labels would fall on
  // different decades.
  const int step = labelStep(axis, labelSpacing);
  // Minor lines come first so that the darker decade lines paint over them. With a step above 1
  // some decades have no line of their own, and minor lines there would have nothing to be read
  // against.
  if (step == 1 && decadeLength(axis) >= kMinorLinesDecade) {
    out += "<g stroke=\"";
    out += kMinorLineColour;
    out += "\">\n";
    // Stops before highDecade, whose multiples would lie past the end of the axis; the decade loop
    // below includes it, as it is the axis's last line.
    for (int k = axis.lowDecade; k < axis.highDecade; ++k) {
      for (int multiple = 2; multiple <= 9; ++multiple) {
        // Position in decades: 5 times 10^2 is 2 + 0.699 = 2.699, the logarithm of 500.
        across(pixelOfLog(axis, k + decimalLog(multiple)));
      }
    }
    out += "</g>\n";
  }
  out += "<g stroke=\"";
  out += kDecadeLineColour;
  out += "\">\n";
  for (int k = axis.lowDecade; k <= axis.highDecade; ++k) {
    // Picks multiples of the step itself, not offsets from lowDecade: a step of 2 on an axis from
    // -3 to 2 gives -2, 0 and 2. The remainder is 0 for negative multiples too.
    if (k % step == 0) across(pixelOfLog(axis, k));
  }
  out += "</g>\n";
}

// The labels of `axis`'s labelled decades, left of `panel`.
void appendValueLabels(std::string& out, const PlotRect& panel, const LogAxis& axis) {
  out += "<g text-anchor=\"end\">\n";
  const int step = labelStep(axis, kVerticalLabelSpacing);
  for (int k = axis.lowDecade; k <= axis.highDecade; ++k) {
    // A text's y is its baseline, so 4 units down brings the 12-unit digits roughly level with
    // their line.
    if (k % step == 0) appendText(out, panel.left - 6, pixelOfLog(axis, k) + 4, decadeLabel(k));
  }
  out += "</g>\n";
}

// Written once, under the conductivity panel, because both panels share the frequency axis.
void appendFrequencyLabels(std::string& out, const PlotLayout& layout) {
  const PlotRect& panel = layout.conductivityPanel;
  const LogAxis& axis = layout.frequency;
  out += "<g text-anchor=\"middle\">\n";
  const int step = labelStep(axis, kHorizontalLabelSpacing);
  for (int k = axis.lowDecade; k <= axis.highDecade; ++k) {
    if (k % step == 0) appendText(out, pixelOfLog(axis, k), panel.bottom + 17, decadeLabel(k));
  }
  out += "</g>\n";
  appendText(out, (panel.left + panel.right) / 2, panel.bottom + 42, "Frequency (MHz)",
             " text-anchor=\"middle\" font-size=\"13\"");
}

// What one panel shows of each entry.
struct PanelQuantity {
  std::string_view id;     // "permittivity"
  std::string_view title;  // the axis title
  // Pointers to members let the same drawing code read either quantity: the published value from
  // the nested entry, the corrected one from the result itself.
  float numbers::Entry::*published;
  float EntryResult::*corrected;
};

// Draws the entries in three passes, not entry by entry, so that all joining lines lie beneath all
// circles. The hollow circles' opaque fill then hides the line ends inside them, and the filled
// circles come out on top.
void appendMarks(std::string& out, const PlotLayout& layout, const LogAxis& axis,
                 const PanelQuantity& quantity, std::span<const EntryResult> results) {
  // The x positions are the same in all three passes, so they are worked out once, one for each
  // drawn entry.
  std::vector<double> xs;
  for (const EntryResult& result : results) {
    if (isDrawn(result)) xs.push_back(pixelOf(layout.frequency, result.entry.freq));
  }
  const auto group = [&](std::string_view kind, std::string_view attributes, auto&& mark) {
    out += "<g id=\"";
    out += quantity.id;
    out += kind;
    out += '"';
    out += attributes;
    out += ">\n";
    // Counts drawn entries, not all entries: if the second of three is not drawn, the third takes
    // xs[1]. The test must therefore match the one that filled xs.
    std::size_t index = 0;
    for (const EntryResult& result : results) {
      if (isDrawn(result)) mark(result, xs[index++]);
    }
    out += "</g>\n";
  };
  const auto publishedY = [&](const EntryResult& r) {
    return pixelOf(axis, r.entry.*quantity.published);
  };
  const auto correctedY = [&](const EntryResult& r) {
    return pixelOf(axis, r.*quantity.corrected);
  };
  group("-joins", " stroke-width=\"1.5\"", [&](const EntryResult& result, double x) {
    appendLine(out, x, publishedY(result), x, correctedY(result), colourOf(result));
  });
  const std::string hollow =
      " fill=\"" + std::string(kBackgroundColour) + "\" stroke-width=\"1.5\"";
  group("-published", hollow, [&](const EntryResult& result, double x) {
    appendMark(out, x, publishedY(result), false, colourOf(result), result.number);
  });
  group("-corrected", "", [&](const EntryResult& result, double x) {
    appendMark(out, x, correctedY(result), true, colourOf(result), result.number);
  });
}

// The grid goes down first, then the frame, labels and marks, so no grid line crosses a mark. The
// frame has no fill, since a filled rectangle at this point would cover the grid.
void appendPanel(std::string& out, const PlotLayout& layout, const PlotRect& panel,
                 const LogAxis& axis, const PanelQuantity& quantity,
                 std::span<const EntryResult> results) {
  out += "<g id=\"";
  out += quantity.id;
  out += "\">\n";
  appendGridLines(out, panel, layout.frequency, true, kHorizontalLabelSpacing);
  appendGridLines(out, panel, axis, false, kVerticalLabelSpacing);
  out += "<rect";
  appendNumberAttribute(out, "x", panel.left);
  appendNumberAttribute(out, "y", panel.top);
  appendNumberAttribute(out, "width", panel.right - panel.left);
  appendNumberAttribute(out, "height", panel.bottom - panel.top);
  appendAttribute(out, "fill", "none");
  appendAttribute(out, "stroke", kFrameColour);
  out += "/>\n";
  appendValueLabels(out, panel, axis);
  const double middle = (panel.top + panel.bottom) / 2;
  // The turn is about (22, middle), the same point the text is anchored at, so the title rotates
  // in place and reads upwards, centred on the panel's height.
  std::string turn = " text-anchor=\"middle\" font-size=\"13\" transform=\"rotate(-90 22 ";
  appendCoordinate(turn, middle);
  turn += ")\"";
  appendText(out, 22, middle, quantity.title, turn);
  appendMarks(out, layout, axis, quantity, results);
  out += "</g>\n";
}

// A hollow or filled circle as the legend shows it.
void appendLegendCircle(std::string& out, double x, double y, bool filled,
                        std::string_view colour) {
  openCircle(out, x, y, filled);
  // Unlike a panel's mark, a hollow circle here sets its own fill, because the legend's group
  // gives only the stroke width.
  if (filled) {
    appendAttribute(out, "fill", colour);
  } else {
    appendAttribute(out, "fill", kBackgroundColour);
    appendAttribute(out, "stroke", colour);
  }
  out += "/>\n";
}

// The legend, one row under the title: the two kinds of mark, then the two
// colours, each as an entry's published and corrected marks joined.
void appendLegend(std::string& out) {
  constexpr double y = 54;
  out += "<g id=\"legend\" stroke-width=\"1.5\">\n";
  appendLegendCircle(out, 150, y, false, kLegendInk);
  appendText(out, 160, y + 4, "published");
  appendLegendCircle(out, 250, y, true, kLegendInk);
  appendText(out, 260, y + 4, "corrected");
  double x = 360;
  for (const auto& [colour, text] : {std::pair{kLowLossColour, "loss ratio below 1"},
                                     std::pair{kHighLossColour, "loss ratio 1 or more"}}) {
    // The line is drawn before its two circles so that they cover its ends.
    appendLine(out, x, y, x + 16, y, colour);
    appendLegendCircle(out, x, y, false, colour);
    appendLegendCircle(out, x + 16, y, true, colour);
    appendText(out, x + 28, y + 4, text);
    // The samples start at x = 360 and 520, with their texts 28 further right.
    x += 160;
  }
  out += "</g>\n";
}

// Writes nothing until end, leaving the strings passed to begin and entry untouched. Results are
// copied in and not cleared afterwards, so one writer serves one document.
class SvgWriter final : public FormatWriter {
 public:
  void begin(std::string&) override {}
  void entry(const EntryResult& result, std::string&, std::string&) override {
    results_.push_back(result);
  }
  void end(std::string& out) override { writeSvgPlot(results_, out); }

 private:
  std::vector<EntryResult> results_;
};

}  // namespace

void writeSvgPlot(std::span<const EntryResult> results, std::string& out) {
  // Needed before any output, as the header's viewBox already holds the layout's size.
  const PlotLayout layout = layOutPlot(results);
  const std::string title = titleOf(results);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"100%\" viewBox=\"0 0 ";
  appendCoordinate(out, layout.width);
  out += ' ';
  appendCoordinate(out, layout.height);
  out += "\" font-family=\"sans-serif\" font-size=\"12\"";
  appendAttribute(out, "fill", kInk);
  out += ">\n<title>";
  out += title;
  out += "</title>\n<rect";
  appendNumberAttribute(out, "width", layout.width);
  appendNumberAttribute(out, "height", layout.height);
  appendAttribute(out, "fill", kBackgroundColour);
  out += "/>\n";
  // The same string as in the title element, which viewers show as the document's name but do not
  // paint.
  appendText(out, layout.width / 2, 30, title, " text-anchor=\"middle\" font-size=\"16\"");
  appendLegend(out);
  appendPanel(
      out, layout, layout.permittivityPanel, layout.permittivity,
      {"permittivity", "Relative permittivity", &numbers::Entry::perm, &EntryResult::permCorrected},
      results);
  appendPanel(
      out, layout, layout.conductivityPanel, layout.conductivity,
      {"conductivity", "Conductivity (mS/m)", &numbers::Entry::cond, &EntryResult::condCorrected},
      results);
  appendFrequencyLabels(out, layout);
  out += "</svg>\n";
}

std::unique_ptr<FormatWriter> makeSvgWriter() { return std::make_unique<SvgWriter>(); }

}  // namespace pelm::formats
