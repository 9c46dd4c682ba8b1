// The result of console and file operations. Nothing in the system throws:
// operations return one of these, and the calculator drops them all.
#pragma once

#include <cstdint>

namespace pelm {

enum class ErrorCode : std::int32_t {
  Success = 0,
  InvalidCall = 1,  // bad number, slot not open, bad mode, negative position...
  OpenFailed = 2,   // every attempt to open the stream failed
  IoFailed = 3,     // failing seek, short write, failing flush, push-back overflow
  NoMemory = 4,     // the line input could not get memory for the line
};

}  // namespace pelm
