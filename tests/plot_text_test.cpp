// The plot's number texts: tables of values and the texts they give.
#include "formats/plot_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace pelm::formats {
namespace {

// The text starts as "<", which is cut off again, so the function has to append: if it replaced
// the string, 200 would come back as "00" and its row would fail.
std::string coordinate(double value) {
  std::string out = "<";
  appendCoordinate(out, value);
  return out.substr(1);
}

TEST(PlotText, CoordinatesToHundredths) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {123.456, "123.46"},
      {200, "200"},
      {0, "0"},
      {-0.0, "0"},
      {0.1, "0.1"},
      {0.05, "0.05"},
      {7.5, "7.5"},
      {7.999, "8"},
      {0.004, "0"},
      {-0.004, "0"},
      {-0.005, "-0.01"},
      {-1.5, "-1.5"},
      {0.125, "0.13"},  // a tie, away from zero
      {1.005, "1"},     // the double is just below 1.005
      {99.995000000000005, "100"},
      {1234567.891, "1234567.89"},
      {1e300, "1000000000000"},  // held at 10^12
      {-1e300, "-1000000000000"},
      {std::numeric_limits<double>::infinity(), "1000000000000"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(coordinate(c.value), c.text) << c.value;
}

TEST(PlotText, CoordinatesAppendToWhatIsThere) {
  std::string out = "x=\"";
  appendCoordinate(out, 12.3);
  EXPECT_EQ(out, "x=\"12.3");
}

TEST(PlotText, Counts) {
  const struct {
    std::uint64_t count;
    const char* text;
  } cases[] = {
      {0, "0"}, {7, "7"}, {10, "10"}, {1200, "1200"}, {UINT64_MAX, "18446744073709551615"}};
  for (const auto& c : cases) {
    // A new string for each row, since the digits are added to what is there. UINT64_MAX has 20
    // digits, the longest text a 64-bit count can give.
    std::string out;
    appendCount(out, c.count);
    EXPECT_EQ(out, c.text);
  }
}

// Decades from -5 to 6 are written out in full, those tabled beyond them as a power. Both edges
// are here: 6 gives "1000000" but 7 gives "1e7", and -5 gives "0.00001" but -6 gives "1e-6".
TEST(PlotText, DecadeLabels) {
  const struct {
    int k;
    const char* text;
  } cases[] = {
      {0, "1"},     {1, "10"},    {2, "100"},     {3, "1000"},  {6, "1000000"},
      {7, "1e7"},   {39, "1e39"}, {-1, "0.1"},    {-2, "0.01"}, {-5, "0.00001"},
      {-6, "1e-6"}, {-9, "1e-9"}, {-45, "1e-45"},
  };
  for (const auto& c : cases) EXPECT_EQ(decadeLabel(c.k), c.text) << c.k;
}

}  // namespace
}  // namespace pelm::formats
