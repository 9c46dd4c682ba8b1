// One entry as the formats write it: the three numbers as read, and for a
// usable entry the loss ratio and the two corrected values, the very bits
// the calculator shows masked. Pure: the formats and the web page share it.
//   correctEntry(1, {15, 5, 10}) -> usable, x 0.599170148, 11.037488, 3.67916274
//   correctEntry(2, {0, 1, 1})   -> not usable, the three numbers kept
#pragma once

#include <cstdint>

#include "numbers/entry_text.hpp"

namespace pelm::formats {

struct EntryResult {
  std::uint64_t number = 0;  // 1 for the first entry of the input
  numbers::Entry entry;
  bool usable = false;  // all three numbers strictly positive
  float lossRatio = 0;  // the rest only when usable
  float permCorrected = 0;
  float condCorrected = 0;
};

EntryResult correctEntry(std::uint64_t number, const numbers::Entry& entry);

}  // namespace pelm::formats
