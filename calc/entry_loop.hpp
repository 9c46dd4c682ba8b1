// The program's main routine: window placement, the 31 x 19 screen, the
// banner and headings, then one entry per line for ever: three numbers read,
// and for a usable entry the two corrected values in colour 10 from column 16.
//
// Redirected input ends the run: when an entry would begin with the stream
// already at its end, the loop pushes out the results and returns 0 instead
// of serving empty entries for ever. Results that cannot be written end the
// process at the first refused write, with one line on standard error
// (console/output_failure.hpp).
#pragma once

namespace pelm::calc {

// Returns only when redirected input is exhausted: the exit status, 0 when
// every result was written.
int runEntryLoop();

}  // namespace pelm::calc
