#include "formats/json_writer.hpp"

#include <cmath>

#include "formats/value_text.hpp"

namespace pelm::formats {
namespace {

void appendJsonValue(std::string& out, float value) {
  if (std::isfinite(value)) {
    appendValue(out, value);
  } else {
    out += "null";
  }
}

class JsonWriter : public FormatWriter {
 public:
  void begin(std::string&) override {}

  void entry(const EntryResult& result, std::string& out, std::string&) override {
    out += "{\"perm\":";
    appendJsonValue(out, result.entry.perm);
    out += ",\"cond_mS_per_m\":";
    appendJsonValue(out, result.entry.cond);
    out += ",\"freq_MHz\":";
    appendJsonValue(out, result.entry.freq);
    if (result.usable) {
      out += ",\"usable\":true,\"loss_ratio\":";
      appendJsonValue(out, result.lossRatio);
      out += ",\"perm_corrected\":";
      appendJsonValue(out, result.permCorrected);
      out += ",\"cond_corrected_mS_per_m\":";
      appendJsonValue(out, result.condCorrected);
      out += "}\n";
    } else {
      out +=
          ",\"usable\":false,\"loss_ratio\":null,\"perm_corrected\":null,"
          "\"cond_corrected_mS_per_m\":null}\n";
    }
  }

  void end(std::string&) override {}
};

}  // namespace

std::unique_ptr<FormatWriter> makeJsonWriter() { return std::make_unique<JsonWriter>(); }

}  // namespace pelm::formats
