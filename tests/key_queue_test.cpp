/*
 * Feeds key, mouse, focus and control events to a model console and checks which key codes the key
 * queue delivers, in which order. Events wait in the model's input queue until a read, peek or
 * availability check drains them through lookupKeyCode into a ring of codes. Close events take
 * another path: closeKeyHandler stores its code straight into the ring, possibly from another
 * thread. The ring, the pending Alt number and the installed console are shared state outside the
 * tests, so they are reset around each test. The two KeyRing tests at the end do this by hand and
 * run a second thread against the reader.
 */
#include "console/key_queue.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "console/screen_geometry.hpp"
#include "platform/model/model_console.hpp"
#include "platform/model/us_layout.hpp"

namespace pelm::console {
namespace {

using platform::InputRecord;
using platform::kEnhancedKey;
using platform::KeyEventRecord;
using platform::kLeftAltPressed;
using platform::kLeftCtrlPressed;
using platform::kNumLockOn;
using platform::kRightAltPressed;
using platform::kShiftPressed;

// Windows reports AltGr as right Alt together with left Ctrl. The table below uses it to check
// that a character typed with AltGr, such as {, is kept as that character and not turned into an
// Alt key code.
constexpr std::uint32_t kAltGr = kRightAltPressed | kLeftCtrlPressed;
constexpr std::uint16_t kScanAlt = 0x38;
constexpr std::uint16_t kScanShift = 0x2A;

KeyEventRecord keyEvent(bool down, std::uint16_t virtualKey, std::uint16_t scanCode,
                        std::uint8_t ch, std::uint32_t flags, std::uint16_t repeat = 1) {
  // The repeat count is the last parameter here but the second field of the record, so that most
  // calls can leave it at 1. The braces fill the fields by position: keep this order in step with
  // KeyEventRecord.
  return {down ? platform::kTrue : platform::kFalse, repeat, virtualKey, scanCode, ch, flags};
}

InputRecord keyRecord(bool down, std::uint16_t virtualKey, std::uint16_t scanCode, std::uint8_t ch,
                      std::uint32_t flags, std::uint16_t repeat = 1) {
  InputRecord record;
  record.eventType = platform::kKeyEvent;
  record.key = keyEvent(down, virtualKey, scanCode, ch, flags, repeat);
  return record;
}

class KeyQueueTest : public ::testing::Test {
 protected:
  KeyQueueTest() {
    // The member model is already constructed when this body runs, so its address can be
    // installed. The resets come first, so that no key or pending number of an earlier test meets
    // the new console.
    resetScreenState();
    resetKeyQueue();
    platform::install(&model);
  }
  ~KeyQueueTest() override {
    resetKeyQueue();
    resetScreenState();
    // The body of a destructor runs before the members are destroyed, so the pointer to model is
    // cleared while the model still exists.
    platform::install(nullptr);
  }

  std::vector<KeyCode> takeAll() {
    std::vector<KeyCode> codes;
    // Reading goes on until kNoKey, and a read can bring in more events from the console once the
    // ring has room. The result can therefore be longer than the ring. Code 0 is a real key and
    // does not end the loop.
    for (KeyCode code = readKeyCode(); code != kNoKey; code = readKeyCode()) codes.push_back(code);
    return codes;
  }

  // Alt held down, then keypad digits typed with NumLock on.
  void altWithKeypad(const std::vector<int>& digits) {
    // Alt stays down when this helper returns, so a test can look at the pending number before it
    // calls releaseAlt or sends another key. The events carry no character, just the virtual key
    // and scan code of each digit.
    model.pushInput(keyRecord(true, platform::VK_MENU, kScanAlt, 0, kLeftAltPressed | kNumLockOn));
    for (int digit : digits) {
      // The digit is both an offset from VK_NUMPAD0 and an index into the scan code table, so it
      // must lie between 0 and 9.
      const auto vk = static_cast<std::uint16_t>(platform::VK_NUMPAD0 + digit);
      const std::uint16_t scan = platform::kKeypadDigitScan[digit];
      model.pushInput(keyRecord(true, vk, scan, 0, kLeftAltPressed | kNumLockOn));
      model.pushInput(keyRecord(false, vk, scan, 0, kLeftAltPressed | kNumLockOn));
    }
  }

