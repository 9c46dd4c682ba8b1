#include "formats/nec_writer.hpp"

#include <cmath>

#include "formats/value_text.hpp"

namespace pelm::formats {
namespace {

// NEC takes the conductivity in S/m (mhos per metre).
constexpr int kMilliToUnit = -3;

void appendSkipped(const EntryResult& result, const char* reason, std::string& diagnostics) {
  diagnostics += "pelm: entry ";
  appendCount(diagnostics, result.number);
  diagnostics += " (";
  appendValue(diagnostics, result.entry.perm);
  diagnostics += ' ';
  appendValue(diagnostics, result.entry.cond);
  diagnostics += ' ';
  appendValue(diagnostics, result.entry.freq);
  diagnostics += ") gives no ground card: ";
  diagnostics += reason;
  diagnostics += '\n';
}

class NecWriter : public FormatWriter {
 public:
  void begin(std::string&) override {}

  void entry(const EntryResult& result, std::string& out, std::string& diagnostics) override {
    if (!result.usable) {
      appendSkipped(result, "it needs three positive numbers", diagnostics);
      return;
    }
    if (!std::isfinite(result.permCorrected) || !std::isfinite(result.condCorrected)) {
      appendSkipped(result, "a corrected value is not finite", diagnostics);
      return;
    }
    out += "GN 2 0 0 0 ";
    appendValue(out, result.permCorrected);
    out += ' ';
    appendDecimal(out,
                  numbers::scaled(numbers::shortestDecimal(result.condCorrected), kMilliToUnit));
    out += '\n';
  }

  void end(std::string&) override {}
};

}  // namespace

std::unique_ptr<FormatWriter> makeNecWriter() { return std::make_unique<NecWriter>(); }

}  // namespace pelm::formats
