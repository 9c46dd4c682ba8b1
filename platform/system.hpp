// The backend the program runs on: the real console on Windows, the console
// model on a terminal (or the plain standard streams) elsewhere. Each backend
// directory defines this factory; the build picks one.
#pragma once

#include <memory>

#include "platform/platform.hpp"

namespace pelm::platform {

std::unique_ptr<Platform> createSystemPlatform();

}  // namespace pelm::platform
