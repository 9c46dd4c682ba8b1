#include "numbers/plain_field.hpp"

#include <bit>
#include <cfloat>
#include <cstring>

namespace pelm::numbers {
namespace {

#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
constexpr bool kDirect = true;
#else
constexpr bool kDirect = false;
#endif

// Eight bytes taken as one word put the first byte lowest only here; other
// byte orders scan byte by byte.
constexpr bool kWords = std::endian::native == std::endian::little;
// Bytes at hand from the first digit that the word scan needs: a word, a
// word one byte further for the digits behind a '.', and the two bytes
// after the run that settle the common delimiters.
constexpr std::ptrdiff_t kWordReach = 11;
constexpr std::uint64_t kEachByte = 0x0101010101010101;

bool isBlank(std::uint8_t ch) { return ch == ' ' || ch == '\t'; }

// The bytes a line end takes at `at`: ',' and '\n' alone, '\r' with one '\n'
// after it. `at` when the byte ends no line (it begins the next field), null
// when '\r' is the last byte at hand and the next decides.
const std::uint8_t* afterLineEnd(const std::uint8_t* at, const std::uint8_t* last) {
  if (*at == ',' || *at == '\n') return at + 1;
  if (*at != '\r') return at;
  if (at + 1 == last) return nullptr;
  return at[1] == '\n' ? at + 2 : at + 1;
}

// The run of digits and one '.' at the start of a field: their value as an
// integer, how many stand behind the '.', and the byte after them.
struct DigitRun {
  std::uint64_t digits = 0;
  int fraction = 0;
  const std::uint8_t* end = nullptr;
};

std::uint64_t loadWord(const std::uint8_t* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The top bit of each byte of the word that is not a digit, right up to the
// first such byte; the flags after it mean nothing (a byte below '0'
// borrows and one above '9' carries only into the bytes after it).
// leadingDigits: how many bytes, first byte on, are digits: 0 to 8.
std::uint64_t nonDigitFlags(std::uint64_t word) {
  return ((word + 0x46 * kEachByte) | (word - 0x30 * kEachByte)) & (0x80 * kEachByte);
}
int leadingDigits(std::uint64_t word) {
  return std::countr_zero(nonDigitFlags(word)) / 8;  // 64 / 8 when none is flagged
}

// The integer the first `count` (1 to 8) bytes of the word spell, all digits:
// neighbouring digits, then pairs, then fours combine in place.
//   "1234    " with count 4 -> 1234
std::uint64_t wordValue(std::uint64_t word, int count) {
  std::uint64_t v = (word - 0x30 * kEachByte) << (8 * (8 - count));
  v = ((v * (1 + (10 << 8))) >> 8) & 0x00FF00FF00FF00FF;
  v = ((v * (1 + (100 << 16))) >> 16) & 0x0000FFFF0000FFFF;
  return (v * (1 + (std::uint64_t{10000} << 32))) >> 32;
}

// The run at `at` by words, when at least kWordReach bytes are at hand and it
// has 1 to 7 digits (nearly every field); false leaves it to the byte scan.
bool scanRunByWords(const std::uint8_t* at, DigitRun& run) {
  std::uint64_t word = loadWord(at);
  const std::uint64_t flags = nonDigitFlags(word);
  const int whole = std::countr_zero(flags) / 8;  // 64 / 8 when none is flagged
  if (whole == 8) return false;
  int count = whole;
  int point = 0;
  if (at[whole] == '.') {
    // The bytes behind the '.' moved down over it: digits on both sides run
    // on as one. The bytes before the first flag are those before the '.'.
    const std::uint64_t kept = (flags ^ (flags - 1)) >> 8;
    word = (word & kept) | (loadWord(at + 1) & ~kept);
    count = leadingDigits(word);
    point = 1;
  }
  if (count == 0 || count == 8) return false;
  run.digits = wordValue(word, count);
  run.fraction = count - whole;
  run.end = at + count + point;
  return true;
}

// The run at `at` byte by byte; false when it has no digit or more than
// kPlainDigitLimit, or reaches `last`.
bool scanRunByBytes(const std::uint8_t* at, const std::uint8_t* last, DigitRun& run) {
  std::uint64_t digits = 0;
  int count = 0;
  int pointAt = -1;  // how many digits stand before the '.'; -1 without one
  for (; at != last; ++at) {
    const auto digit = static_cast<unsigned>(*at) - unsigned{'0'};
    if (digit <= 9) {
      // Past the limit the field goes the general way whatever follows.
      if (++count > kPlainDigitLimit) return false;
      digits = digits * 10 + digit;
    } else if (*at == '.' && pointAt < 0) {
      pointAt = count;
    } else {
      break;
    }
  }
  if (at == last || count == 0) return false;
  run.digits = digits;
  run.fraction = pointAt < 0 ? 0 : count - pointAt;
  run.end = at;
  return true;
}

// The delimiter at `at`, a byte at hand, as scanPlainField consumes it.
const std::uint8_t* afterDelimiter(const std::uint8_t* at, const std::uint8_t* last) {
  // Most fields end at one blank before the next field, or at a line end.
  if (*at == ' ' && at + 1 != last && at[1] > ' ' && at[1] != ',') return at + 1;
  if (*at == '\n') return at + 1;
  if (isBlank(*at)) {
    while (at != last && isBlank(*at)) ++at;
    if (at == last) return nullptr;
    return afterLineEnd(at, last);
  }
  if (*at == ',' || *at == '\r') return afterLineEnd(at, last);
  return nullptr;
}

}  // namespace

bool plainFieldsConvertDirectly() { return kDirect; }

const std::uint8_t* scanPlainField(const std::uint8_t* first, const std::uint8_t* last,
                                   float& value) {
  if constexpr (!kDirect) return nullptr;
  const std::uint8_t* p = first;
  DigitRun run;
  // Most fields start at once (the previous one took the blanks), with
  // bytes enough at hand.
  if (!(kWords && last - p >= kWordReach && *p > ' ')) {
    while (p != last && isBlank(*p)) ++p;
  }
  const bool byWords = kWords && last - p >= kWordReach && scanRunByWords(p, run);
  if (!byWords && !scanRunByBytes(p, last, run)) return nullptr;
  // Both scans leave a byte at hand behind the run.
  const std::uint8_t* after = afterDelimiter(run.end, last);
  if (after == nullptr) return nullptr;
  value = plainFieldValue(run.digits, run.fraction);
  return after;
}

float plainFieldValue(std::uint64_t digits, int fraction) {
  // The digits are below 2^53: exact in binary64, and signed converts alike.
  const auto exact = static_cast<double>(static_cast<std::int64_t>(digits));
  if (digits < kProductDigitsLimit && fraction <= kProductFractionLimit) {
    // Nearly every field. A multiplication waits a few cycles where the
    // division waits several times as long, on the unit the correction's
    // divisions need.
    //
    // Why the result is the same: say the quotient q = a / 10^k, a < 2^24,
    // k <= 7. The product is within 2^-52 of q, relatively. Rounding to
    // binary32 can come out otherwise only across a point half-way between
    // two singles, M = m x 2^e with m odd and 2^24 <= m < 2^25. q is never
    // such a point, and never nearer to one than 2^-41 relatively: with
    // e + k >= 0, a - M x 10^k is a non-zero integer, so |q - M| >= 10^-k =
    // q / a > q x 2^-24; with s = -(e + k) > 0, a x 2^s - m x 5^k is
    // non-zero (even less odd), so |q - M| >= 2^-s / 10^k, which is
    // M / (m x 5^k) > M x 2^-41.3. The product and the binary64 quotient
    // (within 2^-53) thus round to the single q rounds to.
    static constexpr double kInversePowers[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7};
    return static_cast<float>(exact * kInversePowers[fraction]);
  }
  // The general way: integer text converts exactly and rounds once to
  // binary32; real text is digits / 10^k correctly rounded to binary64 (all
  // three exact), then rounded to binary32. Integer text divides by 1,
  // which changes nothing.
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  return static_cast<float>(exact / kPowers[fraction]);
}

}  // namespace pelm::numbers
