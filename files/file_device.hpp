// The file device: FileOps over a buffered stdio stream (fopen, setvbuf with
// an 8 KiB buffer, fread/fwrite in pieces of at most 1 MiB, 64-bit seeks).
// Its read with no slot, or on a slot whose stream is standard output or
// standard error, reads the standard input stream through the platform.
#pragma once

#include "files/file_table.hpp"

namespace pelm::files {

const FileOps& fileDeviceOps();

// Opens slot's stream for `name` by the byte-mode rules ("r+b", then "w+b",
// then read-only "rb" for FileAccess::Any) and measures the length. '/' and
// '\\' both separate directories in the name. Only byte mode (0) opens; any
// other mode gives InvalidCall.
ErrorCode openFileDevice(FileSlot& slot, const char* name);

// The device read of the standard input stream (no slot), through the
// platform's ReadFile on the standard input handle; it can stand as a slot's
// readBytes (the console's slot when input is redirected), and then reads the
// stream ahead for that slot, a piece at a time (see FileSlot::readAhead).
// Like any device read it delivers up to *count bytes, less only at the end
// of the stream, zero-fills the rest and returns Success.
//   stdin "7 8\n": readStandardInput(nullptr, buf, &n) with n = 8
//   -> Success, n = 4, buf = "7 8\n" then four zero bytes
ErrorCode readStandardInput(FileSlot* slot, std::uint8_t* destination, std::int64_t* count);

}  // namespace pelm::files
