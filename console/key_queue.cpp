// Platform calls: PeekConsoleInputA and ReadConsoleInputA (one record at a
// time, on the input handle), MapVirtualKeyA (kMapVkToChar) and
// SetConsoleCtrlHandler. Run-time library: isupper, islower, tolower, toupper
// (in the process's character-type locale) and atexit.
#include "console/key_queue.hpp"

#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "console/screen_geometry.hpp"

namespace pelm::console {
namespace {

using platform::KeyEventRecord;

constexpr std::uint32_t kAltFlags = platform::kRightAltPressed | platform::kLeftAltPressed;
constexpr std::uint32_t kCtrlFlags = platform::kRightCtrlPressed | platform::kLeftCtrlPressed;
constexpr std::uint32_t kAltAloneMask = kCtrlFlags | platform::kShiftPressed;
constexpr std::uint16_t kNumpad0 = 0x60;  // VK_NUMPAD0; VK_NUMPAD9 is 0x69
constexpr std::uint16_t kNumpad9 = 0x69;

struct KeyColumns {
  KeyCode plain;
  KeyCode shift;
  KeyCode ctrl;
  KeyCode alt;
};

// A ScanKeyTable cell that gives no extended key (extended codes are never 0).
constexpr KeyCode no = 0;

// Extended keys by scan code 0..88. A cell that gives nothing lets the key's
// character through.
// clang-format off
constexpr std::array<KeyColumns, 89> kScanKeyTable = {{
    //           key (US layout)     Plain   Shift   Ctrl    Alt
    /* 0x00 */                      {no,     no,     no,     no},
    /* 0x01  Esc */                 {no,     no,     no,     0x01FF},
    /* 0x02  1 */                   {no,     no,     no,     0x78FF},
    /* 0x03  2 */                   {no,     no,     0x03FF, 0x79FF},
    /* 0x04  3 */                   {no,     no,     no,     0x7AFF},
    /* 0x05  4 */                   {no,     no,     no,     0x7BFF},
    /* 0x06  5 */                   {no,     no,     no,     0x7CFF},
    /* 0x07  6 */                   {no,     no,     no,     0x7DFF},
    /* 0x08  7 */                   {no,     no,     no,     0x7EFF},
    /* 0x09  8 */                   {no,     no,     no,     0x7FFF},
    /* 0x0A  9 */                   {no,     no,     no,     0x80FF},
    /* 0x0B  0 */                   {no,     no,     no,     0x81FF},
    /* 0x0C  - */                   {no,     no,     no,     0x82FF},
    /* 0x0D  = */                   {no,     no,     no,     0x83FF},
    /* 0x0E  Backspace */           {no,     no,     no,     0xE0FF},
    /* 0x0F  Tab */                 {no,     0x0FFF, 0x94FF, 0x0FFF},
    /* 0x10  Q */                   {no,     no,     no,     0x10FF},
    /* 0x11  W */                   {no,     no,     no,     0x11FF},
    /* 0x12  E */                   {no,     no,     no,     0x12FF},
    /* 0x13  R */                   {no,     no,     no,     0x13FF},
    /* 0x14  T */                   {no,     no,     no,     0x14FF},
    /* 0x15  Y */                   {no,     no,     no,     0x15FF},
    /* 0x16  U */                   {no,     no,     no,     0x16FF},
    /* 0x17  I */                   {no,     no,     no,     0x17FF},
    /* 0x18  O */                   {no,     no,     no,     0x18FF},
    /* 0x19  P */                   {no,     no,     no,     0x19FF},
    /* 0x1A  [ */                   {no,     no,     no,     0x1AFF},
    /* 0x1B  ] */                   {no,     no,     no,     0x1BFF},
    /* 0x1C  Enter */               {no,     no,     no,     0x1CFF},
    /* 0x1D  Ctrl */                {no,     no,     no,     no},
    /* 0x1E  A */                   {no,     no,     no,     0x1EFF},
    /* 0x1F  S */                   {no,     no,     no,     0x1FFF},
    /* 0x20  D */                   {no,     no,     no,     0x20FF},
    /* 0x21  F */                   {no,     no,     no,     0x21FF},
    /* 0x22  G */                   {no,     no,     no,     0x22FF},
    /* 0x23  H */                   {no,     no,     no,     0x23FF},
    /* 0x24  J */                   {no,     no,     no,     0x24FF},
    /* 0x25  K */                   {no,     no,     no,     0x25FF},
    /* 0x26  L */                   {no,     no,     no,     0x26FF},
    /* 0x27  ; */                   {no,     no,     no,     0x27FF},
    /* 0x28  ' */                   {no,     no,     no,     0x28FF},
    /* 0x29  ` */                   {no,     no,     no,     0x29FF},
    /* 0x2A  left Shift */          {no,     no,     no,     no},
    /* 0x2B  backslash */           {no,     no,     no,     no},
    /* 0x2C  Z */                   {no,     no,     no,     0x2CFF},
    /* 0x2D  X */                   {no,     no,     no,     0x2DFF},
    /* 0x2E  C */                   {no,     no,     no,     0x2EFF},
    /* 0x2F  V */                   {no,     no,     no,     0x2FFF},
    /* 0x30  B */                   {no,     no,     no,     0x30FF},
    /* 0x31  N */                   {no,     no,     no,     0x31FF},
    /* 0x32  M */                   {no,     no,     no,     0x32FF},
    /* 0x33  , */                   {no,     no,     no,     0x33FF},
    /* 0x34  . */                   {no,     no,     no,     0x34FF},
    /* 0x35  / */                   {no,     no,     no,     0x35FF},
    /* 0x36  right Shift */         {no,     no,     no,     no},
    /* 0x37  keypad * */            {no,     no,     no,     no},
    /* 0x38  Alt */                 {no,     no,     no,     no},
    /* 0x39  space */               {no,     no,     no,     no},
    /* 0x3A  Caps Lock */           {no,     no,     no,     no},
    /* 0x3B  F1 */                  {0x3BFF, 0x54FF, 0x5EFF, 0x68FF},
    /* 0x3C  F2 */                  {0x3CFF, 0x55FF, 0x5FFF, 0x69FF},
    /* 0x3D  F3 */                  {0x3DFF, 0x56FF, 0x60FF, 0x6AFF},
    /* 0x3E  F4 */                  {0x3EFF, 0x57FF, 0x61FF, 0x6BFF},
    /* 0x3F  F5 */                  {0x3FFF, 0x58FF, 0x62FF, 0x6CFF},
    /* 0x40  F6 */                  {0x40FF, 0x59FF, 0x63FF, 0x6DFF},
    /* 0x41  F7 */                  {0x41FF, 0x5AFF, 0x64FF, 0x6EFF},
    /* 0x42  F8 */                  {0x42FF, 0x5BFF, 0x65FF, 0x6FFF},
    /* 0x43  F9 */                  {0x43FF, 0x5CFF, 0x66FF, 0x70FF},
    /* 0x44  F10 */                 {0x44FF, 0x5DFF, 0x67FF, 0x71FF},
    /* 0x45  Num Lock */            {no,     no,     no,     no},
    /* 0x46  Scroll Lock */         {no,     no,     no,     no},
    /* 0x47  keypad 7 / Home */     {0x47FF, no,     0x77FF, no},
    /* 0x48  keypad 8 / Up */       {0x48FF, no,     0x8DFF, no},
    /* 0x49  keypad 9 / Page Up */  {0x49FF, no,     0x84FF, no},
    /* 0x4A  keypad - */            {no,     no,     no,     no},
    /* 0x4B  keypad 4 / Left */     {0x4BFF, no,     0x73FF, no},
    /* 0x4C  keypad 5 */            {0x4CFF, no,     0x8FFF, 0x4CFF},
    /* 0x4D  keypad 6 / Right */    {0x4DFF, no,     0x74FF, no},
    /* 0x4E  keypad + */            {no,     no,     no,     no},
    /* 0x4F  keypad 1 / End */      {0x4FFF, no,     0x75FF, no},
    /* 0x50  keypad 2 / Down */     {0x50FF, no,     0x91FF, no},
    /* 0x51  keypad 3 / Page Down */{0x51FF, no,     0x76FF, no},
    /* 0x52  keypad 0 / Insert */   {0x52FF, no,     0x92FF, no},
    /* 0x53  keypad . / Delete */   {0x53FF, no,     0x93FF, no},
    /* 0x54 */                      {no,     no,     no,     no},
    /* 0x55 */                      {no,     no,     no,     no},
    /* 0x56 */                      {no,     no,     no,     no},
    /* 0x57  F11 */                 {0x85FF, 0x87FF, 0x89FF, 0x8BFF},
    /* 0x58  F12 */                 {0x86FF, 0x88FF, 0x8AFF, 0x8CFF},
}};
// clang-format on

struct EnhancedKey {
  std::uint16_t scanCode;
  KeyColumns result;  // a character code or an extended KeyCode
};

// The grey keys, keypad Enter and keypad /, when they report no character.
// clang-format off
constexpr std::array<EnhancedKey, 12> kEnhancedKeyTable = {{
    //       key              Plain    Shift    Ctrl     Alt
    {0x1C, /* keypad Enter */ {13,     13,      10,      0xA6FF}},
    {0x35, /* keypad / */     {47,     63,      0x95FF,  0xA4FF}},
    {0x47, /* Home */         {0x47FF, 0x47FF,  0x77FF,  0x97FF}},
    {0x48, /* Up */           {0x48FF, 0x48FF,  0x8DFF,  0x98FF}},
    {0x49, /* Page Up */      {0x49FF, 0x49FF,  0x84FF,  0x99FF}},
    {0x4B, /* Left */         {0x4BFF, 0x4BFF,  0x73FF,  0x9BFF}},
    {0x4D, /* Right */        {0x4DFF, 0x4DFF,  0x74FF,  0x9DFF}},
    {0x4F, /* End */          {0x4FFF, 0x4FFF,  0x75FF,  0x9FFF}},
    {0x50, /* Down */         {0x50FF, 0x50FF,  0x91FF,  0xA0FF}},
    {0x51, /* Page Down */    {0x51FF, 0x51FF,  0x76FF,  0xA1FF}},
    {0x52, /* Insert */       {0x52FF, 0x52FF,  0x92FF,  0xA2FF}},
    {0x53, /* Delete */       {0x53FF, 0x53FF,  0x93FF,  0xA3FF}},
}};
// clang-format on

// The ring is shared with the control thread, which stores closeKey; the
// lock guards the slots and both indexes. Everything else is touched by the
// program's thread alone.
struct KeyRing {
  std::mutex lock;
  std::array<KeyCode, kKeyRingSlots> slots{};
  int writeIndex = 0;
  int readIndex = 0;
};

struct KeyQueueState {
  KeyRing ring;
  std::uint32_t pendingAltCode = 0;
  bool handlerRegistered = false;
  // A pressed key whose repeats did not all fit into the ring: the rest
  // are translated as the ring drains, before any later event.
  KeyEventRecord held{};
  int heldRepeats = 0;
};

void translateKeyEvent(const KeyEventRecord& event);

KeyQueueState& keyQueue() {
  static KeyQueueState state;
  return state;
}

void removeControlHandlerAtExit() { removeControlHandler(); }

// atexit entries are never removed, so however often tests reset the queue,
// the process registers its exit hook once.
void registerExitHookOnce() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  std::atexit(removeControlHandlerAtExit);
}

KeyCode column(const KeyColumns& row, std::uint32_t flags) {
  if ((flags & kAltFlags) != 0) return row.alt;
  if ((flags & kCtrlFlags) != 0) return row.ctrl;
  if ((flags & platform::kShiftPressed) != 0) return row.shift;
  return row.plain;
}

KeyCode lookupEnhancedKey(std::uint16_t scanCode, std::uint32_t flags) {
  for (const EnhancedKey& key : kEnhancedKeyTable) {
    if (key.scanCode == scanCode) return column(key.result, flags);
  }
  return kNoKey;
}

// The letter case exchanged by the user's character types. MapVirtualKeyA
// could in principle answer beyond a byte, which the classification
// functions must not be given.
std::uint32_t swapCase(std::uint32_t ch) {
  if (ch > 255) return ch;
  const int c = static_cast<int>(ch);
  if (std::isupper(c)) return static_cast<std::uint32_t>(std::tolower(c)) & 0xFFFFu;
  if (std::islower(c)) return static_cast<std::uint32_t>(std::toupper(c)) & 0xFFFFu;
  return ch;
}

bool altAlone(std::uint32_t flags) {
  return (flags & kAltFlags) != 0 && (flags & kAltAloneMask) == 0;
}

// A pending Alt number becomes the character of its low 8 bits.
void flushAltCode() {
  KeyQueueState& queue = keyQueue();
  if (queue.pendingAltCode == 0) return;
  pushKey(static_cast<KeyCode>(queue.pendingAltCode & 0xFFu));
  queue.pendingAltCode = 0;
}

// Whether one more code fits without pushing out the oldest. One
// translation stores at most one code.
bool ringHasRoom() {
  KeyRing& ring = keyQueue().ring;
  std::lock_guard<std::mutex> guard(ring.lock);
  return (ring.writeIndex + 1) % kKeyRingSlots != ring.readIndex;
}

// Translates the held repeats while the ring has room; false when some are
// still held.
bool translateHeldRepeats() {
  KeyQueueState& queue = keyQueue();
  while (queue.heldRepeats > 0) {
    if (!ringHasRoom()) return false;
    translateKeyEvent(queue.held);
    --queue.heldRepeats;
  }
  return true;
}

void handleKeyRecord(const KeyEventRecord& event) {
  // A press counts wRepeatCount times (so a count of 0 counts not at all);
  // a release once.
  if (event.keyDown == platform::kFalse) {
    translateKeyEvent(event);
    return;
  }
  KeyQueueState& queue = keyQueue();
  queue.held = event;
  queue.heldRepeats = event.repeatCount;
  translateHeldRepeats();
}

// Drains what the console holds into the ring, as far as it has room.
void pumpConsoleInput() {
  KeyQueueState& queue = keyQueue();
  platform::Platform& host = platform::current();
  if (!queue.handlerRegistered) {
    // The flag is set before the handler can run.
    queue.handlerRegistered = true;
    registerExitHookOnce();
    host.SetConsoleCtrlHandler(&closeKeyHandler, platform::kTrue);
  }
  const platform::Handle input = getConsoleHandle(true);
  // Only what the console holds now: the read follows a peek that reported
  // a record, so it never waits. Keys are never pushed out by later keys:
  // while the ring is full, the events stay in the console's own queue
  // (a paste longer than the ring arrives whole, as the ring drains). Only
  // the control handler's closeKey may push out the oldest code.
  if (!translateHeldRepeats()) return;
  for (;;) {
    if (!ringHasRoom()) return;
    platform::InputRecord record;
    std::uint32_t count = 0;
    if (host.PeekConsoleInputA(input, &record, 1, &count) == platform::kFalse || count == 0) {
      return;
    }
    count = 0;
    if (host.ReadConsoleInputA(input, &record, 1, &count) == platform::kFalse || count == 0) {
      return;
    }
    if (record.eventType == platform::kKeyEvent) handleKeyRecord(record.key);
    if (queue.heldRepeats > 0) return;
  }
}

}  // namespace

