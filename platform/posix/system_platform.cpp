#include "platform/posix/redirected_platform.hpp"
#include "platform/system.hpp"

namespace pelm::platform {

std::unique_ptr<Platform> createSystemPlatform() { return std::make_unique<RedirectedPlatform>(); }

}  // namespace pelm::platform
