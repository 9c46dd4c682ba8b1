// Where the plot puts things: two panels, one above the other, over one
// logarithmic frequency axis; relative permittivity in the upper panel and
// conductivity in the lower, each on a logarithmic axis. Every axis spans
// whole decades, chosen from the values drawn (the published and the
// corrected ones), at least one. Coordinates are in the picture's own units
// (its viewBox), x to the right and y down the page; the same entries give
// the same coordinates on every machine (formats/plot_log.hpp).
//
//   LogAxis axis{0, 2, 100, 300};   // 1 at x = 100, 100 at x = 300
//   pixelOf(axis, 10)  -> 200        valueAt(axis, 250) -> 31.62...
//   decadesCovering(3, 250) -> 0 to 3    decadesCovering(10, 10) -> 1 to 2
#pragma once

#include <span>

#include "formats/entry_result.hpp"

namespace pelm::formats {

// Decades lowDecade to highDecade (10^low to 10^high) laid from `start` to
// `end`; end < start for an axis that runs up the page.
struct LogAxis {
  int lowDecade = 0;
  int highDecade = 1;
  double start = 0;
  double end = 1;
};

// The coordinate of a positive value, and of a decimal logarithm.
double pixelOf(const LogAxis& axis, double value);
double pixelOfLog(const LogAxis& axis, double logarithm);
// The value at a coordinate: the inverse of pixelOf.
double valueAt(const LogAxis& axis, double pixel);

// Coordinate units per decade, always positive.
double decadeLength(const LogAxis& axis);
// Labels go on every step-th decade (those that are multiples of the step),
// the least step that puts labels at least `spacing` apart.
//   an axis of 10 decades over 100 units, spacing 18 -> 2
int labelStep(const LogAxis& axis, double spacing);

struct DecadeSpan {
  int low = 0;
  int high = 1;
};
// The fewest whole decades from at or below `least` to at or above
// `greatest` (positive, least <= greatest), at least one.
DecadeSpan decadesCovering(double least, double greatest);

// Whether an entry is drawn: usable, and its three numbers and two corrected
// values positive and finite (a corrected value of 0 or infinity has no place
// on a logarithmic axis).
bool isDrawn(const EntryResult& result);

struct PlotRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// The picture: its size, the two panels' frames and the three axes. With no
// entry drawn every axis spans the decade from 1 to 10.
struct PlotLayout {
  double width = 0;
  double height = 0;
  PlotRect permittivityPanel;
  PlotRect conductivityPanel;
  LogAxis frequency;  // across both panels
  LogAxis permittivity;
  LogAxis conductivity;
};

// The layout for the entries drawn among `results`.
PlotLayout layOutPlot(std::span<const EntryResult> results);

}  // namespace pelm::formats
