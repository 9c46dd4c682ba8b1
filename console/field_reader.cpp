#include "console/field_reader.hpp"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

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

bool isBlank(int ch) { return ch == ' ' || ch == '\t'; }

// The white space of the C library's "C" locale, which strtod and strtoul
// skip; the user's locale plays no part in a field.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ---- Fields -----------------------------------------------------------------

// After a carriage return a line feed belongs to the same line end; any other
// character begins what follows.
void finishCarriageReturn(ByteCursor& bytes) {
  const int next = bytes.next();
  if (next >= 0 && next != '\n') bytes.unread(next);
}

// The character that stopped a field at a blank, at the end of input or at the
// length limit: blanks run on, one comma or line end goes with the field, and
// anything else is left to begin the next field.
void finishDelimiter(ByteCursor& bytes, int ch) {
  while (isBlank(ch)) ch = bytes.next();
  if (ch < 0 || ch == ',' || ch == '\n') return;
  if (ch == '\r') {
    finishCarriageReturn(bytes);
    return;
  }
  bytes.unread(ch);
}

// ---- Integer text -------------------------------------------------------------

// strtoul/strtoumax in base 10: white space, a sign, digits; a '-' negates
// modulo 2^N, and a magnitude beyond the type gives its maximum whatever the
// sign.
template <typename U>
U decimalText(const char* p, const char* end) {
  while (p < end && isSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  constexpr U kMax = std::numeric_limits<U>::max();
  U value = 0;
  bool overflow = false;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    const auto digit = static_cast<U>(*p - '0');
    if (overflow || value > (kMax - digit) / 10) {
      overflow = true;
    } else {
      value = static_cast<U>(value * 10 + digit);
    }
  }
  if (overflow) return kMax;
  return negative ? static_cast<U>(U{0} - value) : value;
}

// The text after '&': H, O or B choose base 16, 8 or 2; anything else is
// octal digits straight away. No sign; the digits wrap modulo 2^N.
template <typename U>
U radixText(const char* p, const char* end) {
  U base = 8;
  if (p < end) {
    switch (*p) {
      case 'H':
      case 'h':
        base = 16;
        ++p;
        break;
      case 'O':
      case 'o':
        ++p;
        break;
      case 'B':
      case 'b':
        base = 2;
        ++p;
        break;
      default:
        break;
    }
  }
  U value = 0;
  for (; p < end; ++p) {
    const int digit = digitValue(*p);
    if (digit < 0 || static_cast<U>(digit) >= base) break;
    value = static_cast<U>(value * base + static_cast<U>(digit));
  }
  return value;
}

template <typename U>
U integerText(const char* text, int length) {
  if (text == nullptr || length <= 0) return 0;
  const char* p = text;
  const char* end = text + length;
  while (p < end && *p == ' ') ++p;
  if (p == end) return 0;
  if (end - p == 1 || *p != '&') return decimalText<U>(p, end);
  return radixText<U>(p + 1, end);
}

// ---- Real text ------------------------------------------------------------------

// from_chars reports a result beyond binary64 without giving one. Such a
// number's order of magnitude is hundreds of decimal (or a thousand binary)
// places from 0, so its sign, taken from the digits' position and the
// exponent, tells an overflow from an underflow.
bool orderIsPositive(const char* p, const char* end, bool hex) {
  const int base = hex ? 16 : 10;
  std::int64_t order = 0;  // of the first nonzero digit, in digits
  std::int64_t fractionDigits = 0;
  bool nonzero = false;
  bool afterPoint = false;
  for (; p < end; ++p) {
    if (*p == '.') {
      afterPoint = true;
      continue;
    }
    const int digit = digitValue(*p);
    if (digit < 0 || digit >= base) break;
    if (afterPoint) {
      ++fractionDigits;
      if (!nonzero && digit != 0) {
        nonzero = true;
        order = -fractionDigits;
      }
    } else if (nonzero) {
      ++order;
    } else if (digit != 0) {
      nonzero = true;
    }
  }
  std::int64_t exponent = 0;
  if (p < end && (*p == (hex ? 'p' : 'e') || *p == (hex ? 'P' : 'E'))) {
    ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
      if (exponent < 1000000000) exponent = exponent * 10 + (*p - '0');
    }
    if (negative) exponent = -exponent;
  }
  return (hex ? 4 * order : order) + exponent > 0;
}

