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
//
//   the user types "7", then Left:
//   peekKeyCode() -> '7'; readKeyCode() -> '7'
//   readKeyString() -> "\xFF\x4B" (Left); readKeyCode() -> kNoKey
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.hpp"

namespace pelm::console {

using KeyCode = std::int32_t;
constexpr KeyCode kNoKey = -1;
constexpr KeyCode kCloseKey = 0x6BFF;
constexpr int kKeyRingSlots = 512;

// The keys the line editor acts on: characters, and the extended codes the
// key table gives the unmodified grey and keypad keys.
constexpr KeyCode kKeyBackspace = 8;
constexpr KeyCode kKeyTab = 9;
constexpr KeyCode kKeyLineFeed = 10;  // Ctrl+Enter
constexpr KeyCode kKeyEnter = 13;
constexpr KeyCode kKeyEscape = 27;
constexpr KeyCode kKeyHome = 0x47FF;
constexpr KeyCode kKeyUp = 0x48FF;
constexpr KeyCode kKeyLeft = 0x4BFF;
constexpr KeyCode kKeyRight = 0x4DFF;
constexpr KeyCode kKeyEnd = 0x4FFF;
constexpr KeyCode kKeyDown = 0x50FF;
constexpr KeyCode kKeyDelete = 0x53FF;

void resetKeyQueue();  // tests: empty ring, no pending Alt number, handler flag clear

// Take the oldest key (readKeyCode), look at it without taking it
// (peekKeyCode), or ask whether there is one (keyAvailable); kNoKey / false
// when the ring and the console are empty. The first call registers
// closeKeyHandler as a console control handler.
KeyCode readKeyCode();
KeyCode peekKeyCode();
bool keyAvailable();
// readKeyCode's key as a key string.
std::string readKeyString();
//   keyStringFromCode('7') -> "7"; keyStringFromCode(0x4BFF) -> "\xFF\x4B";
//   keyStringFromCode(kNoKey) -> ""
std::string keyStringFromCode(KeyCode code);
// Stores code behind the others; a full ring drops its oldest code to make
// room. kNoKey is not stored.
void pushKey(KeyCode code);

// The KeyCode one key event stands for, by the console's keyboard rules:
// the key table by scan code and the Alt, Ctrl or Shift column (the grey
// keys by their own table); a key that reports a character other than its
// own unshifted one (AltGr+7 -> '{') gives that character; kNoKey when the
// key gives nothing (Shift alone, Ctrl+2 with no character). Releases and
// Alt + keypad numbers are not its concern: it looks at one event alone.
//   Left, no modifiers        -> kKeyLeft
//   'a' with Alt (scan 0x1E)  -> 0x1EFF
//   'a', no modifiers         -> 'a'
KeyCode lookupKeyCode(const platform::KeyEventRecord& event);

// The console control handler: close, log-off and shut-down store kCloseKey
// and return TRUE; Ctrl+C and Ctrl+Break return FALSE, so the default
// action ends the process.
platform::Bool closeKeyHandler(std::uint32_t ctrlType);
// Unregisters closeKeyHandler if it was registered (also run at exit).
void removeControlHandler();

}  // namespace pelm::console
