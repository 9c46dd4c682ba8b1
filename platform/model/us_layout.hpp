// The US keyboard layout as the console reports it: for each key its virtual
// key, its set-1 scan code and the characters it gives unshifted and with
// Shift. The model console types text with it and answers MapVirtualKeyA
// from it; a terminal backend can turn the characters it reads into key
// events the same way.
//
//   usKeyForChar('a')  -> {vk 0x41, scan 0x1E, shift false}
//   usKeyForChar('A')  -> {vk 0x41, scan 0x1E, shift true}
//   usKeyForChar('\r') -> {vk 0x0D (VK_RETURN), scan 0x1C, shift false}
//   usUnshiftedChar(0xBD /* VK_OEM_MINUS */) -> '-'
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.hpp"

namespace pelm::platform {

// Virtual keys the model and its users name.
constexpr std::uint16_t VK_BACK = 0x08;
constexpr std::uint16_t VK_TAB = 0x09;
constexpr std::uint16_t VK_RETURN = 0x0D;
constexpr std::uint16_t VK_SHIFT = 0x10;
constexpr std::uint16_t VK_CONTROL = 0x11;
constexpr std::uint16_t VK_MENU = 0x12;  // Alt
constexpr std::uint16_t VK_ESCAPE = 0x1B;
constexpr std::uint16_t VK_SPACE = 0x20;
constexpr std::uint16_t VK_PRIOR = 0x21;
constexpr std::uint16_t VK_NEXT = 0x22;
constexpr std::uint16_t VK_END = 0x23;
constexpr std::uint16_t VK_HOME = 0x24;
constexpr std::uint16_t VK_LEFT = 0x25;
constexpr std::uint16_t VK_UP = 0x26;
constexpr std::uint16_t VK_RIGHT = 0x27;
constexpr std::uint16_t VK_DOWN = 0x28;
constexpr std::uint16_t VK_INSERT = 0x2D;
constexpr std::uint16_t VK_DELETE = 0x2E;
constexpr std::uint16_t VK_NUMPAD0 = 0x60;
constexpr std::uint16_t VK_NUMPAD9 = 0x69;
constexpr std::uint16_t VK_F1 = 0x70;

// A key as its key events name it: the virtual key, the scan code and the
// control key state bits the key itself sets.
struct KeyIdentity {
  std::uint16_t virtualKey = 0;
  std::uint16_t scanCode = 0;
  std::uint32_t flags = 0;
};

// The grey editing keys. Each shares its scan code with a keypad key (keypad
// 4 is Left with NumLock off), which the console tells apart by kEnhancedKey.
constexpr KeyIdentity kGreyUp{VK_UP, 0x48, kEnhancedKey};
constexpr KeyIdentity kGreyDown{VK_DOWN, 0x50, kEnhancedKey};
constexpr KeyIdentity kGreyLeft{VK_LEFT, 0x4B, kEnhancedKey};
constexpr KeyIdentity kGreyRight{VK_RIGHT, 0x4D, kEnhancedKey};
constexpr KeyIdentity kGreyHome{VK_HOME, 0x47, kEnhancedKey};
constexpr KeyIdentity kGreyEnd{VK_END, 0x4F, kEnhancedKey};
constexpr KeyIdentity kGreyInsert{VK_INSERT, 0x52, kEnhancedKey};
constexpr KeyIdentity kGreyDelete{VK_DELETE, 0x53, kEnhancedKey};
constexpr KeyIdentity kGreyPageUp{VK_PRIOR, 0x49, kEnhancedKey};
constexpr KeyIdentity kGreyPageDown{VK_NEXT, 0x51, kEnhancedKey};

// The scan codes of keypad 0 to 9, whose virtual keys with NumLock on are
// VK_NUMPAD0 + digit.
constexpr std::uint16_t kKeypadDigitScan[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                0x4C, 0x4D, 0x47, 0x48, 0x49};

struct UsKey {
  std::uint16_t virtualKey = 0;
  std::uint16_t scanCode = 0;
  bool shift = false;  // the character needs Shift
  bool ctrl = false;   // a control character typed as Ctrl+key
};

// The key that types `ch` on a US layout: printable ASCII, Enter (13),
// Ctrl+Enter (10), Backspace (8), Tab (9), Esc (27) and the control
// characters 1..26 as Ctrl+letter. Bytes no key types give nothing.
std::optional<UsKey> usKeyForChar(std::uint8_t ch);

// MapVirtualKeyA(kMapVkToChar): the key's own unshifted character
// (letters in upper case), 0 when it has none.
std::uint32_t usUnshiftedChar(std::uint32_t virtualKey);

// MapVirtualKeyA(MAPVK_VK_TO_VSC) and (MAPVK_VSC_TO_VK); 0 when unknown.
std::uint32_t usScanCodeForKey(std::uint32_t virtualKey);
std::uint32_t usKeyForScanCode(std::uint32_t scanCode);

}  // namespace pelm::platform
