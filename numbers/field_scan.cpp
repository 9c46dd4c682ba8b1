#include "numbers/field_scan.hpp"

#include "numbers/number_text.hpp"

namespace pelm::numbers {

// Integer text of up to 9 characters fits 32 bits and of up to 18 fits 64
// (an '&' radix wraps in 64 bits whatever its length); the rest is read as
// real text.
float fieldValue(const char* field, int length, bool real) {
  if (!real && length <= 9) return static_cast<float>(textToInt32(field, length));
  if (!real && (length <= 18 || field[0] == '&')) {
    return static_cast<float>(textToInt64(field, length));
  }
  // binary64 first, then binary32: real text is rounded twice.
  return static_cast<float>(textToReal(field, length));
}

}  // namespace pelm::numbers
