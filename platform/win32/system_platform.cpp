// The system backend on Windows: the real console.
#include "platform/system.hpp"
#include "platform/win32/win32_platform.hpp"

namespace pelm::platform {

std::unique_ptr<Platform> createSystemPlatform() { return std::make_unique<Win32Platform>(); }

}  // namespace pelm::platform
