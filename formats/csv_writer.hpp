// CSV (RFC 4180): UTF-8 without a byte order mark, CR LF after every row,
// a header row and then one row per entry, no field quoted (no value holds
// a comma, a quote or a line end). A spreadsheet opens it as it stands.
//   perm,cond_mS_per_m,freq_MHz,loss_ratio,perm_corrected,cond_corrected_mS_per_m
//   15,5,10,0.59917015,11.037488,3.6791627
//   0,1,1,,,
// An entry with a zero, negative or missing number keeps its row: the
// numbers as read, the last three cells empty. Values that are not finite
// are "inf", "-inf" and "nan"; every value is its shortest text.
#pragma once

#include <memory>

#include "formats/format_writer.hpp"

namespace pelm::formats {

std::unique_ptr<FormatWriter> makeCsvWriter();

}  // namespace pelm::formats
