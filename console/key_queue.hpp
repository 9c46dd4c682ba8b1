// Keys: console input events drained into a 512-slot ring of KeyCodes.
//   -1 no key; 0..255 a character; E*256+255 an extended key (F1 0x3BFF,
//   Left 0x4BFF, Delete 0x53FF); closeKey 0x6BFF.
// Key strings: "" for no key, one byte for a character, {255, E} for an
// extended key. Nothing here waits: every operation drains what the console
// holds, as far as the ring has room, and answers from the ring; events that
// don't fit stay in the console's input queue until keys are taken, so no
// key is lost to a paste longer than the ring. pushKey itself keeps the
// overwrite rule (a full ring drops its oldest code), for the closeKey that
// the control handler stores. Store, take and look hold one lock, since
// the control handler stores closeKey from another thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.hpp"

namespace pelm::console {

using KeyCode = std::int32_t;
constexpr KeyCode kNoKey = -1;
constexpr KeyCode kCloseKey = 0x6BFF;
constexpr int kKeyRingSlots = 512;

void resetKeyQueue();  // tests: empty ring, no pending Alt number, handler flag clear

void pumpConsoleInput();
KeyCode readKeyCode();
KeyCode peekKeyCode();
bool keyAvailable();
std::string readKeyString();
std::string keyStringFromCode(KeyCode code);
void pushKey(KeyCode code);
KeyCode lookupKeyCode(const platform::KeyEventRecord& event);
void translateKeyEvent(const platform::KeyEventRecord& event);
platform::Bool closeKeyHandler(std::uint32_t ctrlType);
void removeControlHandler();

}  // namespace pelm::console
