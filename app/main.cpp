#include <cstdio>

#include "app/startup.hpp"
#include "platform/system.hpp"

int main() {
  // Kept for the whole run: control events and exit handlers use it.
  static std::unique_ptr<pelm::platform::Platform> platform =
      pelm::platform::createSystemPlatform();
  pelm::platform::install(platform.get());
  return pelm::app::run();
}
