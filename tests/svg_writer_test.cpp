// The SVG plot read back: each mark where its entry's values put it, the
// colours, the title's counts, a well-formed standalone document, and the
// same bytes for the same entries.
#include "formats/svg_writer.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "formats/plot_geometry.hpp"

namespace pelm::formats {
namespace {

// As a field of an entry it makes the result one that is not drawn but still usable, which the
// title counts apart from the unusable ones.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

std::string plotOf(const std::vector<EntryResult>& results) {
  std::string out;
  writeSvgPlot(results, out);
  return out;
}

std::vector<EntryResult> resultsOf(const std::vector<numbers::Entry>& entries) {
  std::vector<EntryResult> results;
  // Numbers run from 1 in list order, because size() is read before the new result is pushed.
  for (const numbers::Entry& entry : entries)
    results.push_back(correctEntry(results.size() + 1, entry));
  return results;
}

// Usable entries with corrections small and large, an unusable one and one
// with an infinite value.
std::vector<EntryResult> fixture() {
  // Eight entries, of which the fourth and the sixth are not drawn. The mapping test asserts the
  // six that remain, so adding or dropping an entry here means changing that count too.
  return resultsOf({{15, 5, 10},
                    {4, 1, 1},
                    {3, 0.1f, 100},
                    {0, 5, 10},
                    {25, 40, 3},
                    {kInfinity, 5, 10},
                    {80, 2, 30},
                    {5, 20, 1.5f}});
}

// The text of the group with this id, from its start tag to its end tag.
std::string groupOf(const std::string& svg, const std::string& id) {
  // The closing quote is part of the search, so "permittivity" cannot match "permittivity-joins".
  // The '>' is left out so that more attributes may follow the id.
  const std::size_t start = svg.find("<g id=\"" + id + "\"");
  // Empty text means the group is absent. A group that is present without marks still gives its
  // tags, and the empty-panel test relies on that difference.
  if (start == std::string::npos) return {};
  // Stops at the first end tag after the start, so it suits groups with no group inside them; 4 is
  // the length of "</g>".
  return svg.substr(start, svg.find("</g>", start) + 4 - start);
}

struct Circle {
  double x, y;
  std::string colour;
};

// Circles come back in document order, which lets a test pair circle i with drawn entry i.
std::vector<Circle> circlesOf(const std::string& text) {
  // The attributes must stand in exactly this order, with fill or stroke straight after r. A
  // circle written otherwise is passed over and shows up as a wrong count in the callers' size
  // assertions.
  static const std::regex circle(
      "<circle cx=\"([-0-9.]+)\" cy=\"([-0-9.]+)\" r=\"[0-9.]+\" (?:fill|stroke)=\"([^\"]+)\"");
  std::vector<Circle> circles;
  for (std::sregex_iterator it(text.begin(), text.end(), circle), end; it != end; ++it) {
    circles.push_back({std::strtod((*it)[1].str().c_str(), nullptr),
                       std::strtod((*it)[2].str().c_str(), nullptr), (*it)[3].str()});
  }
  return circles;
}

struct Line {
  double x1, y1, x2, y2;
};

std::vector<Line> linesOf(const std::string& text) {
  // The pattern ends at y2, so whatever attributes follow do not matter. As with circles, a line
  // with its coordinates in another order is not counted.
  static const std::regex line(
      "<line x1=\"([-0-9.]+)\" y1=\"([-0-9.]+)\" x2=\"([-0-9.]+)\" y2=\"([-0-9.]+)\"");
  std::vector<Line> lines;
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
    // Capture 0 is the whole match, so the four coordinates are captures 1 to 4.
    const auto at = [&](int i) { return std::strtod((*it)[i].str().c_str(), nullptr); };
    lines.push_back({at(1), at(2), at(3), at(4)});
  }
  return lines;
}

// Whether `value` lies between the values at half a unit either side of
// `pixel`, by the axis's inverse.
::testing::AssertionResult withinHalfAPixel(const LogAxis& axis, double pixel, double value) {
  // The tolerance is taken in pixels and then mapped to values, because on a logarithmic axis half
  // a pixel is a ratio, not a fixed difference: it spans more at large values than at small ones.
  const double before = valueAt(axis, pixel - 0.5);
  const double after = valueAt(axis, pixel + 0.5);
  // Values may fall as the pixel coordinate grows, as on an axis that rises up the page where y
  // counts downwards, so the two bounds are put in order first.
  const double least = before < after ? before : after;
  const double greatest = before < after ? after : before;
  // Both ends count as inside. A NaN value fails both comparisons and so is reported as a failure.
  if (least <= value && value <= greatest) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << value << " is not within half a unit of " << pixel << " ("
                                       << least << " to " << greatest << ")";
}

TEST(SvgWriter, MarksMapBackToTheirEntriesWithinHalfAPixel) {
  const std::vector<EntryResult> results = fixture();
  const std::string svg = plotOf(results);
  // Worked out from the same results the plot was given, since the axes depend on the data; a
  // layout of other results would map the pixels to other values.
  const PlotLayout layout = layOutPlot(results);
  std::vector<EntryResult> drawn;
  for (const EntryResult& result : results) {
    if (isDrawn(result)) drawn.push_back(result);
  }
  // Guards against a fixture in which little or nothing is drawn, where the loops below would pass
  // without checking much.
  ASSERT_EQ(drawn.size(), 6u);
  // One row for each panel. The axis is held by reference, so layout must outlive the table; the
  // member pointers pick the published value from the entry and the corrected one from the result.
  const struct {
    const char* id;
    const LogAxis& axis;
    float numbers::Entry::*published;
    float EntryResult::*corrected;
  } panels[] = {
      {"permittivity", layout.permittivity, &numbers::Entry::perm, &EntryResult::permCorrected},
      {"conductivity", layout.conductivity, &numbers::Entry::cond, &EntryResult::condCorrected},
  };
  for (const auto& panel : panels) {
    const std::string id = panel.id;
    const auto published = circlesOf(groupOf(svg, id + "-published"));
    const auto corrected = circlesOf(groupOf(svg, id + "-corrected"));
    const auto joins = linesOf(groupOf(svg, id + "-joins"));
    // These sizes are asserted, not just expected, because the loop below indexes all three lists
    // by the position in drawn.
    ASSERT_EQ(published.size(), drawn.size()) << id;
    ASSERT_EQ(corrected.size(), drawn.size()) << id;
    ASSERT_EQ(joins.size(), drawn.size()) << id;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const EntryResult& result = drawn[i];
      SCOPED_TRACE(id + " entry " + std::to_string(result.number));
      EXPECT_TRUE(withinHalfAPixel(layout.frequency, published[i].x, result.entry.freq));
      EXPECT_TRUE(withinHalfAPixel(layout.frequency, corrected[i].x, result.entry.freq));
      EXPECT_TRUE(withinHalfAPixel(panel.axis, published[i].y, result.entry.*panel.published));
      EXPECT_TRUE(withinHalfAPixel(panel.axis, corrected[i].y, result.*panel.corrected));
      const Line& join = joins[i];
      // Exact equality holds because both numbers are parsed from decimal text: a join has to be
      // written with the same rounding as the centres of the circles it connects.
      EXPECT_EQ(join.x1, published[i].x);
      EXPECT_EQ(join.y1, published[i].y);
      EXPECT_EQ(join.x2, corrected[i].x);
      EXPECT_EQ(join.y2, corrected[i].y);
    }
  }
}

