#include "console/plain_field.hpp"

#include <cfloat>

namespace pelm::console {
namespace {

#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
constexpr bool kDirect = true;
#else
constexpr bool kDirect = false;
#endif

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

}  // namespace

bool plainFieldsConvertDirectly() { return kDirect; }

const std::uint8_t* scanPlainField(const std::uint8_t* first, const std::uint8_t* last,
                                   float& value) {
  if constexpr (!kDirect) return nullptr;
  const std::uint8_t* p = first;
  while (p != last && isBlank(*p)) ++p;
  std::uint64_t digits = 0;
  int count = 0;
  int pointAt = -1;  // how many digits stand before the '.'; -1 without one
  for (; p != last; ++p) {
    const auto digit = static_cast<unsigned>(*p) - unsigned{'0'};
    if (digit <= 9) {
      // Past the limit the field goes the general way whatever follows.
      if (++count > kPlainDigitLimit) return nullptr;
      digits = digits * 10 + digit;
    } else if (*p == '.' && pointAt < 0) {
      pointAt = count;
    } else {
      break;
    }
  }
  if (p == last || count == 0) return nullptr;
  const std::uint8_t* after = nullptr;
  if (isBlank(*p)) {
    while (p != last && isBlank(*p)) ++p;
    if (p == last) return nullptr;
    after = afterLineEnd(p, last);
  } else if (*p == ',' || *p == '\n' || *p == '\r') {
    after = afterLineEnd(p, last);
  }
  if (after == nullptr) return nullptr;
  // The general way: integer text converts exactly and rounds once to
  // binary32; real text is digits / 10^k correctly rounded to binary64 (all
  // three exact), then rounded to binary32.
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const auto whole = static_cast<double>(digits);
  value = static_cast<float>(pointAt < 0 ? whole : whole / kPowers[count - pointAt]);
  return after;
}

}  // namespace pelm::console