void resetKeyQueue() {
  KeyQueueState& queue = keyQueue();
  {
    std::lock_guard<std::mutex> guard(queue.ring.lock);
    queue.ring.slots.fill(0);
    queue.ring.writeIndex = 0;
    queue.ring.readIndex = 0;
  }
  queue.pendingAltCode = 0;
  queue.handlerRegistered = false;
  queue.heldRepeats = 0;
}

KeyCode readKeyCode() {
  pumpConsoleInput();
  KeyCode code = kNoKey;
  {
    KeyRing& ring = keyQueue().ring;
    std::lock_guard<std::mutex> guard(ring.lock);
    if (ring.readIndex == ring.writeIndex) return kNoKey;
    code = ring.slots[static_cast<std::size_t>(ring.readIndex)];
    ring.readIndex = (ring.readIndex + 1) % kKeyRingSlots;
  }
  pumpConsoleInput();
  return code;
}

KeyCode peekKeyCode() {
  pumpConsoleInput();
  KeyRing& ring = keyQueue().ring;
  std::lock_guard<std::mutex> guard(ring.lock);
  if (ring.readIndex == ring.writeIndex) return kNoKey;
  return ring.slots[static_cast<std::size_t>(ring.readIndex)];
}

bool keyAvailable() { return peekKeyCode() != kNoKey; }

