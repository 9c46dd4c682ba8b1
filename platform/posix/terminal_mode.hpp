// The terminal's line discipline while pelm runs, and giving it back.
//
// Keys mode (standard input is the terminal): no echo, no line editing, no
// CR/NL translation, no flow control, no output post-processing, bytes
// delivered one at a time; ISIG stays on, so Ctrl+C, Ctrl+\ and Ctrl+Z
// still reach the process as signals. Quiet mode (only standard output is
// the terminal): echo off, so keys typed at the terminal don't scribble on
// the calculator's screen.
//
// Giving the terminal back writes a restore text (colours reset, cursor
// shown, cursor below the drawn rows; set by the renderer) and then the
// saved modes, discarding unread input so that keys meant for pelm never
// reach the shell. It runs on every way out and may run in a signal
// handler: everything it touches is fixed storage, and it uses only write()
// and tcsetattr(). One terminal per process.
//
//   enterTerminalMode(0, TerminalMode::Keys);   // raw keys on fd 0
//   setRestoreText(1, "\e[0m\e[?25h\e[19;1H\r\n", n);
//   leaveTerminalMode();                        // at exit: text, then modes
#pragma once

#include <cstddef>

namespace pelm::platform {

enum class TerminalMode { Keys, Quiet };

struct TerminalSize {
  int columns = 80;
  int rows = 24;
};

// Saves fd's modes and sets `mode`; false when fd is not a terminal.
bool enterTerminalMode(int fd, TerminalMode mode);
// Sets the mode again after the process was stopped and continued. With
// `saveAgain` the terminal's current modes become the ones restored at the
// end (after a suspension in which the user may have changed them).
bool reenterTerminalMode(bool saveAgain);
// Writes the restore text and restores the saved modes; does nothing when
// the terminal is not in pelm's mode. From the background it only forgets
// them: the terminal then belongs to the foreground job, and touching it
// would stop pelm with SIGTTOU. Either way it then gives standard error
// back with what it held (held_messages.hpp). Async-signal-safe.
void leaveTerminalMode();
bool terminalModeActive();
// Whether this process may change the terminal's modes and draw on it
// without being stopped: its process group is the terminal's foreground
// group, or fd is not its controlling terminal. A job in the background
// (suspended with Ctrl+Z, or continued with bg or by kill) is not.
// Async-signal-safe.
bool inForeground(int fd);

// The text written to `fd` before the modes are restored (at most 63 bytes).
void setRestoreText(int fd, const char* text, std::size_t length);

// TIOCGWINSZ on fd; 80 x 24 when the terminal doesn't say.
TerminalSize terminalSize(int fd);

// Tests: forget the saved modes without restoring them.
void resetTerminalMode();

}  // namespace pelm::platform
