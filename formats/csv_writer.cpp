#include "formats/csv_writer.hpp"

#include "formats/value_text.hpp"

namespace pelm::formats {
namespace {

class CsvWriter : public FormatWriter {
 public:
  void begin(std::string& out) override {
    out += "perm,cond_mS_per_m,freq_MHz,loss_ratio,perm_corrected,cond_corrected_mS_per_m\r\n";
  }

  void entry(const EntryResult& result, std::string& out, std::string&) override {
    appendValue(out, result.entry.perm);
    out += ',';
    appendValue(out, result.entry.cond);
    out += ',';
    appendValue(out, result.entry.freq);
    out += ',';
    if (result.usable) {
      appendValue(out, result.lossRatio);
      out += ',';
      appendValue(out, result.permCorrected);
      out += ',';
      appendValue(out, result.condCorrected);
    } else {
      out += ",,";
    }
    out += "\r\n";
  }

  void end(std::string&) override {}
};

}  // namespace

std::unique_ptr<FormatWriter> makeCsvWriter() { return std::make_unique<CsvWriter>(); }

}  // namespace pelm::formats