TEST(SvgWriter, LossRatioOfOneOrMoreTakesTheSecondColour) {
  // With equal colours the comparisons below could not tell the two sides of the threshold apart.
  ASSERT_NE(kLowLossColour, kHighLossColour);
  std::vector<EntryResult> results;
  // 0.99999994f is the largest float below 1, so the middle two values pin the threshold from both
  // sides: it still takes the low colour, and 1 itself takes the high one.
  for (const float lossRatio : {0.5f, 0.99999994f, 1.0f, 4.5f}) {
    // Built by hand and not by correctEntry, so that the loss ratio is exactly the one wanted.
    EntryResult result;
    result.number = results.size() + 1;
    result.entry = {10, 5, 10};
    result.usable = true;
    result.lossRatio = lossRatio;
    // Keeps the corrected values positive and finite, so that each mark is drawn: a ratio of 0.5
    // divides by 1.25 and gives 8 and 4, a ratio of 1 divides by 2 and gives 5 and 2.5.
    result.permCorrected = 10 / (lossRatio * lossRatio + 1);
    result.condCorrected = 5 / (lossRatio * lossRatio + 1);
    results.push_back(result);
  }
  const std::string svg = plotOf(results);
  const std::string expected[] = {std::string(kLowLossColour), std::string(kLowLossColour),
                                  std::string(kHighLossColour), std::string(kHighLossColour)};
  for (const char* group : {"permittivity-published", "permittivity-corrected",
                            "conductivity-published", "conductivity-corrected"}) {
    const auto circles = circlesOf(groupOf(svg, group));
    ASSERT_EQ(circles.size(), 4u) << group;
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(circles[i].colour, expected[i]) << group << i;
  }
  // The legend names both colours.
  const std::string legend = groupOf(svg, "legend");
  EXPECT_NE(legend.find(std::string(kHighLossColour)), std::string::npos);
  // The '>' and '<' make this match the whole text of an element, not a part of a longer label.
  EXPECT_NE(legend.find(">loss ratio 1 or more<"), std::string::npos);
  EXPECT_NE(legend.find(std::string(kLowLossColour)), std::string::npos);
  EXPECT_NE(legend.find(">loss ratio below 1<"), std::string::npos);
}

