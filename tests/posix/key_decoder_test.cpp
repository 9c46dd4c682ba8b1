/*
 * Feeds terminal input bytes to a KeyDecoder and compares the key events it appends with tables of
 * expected keys. One table is run twice, with all bytes in one call and with one byte per call, so
 * the result may not depend on how the input was split. Time is passed in as plain milliseconds,
 * so no test sleeps: feed() takes the time of arrival, deadline() tells when a pending Esc or
 * sequence runs out, and expire() settles it. The helper presses() folds the press and release
 * pairs into single keys, and the last test carries the events on to the key queue's codes.
 */
#include "platform/posix/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_queue.hpp"
#include "platform/model/model_console.hpp"
#include "platform/model/us_layout.hpp"

namespace pelm::platform {
namespace {

constexpr std::uint32_t kShift = kShiftPressed;
constexpr std::uint32_t kCtrl = kLeftCtrlPressed;
constexpr std::uint32_t kAlt = kLeftAltPressed;
// Tells the keypad's Enter from the main one: both are VK_RETURN with scan code 0x1C and character
// 13, and just this bit differs.
constexpr std::uint32_t kEnh = kEnhancedKey;

// A key as the tables list it: virtual key, scan code, character, state.
struct Key {
  std::uint16_t vk;
  std::uint16_t scan;
  std::uint8_t ch;
  std::uint32_t state;
  // All four fields count, so a key with the right character but a wrong scan code or state fails.
  friend bool operator==(const Key&, const Key&) = default;
};

// GoogleTest finds this by its name and the argument's namespace and uses it in failure messages.
// The character goes through int because a uint8_t would be streamed as a raw character, not a
// number.
void PrintTo(const Key& k, std::ostream* os) {
  *os << std::hex << "{vk 0x" << k.vk << " scan 0x" << k.scan << " ch 0x" << int(k.ch)
      << " state 0x" << k.state << "}";
}

// A key that gives no character.
constexpr Key silent(KeyIdentity k) { return {k.virtualKey, k.scanCode, 0, k.flags}; }

constexpr Key kUp = silent(kGreyUp);
constexpr Key kDown = silent(kGreyDown);
constexpr Key kRight = silent(kGreyRight);
constexpr Key kLeft = silent(kGreyLeft);
constexpr Key kHome = silent(kGreyHome);
constexpr Key kEnd = silent(kGreyEnd);
constexpr Key kInsert = silent(kGreyInsert);
constexpr Key kDelete = silent(kGreyDelete);
constexpr Key kPageUp = silent(kGreyPageUp);
constexpr Key kPageDown = silent(kGreyPageDown);
constexpr Key kEsc{VK_ESCAPE, 0x01, 27, 0};
constexpr Key kEnter{VK_RETURN, 0x1C, 13, 0};
constexpr Key kBackspace{VK_BACK, 0x0E, 8, 0};

// Virtual keys run on without a break from 0x70 for F1 to 0x7B for F12, but the scan codes jump
// after F10: F1 to F10 are 0x3B to 0x44, then F11 is 0x4C + 11 = 0x57 and F12 is 0x58.
constexpr Key f(int n) {
  return n <= 10
             ? Key{static_cast<std::uint16_t>(0x6F + n), static_cast<std::uint16_t>(0x3A + n), 0, 0}
             : Key{static_cast<std::uint16_t>(0x6F + n), static_cast<std::uint16_t>(0x4C + n), 0,
                   0};
}
// Adds to the state, so flags the key has already are kept beside the modifier.
constexpr Key with(Key k, std::uint32_t state) { return {k.vk, k.scan, k.ch, k.state | state}; }
constexpr Key ch(std::uint16_t vk, std::uint16_t scan, std::uint8_t c, std::uint32_t state = 0) {
  return {vk, scan, c, state};
}
constexpr Key kX = ch('X', 0x2D, 'x');
// The virtual keys and characters go up with the digit, but the scan codes follow the places of
// the keys and have to be looked up. The digit is an index and must be 0 to 9.
constexpr Key kKeypad(int digit) {
  return ch(static_cast<std::uint16_t>(VK_NUMPAD0 + digit), kKeypadDigitScan[digit],
            static_cast<std::uint8_t>('0' + digit));
}

// The presses that the events hold; every press must be followed at once by
// its release with the same fields, and every repeat count must be 1.
std::vector<Key> presses(const std::vector<KeyEventRecord>& events) {
  std::vector<Key> keys;
  // An odd count fails here but does not stop the helper; the loop's bound then leaves the
  // unpaired last event alone instead of reading past the end.
  EXPECT_EQ(events.size() % 2, 0u);
  for (std::size_t i = 0; i + 1 < events.size(); i += 2) {
    const KeyEventRecord& down = events[i];
    // A copy, because its keyDown is set to that of the press below. After that the two records
    // can be compared whole, which covers fields that Key leaves out.
    KeyEventRecord up = events[i + 1];
    EXPECT_EQ(down.keyDown, kTrue);
    EXPECT_EQ(up.keyDown, kFalse);
    EXPECT_EQ(down.repeatCount, 1);
    up.keyDown = kTrue;
    EXPECT_EQ(up, down) << "a release differs from its press";
    keys.push_back(
        {down.virtualKeyCode, down.virtualScanCode, down.asciiChar, down.controlKeyState});
  }
  return keys;
}

// All bytes at once at time 0, then the wait runs out.
std::vector<Key> decode(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<KeyEventRecord> events;
  decoder.feed(bytes, 0, events);
  // A lone Esc or an unfinished sequence is still pending after feed(); a time well past the wait
  // settles it, as an Esc key or as nothing.
  decoder.expire(1000, events);
  // Holds for cut-off rows such as "\x1b[1;" too: once expired, the decoder has nothing left to
  // wait for.
  EXPECT_FALSE(decoder.deadline().has_value());
  return presses(events);
}

// One byte per call, all within the wait.
std::vector<Key> decodeByteByByte(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<KeyEventRecord> events;
  // The index is also the time, so the bytes come 1 ms apart and no gap reaches the wait, however
  // long the row is.
  for (std::size_t i = 0; i < bytes.size(); ++i) decoder.feed(bytes.substr(i, 1), i, events);
  // Counted from the row's length, so the time lies beyond the wait after the last byte as well.
  decoder.expire(bytes.size() + 1000, events);
  return presses(events);
}

struct Case {
  std::string bytes;
  std::vector<Key> keys;
};

// Built on the first call and shared by both table tests. A literal such as "\x1b" "10 2" has to
// stay in two pieces: a hex escape takes in all hex digits that follow, so "\x1b10" would be one
// escape too large for a char.
const std::vector<Case>& cases() {
  // A modifier parameter is 1 plus the sum of Shift 1, Alt 2 and Ctrl 4, so 5 is Ctrl and 8 is all
  // three; 9 adds a further bit, 8, which counts as Alt here. In the rows for bad input the x at
  // the end is the real check: the decoder must drop the broken sequence whole and still read the
  // key after it.
  static const std::vector<Case> table = {
      // Characters and the keys that type control characters.
      {"a", {ch('A', 0x1E, 'a')}},
      {"A", {ch('A', 0x1E, 'A', kShift)}},
      {"7!", {ch('7', 0x08, '7'), ch('1', 0x02, '!', kShift)}},
      {" .", {ch(VK_SPACE, 0x39, ' '), ch(0xBE, 0x34, '.')}},
      {"\r", {kEnter}},
      {"\n", {ch(VK_RETURN, 0x1C, 10, kCtrl)}},
      {"\t", {ch(VK_TAB, 0x0F, 9)}},
      {"\x7f", {kBackspace}},
      {"\x08", {kBackspace}},
      {"\x01", {ch('A', 0x1E, 1, kCtrl)}},
      {"\x1a", {ch('Z', 0x2C, 26, kCtrl)}},
      {std::string(1, '\0'), {ch('2', 0x03, 0, kCtrl)}},
      {"\x1d\x1f", {ch(0xDD, 0x1B, 0x1D, kCtrl), ch(0xBD, 0x0C, 0x1F, kCtrl | kShift)}},
      {"\x1b", {kEsc}},
      // xterm cursor keys, normal and application mode.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {kUp, kDown, kRight, kLeft}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", {kUp, kDown, kRight, kLeft}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {kHome, kEnd, kHome, kEnd}},
      // vt220 / rxvt / Linux console editing keys.
      {"\x1b[1~\x1b[7~\x1b[4~\x1b[8~", {kHome, kHome, kEnd, kEnd}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {kInsert, kDelete, kPageUp, kPageDown}},
      // Function keys in their three forms.
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {f(1), f(2), f(3), f(4)}},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {f(1), f(2), f(3), f(4), f(5)}},
      {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {f(1), f(2), f(3), f(4), f(5)}},
      {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {f(6), f(7), f(8), f(9), f(10)}},
      {"\x1b[23~\x1b[24~", {f(11), f(12)}},
      // The keypad in application keypad mode: the keypad's own keys, with
      // NumLock on; the keypad in numeric mode sends plain characters.
      {"\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt",
       {kKeypad(0), kKeypad(1), kKeypad(2), kKeypad(3), kKeypad(4)}},
      {"\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy",
       {kKeypad(5), kKeypad(6), kKeypad(7), kKeypad(8), kKeypad(9)}},
      {"\x1bOn\x1bOj\x1bOk\x1bOm",
       {ch(0x6E, 0x53, '.'), ch(0x6A, 0x37, '*'), ch(0x6B, 0x4E, '+'), ch(0x6D, 0x4A, '-')}},
      {"\x1bOo\x1bOM", {ch(0x6F, 0x35, '/', kEnh), ch(VK_RETURN, 0x1C, 13, kEnh)}},
      {"\x1bO5q\x1b\x1bOp", {with(kKeypad(1), kCtrl), with(kKeypad(0), kAlt)}},
      {"\x1bOz\x1bOlx", {kX}},
      // Modifiers carried by the sequence.
      {"\x1b[1;2A", {with(kUp, kShift)}},
      {"\x1b[1;5D", {with(kLeft, kCtrl)}},
      {"\x1b[1;3H", {with(kHome, kAlt)}},
      {"\x1b[1;8C", {with(kRight, kShift | kAlt | kCtrl)}},
      {"\x1b[1;9B", {with(kDown, kAlt)}},
      {"\x1b[3;5~", {with(kDelete, kCtrl)}},
      {"\x1b[1;2P\x1bO2Q", {with(f(1), kShift), with(f(2), kShift)}},
      {"\x1b[15;5~\x1b[24;3~", {with(f(5), kCtrl), with(f(12), kAlt)}},
      {"\x1b[1;3S", {with(f(4), kAlt)}},
      {"\x1b[Z", {ch(VK_TAB, 0x0F, 9, kShift)}},
      {"\x1b[2$\x1b[5^", {with(kInsert, kShift), with(kPageUp, kCtrl)}},
      {"\x1b[a\x1bOd", {with(kUp, kShift), with(kLeft, kCtrl)}},
      // An Esc before a key that is not a sequence is Esc, then the key, as
      // tmux and screen send Esc and the next key in one piece; an Esc
      // before a sequence is Alt.
      {"\x1b"
       "10 2",
       {kEsc, ch('1', 0x02, '1'), ch('0', 0x0B, '0'), ch(VK_SPACE, 0x39, ' '), ch('2', 0x03, '2')}},
      {"\x1bx", {kEsc, kX}},
      {"\x1bX", {kEsc, ch('X', 0x2D, 'X', kShift)}},
      {"\x1b\r\x1b\x7f", {kEsc, kEnter, kEsc, kBackspace}},
      {"\x1b\x1b", {kEsc, kEsc}},
      {"\x1b\x1bx", {kEsc, kEsc, kX}},
      {"\x1b\x1b[A\x1b\x1bOP", {with(kUp, kAlt), with(f(1), kAlt)}},
      {"\x1b\x1b\x1b", {kEsc, kEsc, kEsc}},
      {"\x1b\x1b\x1b[A", {kEsc, with(kUp, kAlt)}},
      {"\x1b\xc3\xa9", {kEsc, ch(0, 0, 0x82)}},
      {"\x1b[", {kEsc, ch(0xDB, 0x1A, '[')}},
      {"\x1bO", {kEsc, ch('O', 0x18, 'O', kShift)}},
      {"\x1b\x1b[", {kEsc, kEsc, ch(0xDB, 0x1A, '[')}},
      // UTF-8 to code page 437.
      {"\xc3\xa9", {ch(0, 0, 0x82)}},
      {"\xe2\x96\x91\xc2\xa0", {ch(0, 0, 0xB0), ch(0, 0, 0xFF)}},
      {"\xe2\x82\xac", {}},         // the euro sign: not in the code page
      {"\xf0\x9f\x98\x80x", {kX}},  // nor is this
      // Invalid and cut-off input loses nothing around it.
      {"\x80x", {kX}},
      {"\xc3x", {kX}},
      {"\xc0\xafx", {kX}},
      {"\xe0\x80\xafx", {kX}},
      {"\xed\xa0\x80x", {kX}},
      {"\xf5\x80x", {kX}},
      {"\x1b[1;5\rx", {kEnter, kX}},
      {"\x1b[1;5\x1b[Bx", {kDown, kX}},
      {"\x1b[99~x", {kX}},
      {"\x1b[?1;2cx", {kX}},
      {"\x1b[<0;10;5Mx", {kX}},
      {"\x1b[1 qx", {kX}},
      {"\x1b[1:2Ax", {kX}},
      {"\x1b[1;2;3;4;5Ax", {kX}},
      {"\x1b[12345678901234567890~x", {kX}},
      {"\x1bOZx", {kX}},
      {"\x1b[[Zx", {kX}},
      {"\x1b[200~x\x1b[201~", {kX}},
      {"\x1b[1;", {}},
      {"\xe2\x96", {}},
  };
  return table;
}

