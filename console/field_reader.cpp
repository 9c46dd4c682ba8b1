#include "console/field_reader.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "numbers/field_scan.hpp"
#include "numbers/plain_field.hpp"

namespace pelm::console {
namespace {

// At namespace scope rather than inside inputSource(): every byte of a field
// goes through it, and a function-local static would test its guard each time.
InputSource input;

// readFieldChar, in a form the field scan can take in line: it runs once per
// byte of input.
inline int readChar() {
  InputSource& source = input;
  if (source.sourceSlot == nullptr) {
    // A position can index at most 2^31 - 1 bytes; the text ends there.
    if (source.position < 0 || source.position == std::numeric_limits<std::int32_t>::max() ||
        static_cast<std::size_t>(source.position) >= source.text.size()) {
      return -1;
    }
    return static_cast<unsigned char>(source.text[static_cast<std::size_t>(source.position++)]);
  }
  return files::readByte(source.sourceSlot);
}

// The bytes of the input that can be taken without a call, for the field
// scan: a span of the entered text, or of what the standard input's device
// has read ahead. A byte that the span does not have comes through
// readChar (a push-back byte, a refill, the end); a byte given back that
// came from the span is a step back in it. The source's position follows
// when the cursor is done with it (release), and before any other read.
class ByteCursor {
 public:
  ByteCursor() { acquire(); }
  ~ByteCursor() { release(); }
  ByteCursor(const ByteCursor&) = delete;
  ByteCursor& operator=(const ByteCursor&) = delete;

  int next() { return next_ != end_ ? *next_++ : nextSlowly(); }
  // The byte next() gave last; never -1.
  void unread(int ch) {
    if (next_ != begin_) {
      --next_;
      return;
    }
    release();
    unreadFieldChar(ch);
    acquire();
  }
  // The bytes at hand, for a scan that takes several at once: [at(), end()).
  // skipTo moves past those it took (a point within them).
  const std::uint8_t* at() const { return next_; }
  const std::uint8_t* end() const { return end_; }
  void skipTo(const std::uint8_t* point) { next_ = point; }

 private:
  void acquire() {
    InputSource& source = input;
    ahead_ = nullptr;
    if (source.sourceSlot == nullptr) {
      const std::size_t size = source.text.size();
      const auto limit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
      const std::size_t at = source.position < 0 ? size : static_cast<std::size_t>(source.position);
      const auto* data = reinterpret_cast<const std::uint8_t*>(source.text.data());
      begin_ = next_ = data + std::min(at, size);
      end_ = data + std::min(size, limit);
      if (next_ > end_) end_ = next_;
    } else if ((ahead_ = files::directReadAhead(source.sourceSlot)) != nullptr) {
      begin_ = next_ = ahead_->next;
      end_ = ahead_->end;
    } else {
      begin_ = next_ = end_ = nullptr;
    }
  }
  void release() {
    InputSource& source = input;
    if (source.sourceSlot == nullptr) {
      source.position += static_cast<std::int32_t>(next_ - begin_);
    } else if (ahead_ != nullptr) {
      ahead_->next = next_;
    }
    begin_ = next_;
  }
  int nextSlowly() {
    release();
    const int ch = readChar();
    acquire();
    return ch;
  }

  const std::uint8_t* begin_ = nullptr;
  const std::uint8_t* next_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  files::ReadAhead* ahead_ = nullptr;
};

}  // namespace

InputSource& inputSource() { return input; }

void resetInputSource() {
  InputSource& source = inputSource();
  source.sourceSlot = nullptr;
  std::string().swap(source.text);
  source.position = 0;
}

void setInputText(std::string text) {
  InputSource& source = inputSource();
  source.sourceSlot = nullptr;
  source.text = std::move(text);
  source.position = 0;
}

int readFieldChar() { return readChar(); }

void unreadFieldChar(int ch) {
  if (ch < 0) return;
  InputSource& source = inputSource();
  if (source.sourceSlot == nullptr) {
    if (source.position > 0) --source.position;
    return;
  }
  files::unreadByte(source.sourceSlot, static_cast<std::uint8_t>(ch & 0xFF));
}

int nextField(char* buffer, int limit, bool& real) {
  ByteCursor bytes;
  return numbers::scanField(bytes, buffer, limit, real);
}

namespace {

// The paths of readSingleField other than a plain field of redirected
// input (this one and readFieldGenerally) are kept out of line: taken in
// line, their cursor, field buffer and saved registers would cost every
// plain field too. The plain field's scan, on the other hand, is taken into
// readSingleField whole (it lies in another file, and is otherwise left a
// call).
[[gnu::noinline]] ErrorCode readEnteredField(float& destination) {
  ByteCursor bytes;
  destination = numbers::readField(bytes);
  return ErrorCode::Success;
}

}  // namespace

[[gnu::flatten]] ErrorCode readSingleField(float& destination) {
  if (input.sourceSlot == nullptr) return readEnteredField(destination);
  // Redirected input, once per field of every entry: the read-ahead window
  // is the span, without the cursor's bookkeeping.
  if (files::ReadAhead* ahead = files::directReadAhead(input.sourceSlot)) {
    if (const std::uint8_t* after = numbers::scanPlainField(ahead->next, ahead->end, destination)) {
      ahead->next = after;
      return ErrorCode::Success;
    }
  }
  return readFieldGenerally(destination);
}

[[gnu::noinline]] ErrorCode readFieldGenerally(float& destination) {
  ByteCursor bytes;
  destination = numbers::readFieldGenerally(bytes);
  return ErrorCode::Success;
}

ErrorCode selectInputFile(files::FileNumber number) {
  files::FileSlot* slot = files::slotForNumber(number);
  if (slot == nullptr || !slot->isOpen()) return ErrorCode::InvalidCall;
  InputSource& source = inputSource();
  source.position = 0;
  // Redirected input selects the console's slot for every entry; it is
  // mostly the source already, with no text to drop.
  if (source.sourceSlot == slot && source.text.empty()) return ErrorCode::Success;
  std::string().swap(source.text);
  source.sourceSlot = slot;
  return ErrorCode::Success;
}

bool endOfRedirectedInput() {
  InputSource& source = inputSource();
  if (source.sourceSlot == nullptr) return false;
  if (source.sourceSlot->pushBackCount > 0) return false;
  // A byte in the read-ahead window is what a read would give and the
  // unread would step back over: the answer without either.
  if (const files::ReadAhead* ahead = files::directReadAhead(source.sourceSlot);
      ahead != nullptr && ahead->next != ahead->end) {
    return false;
  }
  const int ch = readFieldChar();
  if (ch < 0) return true;
  unreadFieldChar(ch);
  return false;
}

}  // namespace pelm::console
