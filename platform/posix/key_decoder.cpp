// Escape sequences decoded (ESC = 0x1B, CSI = ESC [, SS3 = ESC O; m is an
// optional modifier parameter):
//   CSI A / B / C / D / H / F / E   Up Down Right Left Home End keypad-5,
//   CSI 1;m A ... (xterm)           the same with modifiers
//   SS3 A / B / C / D / H / F       the same in application cursor mode
//   SS3 P / Q / R / S, CSI 1;m P..S F1..F4 (xterm)
//   SS3 m P ...                     F1..F4 with a modifier (older xterm)
//   SS3 M                           keypad Enter
//   SS3 p..y, n, j, k, m, o         keypad 0..9 . * + - / (application
//                                   keypad mode, ESC =)
//   SS3 a..d, CSI a..d              Ctrl+ and Shift+ arrows (rxvt)
//   CSI n ~, CSI n;m ~              1/7 Home, 2 Insert, 3 Delete, 4/8 End,
//                                   5 Page Up, 6 Page Down, 11..15 F1..F5,
//                                   17..21 F6..F10, 23 F11, 24 F12 (vt220)
//   CSI n $ / ^ / @                 the same with Shift / Ctrl / both (rxvt)
//   CSI [ A..E                      F1..F5 (Linux console)
//   CSI Z, CSI 1;m Z                Shift+Tab
//   ESC sequence                    the sequence's key with Alt (rxvt)
//   ESC key                         Esc, then the key
//   0x7F and 0x08                   Backspace
//   0x00, 0x01..0x1A, 0x1C..0x1F    Ctrl+2, Ctrl+letter, Ctrl+\ ] ^ _
#include "platform/posix/key_decoder.hpp"

#include "platform/model/us_layout.hpp"
#include "platform/posix/cp437.hpp"

namespace pelm::platform {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

struct KeyId {
  std::uint16_t virtualKey = 0;
  std::uint16_t scanCode = 0;
  std::uint32_t state = 0;
  std::uint8_t ch = 0;
};

// A key that gives no character.
constexpr KeyId silent(KeyIdentity key) { return {key.virtualKey, key.scanCode, key.flags, 0}; }

constexpr KeyId kUp = silent(kGreyUp);
constexpr KeyId kDown = silent(kGreyDown);
constexpr KeyId kRight = silent(kGreyRight);
constexpr KeyId kLeft = silent(kGreyLeft);
constexpr KeyId kHome = silent(kGreyHome);
constexpr KeyId kEnd = silent(kGreyEnd);
constexpr KeyId kInsert = silent(kGreyInsert);
constexpr KeyId kDelete = silent(kGreyDelete);
constexpr KeyId kPageUp = silent(kGreyPageUp);
constexpr KeyId kPageDown = silent(kGreyPageDown);
constexpr KeyId kBegin{0x0C, 0x4C, 0};  // keypad 5 with NumLock off
constexpr KeyId kBackTab{VK_TAB, 0x0F, kShiftPressed, 9};
constexpr KeyId kKeypadEnter{VK_RETURN, 0x1C, kEnhancedKey, 13};
constexpr KeyId kNone{};

constexpr KeyId functionKey(int n) {  // F1..F12
  if (n <= 10) {
    return KeyId{static_cast<std::uint16_t>(VK_F1 + n - 1), static_cast<std::uint16_t>(0x3A + n),
                 0};
  }
  return KeyId{static_cast<std::uint16_t>(VK_F1 + n - 1), static_cast<std::uint16_t>(0x4C + n), 0};
}

// xterm's modifier parameter: m - 1 as bits 1 Shift, 2 Alt, 4 Ctrl, 8 Meta.
std::uint32_t modifierState(int m) {
  if (m < 2) return 0;
  const int bits = (m - 1) & 0xF;
  std::uint32_t state = 0;
  if (bits & 1) state |= kShiftPressed;
  if (bits & (2 | 8)) state |= kLeftAltPressed;
  if (bits & 4) state |= kLeftCtrlPressed;
  return state;
}

KeyId asciiKey(std::uint8_t byte) {
  switch (byte) {
    case 0x7F:
    case 0x08:
      return {VK_BACK, 0x0E, 0, 8};
    case 0x00:
      return {'2', 0x03, kLeftCtrlPressed, 0};
    case kEsc:
      return {VK_ESCAPE, 0x01, 0, kEsc};
    case 0x1C:
      return {0xDC, 0x2B, kLeftCtrlPressed, byte};
    case 0x1D:
      return {0xDD, 0x1B, kLeftCtrlPressed, byte};
    case 0x1E:
      return {'6', 0x07, kLeftCtrlPressed | kShiftPressed, byte};
    case 0x1F:
      return {0xBD, 0x0C, kLeftCtrlPressed | kShiftPressed, byte};
    default:
      break;
  }
  const std::optional<UsKey> key = usKeyForChar(byte);
  if (!key) return kNone;
  std::uint32_t state = 0;
  if (key->shift) state |= kShiftPressed;
  if (key->ctrl) state |= kLeftCtrlPressed;
  return {key->virtualKey, key->scanCode, state, byte};
}

KeyId tildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kInsert;
    case 3:
      return kDelete;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPageUp;
    case 6:
      return kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return functionKey(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return functionKey(n - 11);
    case 23:
    case 24:
      return functionKey(n - 12);
    default:
      return kNone;
  }
}

