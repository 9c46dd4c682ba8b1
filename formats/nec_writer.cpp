/*
 * Turns each entry into either a card in the output or a line in the diagnostics, never both, and
 * keeps nothing between entries.
 */
#include "formats/nec_writer.hpp"

#include <cmath>

#include "formats/value_text.hpp"

namespace pelm::formats {
namespace {

// NEC takes the conductivity in S/m (mhos per metre).
constexpr int kMilliToUnit = -3;

constexpr std::size_t kCardLimit = 16 + 2 * numbers::kShortestTextRoom;
// A reason shares the 128 characters with the fixed text and up to 20 digits of entry number; the
// two reasons in use take 31 each.
constexpr std::size_t kLineLimit = 128 + 3 * numbers::kShortestTextRoom;

template <std::size_t N>
void appendSkipped(const EntryResult& result, const char (&reason)[N], std::string& diagnostics) {
  char line[kLineLimit];
  char* at = putText(line, "pelm: entry ");
  at = putCount(at, result.number);
  at = putText(at, " (");
  at = putValue(at, result.entry.perm);
  at = putText(at, " ");
  at = putValue(at, result.entry.cond);
  at = putText(at, " ");
  at = putValue(at, result.entry.freq);
  at = putText(at, ") gives no ground card: ");
  at = putText(at, reason);
  at = putText(at, "\n");
  diagnostics.append(line, at);
}

class NecWriter : public FormatWriter {
 public:
  void begin(std::string&) override {}

  void entry(const EntryResult& result, std::string& out, std::string& diagnostics) override {
    // This test has to come first: an unusable entry's corrected values are still 0, which is
    // finite, so the next test would let it through as a card of zeros.
    if (!result.usable) {
      appendSkipped(result, "it needs three positive numbers", diagnostics);
      return;
    }
    if (!std::isfinite(result.permCorrected) || !std::isfinite(result.condCorrected)) {
      appendSkipped(result, "a corrected value is not finite", diagnostics);
      return;
    }
    char card[kCardLimit];
    char* at = putText(card, "GN 2 0 0 0 ");
    at = putValue(at, result.permCorrected);
    at = putText(at, " ");
    // The shift moves the decimal point of the shortest text, so 3.6791627 becomes 0.0036791627
    // with the same digits; multiplying the float by 0.001 could round to others.
    at = putDecimal(at,
                    numbers::scaled(numbers::shortestDecimal(result.condCorrected), kMilliToUnit));
    at = putText(at, "\n");
    out.append(card, at);
  }

  void end(std::string&) override {}
};

}  // namespace

std::unique_ptr<FormatWriter> makeNecWriter() { return std::make_unique<NecWriter>(); }

}  // namespace pelm::formats
