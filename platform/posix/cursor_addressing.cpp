#include "platform/posix/cursor_addressing.hpp"

#include <string_view>

namespace pelm::platform {

// No terminfo lookup: the names that mean "no cursor addressing" are few,
// and a name the database lacks is far more often a capable terminal.
bool canAddressCursor(const char* term) {
  if (term == nullptr) return false;
  const std::string_view name(term);
  return !name.empty() && name != "dumb" && !name.starts_with("dumb-");
}

}  // namespace pelm::platform
