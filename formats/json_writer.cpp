/*
 * Writes each entry as a complete line from a stack buffer, with no separator or state carried
 * between entries, so the output still parses when cut at a line end.
 */
#include "formats/json_writer.hpp"

#include <cmath>

#include "formats/value_text.hpp"

namespace pelm::formats {
namespace {

// The keys and punctuation of a usable entry's line, and six values.
constexpr std::size_t kLineLimit = 160 + 6 * numbers::kShortestTextRoom;

// Usable entries need this too: an infinite perm counts as positive, so null can stand beside
// "usable":true.
char* putJsonValue(char* at, float value) {
  return std::isfinite(value) ? putValue(at, value) : putText(at, "null");
}

class JsonWriter : public FormatWriter {
 public:
  void begin(std::string&) override {}

  void entry(const EntryResult& result, std::string& out, std::string&) override {
    char line[kLineLimit];
    char* at = putText(line, "{\"perm\":");
    at = putJsonValue(at, result.entry.perm);
    at = putText(at, ",\"cond_mS_per_m\":");
    at = putJsonValue(at, result.entry.cond);
    at = putText(at, ",\"freq_MHz\":");
    at = putJsonValue(at, result.entry.freq);
    if (result.usable) {
      at = putText(at, ",\"usable\":true,\"loss_ratio\":");
      at = putJsonValue(at, result.lossRatio);
      at = putText(at, ",\"perm_corrected\":");
      at = putJsonValue(at, result.permCorrected);
      at = putText(at, ",\"cond_corrected_mS_per_m\":");
      at = putJsonValue(at, result.condCorrected);
      at = putText(at, "}\n");
    } else {
      // Repeats the keys of the usable branch, so a key changed there must change here as well.
      // With the text before it this makes 125 fixed characters, against 112 for a usable line.
      at = putText(at,
                   ",\"usable\":false,\"loss_ratio\":null,\"perm_corrected\":null,"
                   "\"cond_corrected_mS_per_m\":null}\n");
    }
    out.append(line, at);
  }

  void end(std::string&) override {}
};

}  // namespace

std::unique_ptr<FormatWriter> makeJsonWriter() { return std::make_unique<JsonWriter>(); }

}  // namespace pelm::formats
