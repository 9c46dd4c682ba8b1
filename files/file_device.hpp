// The file device: FileOps over a buffered stdio stream (fopen, setvbuf with
// an 8 KiB buffer, fread/fwrite in pieces of at most 1 MiB, 64-bit seeks).
// Its read with no slot, or on a slot whose stream is standard output or
// standard error, reads the standard input stream through the platform.
#pragma once

#include "files/file_table.hpp"

namespace pelm::files {

const FileOps& fileDeviceOps();

// Opens slot's stream for `name` by the byte-mode rules ("r+b", then "w+b",
// then read-only "rb" for FileAccess::Any) and measures the length.
ErrorCode openFileDevice(FileSlot& slot, const char* name);

// The device read of the standard input stream (no slot).
ErrorCode readStandardInput(FileSlot* slot, std::uint8_t* destination, std::int64_t* count);

}  // namespace pelm::files
