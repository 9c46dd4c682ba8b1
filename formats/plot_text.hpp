// The numbers the plot writes into its SVG text, made from integers alone:
// no library formatting, so no locale and no platform changes a byte.
//   appendCoordinate(out, 123.456)  appends "123.46"
//   appendCoordinate(out, 200)      appends "200"
//   appendCoordinate(out, -0.004)   appends "0"
//   appendCount(out, 1200)          appends "1200"
//   decadeLabel(-2) -> "0.01"   decadeLabel(3) -> "1000"   decadeLabel(-9) -> "1e-9"
#pragma once

#include <cstdint>
#include <string>

namespace pelm::formats {

// `value` rounded to hundredths, half away from zero, without trailing zeros
// or a trailing point; magnitudes are held to 10^12 (far beyond any picture)
// and a NaN is written as 0.
void appendCoordinate(std::string& out, double value);

// The decimal digits of `count`.
void appendCount(std::string& out, std::uint64_t count);

// The label of the decade 10^k: plain from 0.00001 to 1000000 (k from -5 to
// 6), "1e<k>" beyond, where plain text would crowd the axis.
//   decadeLabel(0) -> "1"   decadeLabel(-5) -> "0.00001"   decadeLabel(7) -> "1e7"
std::string decadeLabel(int k);

}  // namespace pelm::formats
