// Standard error held while the calculator's screen is on the terminal that
// standard error shows. Messages meant for the user ("pelm: cannot open
// 'nope.txt': No such file or directory") would otherwise be written among
// the screen's cells and wiped by its next update, or by the clearing at
// start. While held, descriptor 2 is an anonymous file; giving it back
// writes what it gathered to the terminal, after the terminal has been
// given back, so the lines stand below the calculator's last rows and stay
// in the scrollback.
//
//   holdStandardError(1);    // fd 2 is the terminal on fd 1: held
//   std::fputs("pelm: cannot open 'nope.txt': ...\n", stderr);  // kept
//   releaseStandardError();  // the line reaches the terminal now
//
// Every writer of descriptor 2 is covered: the program's own lines, the
// thread that reads the named files, and the C library's and a sanitizer's
// reports on a crash. Standard error that is a file, a pipe or another
// terminal is never held.
#pragma once

namespace pelm::platform {

// Holds descriptor 2 when it is the same terminal as screenFd; true when it
// is held (also when it was already). False, and nothing held, when it is
// something else or the anonymous file cannot be made.
bool holdStandardError(int screenFd);
// Descriptor 2 back to the terminal, then what was written to it meanwhile,
// in order. Nothing when it is not held. Async-signal-safe: it runs in the
// crash handlers too.
void releaseStandardError();
bool standardErrorHeld();

}  // namespace pelm::platform