  // The release of Alt: its event no longer shows Alt. The console reports
  // the composed character in it, which the queue must not count again.
  void releaseAlt(std::uint8_t reported = 0) {
    model.pushInput(keyRecord(false, platform::VK_MENU, kScanAlt, reported, kNumLockOn));
  }

  platform::ModelConsole model;
};

// ---- Key tables ------------------------------------------------------------

struct LookupCase {
  // The name serves three purposes: the failure message, the printed parameter, and, after
  // caseName has changed it, the name of the test. It must stay unique after that change.
  const char* name;
  std::uint16_t virtualKey;
  std::uint16_t scanCode;
  std::uint8_t ch;
  std::uint32_t flags;
  KeyCode expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name. Without it
// the parameter would be shown as raw bytes.
void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class KeyLookup : public KeyQueueTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(KeyLookup, GivesTheTablesCode) {
  const LookupCase& c = GetParam();
  EXPECT_EQ(lookupKeyCode(keyEvent(true, c.virtualKey, c.scanCode, c.ch, c.flags)), c.expected)
      << c.name;
}

// A grey editing key, with the control key state bits `held` added.
constexpr LookupCase grey(const char* name, platform::KeyIdentity key, std::uint32_t held,
                          KeyCode expected) {
  // The held bits are added to the key's own flags and do not replace them, because the lookup has
  // to see both which key it is and what is held with it. The character is 0, as these keys type
  // none.
  return {name, key.virtualKey, key.scanCode, 0, key.flags | held, expected};
}

constexpr std::uint16_t kVkF1 = platform::VK_F1;
constexpr std::uint16_t kVkF4 = platform::VK_F1 + 3;
constexpr std::uint16_t kVkClear = 0x0C;  // keypad 5 with NumLock off

// A key that types a character gives the character's own code. An extended key gives E * 256 +
// 255, where E tells the key: F1 has E = 0x3B and so the code 0x3BFF. Several cases hold the same
// key with different modifiers, since Shift, Ctrl and Alt each can change E: grey Home is 0x47FF
// plain and with Shift, 0x77FF with Ctrl and 0x97FF with Alt. Character 255 has the same low byte
// as the extended keys but a high byte of 0.
const LookupCase kLookupCases[] = {
    {"plain letter", 'A', 0x1E, 'a', 0, 'a'},
    {"shifted letter", 'A', 0x1E, 'A', kShiftPressed, 'A'},
    {"Enter", platform::VK_RETURN, 0x1C, 13, 0, 13},
    {"F1", kVkF1, 0x3B, 0, 0, 0x3BFF},
    {"Alt+F4 is the close key", kVkF4, 0x3E, 0, kLeftAltPressed, kCloseKey},
    {"F11", 0x7A, 0x57, 0, 0, 0x85FF},
    {"Ctrl+F12", 0x7B, 0x58, 0, kLeftCtrlPressed, 0x8AFF},
    grey("grey Left", platform::kGreyLeft, 0, 0x4BFF),
    grey("grey Delete", platform::kGreyDelete, 0, 0x53FF),
    grey("grey Home", platform::kGreyHome, 0, 0x47FF),
    grey("Shift+grey Home", platform::kGreyHome, kShiftPressed, 0x47FF),
    grey("Ctrl+grey Home", platform::kGreyHome, kLeftCtrlPressed, 0x77FF),
    grey("Alt+grey Home", platform::kGreyHome, kLeftAltPressed, 0x97FF),
    {"Alt+keypad Enter", platform::VK_RETURN, 0x1C, 0, kEnhancedKey | kLeftAltPressed, 0xA6FF},
    {"keypad Enter reporting CR", platform::VK_RETURN, 0x1C, 13, kEnhancedKey, 13},
    {"Ctrl+keypad /", 0x6F, 0x35, 0, kEnhancedKey | kLeftCtrlPressed, 0x95FF},
    {"Shift+keypad / without a character", 0x6F, 0x35, 0, kEnhancedKey | kShiftPressed, 63},
    {"enhanced key not in the table", 0x11, 0x1D, 0, kEnhancedKey | kRightAltPressed, kNoKey},
    {"keypad 4, NumLock off", platform::VK_LEFT, 0x4B, 0, 0, 0x4BFF},
    {"keypad 4, NumLock on", 0x64, 0x4B, '4', kNumLockOn, '4'},
    {"keypad 5, NumLock off", kVkClear, 0x4C, 0, 0, 0x4CFF},
    {"Ctrl+keypad 7, NumLock off", platform::VK_HOME, 0x47, 0, kLeftCtrlPressed, 0x77FF},
    {"Alt+A reporting a", 'A', 0x1E, 'a', kLeftAltPressed, 0x1EFF},
    {"Alt+Shift+A reporting A", 'A', 0x1E, 'A', kLeftAltPressed | kShiftPressed, 0x1EFF},
    {"Alt+Esc", platform::VK_ESCAPE, 0x01, 27, kLeftAltPressed, 0x01FF},
    {"Alt+Backspace", platform::VK_BACK, 0x0E, 8, kLeftAltPressed, 0xE0FF},
    {"Ctrl+H reporting 8", 'H', 0x23, 8, kLeftCtrlPressed, 8},
    {"Shift+Tab reporting 9", platform::VK_TAB, 0x0F, 9, kShiftPressed, 0x0FFF},
    {"Ctrl+Tab reporting 9", platform::VK_TAB, 0x0F, 9, kLeftCtrlPressed, 0x94FF},
    {"plain Tab", platform::VK_TAB, 0x0F, 9, 0, 9},
    {"Ctrl+2 reporting 0", '2', 0x03, 0, kLeftCtrlPressed, kNoKey},
    {"Ctrl+2 reporting 2", '2', 0x03, '2', kLeftCtrlPressed, 0x03FF},
    {"AltGr+7 reporting {", '7', 0x08, '{', kAltGr, 123},
    {"Alt+; reporting ;", 0xBA, 0x27, ';', kLeftAltPressed, 0x27FF},
    {"space with Alt", platform::VK_SPACE, 0x39, ' ', kLeftAltPressed, ' '},
    {"scan code above 88 with a character", 0, 0x70, 'x', kLeftAltPressed, 'x'},
    {"scan code above 88 without one", 0, 0x70, 0, 0, kNoKey},
    {"character above 127", 0, 0, 0xE9, 0, 0xE9},
    {"character 255", 0xDE, 0x28, 0xFF, 0, 0xFF},
    {"Shift with no character", platform::VK_SHIFT, kScanShift, 0, kShiftPressed, kNoKey},
};

std::string caseName(const ::testing::TestParamInfo<LookupCase>& lookup) {
  std::string name;
  for (const char* p = lookup.param.name; *p != '\0'; ++p) {
    const bool letterOrDigit =
        (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9');
    // GoogleTest accepts letters, digits and underscores in a parameter name, so the rest become
    // underscores: "Alt+A reporting a" turns into Alt_A_reporting_a. Two names that differ just in
    // punctuation would collide.
    name += letterOrDigit ? *p : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(KeyQueue, KeyLookup, ::testing::ValuesIn(kLookupCases), caseName);

// The F key rows follow one rule per column: E = scan code, + 0x19 with
// Shift, + 0x23 with Ctrl, + 0x2D with Alt.
TEST_F(KeyQueueTest, FunctionKeysFollowTheirColumnOffsets) {
  // The two arrays run in parallel: columns[c] is the modifier held and offsets[c] the amount it
  // adds to the scan code.
  const std::uint32_t columns[] = {0, kShiftPressed, kLeftCtrlPressed, kLeftAltPressed};
  const int offsets[] = {0, 0x19, 0x23, 0x2D};
  // F1 to F10 have consecutive scan codes from 0x3B. F11 and F12 lie outside that run, at 0x57 and
  // 0x58, and are checked in the table above.
  for (int f = 0; f < 10; ++f) {
    const auto scan = static_cast<std::uint16_t>(0x3B + f);
    for (int c = 0; c < 4; ++c) {
      // Shift+F1 gives 0x3B + 0x19 = 0x54, so the code is 0x54FF. Alt+F4 gives 0x3E + 0x2D = 0x6B,
      // so the code is 0x6BFF, which is the close key.
      const KeyCode expected = (scan + offsets[c]) * 256 + 255;
      EXPECT_EQ(
          lookupKeyCode(keyEvent(true, static_cast<std::uint16_t>(kVkF1 + f), scan, 0, columns[c])),
          expected)
          << "F" << f + 1 << " column " << c;
    }
  }
}

// Alt with a letter or punctuation key of the main block gives E = scan
// code; with the digit row E = scan code + 0x76.
TEST_F(KeyQueueTest, AltWithMainBlockKeysFollowsTheirScanCodes) {
  const std::string rowKeys = "qwertyuiop[]asdfghjkl;'`zxcvbnm,./";
  for (char ch : rowKeys) {
    const auto key = platform::usKeyForChar(static_cast<std::uint8_t>(ch));
    // The assertion stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(key.has_value()) << ch;
    EXPECT_EQ(lookupKeyCode(keyEvent(true, key->virtualKey, key->scanCode,
                                     static_cast<std::uint8_t>(ch), kLeftAltPressed)),
              key->scanCode * 256 + 255)
        << ch;
  }
  const std::string digitKeys = "1234567890-=";
  for (char ch : digitKeys) {
    const auto key = platform::usKeyForChar(static_cast<std::uint8_t>(ch));
    ASSERT_TRUE(key.has_value()) << ch;
    // The key 2 has scan code 0x03, so Alt+2 has E = 0x03 + 0x76 = 0x79 and the code 0x79FF.
    EXPECT_EQ(lookupKeyCode(keyEvent(true, key->virtualKey, key->scanCode,
                                     static_cast<std::uint8_t>(ch), kLeftAltPressed)),
              (key->scanCode + 0x76) * 256 + 255)
        << ch;
  }
}

// ---- Draining events ---------------------------------------------------------

TEST_F(KeyQueueTest, EmptyQueueGivesNoKey) {
  EXPECT_EQ(readKeyCode(), kNoKey);
  EXPECT_EQ(peekKeyCode(), kNoKey);
  EXPECT_FALSE(keyAvailable());
  // An empty string stands for no key. A key with code 0 gives a string of one zero byte instead,
  // so callers can tell the two apart.
  EXPECT_EQ(readKeyString(), "");
}

TEST_F(KeyQueueTest, PressedKeyCountsItsRepeatCount) {
  // One press event can stand for several keystrokes: a repeat count of 3 gives three codes. A
  // press with a count of 0 gives none, and releases add nothing.
  model.pushInput(keyRecord(true, 'X', 0x2D, 'x', 0, 3));
  model.pushInput(keyRecord(false, 'X', 0x2D, 'x', 0));
  model.pushInput(keyRecord(true, 'Y', 0x15, 'y', 0, 0));
  model.pushInput(keyRecord(false, 'Y', 0x15, 'y', 0));
  EXPECT_EQ(takeAll(), (std::vector<KeyCode>{'x', 'x', 'x'}));
}

TEST_F(KeyQueueTest, OtherEventsAreDropped) {
  InputRecord mouse;
  mouse.eventType = platform::kMouseEvent;
  InputRecord focus;
  focus.eventType = platform::kFocusEvent;
  model.pushInput(mouse);
  model.typeText("a");
  model.pushInput(focus);
  model.typeText("b");
  EXPECT_EQ(takeAll(), (std::vector<KeyCode>{'a', 'b'}));
  // The dropped events must have left the console's queue too. A mouse or focus event that stayed
  // there would block the keys behind it.
  EXPECT_EQ(model.pendingInput(), 0u);
}

TEST_F(KeyQueueTest, PeekLeavesTheKeyAndReadTakesIt) {
  model.typeText("pq");
  EXPECT_TRUE(keyAvailable());
  EXPECT_EQ(peekKeyCode(), 'p');
  EXPECT_EQ(peekKeyCode(), 'p');
  EXPECT_EQ(readKeyString(), "p");
  EXPECT_EQ(readKeyString(), "q");
  EXPECT_FALSE(keyAvailable());
}

TEST_F(KeyQueueTest, InputThatIsNotAConsoleGivesNoKeys) {
  platform::ModelConfig config;
  config.inputIsConsole = false;
  config.standardInput = "12\n";
  platform::ModelConsole redirected(config);
  // The fixture has already prepared the screen state for its own console, so it is reset before
  // another one is installed.
  resetScreenState();
  platform::install(&redirected);
  EXPECT_EQ(readKeyCode(), kNoKey);
  EXPECT_FALSE(keyAvailable());
  // The three bytes "12\n" are all still unread: looking for keys must not consume redirected
  // input, which belongs to whoever reads the stream.
  EXPECT_EQ(redirected.standardInputLeft(), 3u);
  // The local console is destroyed at the end of this test, so the fixture's model is put back
  // first. Otherwise the installed pointer would outlive its object.
  platform::install(&model);
}

// ---- Alt with keypad numbers ---------------------------------------------------

TEST_F(KeyQueueTest, AltKeypadNumberIsStoredOnceWhenAltIsReleased) {
  altWithKeypad({6, 5});
  // The number is not a key while Alt is held, since more digits may follow.
  EXPECT_FALSE(keyAvailable());
  // The digits 6 and 5 make 65, and the release reports the same character, 'A'. Counting both
  // would give the key twice.
  releaseAlt('A');
  EXPECT_EQ(takeAll(), (std::vector<KeyCode>{65}));
}

// Keypad 9 and keypad 0 are the ends of the keypad's virtual keys.
TEST_F(KeyQueueTest, AltKeypadTakesTheDigitsAtBothEndsOfTheKeypad) {
  altWithKeypad({9, 0});
  releaseAlt('Z');
  EXPECT_EQ(takeAll(), (std::vector<KeyCode>{'Z'}));
}

TEST_F(KeyQueueTest, AltKeypadNumberKeepsItsLowEightBits) {
  altWithKeypad({2, 5, 6});
  releaseAlt();
  // 256 has its low eight bits clear, so the result is a key with code 0, read as one zero byte.
  // The next test types a plain 0 and expects no key, so the check for nothing typed has to use
  // the number before it is cut to eight bits.
  EXPECT_EQ(readKeyString(), std::string(1, '\0'));
  EXPECT_FALSE(keyAvailable());
}

TEST_F(KeyQueueTest, AltKeypadZeroAloneIsNothing) {
  altWithKeypad({0});
  releaseAlt();
  EXPECT_FALSE(keyAvailable());
}

TEST_F(KeyQueueTest, AltKeypadWithNumLockOffAddsNoDigits) {
  model.pushInput(keyRecord(true, platform::VK_MENU, kScanAlt, 0, kLeftAltPressed));
  // With NumLock off, keypad 6 arrives as VK_RIGHT without the enhanced bit. While Alt is held it
  // must give neither a digit nor a cursor key.
  model.pushInput(keyRecord(true, platform::VK_RIGHT, 0x4D, 0, kLeftAltPressed));
  model.pushInput(keyRecord(false, platform::VK_RIGHT, 0x4D, 0, kLeftAltPressed));
  releaseAlt();
  EXPECT_FALSE(keyAvailable());
}

TEST_F(KeyQueueTest, ShiftFlushesAPendingAltNumber) {
  altWithKeypad({6, 5});
  model.pushInput(keyRecord(true, platform::VK_SHIFT, kScanShift, 0,
                            kLeftAltPressed | kShiftPressed | kNumLockOn));
  // The number is stored as soon as Shift goes down, with Alt still held. The release of Alt
  // further on must then find nothing pending, or 65 would arrive a second time.
  EXPECT_EQ(readKeyCode(), 65);
  model.pushInput(
      keyRecord(false, platform::VK_SHIFT, kScanShift, 0, kLeftAltPressed | kNumLockOn));
  releaseAlt();
  EXPECT_FALSE(keyAvailable());
}

TEST_F(KeyQueueTest, AltLetterDiscardsAPendingAltNumber) {
  altWithKeypad({6, 5});
  model.pushInput(keyRecord(true, 'A', 0x1E, 'a', kLeftAltPressed | kNumLockOn));
  model.pushInput(keyRecord(false, 'A', 0x1E, 'a', kLeftAltPressed | kNumLockOn));
  releaseAlt();
  // Just the code of Alt+A remains. The 65 begun before it is forgotten and does not come back
  // when Alt is released.
  EXPECT_EQ(takeAll(), (std::vector<KeyCode>{0x1EFF}));
}

// ---- The ring and key strings ------------------------------------------------

TEST_F(KeyQueueTest, RingKeepsTheLast511Codes) {
  // The loop stores 512 codes, 1000 to 1511, which is one more than the ring can hold. The oldest,
  // 1000, is dropped and the newest is kept.
  for (KeyCode code = 1000; code < 1000 + kKeyRingSlots; ++code) pushKey(code);
  const std::vector<KeyCode> codes = takeAll();
  ASSERT_EQ(codes.size(), 511u);
  EXPECT_EQ(codes.front(), 1001);
  EXPECT_EQ(codes.back(), 1511);
}

TEST_F(KeyQueueTest, RingWrapsAroundItsEnd) {
  // Three rounds pass 1200 codes through 512 slots, so the positions must go past the end of the
  // ring and start again. No round exceeds 511 codes, so nothing may be lost.
  for (int round = 0; round < 3; ++round) {
    for (KeyCode code = 0; code < 400; ++code) pushKey(code);
    const std::vector<KeyCode> codes = takeAll();
    ASSERT_EQ(codes.size(), 400u);
    for (KeyCode code = 0; code < 400; ++code) EXPECT_EQ(codes[code], code);
  }
}

// A paste longer than the ring: what does not fit waits in the console's
// input queue and comes in as keys are taken, so nothing is lost.
TEST_F(KeyQueueTest, PasteLongerThanTheRingArrivesWhole) {
  // Seven characters grow by two at a time until the text has at least 700, which gives 701. The
  // first drain takes 511 of them and leaves the keys for the other 190 in the console.
  std::string paste = "15 5 10";
  while (paste.size() < 700) paste += " 9";
  model.typeText(paste);
  EXPECT_EQ(peekKeyCode(), '1');
  EXPECT_GT(model.pendingInput(), 0u);  // left in the console's queue
  const std::vector<KeyCode> codes = takeAll();
  EXPECT_EQ(std::string(codes.begin(), codes.end()), paste);
  EXPECT_EQ(model.pendingInput(), 0u);
}

TEST_F(KeyQueueTest, RepeatsThatDoNotFitWaitForRoom) {
  // A single event holds 600 repeats, more than the ring can take at once. The 89 left over must
  // be remembered and delivered before the y that follows.
  model.pushInput(keyRecord(true, 'X', 0x2D, 'x', 0, 600));
  model.pushInput(keyRecord(false, 'X', 0x2D, 'x', 0));
  model.typeText("y");
  std::vector<KeyCode> expected(600, 'x');
  expected.push_back('y');
  EXPECT_EQ(takeAll(), expected);
}

// The close key stored by the control handler still gets into a full ring:
// it pushes out the oldest code, and the keys still in the console's queue
// follow it.
TEST_F(KeyQueueTest, CloseKeyGetsIntoAFullRing) {
  const std::string paste(600, 'a');
  model.typeText(paste);
  EXPECT_TRUE(keyAvailable());  // the ring fills with 511 keys
  closeKeyHandler(platform::kCtrlCloseEvent);
  // Of the 600 keys, 511 are in the ring and 89 still in the console. The close key replaces the
  // oldest, which leaves 510 before it and 89 after it: one keystroke is lost.
  std::vector<KeyCode> expected(510, 'a');
  expected.push_back(kCloseKey);
  expected.insert(expected.end(), 89, 'a');
  EXPECT_EQ(takeAll(), expected);
}

// 510 keys in the ring and an Alt number pending; the close key takes the
// last place, and then Alt is released. The release waits in the console's
// queue until the ring has room, so no key is pushed out, and the composed
// character arrives after the close key.
TEST_F(KeyQueueTest, AnAltNumberReleasedIntoAFullRingFollowsTheCloseKey) {
  model.typeText(std::string(510, 'a'));
  altWithKeypad({6, 5});
  EXPECT_TRUE(keyAvailable());  // the 510 keys in the ring, the number pending
  // The Alt press and the digits have been taken from the console although they stored no code.
  // The number is now held by the key queue itself.
  EXPECT_EQ(model.pendingInput(), 0u);
  closeKeyHandler(platform::kCtrlCloseEvent);  // the ring is full
  releaseAlt('A');
  EXPECT_TRUE(keyAvailable());
  EXPECT_EQ(model.pendingInput(), 1u);  // the release waits for room
  std::vector<KeyCode> expected(510, 'a');
  expected.push_back(kCloseKey);
  expected.push_back('A');
  EXPECT_EQ(takeAll(), expected);
}

TEST_F(KeyQueueTest, KeyStringsHoldOneOrTwoBytes) {
  EXPECT_EQ(keyStringFromCode(kNoKey), "");
  EXPECT_EQ(keyStringFromCode(0), std::string(1, '\0'));
  EXPECT_EQ(keyStringFromCode('A'), "A");
  EXPECT_EQ(keyStringFromCode(255), "\xFF");
  // The low byte comes first: 0x3BFF becomes the bytes 0xFF and 0x3B. Codes up to 255 give a
  // single byte.
  EXPECT_EQ(keyStringFromCode(0x3BFF), "\xFF\x3B");
  EXPECT_EQ(keyStringFromCode(0x4BFF), "\xFF\x4B");
  EXPECT_EQ(keyStringFromCode(kCloseKey), "\xFF\x6B");
}

TEST_F(KeyQueueTest, ReadKeyStringOfAnExtendedKey) {
  model.typeKey(platform::kGreyLeft);
  EXPECT_EQ(readKeyString(), "\xFF\x4B");
}

// ---- Control events ------------------------------------------------------------

TEST_F(KeyQueueTest, FirstDrainRegistersTheHandlerOnce) {
  EXPECT_EQ(model.handlerCount(), 0u);
  readKeyString();
  // This second drain must not register the handler again, or a single close event would store
  // several close keys.
  keyAvailable();
  EXPECT_EQ(model.handlerCount(), 1u);
  removeControlHandler();
  EXPECT_EQ(model.handlerCount(), 0u);
}

TEST_F(KeyQueueTest, CloseLogoffAndShutdownStoreTheCloseKey) {
  for (std::uint32_t event :
       {platform::kCtrlCloseEvent, platform::kCtrlLogoffEvent, platform::kCtrlShutdownEvent}) {
    // Returning true tells the system that the event has been handled. The handler is called
    // directly here, so this test does not depend on its registration.
    EXPECT_EQ(closeKeyHandler(event), platform::kTrue) << event;
    EXPECT_EQ(readKeyCode(), kCloseKey) << event;
  }
}

TEST_F(KeyQueueTest, InterruptAndBreakAreLeftToTheDefaultAction) {
  // Returning false passes the event on to the next handler, in the end to the system's default
  // action. No key may be stored for it.
  EXPECT_EQ(closeKeyHandler(platform::kCtrlCEvent), platform::kFalse);
  EXPECT_EQ(closeKeyHandler(platform::kCtrlBreakEvent), platform::kFalse);
  EXPECT_FALSE(keyAvailable());
}

TEST_F(KeyQueueTest, ClosingTheConsoleArrivesAsAKey) {
  model.typeText("a");
  EXPECT_EQ(readKeyCode(), 'a');  // registers the handler
  model.raiseControlEvent(platform::kCtrlCloseEvent);
  EXPECT_EQ(readKeyString(), "\xFF\x6B");
  // Taking the event as a key does not keep the process alive: the model still counts it as ended.
  EXPECT_TRUE(model.processEnded());
}

}  // namespace

// Outside the anonymous namespace so that the name reads KeyRing.*.
TEST(KeyRing, ConcurrentStoreAndTake) {
  // There is no fixture here, so the setup and the cleanup at the end are written out. The model
  // is a local object and must be uninstalled before it goes out of scope.
  platform::ModelConsole model;
  resetScreenState();
  resetKeyQueue();
  platform::install(&model);

  // The other thread stores faster than the reader may take, so codes can
  // be lost from the front; what arrives must be in order, without
  // duplicates, and the newest code is never lost.
  constexpr KeyCode kCount = 20000;
  std::thread producer([] {
    for (KeyCode code = 0; code < kCount; ++code) pushKey(code);
  });
  // Starting at -1 lets code 0 pass the check for increasing order.
  KeyCode last = -1;
  std::size_t taken = 0;
  // The loop ends when the newest code, 19999, arrives. If that code were lost, the test would
  // spin here and never finish.
  while (last != kCount - 1) {
    const KeyCode code = readKeyCode();
    if (code == kNoKey) continue;
    if (code <= last) {
      ADD_FAILURE() << code << " arrived after " << last;
      // Leaving the loop, instead of returning, makes sure that the join below is reached.
      // Destroying a thread that is still joinable ends the whole program.
      break;
    }
    last = code;
    ++taken;
  }
  producer.join();
  EXPECT_EQ(readKeyCode(), kNoKey);
  // How many codes survive depends on how the two threads are scheduled, so no exact number can be
  // expected.
  EXPECT_GE(taken, 1u);

  resetKeyQueue();
  resetScreenState();
  platform::install(nullptr);
}

TEST(KeyRing, CloseKeysFromTheControlThreadAreNeverLost) {
  platform::ModelConsole model;
  resetScreenState();
  resetKeyQueue();
  platform::install(&model);
  EXPECT_EQ(readKeyCode(), kNoKey);  // registers the handler

  // Fewer close events than the ring holds: each one must arrive, while
  // the program's thread keeps draining and taking.
  constexpr int kEvents = 100;
  // The thread uses the model by reference, so it must be joined before the model is uninstalled
  // and destroyed.
  std::thread controller([&model] {
    for (int i = 0; i < kEvents; ++i) model.raiseControlEvent(platform::kCtrlCloseEvent);
  });
  int closeKeys = 0;
  while (closeKeys < kEvents) {
    // The reader keeps draining while the handler stores from the other thread, so both sides work
    // on the ring at the same time. Equal codes cannot show their order, so the test counts them.
    const KeyCode code = readKeyCode();
    if (code == kNoKey) continue;
    if (code != kCloseKey) {
      ADD_FAILURE() << "unexpected code " << code;
      break;
    }
    ++closeKeys;
  }
  controller.join();
  // With the controller finished and its 100 events counted, one more code would mean that an
  // event had been stored twice.
  EXPECT_EQ(readKeyCode(), kNoKey);

  resetKeyQueue();
  resetScreenState();
  platform::install(nullptr);
}

}  // namespace pelm::console
