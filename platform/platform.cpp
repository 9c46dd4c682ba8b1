/*
 * Holds the one pointer that install() sets and current() dereferences; the object stays the
 * installer's, never deleted here.
 */
#include "platform/platform.hpp"

#include <cassert>

namespace pelm::platform {
namespace {
Platform* installedPlatform = nullptr;
}

Platform& current() {
  assert(installedPlatform != nullptr && "no platform installed");
  return *installedPlatform;
}

void install(Platform* platform) { installedPlatform = platform; }

bool installed() { return installedPlatform != nullptr; }

}  // namespace pelm::platform