std::string readKeyString() { return keyStringFromCode(readKeyCode()); }

std::string keyStringFromCode(KeyCode code) {
  if (code < 0) return {};
  if (code < 256) return std::string(1, static_cast<char>(code));
  return std::string{static_cast<char>(0xFF), static_cast<char>((code >> 8) & 0xFF)};
}

void pushKey(KeyCode code) {
  // -1 means "empty" to every reader, so it is never stored.
  if (code == kNoKey) return;
  KeyRing& ring = keyQueue().ring;
  std::lock_guard<std::mutex> guard(ring.lock);
  ring.slots[static_cast<std::size_t>(ring.writeIndex)] = code;
  ring.writeIndex = (ring.writeIndex + 1) % kKeyRingSlots;
  // Equal indexes would read as empty: the oldest code makes room.
  if (ring.writeIndex == ring.readIndex) ring.readIndex = (ring.readIndex + 1) % kKeyRingSlots;
}

KeyCode lookupKeyCode(const KeyEventRecord& event) {
  const std::uint32_t flags = event.controlKeyState;
  const std::uint32_t ch = event.asciiChar;
  if ((flags & platform::kEnhancedKey) != 0 && ch == 0) {
    return lookupEnhancedKey(event.virtualScanCode, flags);
  }
  const KeyCode character = ch != 0 ? static_cast<KeyCode>(ch) : kNoKey;
  if (event.virtualScanCode >= kScanKeyTable.size()) return character;
  const KeyColumns& row = kScanKeyTable[event.virtualScanCode];
  // Unmodified, a key that reports a character is that character.
  const bool modified = (flags & (kAltFlags | kAltAloneMask)) != 0;
  const KeyCode cell = modified || ch == 0 ? column(row, flags) : no;
  if (cell == no) return character;
  // The extended code only when the key reports its own unshifted character
  // (in either case), or no character at all with none of its own: AltGr+7
  // reporting '{' stays '{', Ctrl+2 reporting 0 is no key.
  const std::uint32_t mapped =
      platform::current().MapVirtualKeyA(event.virtualKeyCode, platform::kMapVkToChar) & 0xFFFFu;
  if (ch == mapped || ch == swapCase(mapped)) return cell;
  return character;
}

