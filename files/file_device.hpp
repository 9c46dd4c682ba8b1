// The file device: FileOps over a buffered stdio stream (fopen, setvbuf with
// an 8 KiB buffer, fread/fwrite in pieces of at most 1 MiB, 64-bit seeks).
// Its read with no slot, or on a slot whose stream is standard output or
// standard error, reads the standard input stream through the platform.
#pragma once

#include "files/file_table.hpp"

namespace pelm::files {

// The device's operations, one table for every slot it serves (openFileDevice
// puts it in the slot). Each works on the slot's stream; on a slot without
// one each gives InvalidCall, except isAtEnd (true) and closeStream
// (Success). Moving from a read to a write or back repositions the stream
// where it stands first, as buffered streams require.
//   isAtEnd      true when the position is at or past the length measured at
//                open, or cannot be read
//   closeStream  fclose; the slot then has no stream; always Success
//   setPosition  fseeko from the origin; IoFailed when it is refused
//   getPosition  ftello; -1 when it cannot be read; Success
//   readBytes    null slot, or a slot whose stream is standard output or
//                standard error: the standard input stream as it comes,
//                through the platform (readStandardInput's rules, nothing
//                read ahead). Else up to *count bytes, fewer only at the
//                end of the file or on a failing read; *count comes back as
//                the bytes delivered, the rest of the destination is zeroed
//                and the result is Success: the end of a file is no error.
//   writeBytes   all count bytes, or IoFailed at the first piece the stream
//                takes only in part (what it took stays written)
//   flushStream  fflush; IoFailed when it fails
// setLineWidth and the entries this program never uses are null.
//   a slot opened on an empty file: writeBytes(slot, "abcd", 4) -> Success;
//   setPosition(slot, 0, SeekOrigin::Start); readBytes(&slot, buf, &n) with
//   n = 6 -> Success, n = 4, buf = "abcd" then two zero bytes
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
// of the stream, zero-fills the rest and returns Success. The slot's read
// ahead skips a UTF-8 byte-order mark at the start of the stream
// (platform/byte_order_mark.hpp); a read without a slot takes the stream as
// it comes.
//   stdin "7 8\n": readStandardInput(nullptr, buf, &n) with n = 8
//   -> Success, n = 4, buf = "7 8\n" then four zero bytes
//   stdin "\xEF\xBB\xBF" "7 8\n", read through the console's slot: "7 8\n"
ErrorCode readStandardInput(FileSlot* slot, std::uint8_t* destination, std::int64_t* count);
// The platform's error code (GetLastError) of a read of standard input that
// failed, which ended the stream as its end would; 0 while none failed. A
// slot that starts reading standard input afresh clears it.
//   stdin failing with EIO after "7 8\n": the reads give "7 8\n", then the
//   end, and standardInputReadError() -> EIO
std::uint32_t standardInputReadError();

}  // namespace pelm::files
