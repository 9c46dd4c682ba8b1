// NEC ground cards: one GN card per usable entry, in the free-field form
// that NEC-2's readers take (fields separated by blanks, LF after each
// card):
//   GN 2 0 0 0 EPSE SIG
// IPERF 2 (the Sommerfeld-Norton ground), no radial screen, EPSE the
// corrected relative permittivity and SIG the corrected conductivity in
// S/m: the mS/m text with its decimal point moved three places, so the
// card holds exactly the value the other formats give in mS/m.
//   15 5 10 -> "GN 2 0 0 0 11.037488 0.0036791627\n"
// An entry that gives no card (a zero, negative or missing number, or a
// corrected value that is not finite) gets one line for the user instead,
// naming its number in the input and its three numbers as read:
//   "pelm: entry 3 (0 1 1) gives no ground card: it needs three positive numbers\n"
//   "pelm: entry 4 (inf 5 10) gives no ground card: a corrected value is not finite\n"
#pragma once

#include <memory>

#include "formats/format_writer.hpp"

namespace pelm::formats {

std::unique_ptr<FormatWriter> makeNecWriter();

}  // namespace pelm::formats