std::string titleOf(const std::string& svg) {
  const std::size_t start = svg.find("<title>") + 7;
  return svg.substr(start, svg.find("</title>") - start);
}

TEST(SvgWriter, TitleCountsTheEntriesAndThoseLeftOut) {
  // The first number is the total, left-out entries included, and a count of zero is not
  // mentioned. In the last case one entry is infinite, one unusable and one drawn, which gives 3,
  // 1 and 1.
  const struct {
    std::vector<numbers::Entry> entries;
    const char* title;
  } cases[] = {
      {{}, "Ground parameters: 0 entries"},
      {{{15, 5, 10}}, "Ground parameters: 1 entry"},
      {{{15, 5, 10}, {4, 1, 1}}, "Ground parameters: 2 entries"},
      {{{0, 5, 10}}, "Ground parameters: 1 entry, 1 left out as unusable"},
      {{{0, 0, 0}, {15, 5, 10}, {1, -1, 1}},
       "Ground parameters: 3 entries, 2 left out as unusable"},
      {{{15, kInfinity, 10}, {0, 1, 1}, {4, 1, 1}},
       "Ground parameters: 3 entries, 1 left out as unusable, 1 left out as 0 or infinite"},
  };
  for (const auto& c : cases) {
    const std::string svg = plotOf(resultsOf(c.entries));
    EXPECT_EQ(titleOf(svg), c.title);
    // The same words written at the top of the picture.
    EXPECT_NE(svg.find(std::string(">") + c.title + "</text>"), std::string::npos) << c.title;
  }
}

TEST(SvgWriter, SameEntriesGiveTheSameBytes) {
  // The fixture is built and plotted afresh each time, so state kept from one plot to the next
  // would show as a difference.
  const std::string first = plotOf(fixture());
  EXPECT_EQ(plotOf(fixture()), first);
  // The streaming way, begin, then each entry, then end, must give the same bytes as writeSvgPlot
  // on the whole list.
  const auto writer = makeSvgWriter();
  std::string out;
  std::string diagnostics;
  writer->begin(out);
  for (const EntryResult& result : fixture()) writer->entry(result, out, diagnostics);
  writer->end(out);
  EXPECT_EQ(out, first);
  // The fixture holds an unusable entry, so this also shows that leaving one out reports nothing
  // here.
  EXPECT_EQ(diagnostics, "");
  std::vector<EntryResult> other = fixture();
  // Only the published frequency changes, from 15 to 11, while the corrected values stay as they
  // were. That is enough to show that the comparison can fail.
  other[0].entry.freq = 11;
  EXPECT_NE(plotOf(other), first);
}

// Whether `text` is an XML declaration and one element in which every tag is
// closed in order, every attribute quoted, and no '&' or '<' is loose.
::testing::AssertionResult wellFormed(std::string_view text) {
  // Captures: 1 the slash of an end tag, 2 the name, 3 the attributes, 4 the slash of a
  // self-closed element. It is stricter than XML: an '&' in a value is refused even as part of an
  // entity, and so are single quotes and comments.
  static const std::regex tag(
      "<(/?)([a-zA-Z][-a-zA-Z0-9]*)((?:\\s+[-a-zA-Z0-9:]+=\"[^\"<&]*\")*)\\s*(/?)>");
  if (text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0) != 0) {
    return ::testing::AssertionFailure() << "no XML declaration";
  }
  // Starts behind the declaration, which the tag pattern would not match.
  std::size_t at = text.find('\n') + 1;
  std::vector<std::string> open;
  int roots = 0;
  while (at < text.size()) {
    const std::size_t next = text.find('<', at);
    const std::string_view between = text.substr(at, next - at);
    // Any '&' in text fails, entities included. Outside the root element only spaces and newlines
    // may stand.
    if (between.find('&') != std::string_view::npos ||
        (open.empty() && between.find_first_not_of(" \n") != std::string_view::npos)) {
      return ::testing::AssertionFailure() << "loose text at " << at;
    }
    // Comes after the check above, so that text behind the last tag is examined too.
    if (next == std::string_view::npos) break;
    std::match_results<std::string_view::const_iterator> match;
    // match_continuous ties the match to this '<'. Without it the search would skip a malformed
    // tag and find a later good one.
    if (!std::regex_search(text.begin() + static_cast<std::ptrdiff_t>(next), text.end(), match, tag,
                           std::regex_constants::match_continuous)) {
      return ::testing::AssertionFailure() << "malformed tag at " << next;
    }
    const std::string name = match[2].str();
    if (match[1].length() != 0) {
      // An end tag must name the innermost open element: in "<svg><g></svg>" the g is still on top
      // when </svg> arrives, so it fails.
      if (open.empty() || open.back() != name) {
        return ::testing::AssertionFailure() << "</" << name << "> closes nothing at " << next;
      }
      open.pop_back();
    } else {
      // An element that starts while nothing is open is a root. It is counted before the push, and
      // a self-closed one counts although it is never pushed.
      if (open.empty()) ++roots;
      if (match[4].length() == 0) open.push_back(name);
    }
    at = next + static_cast<std::size_t>(match.length(0));
  }
  if (!open.empty()) return ::testing::AssertionFailure() << "<" << open.back() << "> not closed";
  // Catches a document with no element at all as well as one with several.
  if (roots != 1) return ::testing::AssertionFailure() << roots << " root elements";
  return ::testing::AssertionSuccess();
}