TEST(KeyDecoder, DecodesTheByteTable) {
  for (const Case& c : cases()) {
    EXPECT_EQ(decode(c.bytes), c.keys) << "bytes: " << testing::PrintToString(c.bytes);
  }
}

// The expected keys are the same as for whole input, so a prefix may not give keys early. In
// "\x1b\x1b[A" the second Esc must not release the first as a key of its own, or Alt+Up would come
// out as Esc and Up.
TEST(KeyDecoder, SplitsNothingWhenBytesComeOneAtATime) {
  for (const Case& c : cases()) {
    EXPECT_EQ(decodeByteByByte(c.bytes), c.keys) << "bytes: " << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, LoneEscWaitsThenBecomesEsc) {
  KeyDecoder decoder;
  std::vector<KeyEventRecord> events;
  decoder.feed("\x1b", 100, events);
  // Nothing comes yet, since the next byte could still make this the start of a sequence.
  EXPECT_TRUE(events.empty());
  ASSERT_TRUE(decoder.deadline().has_value());
  EXPECT_EQ(*decoder.deadline(), 100 + KeyDecoder::kEscapeWaitMs);
  // One millisecond early is still waiting, while the deadline itself, in the next call, already
  // counts as run out.
  decoder.expire(100 + KeyDecoder::kEscapeWaitMs - 1, events);
  EXPECT_TRUE(events.empty());
  decoder.expire(100 + KeyDecoder::kEscapeWaitMs, events);
  EXPECT_EQ(presses(events), std::vector<Key>{kEsc});
  EXPECT_FALSE(decoder.deadline().has_value());
}

TEST(KeyDecoder, SequenceSplitWithinTheWaitStaysOneKey) {
  KeyDecoder decoder;
  std::vector<KeyEventRecord> events;
  decoder.feed("\x1b", 0, events);
  decoder.feed("[1;", 20, events);
  // The pieces join to "\x1b[1;5C", where 5 is Ctrl and C is the right arrow. The final byte
  // completes the key, so no expire() is needed before the events are read.
  decoder.feed("5C", 40, events);  // the wait counts from the latest byte
  EXPECT_EQ(presses(events), std::vector<Key>{with(kRight, kCtrl)});
}

TEST(KeyDecoder, BytesAfterTheWaitAreNewKeys) {
  KeyDecoder decoder;
  std::vector<KeyEventRecord> events;
  decoder.feed("\x1b", 0, events);
  // No expire() comes in between: feed() itself must settle the old Esc before it looks at the new
  // bytes. Arriving exactly at the deadline is late enough, so "[A" is typed as two plain keys and
  // not read as the up arrow.
  decoder.feed("[A", KeyDecoder::kEscapeWaitMs, events);
  EXPECT_EQ(presses(events),
            (std::vector<Key>{kEsc, ch(0xDB, 0x1A, '['), ch('A', 0x1E, 'A', kShift)}));
}

TEST(KeyDecoder, CutOffSequenceAfterTheWaitIsDropped) {
  KeyDecoder decoder;
  std::vector<KeyEventRecord> events;
  decoder.feed("\x1b[1;5", 0, events);
  // Within the wait the x would be taken as the end of the sequence. Past it the x is a key, and
  // the unfinished sequence leaves no Esc behind, unlike a bare "\x1b[", which the table turns
  // into Esc and a bracket.
  decoder.feed("x", 60, events);
  EXPECT_EQ(presses(events), std::vector<Key>{kX});
}

// The events go through the key queue's lookup as the console's own would.
TEST(KeyDecoder, EventsGiveTheConsoleKeyCodes) {
  ModelConsole model;
  install(&model);
  // A key with a character gives that character as its code; the others give a scan code in the
  // high byte over 0xFF. Left is 0x4BFF, but Ctrl and Alt have codes of their own, 0x73FF and
  // 0x9BFF. Shift+Tab gives 0x0FFF although its event carries character 9.
  const std::vector<std::pair<std::string, console::KeyCode>> table = {{"a", 'a'},
                                                                       {"\x1b[D", 0x4BFF},
                                                                       {"\x1b[1;5D", 0x73FF},
                                                                       {"\x1b[1;3D", 0x9BFF},
                                                                       {"\x1bOP", 0x3BFF},
                                                                       {"\x1b[1;2P", 0x54FF},
                                                                       {"\x1b[23~", 0x85FF},
                                                                       {"\x1b[1;3S", 0x6BFF},
                                                                       {"\x1b[Z", 0x0FFF},
                                                                       {"\x1b"
                                                                        "a",
                                                                        27},
                                                                       {"\x1b\x1bOP", 0x68FF},
                                                                       {"\x1b[3~", 0x53FF},
                                                                       {"\xc3\xa9", 0x82},
                                                                       {"\x7f", 8},
                                                                       {"\r", 13},
                                                                       {"\x1b", 27},
                                                                       {"\x1b[1;5H", 0x77FF},
                                                                       {"\x1bOq", '1'},
                                                                       {"\x1bOn", '.'},
                                                                       {"\x1bOo", '/'},
                                                                       {"\x1bOM", 13}};
  for (const auto& [bytes, code] : table) {
    // A new decoder for each row, so no pending bytes carry over.
    KeyDecoder decoder;
    std::vector<KeyEventRecord> events;
    decoder.feed(bytes, 0, events);
    decoder.expire(1000, events);
    ASSERT_FALSE(events.empty()) << testing::PrintToString(bytes);
    // Looks up the first press alone, which is why the row with Esc and then "a" expects 27.
    EXPECT_EQ(console::lookupKeyCode(events.front()), code) << testing::PrintToString(bytes);
  }
  install(nullptr);
}

}  // namespace
}  // namespace pelm::platform