KeyId letterKey(std::uint8_t final) {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'E':
      return kBegin;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return functionKey(final - 'P' + 1);
    default:
      return kNone;
  }
}

// The keypad in application keypad mode (SS3 p..y and the operators), as
// the console reports the keypad with NumLock on: the keypad's own virtual
// keys and scan codes, and the character; "/" is an enhanced key.
KeyId keypadKey(std::uint8_t final) {
  if (final >= 'p' && final <= 'y') {
    const int digit = final - 'p';
    return {static_cast<std::uint16_t>(VK_NUMPAD0 + digit), kKeypadDigitScan[digit], 0,
            static_cast<std::uint8_t>('0' + digit)};
  }
  switch (final) {
    case 'n':
      return {0x6E, 0x53, 0, '.'};  // VK_DECIMAL
    case 'j':
      return {0x6A, 0x37, 0, '*'};  // VK_MULTIPLY
    case 'k':
      return {0x6B, 0x4E, 0, '+'};  // VK_ADD
    case 'm':
      return {0x6D, 0x4A, 0, '-'};  // VK_SUBTRACT
    case 'o':
      return {0x6F, 0x35, kEnhancedKey, '/'};  // VK_DIVIDE
    case 'M':
      return kKeypadEnter;
    default:
      return kNone;
  }
}

// rxvt's lower-case arrows: Shift with CSI, Ctrl with SS3.
KeyId rxvtArrow(std::uint8_t final, std::uint32_t modifier) {
  if (final < 'a' || final > 'd') return kNone;
  KeyId key = letterKey(static_cast<std::uint8_t>(final - 'a' + 'A'));
  key.state |= modifier;
  return key;
}

void emit(KeyId key, std::uint32_t extraState, std::vector<KeyEventRecord>& out) {
  if (key.virtualKey == 0 && key.ch == 0) return;
  KeyEventRecord event;
  event.keyDown = kTrue;
  event.repeatCount = 1;
  event.virtualKeyCode = key.virtualKey;
  event.virtualScanCode = key.scanCode;
  event.asciiChar = key.ch;
  event.controlKeyState = key.state | extraState;
  out.push_back(event);
  event.keyDown = kFalse;
  out.push_back(event);
}

// Up to four numeric parameters separated by ';'; an empty one reads as 0.
struct Params {
  int value[4] = {0, 0, 0, 0};
  int count = 0;
  bool valid = true;
};

