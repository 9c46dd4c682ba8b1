// The plot's geometry: axes and their inverse, the decades chosen from the
// data, which entries are drawn, and the layout of the picture.
#include "formats/plot_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "formats/plot_log.hpp"

namespace pelm::formats {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The axis gives each decade 100 pixels, so 10 lies at 200, and pixel 250 is 1.5 decades up,
// 10^1.5 = 31.6. Values 3 to 250 reach down to 10^0 and up to 10^3. For 10 alone both bounds would
// be 1, so the upper one moves to 2.
TEST(PlotGeometry, HeaderExamples) {
  const LogAxis axis{0, 2, 100, 300};
  EXPECT_NEAR(pixelOf(axis, 10), 200, 1e-12);
  EXPECT_NEAR(valueAt(axis, 250), 31.622776601683793, 1e-12);
  EXPECT_EQ(decadesCovering(3, 250).low, 0);
  EXPECT_EQ(decadesCovering(3, 250).high, 3);
  EXPECT_EQ(decadesCovering(10, 10).low, 1);
  EXPECT_EQ(decadesCovering(10, 10).high, 2);
}

TEST(PlotGeometry, ValueAtInvertsPixelOfOnAxesBothWays) {
  const LogAxis axes[] = {{-3, 4, 92, 768}, {1, 2, 316, 84}, {-45, 39, 594, 362}};
  for (const LogAxis& axis : axes) {
    EXPECT_NEAR(pixelOf(axis, powerOfTen(axis.lowDecade)), axis.start, 1e-9);
    EXPECT_NEAR(pixelOf(axis, powerOfTen(axis.highDecade)), axis.end, 1e-9);
    // 1/64 is exact in binary, so the sum reaches 1 exactly and the far end of the axis is tested
    // too.
    for (double fraction = 0; fraction <= 1; fraction += 1.0 / 64) {
      const double pixel = axis.start + fraction * (axis.end - axis.start);
      const double value = valueAt(axis, pixel);
      ASSERT_NEAR(pixelOf(axis, value), pixel, 1e-9) << pixel;
      // Checks valueAt on its own, as matching errors in both functions would pass the round trip.
      // The logarithms are compared because the values span up to 84 decades, too many for one
      // absolute tolerance.
      ASSERT_NEAR(std::log10(value), axis.lowDecade + fraction * (axis.highDecade - axis.lowDecade),
                  1e-12);
    }
  }
}

// A greatest value right on a power of ten opens no further decade: 1 to 10 stays at 0 to 1, while
// 10.000001 needs 2. The last case runs from the smallest float to nearly the largest.
TEST(PlotGeometry, DecadesCoverTheValuesWithAtLeastOne) {
  const struct {
    double least, greatest;
    int low, high;
  } cases[] = {
      {1, 1, 0, 1},
      {1, 10, 0, 1},
      {1, 10.000001, 0, 2},
      {0.999999, 10, -1, 1},
      {0.5, 0.5, -1, 0},
      {0.1f, 0.1f, -1, 0},  // 0.1f is just above 1/10
      {0.0471831188f, 15, -2, 2},
      {1.4e-45f, 3.4e38f, -45, 39},
  };
  for (const auto& c : cases) {
    const DecadeSpan span = decadesCovering(c.least, c.greatest);
    EXPECT_EQ(span.low, c.low) << c.least << " to " << c.greatest;
    EXPECT_EQ(span.high, c.high) << c.least << " to " << c.greatest;
  }
}

// The step is the fewest whole decades that take up at least the spacing, whichever way the axis
// runs. With 84 decades on 240 pixels, six take 17.1 and seven take 20, which is just enough for
// 20. It stops at the axis's own span: 3 decades on 10 pixels give 3, though 100 pixels were asked
// for.
TEST(PlotGeometry, LabelStepKeepsLabelsApart) {
  const struct {
    LogAxis axis;
    double spacing;
    int step;
  } cases[] = {
      {{0, 10, 0, 100}, 18, 2},   {{0, 10, 100, 0}, 18, 2}, {{0, 1, 0, 240}, 20, 1},
      {{-45, 39, 0, 240}, 20, 7}, {{0, 10, 0, 100}, 10, 1}, {{0, 3, 0, 10}, 100, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(labelStep(c.axis, c.spacing), c.step);
}

// A logarithmic axis has no place for zero or infinity, so being usable is not enough to be drawn.
TEST(PlotGeometry, DrawnEntriesHavePositiveFiniteValues) {
  const struct {
    numbers::Entry entry;
    bool drawn;
  } cases[] = {
      {{15, 5, 10}, true},
      {{4, 1, 1}, true},
      {{0, 5, 10}, false},               // unusable
      {{15, -5, 10}, false},             // unusable
      {{kInfinity, 5, 10}, false},       // usable, infinite
      {{15, 5, kInfinity}, false},       // usable, infinite
      {{1e-30f, 1e30f, 1e-30f}, false},  // an infinite loss ratio: corrected values 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isDrawn(correctEntry(1, c.entry)), c.drawn)
        << c.entry.perm << ' ' << c.entry.cond << ' ' << c.entry.freq;
  }
}

TEST(PlotGeometry, EmptyPlotSpansOneDecadeOnEachAxis) {
  const PlotLayout layout = layOutPlot({});
  for (const LogAxis& axis : {layout.frequency, layout.permittivity, layout.conductivity}) {
    EXPECT_EQ(axis.lowDecade, 0);
    EXPECT_EQ(axis.highDecade, 1);
  }
}

// Entries 3 and 4 are not drawn, and their extreme values show it: a frequency of 1e9 would
// stretch that axis to decade 9.
TEST(PlotGeometry, AxesSpanTheDrawnEntriesPublishedAndCorrected) {
  // 4 1 1 corrects to 0.188732475 and 0.0471831188.
  std::vector<EntryResult> results{correctEntry(1, {15, 5, 10}), correctEntry(2, {4, 1, 1}),
                                   correctEntry(3, {0, 5000, 1e6f}),
                                   correctEntry(4, {kInfinity, 1e-9f, 1e9f})};
  const PlotLayout layout = layOutPlot(results);
  EXPECT_EQ(layout.frequency.lowDecade, 0);
  EXPECT_EQ(layout.frequency.highDecade, 1);
  // The published 15 sets the top and the corrected 0.1887 the bottom, so both kinds of value
  // count.
  EXPECT_EQ(layout.permittivity.lowDecade, -1);
  EXPECT_EQ(layout.permittivity.highDecade, 2);
  // Here the published 5 and the corrected 0.0472 set the bounds.
  EXPECT_EQ(layout.conductivity.lowDecade, -2);
  EXPECT_EQ(layout.conductivity.highDecade, 1);
}

// The borders count as inside, so an axis may end right on its panel's edge.
bool inside(const PlotRect& rect, double x, double y) {
  return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

TEST(PlotGeometry, PanelsStackInsideThePictureAndHoldTheirAxes) {
  const PlotLayout layout = layOutPlot({});
  const PlotRect& upper = layout.permittivityPanel;
  const PlotRect& lower = layout.conductivityPanel;
  EXPECT_LT(upper.bottom, lower.top);
  EXPECT_EQ(upper.left, lower.left);
  EXPECT_EQ(upper.right, lower.right);
  EXPECT_GT(upper.top, 0);
  EXPECT_LT(lower.bottom, layout.height);
  EXPECT_GT(upper.left, 0);
  EXPECT_LT(upper.right, layout.width);
  // The frequency runs left to right, the values up the page, all inside.
  EXPECT_LT(layout.frequency.start, layout.frequency.end);
  // Pixel rows count downwards, so a rising axis starts at the larger number.
  EXPECT_GT(layout.permittivity.start, layout.permittivity.end);
  EXPECT_GT(layout.conductivity.start, layout.conductivity.end);
  for (const double x : {layout.frequency.start, layout.frequency.end}) {
    for (const double y : {layout.permittivity.start, layout.permittivity.end}) {
      EXPECT_TRUE(inside(upper, x, y)) << x << ' ' << y;
    }
    for (const double y : {layout.conductivity.start, layout.conductivity.end}) {
      EXPECT_TRUE(inside(lower, x, y)) << x << ' ' << y;
    }
  }
}

// Pinned as this build gives them: another machine must give the same bits.
TEST(PlotGeometry, SamePixelsOnEveryMachine) {
  // The comparisons are exact, so they also catch a last-bit change that the tolerances above let
  // through. The hexadecimal literals name each double without rounding, and a failure prints in
  // the same notation.
  const LogAxis across{-1, 2, 92, 768};
  const LogAxis up{-3, 2, 316, 84};
  EXPECT_EQ(pixelOf(across, 15), 0x1.232c465aae775p+9) << std::hexfloat << pixelOf(across, 15);
  // The float 0.3f is widened to double as it is; a plain 0.3 is another number and could give
  // other bits.
  EXPECT_EQ(pixelOf(across, 0.3f), 0x1.8f05cc9a42bd6p+7) << std::hexfloat << pixelOf(across, 0.3f);
  EXPECT_EQ(pixelOf(up, 11.037488f), 0x1.00d25716dcf9fp+7)
      << std::hexfloat << pixelOf(up, 11.037488f);
  EXPECT_EQ(pixelOf(up, 0.0471831188f), 0x1.dcac2f7a1743p+7)
      << std::hexfloat << pixelOf(up, 0.0471831188f);
  EXPECT_EQ(valueAt(up, 200.25), 0x1.3fd320b7c1845p-2) << std::hexfloat << valueAt(up, 200.25);
}

}  // namespace
}  // namespace pelm::formats
