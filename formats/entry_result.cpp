/*
 * Tests the entry first and computes only when it passes; otherwise the three computed fields keep
 * their zeros, so readers must check usable.
 */
#include "formats/entry_result.hpp"

#include "correction/ground_correction.hpp"

namespace pelm::formats {

EntryResult correctEntry(std::uint64_t number, const numbers::Entry& entry) {
  EntryResult result;
  result.number = number;
  result.entry = entry;
  result.usable = correction::isUsable(entry.perm, entry.cond, entry.freq);
  if (result.usable) {
    result.lossRatio = correction::lossRatio(entry.perm, entry.cond, entry.freq);
    // Both corrections use the one loss ratio, so it has to be computed first.
    result.permCorrected = correction::corrected(entry.perm, result.lossRatio);
    result.condCorrected = correction::corrected(entry.cond, result.lossRatio);
  }
  return result;
}

}  // namespace pelm::formats
