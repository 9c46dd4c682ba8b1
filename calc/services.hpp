// The calls the calculator makes, and nothing else: the screen, the entry
// input, the value display, the window placement, and the keys and files the
// placement uses. The calculator's results of type ErrorCode are all dropped.
//
// Besides these, the window placement (window_placement.cpp) calls the
// platform itself, as the console layer offers no window calls: at start-up
// SetConsoleTitleA, GetStdHandle, GetConsoleMode, SetConsoleMode,
// GetConsoleWindow, SetWindowPos, GetSystemMenu, DeleteMenu, GetWindowLongA,
// SetWindowLongA and SetConsoleCtrlHandler; in its control handler
// GetWindowRect. No other part of the calculator calls the platform.
#pragma once

#include "calc/window_placement.hpp"
#include "console/field_reader.hpp"
#include "console/key_queue.hpp"
#include "console/line_editor.hpp"
#include "console/mask_formatter.hpp"
#include "console/output_failure.hpp"
#include "console/screen_geometry.hpp"
#include "console/text_output.hpp"
#include "files/file_table.hpp"

namespace pelm::calc {

// Screen.
using console::kKeepBackground;
using console::moveToColumn;
using console::setColour;
using console::setScreenSize;
using console::writeNewline;
using console::writeText;
using files::kConsoleFile;
using EndAction = console::EndAction;

// Entry input.
using console::endOfRedirectedInput;
using console::finishOutput;
using console::lineInput;
using console::readSingleField;

// Value display.
using console::beginMask;
using console::endMask;
using console::formatSingle;

// Keys and files.
using console::readKeyString;
using files::closeNumberedFile;
using files::openNumberedFile;
using files::readBytesAt;
using files::writeBytesAt;

}  // namespace pelm::calc
