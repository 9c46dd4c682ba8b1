/*
 * Translates between characters, virtual keys and scan codes by linear search of one constant
 * table, kKeys. Each lookup takes the first row that matches, so the order of the rows is part of
 * the result. Ctrl characters, upper-case letters and F1 to F10 are computed instead, since they
 * follow from their codes by simple arithmetic. Nothing here changes after compilation, so the
 * functions share no mutable state and can be called in any order.
 */
#include "platform/model/us_layout.hpp"

namespace pelm::platform {
namespace {

// One row of the table. Only usKeyForChar looks at shifted; usUnshiftedChar reads plain alone, and
// the scan code lookups read neither.
struct LayoutKey {
  std::uint16_t virtualKey;
  std::uint16_t scanCode;
  char plain;    // 0: the key types no character
  char shifted;  // 0: as plain
};

// A key that types no character.
constexpr LayoutKey silent(KeyIdentity key) { return {key.virtualKey, key.scanCode, 0, 0}; }

// Keypad `digit` with NumLock on.
constexpr LayoutKey keypadDigit(int digit) {
  // digit must be 0 to 9, as it indexes kKeypadDigitScan: 7 gives virtual key 0x67, scan code 0x47
  // and the character '7'.
  return {static_cast<std::uint16_t>(VK_NUMPAD0 + digit), kKeypadDigitScan[digit],
          static_cast<char>('0' + digit), 0};
}

// Searched in order, so the main block answers before the keypad for the
// characters and scan codes they share ('*', '/', Home and keypad 7...).
// Three keys to a line, as the keyboard's rows run.
// clang-format off
constexpr LayoutKey kKeys[] = {
    {VK_ESCAPE, 0x01, 27, 0}, {'1', 0x02, '1', '!'},      {'2', 0x03, '2', '@'},
    {'3', 0x04, '3', '#'},    {'4', 0x05, '4', '$'},      {'5', 0x06, '5', '%'},
    {'6', 0x07, '6', '^'},    {'7', 0x08, '7', '&'},      {'8', 0x09, '8', '*'},
    {'9', 0x0A, '9', '('},    {'0', 0x0B, '0', ')'},      {0xBD, 0x0C, '-', '_'},  // VK_OEM_MINUS
    {0xBB, 0x0D, '=', '+'},                                                        // VK_OEM_PLUS
    {VK_BACK, 0x0E, 8, 0},    {VK_TAB, 0x0F, 9, 0},       {'Q', 0x10, 'q', 'Q'},
    {'W', 0x11, 'w', 'W'},    {'E', 0x12, 'e', 'E'},      {'R', 0x13, 'r', 'R'},
    {'T', 0x14, 't', 'T'},    {'Y', 0x15, 'y', 'Y'},      {'U', 0x16, 'u', 'U'},
    {'I', 0x17, 'i', 'I'},    {'O', 0x18, 'o', 'O'},      {'P', 0x19, 'p', 'P'},
    {0xDB, 0x1A, '[', '{'},  // VK_OEM_4
    {0xDD, 0x1B, ']', '}'},  // VK_OEM_6
    {VK_RETURN, 0x1C, 13, 0}, {VK_CONTROL, 0x1D, 0, 0},   {'A', 0x1E, 'a', 'A'},
    {'S', 0x1F, 's', 'S'},    {'D', 0x20, 'd', 'D'},      {'F', 0x21, 'f', 'F'},
    {'G', 0x22, 'g', 'G'},    {'H', 0x23, 'h', 'H'},      {'J', 0x24, 'j', 'J'},
    {'K', 0x25, 'k', 'K'},    {'L', 0x26, 'l', 'L'},      {0xBA, 0x27, ';', ':'},  // VK_OEM_1
    {0xDE, 0x28, '\'', '"'},                                                       // VK_OEM_7
    {0xC0, 0x29, '`', '~'},                                                        // VK_OEM_3
    {VK_SHIFT, 0x2A, 0, 0},   {0xDC, 0x2B, '\\', '|'},                             // VK_OEM_5
    {'Z', 0x2C, 'z', 'Z'},    {'X', 0x2D, 'x', 'X'},      {'C', 0x2E, 'c', 'C'},
    {'V', 0x2F, 'v', 'V'},    {'B', 0x30, 'b', 'B'},      {'N', 0x31, 'n', 'N'},
    {'M', 0x32, 'm', 'M'},    {0xBC, 0x33, ',', '<'},  // VK_OEM_COMMA
    {0xBE, 0x34, '.', '>'},                            // VK_OEM_PERIOD
    {0xBF, 0x35, '/', '?'},                            // VK_OEM_2
    {VK_MENU, 0x38, 0, 0},    {VK_SPACE, 0x39, ' ', ' '}, silent(kGreyHome),
    silent(kGreyUp),          silent(kGreyPageUp),        silent(kGreyLeft),
    silent(kGreyRight),       silent(kGreyEnd),           silent(kGreyDown),
    silent(kGreyPageDown),    silent(kGreyInsert),        silent(kGreyDelete),
    {0x7A, 0x57, 0, 0},    // F11
    {0x7B, 0x58, 0, 0},    // F12
    {0x6A, 0x37, '*', 0},  // VK_MULTIPLY
    {0x6D, 0x4A, '-', 0},  // VK_SUBTRACT
    {0x6B, 0x4E, '+', 0},  // VK_ADD
    {0x6E, 0x53, '.', 0},  // VK_DECIMAL
    {0x6F, 0x35, '/', 0},  // VK_DIVIDE
    keypadDigit(0),           keypadDigit(1),             keypadDigit(2),
    keypadDigit(3),           keypadDigit(4),             keypadDigit(5),
    keypadDigit(6),           keypadDigit(7),             keypadDigit(8),
    keypadDigit(9),
};
// clang-format on

constexpr bool isNumpad(std::uint16_t virtualKey) {
  // Takes in the keypad operators (0x6A and up) as well as the digits 0x60 to 0x69.
  return virtualKey >= 0x60 && virtualKey <= 0x6F;
}

}  // namespace

std::optional<UsKey> usKeyForChar(std::uint8_t ch) {
  // Must come before the range test below, which would turn 10 into Ctrl+J.
  if (ch == 10) return UsKey{VK_RETURN, 0x1C, false, true};
  // 8, 9 and 13 are left to the table, which has them as Backspace, Tab and Enter. The rest map by
  // position in the alphabet: 3 gives 'A' + 3 - 1 = 'C', scan code 0x2E, with ctrl set.
  if (ch >= 1 && ch <= 26 && ch != 8 && ch != 9 && ch != 13) {
    const auto letter = static_cast<std::uint16_t>('A' + ch - 1);
    return UsKey{letter, static_cast<std::uint16_t>(usScanCodeForKey(letter)), false, true};
  }
  for (const LayoutKey& key : kKeys) {
    // Keypad rows are passed over so that '7' comes back as the main-block key, scan code 0x08.
    // Rows with plain 0 are too, or a ch of 0 would match a key that types nothing, such as Shift.
    if (isNumpad(key.virtualKey) || key.plain == 0) continue;
    // Plain is tried before shifted, so a space, which is in both columns, comes back without
    // Shift. '!' fails on plain '1', then matches shifted and needs Shift.
    if (static_cast<std::uint8_t>(key.plain) == ch) {
      return UsKey{key.virtualKey, key.scanCode, false, false};
    }
    if (key.shifted != 0 && static_cast<std::uint8_t>(key.shifted) == ch) {
      return UsKey{key.virtualKey, key.scanCode, true, false};
    }
  }
  // Reached by 0, 28 to 31, 127 and everything above.
  return std::nullopt;
}

std::uint32_t usUnshiftedChar(std::uint32_t virtualKey) {
  // The table holds letters in lower case, while a letter's virtual key is already its upper-case
  // character.
  if (virtualKey >= 'A' && virtualKey <= 'Z') return virtualKey;
  for (const LayoutKey& key : kKeys) {
    // Keypad rows count here, unlike in usKeyForChar: 0x6A gives '*'. A silent key gives its plain
    // 0, the same as an unknown one.
    if (key.virtualKey == virtualKey) return static_cast<std::uint8_t>(key.plain);
  }
  return 0;
}

std::uint32_t usScanCodeForKey(std::uint32_t virtualKey) {
  for (const LayoutKey& key : kKeys) {
    if (key.virtualKey == virtualKey) return key.scanCode;
  }
  // F1 to F10 run without a gap, so 0x79 (F10) gives 0x3B + 9 = 0x44. F11 and F12 lie outside that
  // run and have rows of their own.
  if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 10) return 0x3B + (virtualKey - VK_F1);
  return 0;
}

std::uint32_t usKeyForScanCode(std::uint32_t scanCode) {
  for (const LayoutKey& key : kKeys) {
    // Not an exact inverse of usScanCodeForKey: keypad 7 (0x67) gives 0x47, but 0x47 gives
    // VK_HOME, whose row comes first. 0x4C has no such rival and gives keypad 5.
    if (key.scanCode == scanCode) return key.virtualKey;
  }
  if (scanCode >= 0x3B && scanCode <= 0x44) return VK_F1 + (scanCode - 0x3B);
  return 0;
}

}  // namespace pelm::platform