TEST(SvgWriter, DocumentsAreWellFormed) {
  EXPECT_TRUE(wellFormed(plotOf(fixture())));
  EXPECT_TRUE(wellFormed(plotOf({})));
  // The check itself catches what it is for.
  EXPECT_FALSE(wellFormed("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg><g></svg>\n"));
  EXPECT_FALSE(wellFormed("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg a=b/>\n"));
  EXPECT_FALSE(wellFormed("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg>&</svg>\n"));
}

TEST(SvgWriter, EmptyAndAllUnusableInputsGiveEmptyPanels) {
  // No entries at all, and two whose first field of 0 makes them unusable: either way there is
  // nothing to draw.
  for (const auto& entries :
       {std::vector<numbers::Entry>{}, std::vector<numbers::Entry>{{0, 0, 0}, {0, 5, 10}}}) {
    const std::string svg = plotOf(resultsOf(entries));
    for (const char* group :
         {"permittivity-published", "permittivity-corrected", "permittivity-joins",
          "conductivity-published", "conductivity-corrected", "conductivity-joins"}) {
      const std::string text = groupOf(svg, group);
      // The group itself must still be written; without this check an absent group would pass the
      // two searches below.
      EXPECT_NE(text, "") << group;
      EXPECT_EQ(text.find("<circle"), std::string::npos) << group;
      EXPECT_EQ(text.find("<line"), std::string::npos) << group;
    }
    // Each axis labels its one decade, 1 to 10.
    for (const char* panel : {"permittivity", "conductivity"}) {
      const std::size_t start = svg.find(std::string("<g id=\"") + panel + "\">");
      const std::string text = svg.substr(start, svg.find(std::string("<g id=\"") + panel + "-"));
      EXPECT_NE(text.find(">1</text>"), std::string::npos) << panel;
      EXPECT_NE(text.find(">10</text>"), std::string::npos) << panel;
    }
  }
}

TEST(SvgWriter, StandalonePictureThatScalesOnItsOwnBackground) {
  const std::string svg = plotOf(fixture());
  const std::string root = svg.substr(svg.find("<svg"), svg.find('>', svg.find("<svg")));
  EXPECT_NE(root.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  EXPECT_NE(root.find("version=\"1.1\""), std::string::npos);
  EXPECT_NE(root.find("viewBox=\"0 0 800 660\""), std::string::npos);
  EXPECT_NE(root.find("width=\"100%\""), std::string::npos);
  // Without a fixed height the picture can follow its width in the proportions of the viewBox.
  EXPECT_EQ(root.find("height="), std::string::npos);
  EXPECT_NE(root.find("font-family=\"sans-serif\""), std::string::npos);
  // The first thing drawn is an opaque background over the whole picture.
  const std::size_t background = svg.find("<rect");
  // Requires the first rect in the document to be exactly this one. Were there no rect at all,
  // both searches would give npos and agree, and the next check would fail instead.
  EXPECT_EQ(svg.find("<rect width=\"800\" height=\"660\" fill=\"" + std::string(kBackgroundColour) +
                     "\"/>"),
            background);
  // SVG paints in document order, so a background placed after any text would cover it.
  EXPECT_LT(background, svg.find("<text"));
  // The font is named once, on the root, and the texts inherit it; a second mention anywhere
  // fails.
  EXPECT_EQ(svg.find("font-family", svg.find("font-family") + 1), std::string::npos);
}

}  // namespace
}  // namespace pelm::formats
