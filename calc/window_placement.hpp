// The console window as the program's own: at start-up the settings file
// "pelm.ini" is opened as file 1 and its first four bytes read as the packed
// position ((top & 0xFFFF) << 16 | (left & 0xFFFF), little-endian; zero or
// negative gives the default 0x01600350, left 848, top 352); the window gets
// the title " ", loses quick-edit, the maximize box and the size commands,
// and goes to that position. On any control event the handler packs the
// window's current position into the first four bytes of the file, closes
// it and returns FALSE so the next handler runs. The save happens once: a
// handler running for a later or overlapping event waits for it, saves
// nothing and returns FALSE.
#pragma once

#include <cstdint>

#include "platform/platform.hpp"

namespace pelm::calc {

constexpr std::int32_t kDefaultPackedPosition = 0x01600350;

// A window position as the settings file holds it, and back: each
// coordinate in 16 bits, read back with its sign.
//   packPosition(848, 352)              -> 0x01600350
//   packPosition(-8, 20)                -> 0x0014FFF8
//   unpackPosition(0x0014FFF8, l, t)    -> l = -8, t = 20
std::int32_t packPosition(std::int32_t left, std::int32_t top);
void unpackPosition(std::int32_t packed, std::int32_t& left, std::int32_t& top);

// Start-up, as above: opens file 1, reads the position, sets up the window
// and registers the control handler that saves the position (when the
// window's rectangle cannot be read, the position start-up placed it at is
// saved again). It also takes one key from the key queue, dropping a key
// typed before the program started. Results the console refuses are
// dropped: the window then stays as it was.
void startPlacement();

void resetWindowPlacement();  // tests

}  // namespace pelm::calc
