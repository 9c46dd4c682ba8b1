#include "formats/plot_geometry.hpp"

#include "formats/plot_log.hpp"

namespace pelm::formats {
namespace {

// The picture's frame, in viewBox units: room above the panels for the title
// and the legend, on the left for the value labels and the axis titles, and
// below for the frequency labels and title.
constexpr double kWidth = 800;
constexpr double kHeight = 660;
constexpr double kPanelLeft = 84;
constexpr double kPanelRight = 776;
constexpr PlotRect kPermittivityPanel{kPanelLeft, 76, kPanelRight, 324};
constexpr PlotRect kConductivityPanel{kPanelLeft, 354, kPanelRight, 602};
// The axes' ends lie this far inside the frames, so that a mark on the
// lowest or highest decade is not cut by the frame.
constexpr double kInset = 8;

bool positiveFinite(float value) { return value > 0 && value - value == 0; }

// The least and greatest of the values seen so far.
struct Extent {
  double least = 0;
  double greatest = 0;
  bool seen = false;
  void add(float value) {
    if (!seen || value < least) least = value;
    if (!seen || value > greatest) greatest = value;
    seen = true;
  }
  DecadeSpan decades() const { return seen ? decadesCovering(least, greatest) : DecadeSpan{}; }
};

LogAxis horizontal(DecadeSpan span, const PlotRect& panel) {
  return {span.low, span.high, panel.left + kInset, panel.right - kInset};
}

LogAxis vertical(DecadeSpan span, const PlotRect& panel) {
  return {span.low, span.high, panel.bottom - kInset, panel.top + kInset};
}

}  // namespace

double pixelOfLog(const LogAxis& axis, double logarithm) {
  const double fraction = (logarithm - axis.lowDecade) / (axis.highDecade - axis.lowDecade);
  return axis.start + fraction * (axis.end - axis.start);
}

double pixelOf(const LogAxis& axis, double value) { return pixelOfLog(axis, decimalLog(value)); }

double valueAt(const LogAxis& axis, double pixel) {
  const double fraction = (pixel - axis.start) / (axis.end - axis.start);
  return decimalPower(axis.lowDecade + fraction * (axis.highDecade - axis.lowDecade));
}

double decadeLength(const LogAxis& axis) {
  const double length = (axis.end - axis.start) / (axis.highDecade - axis.lowDecade);
  return length < 0 ? -length : length;
}

int labelStep(const LogAxis& axis, double spacing) {
  const double length = decadeLength(axis);
  int step = 1;
  while (step * length < spacing && step < axis.highDecade - axis.lowDecade) ++step;
  return step;
}

DecadeSpan decadesCovering(double least, double greatest) {
  DecadeSpan span{decadeOf(least), decadeOf(greatest)};
  if (greatest > powerOfTen(span.high)) ++span.high;
  if (span.high == span.low) ++span.high;
  return span;
}

bool isDrawn(const EntryResult& result) {
  return result.usable && positiveFinite(result.entry.perm) && positiveFinite(result.entry.cond) &&
         positiveFinite(result.entry.freq) && positiveFinite(result.permCorrected) &&
         positiveFinite(result.condCorrected);
}

PlotLayout layOutPlot(std::span<const EntryResult> results) {
  Extent frequency;
  Extent permittivity;
  Extent conductivity;
  for (const EntryResult& result : results) {
    if (!isDrawn(result)) continue;
    frequency.add(result.entry.freq);
    permittivity.add(result.entry.perm);
    permittivity.add(result.permCorrected);
    conductivity.add(result.entry.cond);
    conductivity.add(result.condCorrected);
  }
  PlotLayout layout;
  layout.width = kWidth;
  layout.height = kHeight;
  layout.permittivityPanel = kPermittivityPanel;
  layout.conductivityPanel = kConductivityPanel;
  layout.frequency = horizontal(frequency.decades(), kPermittivityPanel);
  layout.permittivity = vertical(permittivity.decades(), kPermittivityPanel);
  layout.conductivity = vertical(conductivity.decades(), kConductivityPanel);
  return layout;
}

}  // namespace pelm::formats