Params parseParams(const char* text, std::size_t length) {
  Params p;
  if (length == 0) return p;
  p.count = 1;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == ';') {
      if (p.count == 4) {
        p.valid = false;
        return p;
      }
      ++p.count;
    } else if (c >= '0' && c <= '9') {
      int& v = p.value[p.count - 1];
      if (v < 10000) v = v * 10 + (c - '0');
    } else {
      p.valid = false;  // ':' sub-parameters and private markers
      return p;
    }
  }
  return p;
}

}  // namespace

void KeyDecoder::reset() { *this = KeyDecoder{}; }

void KeyDecoder::toGround() {
  state_ = State::Ground;
  alt_ = false;
  paramCount_ = 0;
  unsupported_ = false;
  utf8Left_ = 0;
}

std::optional<std::uint64_t> KeyDecoder::deadline() const {
  if (state_ == State::Ground) return std::nullopt;
  return lastByteMs_ + kEscapeWaitMs;
}

void KeyDecoder::expire(std::uint64_t nowMs, std::vector<KeyEventRecord>& out) {
  const std::optional<std::uint64_t> due = deadline();
  if (due && nowMs >= *due) settle(out);
}

void KeyDecoder::settle(std::vector<KeyEventRecord>& out) {
  switch (state_) {
    case State::Escape:
      emitEscapes(out);
      break;
    case State::Csi:
    case State::Ss3:
      // "Esc [" or "Esc O" and nothing more: typed keys, not a sequence.
      if (paramCount_ == 0 && !unsupported_) {
        emitEscapes(out);
        emit(asciiKey(state_ == State::Csi ? '[' : 'O'), 0, out);
      }
      break;
    default:
      break;  // cut-off sequences and characters are dropped
  }
  toGround();
}

void KeyDecoder::emitEscapes(std::vector<KeyEventRecord>& out) {
  emit(asciiKey(kEsc), 0, out);
  if (alt_) emit(asciiKey(kEsc), 0, out);
  alt_ = false;
}

void KeyDecoder::feed(const std::string& bytes, std::uint64_t nowMs,
                      std::vector<KeyEventRecord>& out) {
  feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), nowMs, out);
}

void KeyDecoder::feed(const std::uint8_t* bytes, std::size_t count, std::uint64_t nowMs,
                      std::vector<KeyEventRecord>& out) {
  if (count == 0) return;
  expire(nowMs, out);
  for (std::size_t i = 0; i < count; ++i) step(bytes[i], out);
  lastByteMs_ = nowMs;
}

void KeyDecoder::step(std::uint8_t byte, std::vector<KeyEventRecord>& out) {
  switch (state_) {
    case State::Ground:
      ground(byte, out);
      return;
    case State::Escape:
      escape(byte, out);
      return;
    case State::Utf8:
      if (!utf8(byte, out)) ground(byte, out);
      return;
    default:
      if (!sequence(byte, out)) ground(byte, out);
      return;
  }
}

void KeyDecoder::ground(std::uint8_t byte, std::vector<KeyEventRecord>& out) {
  toGround();
  if (byte == kEsc) {
    state_ = State::Escape;
  } else if (byte < 0x80) {
    emit(asciiKey(byte), 0, out);
  } else {
    startUtf8(byte);
  }
}

// An Esc before a key that is not a sequence is the key Esc, then that key.
// tmux and GNU screen hold a typed Esc for a moment and pass it on with the
// next key ("Esc, 1" arrives as ESC 1, the same bytes as Alt+1), and no Alt
// combination means anything to the line editor, so the Esc is what the
// user typed. An Esc before a sequence (rxvt's Alt+Up: ESC ESC [ A) gives
// the sequence's key with Alt.
void KeyDecoder::escape(std::uint8_t byte, std::vector<KeyEventRecord>& out) {
  if (byte == '[') {
    state_ = State::Csi;
  } else if (byte == 'O') {
    state_ = State::Ss3;
  } else if (byte == kEsc) {
    // Of three Escs in a row the first can no longer be a prefix.
    if (alt_) emit(asciiKey(kEsc), 0, out);
    alt_ = true;
  } else {
    emitEscapes(out);
    ground(byte, out);
  }
}

