// Terminal input bytes -> console key events. Pure: the caller reads the
// file descriptor and the clock and passes both in, so the decoder can be
// fed byte by byte from a table.
//
// Each key becomes a press and a release event with repeat count 1 and the
// fields a console reports for it on a US layout: virtual key, scan code,
// character (code page 437) and control-key state.
//
//   "a"           -> 'a'   vk 0x41 scan 0x1E
//   "\x1b[A"      -> Up    vk 0x26 scan 0x48 kEnhancedKey, character 0
//   "\x1b[1;5D"   -> Ctrl+Left (kLeftCtrlPressed | kEnhancedKey)
//   "\x1bx"       -> Esc, then 'x' (tmux and screen send a typed Esc with the
//                    next key, as Alt+x would come; Alt+x means nothing here)
//   "\x1b\x1b[A"  -> Alt+Up (an Esc before a sequence adds Alt)
//   "\xc3\xa9"    -> character 0x82 (é in code page 437)
//   "\x1b", then nothing for kEscapeWaitMs -> Esc
//
//   "\x1bOq"      -> keypad 1 vk 0x61 (VK_NUMPAD1) scan 0x4F, character '1'
//
// Forms understood: xterm (CSI A..D/H/F, SS3 P..S, CSI 1;m X, the keypad's
// SS3 p..y n j k m o M in application keypad mode), vt220 and
// rxvt (CSI n~ for the editing keys and F1..F12), the Linux console
// (CSI [A..E for F1..F5). A modifier parameter m gives m-1 as bits: 1 Shift,
// 2 Alt, 4 Ctrl, 8 Meta (taken as Alt). An Esc before a sequence adds Alt;
// an Esc before any other key is the key Esc, then that key.
// Unknown, invalid or cut-off sequences are dropped; the bytes after them
// are decoded as usual. An Esc or "Esc [" / "Esc O" left alone for the wait
// is the key Esc, or Esc then '[' or 'O'; any other cut-off sequence is
// dropped, as is a cut-off or invalid UTF-8 character and a character that
// code page 437 lacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace pelm::platform {

class KeyDecoder {
 public:
  // How long a lone Esc (or a cut-off sequence) waits for the rest.
  static constexpr std::uint64_t kEscapeWaitMs = 50;

  // Decodes `count` bytes that arrived at `nowMs` (any monotonic clock in
  // milliseconds) and appends the resulting events to `out`. A sequence left
  // pending since before `nowMs - kEscapeWaitMs` is settled first.
  void feed(const std::uint8_t* bytes, std::size_t count, std::uint64_t nowMs,
            std::vector<KeyEventRecord>& out);
  void feed(const std::string& bytes, std::uint64_t nowMs, std::vector<KeyEventRecord>& out);
  // Settles a pending sequence whose wait has run out by `nowMs`.
  void expire(std::uint64_t nowMs, std::vector<KeyEventRecord>& out);
  // When a pending sequence must be settled, if one is pending.
  std::optional<std::uint64_t> deadline() const;

  void reset();

 private:
  enum class State { Ground, Escape, Csi, CsiBracket, Ss3, Utf8 };
  static constexpr std::size_t kMaxParams = 16;

  void step(std::uint8_t byte, std::vector<KeyEventRecord>& out);
  void ground(std::uint8_t byte, std::vector<KeyEventRecord>& out);
  void escape(std::uint8_t byte, std::vector<KeyEventRecord>& out);
  bool sequence(std::uint8_t byte, std::vector<KeyEventRecord>& out);
  bool utf8(std::uint8_t byte, std::vector<KeyEventRecord>& out);
  void dispatchCsi(std::uint8_t final, std::vector<KeyEventRecord>& out);
  void settle(std::vector<KeyEventRecord>& out);
  void emitEscapes(std::vector<KeyEventRecord>& out);  // the Esc, and a held second one
  void startUtf8(std::uint8_t byte);
  void toGround();

  State state_ = State::Ground;
  bool alt_ = false;  // a second Esc came: Alt for a sequence, else a key
  char params_[kMaxParams] = {};
  std::size_t paramCount_ = 0;
  bool unsupported_ = false;  // overlong, private or intermediate bytes seen
  char32_t codePoint_ = 0;
  int utf8Left_ = 0;
  char32_t utf8Min_ = 0;
  std::uint64_t lastByteMs_ = 0;
};

}  // namespace pelm::platform
