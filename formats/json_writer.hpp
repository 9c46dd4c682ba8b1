// JSON Lines: one JSON object per entry, each on a line of its own ending in
// LF, the keys always in this order:
//   {"perm":15,"cond_mS_per_m":5,"freq_MHz":10,"usable":true,"loss_ratio":0.59917015,"perm_corrected":11.037488,"cond_corrected_mS_per_m":3.6791627}
//   {"perm":0,"cond_mS_per_m":1,"freq_MHz":1,"usable":false,"loss_ratio":null,"perm_corrected":null,"cond_corrected_mS_per_m":null}
// "usable" is false for an entry with a zero, negative or missing number,
// and its last three values are null. JSON has no infinity or NaN: such a
// value, read or computed, is null. Every other value is its shortest
// text, a JSON number. Nothing comes before the first entry or after the
// last.
#pragma once

#include <memory>

#include "formats/format_writer.hpp"

namespace pelm::formats {

std::unique_ptr<FormatWriter> makeJsonWriter();

}  // namespace pelm::formats