namespace {

// One key event into the ring: a press with its key's code, Alt + keypad
// digits gathered into a number that Alt's release stores.
void translateKeyEvent(const KeyEventRecord& event) {
  KeyQueueState& queue = keyQueue();
  const std::uint32_t flags = event.controlKeyState;
  if (event.keyDown == platform::kFalse) {
    // The Alt number ends with the release of Alt, whose event no longer
    // shows Alt.
    if (!altAlone(flags)) flushAltCode();
    return;
  }
  const KeyCode code = lookupKeyCode(event);
  const std::uint16_t virtualKey = event.virtualKeyCode;
  if (altAlone(flags) && virtualKey >= kNumpad0 && virtualKey <= kNumpad9) {
    // Unsigned arithmetic: a long number wraps modulo 2^32.
    queue.pendingAltCode = queue.pendingAltCode * 10u + (virtualKey - kNumpad0);
    pushKey(code);
    return;
  }
  if (code != kNoKey) {
    queue.pendingAltCode = 0;
    pushKey(code);
    return;
  }
  if (!altAlone(flags)) flushAltCode();
}

}  // namespace

platform::Bool closeKeyHandler(std::uint32_t ctrlType) {
  switch (ctrlType) {
    case platform::kCtrlCloseEvent:
    case platform::kCtrlLogoffEvent:
    case platform::kCtrlShutdownEvent:
      pushKey(kCloseKey);
      return platform::kTrue;
    default:
      // Interrupt and break go on to the default action, which ends the
      // process.
      return platform::kFalse;
  }
}

void removeControlHandler() {
  // Tests may have taken their model console away before the process ends.
  if (!keyQueue().handlerRegistered || !platform::installed()) return;
  platform::current().SetConsoleCtrlHandler(&closeKeyHandler, platform::kFalse);
}

}  // namespace pelm::console