bool KeyDecoder::sequence(std::uint8_t byte, std::vector<KeyEventRecord>& out) {
  if (byte < 0x20 || byte >= 0x7F) {
    toGround();  // cut off by another key: drop it, decode that key
    return false;
  }
  if (state_ == State::CsiBracket) {
    const KeyId key = byte >= 'A' && byte <= 'E' ? functionKey(byte - 'A' + 1) : kNone;
    emit(key, alt_ ? kLeftAltPressed : 0, out);
    toGround();
    return true;
  }
  if (state_ == State::Csi && byte == '[' && paramCount_ == 0 && !unsupported_) {
    state_ = State::CsiBracket;
  } else if (byte >= 0x30 && byte <= 0x3F) {
    if (paramCount_ < kMaxParams) {
      params_[paramCount_++] = static_cast<char>(byte);
    } else {
      unsupported_ = true;
    }
  } else if (byte == '$' && state_ == State::Csi && paramCount_ > 0) {
    dispatchCsi(byte, out);  // rxvt ends its Shift+key sequences with '$'
    toGround();
  } else if (byte < 0x30) {
    unsupported_ = true;  // intermediate bytes: no key uses them
  } else {
    dispatchCsi(byte, out);
    toGround();
  }
  return true;
}

void KeyDecoder::dispatchCsi(std::uint8_t final, std::vector<KeyEventRecord>& out) {
  const Params p = parseParams(params_, paramCount_);
  if (unsupported_ || !p.valid) return;
  std::uint32_t state = alt_ ? kLeftAltPressed : 0;
  KeyId key = kNone;
  if (state_ == State::Ss3) {
    // Older xterms put the modifier alone: SS3 2 P is Shift+F1.
    if (p.count > 0) state |= modifierState(p.value[p.count - 1]);
    key = letterKey(final);
    if (key.virtualKey == 0) key = keypadKey(final);
    if (final >= 'a' && final <= 'd') key = rxvtArrow(final, kLeftCtrlPressed);
  } else if (final == '~' || final == '$' || final == '^' || final == '@') {
    if (p.count > 1) state |= modifierState(p.value[1]);
    if (final == '$') state |= kShiftPressed;
    if (final == '^') state |= kLeftCtrlPressed;
    if (final == '@') state |= kLeftCtrlPressed | kShiftPressed;
    key = tildeKey(p.count > 0 ? p.value[0] : 0);
  } else {
    if (p.count > 1) state |= modifierState(p.value[1]);
    key = final == 'Z' ? kBackTab : letterKey(final);
    if (final >= 'a' && final <= 'd') key = rxvtArrow(final, kShiftPressed);
  }
  emit(key, state, out);
}

void KeyDecoder::startUtf8(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8Left_ = 1;
    codePoint_ = byte & 0x1Fu;
    utf8Min_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8Left_ = 2;
    codePoint_ = byte & 0x0Fu;
    utf8Min_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8Left_ = 3;
    codePoint_ = byte & 0x07u;
    utf8Min_ = 0x10000;
  } else {
    toGround();  // a stray continuation byte or an invalid lead byte
    return;
  }
  state_ = State::Utf8;
}

bool KeyDecoder::utf8(std::uint8_t byte, std::vector<KeyEventRecord>& out) {
  if ((byte & 0xC0u) != 0x80u) {
    toGround();
    return false;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3Fu);
  if (--utf8Left_ > 0) return true;
  const bool valid = codePoint_ >= utf8Min_ && codePoint_ <= 0x10FFFF &&
                     (codePoint_ < 0xD800 || codePoint_ > 0xDFFF);
  const int cp437 = valid ? cp437FromUnicode(codePoint_) : -1;
  if (cp437 >= 0) {
    emit(KeyId{0, 0, 0, static_cast<std::uint8_t>(cp437)}, 0, out);
  }
  toGround();
  return true;
}

}  // namespace pelm::platform
