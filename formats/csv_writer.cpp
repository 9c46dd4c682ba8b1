/*
 * Builds each row in a fixed stack buffer and appends it to the output in one call; the writer
 * keeps nothing between entries, so a row depends only on its own result.
 */
#include "formats/csv_writer.hpp"

#include "formats/value_text.hpp"

namespace pelm::formats {
namespace {

// Six values (the last with its scratch room), five commas, CR LF.
constexpr std::size_t kRowLimit = 6 * numbers::kShortestTextRoom + 7;

class CsvWriter : public FormatWriter {
 public:
  void begin(std::string& out) override {
    out += "perm,cond_mS_per_m,freq_MHz,loss_ratio,perm_corrected,cond_corrected_mS_per_m\r\n";
  }

  void entry(const EntryResult& result, std::string& out, std::string&) override {
    char row[kRowLimit];
    char* at = putValue(row, result.entry.perm);
    at = putText(at, ",");
    at = putValue(at, result.entry.cond);
    at = putText(at, ",");
    at = putValue(at, result.entry.freq);
    if (result.usable) {
      at = putText(at, ",");
      at = putValue(at, result.lossRatio);
      at = putText(at, ",");
      at = putValue(at, result.permCorrected);
      at = putText(at, ",");
      at = putValue(at, result.condCorrected);
    } else {
      // Three commas open the last three cells and leave them empty, so the row still has six: 0,
      // 1 and 1 give "0,1,1,,,".
      at = putText(at, ",,,");
    }
    at = putText(at, "\r\n");
    out.append(row, at);
  }

  void end(std::string&) override {}
};

}  // namespace

std::unique_ptr<FormatWriter> makeCsvWriter() { return std::make_unique<CsvWriter>(); }

}  // namespace pelm::formats