// One unsigned number in from_chars' grammar (decimal, or hexadecimal
// without its "0x"), correctly rounded to binary64. False when no number
// starts at `first`.
bool convertMagnitude(const char* first, const char* end, bool hex, double* magnitude) {
  // from_chars takes a '-' of its own; the sign has been taken already.
  if (first == end || *first == '-' || *first == '+') return false;
  double value = 0.0;
  const auto format = hex ? std::chars_format::hex : std::chars_format::general;
  const auto [last, error] = std::from_chars(first, end, value, format);
  if (error == std::errc::invalid_argument) return false;
  if (error == std::errc::result_out_of_range) {
    value = orderIsPositive(first, last, hex) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  *magnitude = value;
  return true;
}

// Decimal text whose digits, taken as an integer, stay within 2^53 and whose
// power of ten lies within 10^-22 to 10^22 (both exact in binary64) is one
// correctly rounded multiplication or division away from its value. That
// covers nearly every number typed into an entry ("67.37", "0.9374",
// "1e+03") at a fraction of the general conversion's cost. Only where
// binary64 arithmetic is carried out in binary64: wider registers (the x87)
// would round twice. False when the text needs the general conversion.
bool convertShortDecimal(const char* p, const char* end, double* magnitude) {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr std::uint64_t kExact = std::uint64_t{1} << 53;
  constexpr int kMaxPower = 22;
  if (end - p > kFieldLimit) return false;  // keeps the powers below from overflowing
  std::uint64_t digits = 0;
  const auto takeDigits = [&]() {
    const char* first = p;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
      digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');  // at most 10 x 2^53 + 9
      if (digits > kExact) return -1;
    }
    return static_cast<int>(p - first);
  };
  const int integerDigits = takeDigits();
  if (integerDigits < 0) return false;
  int scale = 0;  // the power of ten of the last digit taken
  if (p < end && *p == '.') {
    ++p;
    scale = -takeDigits();
    if (scale > 0) return false;
  }
  if (integerDigits == 0 && scale == 0) return false;  // no digit at all
  // An exponent counts only with a digit; "1e" and "1e+" are the number 1.
  if (end - p >= 2 && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    const bool negative = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    if (q < end && *q >= '0' && *q <= '9') {
      int exponent = 0;
      for (; q < end && *q >= '0' && *q <= '9'; ++q) {
        if (exponent > kMaxPower + 64) return false;
        exponent = exponent * 10 + (*q - '0');
      }
      scale += negative ? -exponent : exponent;
    }
  }
  if (scale < -kMaxPower || scale > kMaxPower) return false;
  const auto value = static_cast<double>(digits);
  *magnitude = scale < 0 ? value / kPowers[-scale] : value * kPowers[scale];
  return true;
#else
  (void)p;
  (void)end;
  (void)magnitude;
  return false;
#endif
}

// The text after "0x". Without a hexadecimal digit there (possibly after a
// point) the number is the "0" alone; from_chars would otherwise read "inf"
// or a sign where strtod stops at the 'x'.
double hexMagnitude(const char* p, const char* end) {
  const bool digits =
      p < end && (digitValue(*p) >= 0 || (*p == '.' && end - p >= 2 && digitValue(p[1]) >= 0));
  double magnitude = 0.0;
  if (digits) convertMagnitude(p, end, true, &magnitude);
  return magnitude;
}

float fieldValue(const char* field, int length, bool real) {
  if (!real && length <= 9) return static_cast<float>(textToInt32(field, length));
  if (!real && (length <= 18 || field[0] == '&')) {
    return static_cast<float>(textToInt64(field, length));
  }
  // binary64 first, then binary32: real text is rounded twice.
  return static_cast<float>(textToReal(field, length));
}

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
  assert(buffer != nullptr && limit >= 0);
  real = false;
  ByteCursor bytes;
  int ch = bytes.next();
  while (isBlank(ch)) ch = bytes.next();
  int length = 0;
  bool quoted = false;
  bool radixSeen = false;
  while (ch >= 0 && length < limit) {
    // Digits make up most of an entry, and none of the rules below concerns
    // them, in quotes or out.
    if (ch >= '0' && ch <= '9') {
      buffer[length++] = static_cast<char>(ch);
      ch = bytes.next();
      continue;
    }
    if (ch == '\n' || (ch == ',' && !quoted)) {
      buffer[length] = '\0';
      return length;
    }
    if (ch == '\r') {
      buffer[length] = '\0';
      finishCarriageReturn(bytes);
      return length;
    }
    if (isBlank(ch) && !quoted) break;
    if (ch == '"' && (quoted || length == 0)) {
      quoted = !quoted;
    } else {
      char stored = static_cast<char>(ch);
      if (ch == '&') {
        radixSeen = true;
      } else if (!radixSeen) {
        if (ch == '.' || ch == 'E' || ch == 'e') real = true;
        if (ch == 'D' || ch == 'd') {
          stored = ch == 'D' ? 'E' : 'e';
          real = true;
        }
      }
      buffer[length++] = stored;
    }
    ch = bytes.next();
  }
  buffer[length] = '\0';
  finishDelimiter(bytes, ch);
  return length;
}

std::int32_t textToInt32(const char* text, int length) {
  return static_cast<std::int32_t>(integerText<std::uint32_t>(text, length));
}

std::int64_t textToInt64(const char* text, int length) {
  return static_cast<std::int64_t>(integerText<std::uint64_t>(text, length));
}

double textToReal(const char* text, int length) {
  if (text == nullptr || length <= 0) return 0.0;
  const char* p = text;
  const char* end = text + length;
  while (p < end && isSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  double magnitude = 0.0;
  if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    magnitude = hexMagnitude(p + 2, end);
  } else if (!convertShortDecimal(p, end, &magnitude) &&
             !convertMagnitude(p, end, false, &magnitude)) {
    return 0.0;  // no number at all: +0, whatever sign stood in front
  }
  // Negation keeps a NaN a NaN and gives "-nan" its sign, as strtod does.
  return negative ? -magnitude : magnitude;
}

ErrorCode readSingleField(float& destination) {
  char field[kFieldLimit + 1];
  bool real = false;
  const int length = nextField(field, kFieldLimit, real);
  destination = fieldValue(field, length, real);
  return ErrorCode::Success;
}

ErrorCode selectInputFile(files::FileNumber number) {
  files::FileSlot* slot = files::slotForNumber(number);
  if (slot == nullptr || !slot->isOpen()) return ErrorCode::InvalidCall;
  InputSource& source = inputSource();
  std::string().swap(source.text);
  source.position = 0;
  source.sourceSlot = slot;
  return ErrorCode::Success;
}

bool endOfRedirectedInput() {
  InputSource& source = inputSource();
  if (source.sourceSlot == nullptr) return false;
  if (source.sourceSlot->pushBackCount > 0) return false;
  const int ch = readFieldChar();
  if (ch < 0) return true;
  unreadFieldChar(ch);
  return false;
}

}  // namespace pelm::console
