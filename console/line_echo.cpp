/*
 * Each key updates line_ and pos_ and yields bytes that assume the terminal's cursor stands at the
 * old pos_ and leave it at the new one. Echoes must therefore be written in full and in order.
 * apply chooses the edit, while insert and redrawTail build the bytes for changes within the line.
 */
#include "console/line_echo.hpp"

namespace pelm::console {
namespace {
constexpr std::size_t kTabWidth = 8;
}

std::string LineEcho::redrawTail(std::size_t erased) const {
  std::string bytes = line_.substr(pos_);
  bytes.append(erased, ' ');
  bytes.append(line_.size() - pos_ + erased, '\b');
  return bytes;
}

LineEcho::Echo LineEcho::insert(char ch, std::size_t count) {
  line_.insert(pos_, count, ch);
  std::string bytes(count, ch);
  // Moved before redrawTail, which would otherwise repeat the inserted characters.
  pos_ += count;
  bytes += redrawTail(0);
  return {bytes, false};
}

LineEcho::Echo LineEcho::apply(KeyCode code) {
  switch (code) {
    case kKeyTab:
      // Position 5 gives 3 spaces; position 8 gives a full 8.
      return insert(' ', kTabWidth - pos_ % kTabWidth);
    case kKeyBackspace:
      if (pos_ == 0) return {};
      --pos_;
      line_.erase(pos_, 1);
      // The leading backspace reaches the removed character's cell, where redrawTail starts
      // writing.
      return {"\b" + redrawTail(1), false};
    case kKeyDelete:
      if (pos_ == line_.size()) return {"", true};
      line_.erase(pos_, 1);
      return {redrawTail(1), false};
    case kKeyLeft:
      if (pos_ == 0) return {};
      --pos_;
      return {"\b", false};
    case kKeyRight:
      if (pos_ == line_.size()) return {};
      // Reprinting the character under the cursor moves it right.
      return {std::string(1, line_[pos_++]), false};
    case kKeyHome: {
      Echo echo{std::string(pos_, '\b'), false};
      pos_ = 0;
      return echo;
    }
    case kKeyEnd:
      return {finish(), false};
    case kKeyEscape: {
      // With "abc" at position 1: one backspace, three spaces, three backspaces.
      std::string bytes(pos_, '\b');
      bytes.append(line_.size(), ' ');
      bytes.append(line_.size(), '\b');
      line_.clear();
      pos_ = 0;
      return {bytes, false};
    }
    default:
      if (code >= 32 && code <= 255) return insert(static_cast<char>(code), 1);
      return {};
  }
}

std::string LineEcho::finish() {
  std::string bytes = line_.substr(pos_);
  pos_ = line_.size();
  return bytes;
}

}  // namespace pelm::console
