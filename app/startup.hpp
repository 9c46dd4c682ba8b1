// Process start: the x87 control word (64-bit significand, round to nearest),
// the character-type locale set to the user's default, the exit-time
// clean-up, then the entry loop. The command line is read before, by
// main (app/command_line.hpp).
#pragma once

namespace pelm::app {

// Sets the floating-point unit to a 64-bit significand and round-to-nearest
// on x86 targets; elsewhere nothing.
void setExtendedPrecision();
// Returns the x87 control word (0 where there is none).
unsigned readFpuControlWord();

// Runs the program on the installed platform; returns the exit status.
int run();

}  // namespace pelm::app
