// The file device, over the run-time's buffered streams: fopen, setvbuf,
// fread, fwrite, fflush, fclose, and fseeko/ftello for 64-bit positions.
// Standard input is read through the platform's ReadFile, never stdio's
// stdin, so the console backends (and the model console in tests) supply it.

// 64-bit fseeko/ftello/off_t wherever the C library has a narrower default;
// it has to come before the first system header.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "files/file_device.hpp"

#include <stdio.h>
#include <sys/types.h>

#include <cstring>
#include <string>

#include "platform/byte_order_mark.hpp"
#include "platform/platform.hpp"

namespace pelm::files {
namespace {

constexpr std::size_t kStreamBuffer = 8192;
constexpr std::int64_t kPiece = 1048576;  // the largest single fread/fwrite

// The most read ahead from standard input at a time.
constexpr std::uint32_t kInputPiece = 4096;

// A slot that reads standard input (the console's, when input is
// redirected) reads it ahead, as the run-time buffers its stdin stream: the
// field reader takes one byte per call, and a platform read per byte (a
// virtual call, a system call on some backends) would cost more than all the
// rest of an entry. One ReadFile fetches what the stream has, up to a piece;
// it waits only when the stream has nothing, and the platform then first
// sends out whatever output is pending, so a program that feeds us through a
// pipe still sees each result before we wait for its next line. Only one
// slot reads standard input in this program, so the device keeps one buffer.
struct StandardInput {
  std::uint8_t bytes[kInputPiece];
  // The bytes not yet delivered, within `bytes`. The slot looks at it too,
  // so readByte takes bytes from it without a call.
  ReadAhead window{nullptr, nullptr, nullptr, &readStandardInput};
  // The platform's error code of the read that failed, ending the stream
  // early (a disk that fails); 0 while none did.
  std::uint32_t readError = 0;
  // Whether the read ahead has begun: a byte-order mark counts only at the
  // start of the stream. (A read without a slot takes the stream as it
  // comes, mark and all.)
  bool started = false;
};

StandardInput standardInput;

// One ReadFile of standard input; false at its end or when the read failed,
// which is then remembered: the stream ends either way, but a failure is not
// taken for the end of the entries.
bool readPiece(void* destination, std::uint32_t count, std::uint32_t& got) {
  platform::Platform& system = platform::current();
  const platform::Handle input = system.GetStdHandle(platform::StdHandle::Input);
  got = 0;
  if (system.ReadFile(input, destination, count, &got) == platform::kFalse) {
    if (standardInput.readError == 0) standardInput.readError = system.GetLastError();
    return false;
  }
  return got != 0;
}

// A read without a slot (or for a slot whose stream is standard output)
// takes the stream as it comes, past nothing that a slot has read ahead. A
// pipe hands over what it has; go on until the count is met or the stream
// ends, as a buffered read would.
ErrorCode readStandardInputDirectly(std::uint8_t* destination, std::int64_t* count) {
  const std::int64_t wanted = *count;
  *count = 0;
  if (wanted <= 0) return ErrorCode::Success;
  std::int64_t done = 0;
  while (done < wanted) {
    const auto piece = static_cast<std::uint32_t>(wanted - done < kPiece ? wanted - done : kPiece);
    std::uint32_t got = 0;
    if (!readPiece(destination + done, piece, got)) break;
    done += got < piece ? got : piece;
  }
  if (done < wanted) std::memset(destination + done, 0, static_cast<std::size_t>(wanted - done));
  *count = done;
  return ErrorCode::Success;
}

// False at the end of the stream, or when the platform refuses the read.
// The first refill skips a byte-order mark at the start of the stream.
bool refillStandardInput(StandardInput& input) {
  std::uint32_t got = 0;
  if (input.started) {
    if (!readPiece(input.bytes, kInputPiece, got)) return false;
  } else {
    input.started = true;
    got = static_cast<std::uint32_t>(platform::readStreamStart(
        input.bytes, kInputPiece, [](std::uint8_t* into, std::size_t capacity) -> std::size_t {
          std::uint32_t piece = 0;
          readPiece(into, static_cast<std::uint32_t>(capacity), piece);
          return piece;
        }));
    if (got == 0) return false;
  }
  input.window.next = input.bytes;
  input.window.begin = input.bytes;
  input.window.end = input.bytes + (got < kInputPiece ? got : kInputPiece);
  return true;
}

// As readStandardInputDirectly, with the bytes read ahead taken first.
ErrorCode readStandardInputAhead(std::uint8_t* destination, std::int64_t* count) {
  StandardInput& input = standardInput;
  ReadAhead& window = input.window;
  const std::int64_t wanted = *count;
  *count = 0;
  if (wanted <= 0) return ErrorCode::Success;
  std::int64_t done = 0;
  while (done < wanted) {
    if (window.next == window.end && !refillStandardInput(input)) break;
    const std::int64_t held = window.end - window.next;
    const std::int64_t piece = held < wanted - done ? held : wanted - done;
    std::memcpy(destination + done, window.next, static_cast<std::size_t>(piece));
    window.next += piece;
    done += piece;
  }
  if (done < wanted) std::memset(destination + done, 0, static_cast<std::size_t>(wanted - done));
  *count = done;
  return ErrorCode::Success;
}

bool namesConsole(const std::string& name) {
  if (name.size() != 3) return false;
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  return upper(name[0]) == 'C' && upper(name[1]) == 'O' && upper(name[2]) == 'N';
}

// A buffered stream must be repositioned between a read and a write in
// either order; a seek to where it stands does that without moving.
void switchTransfer(FileSlot& slot, FileSlot::Transfer next) {
  if (slot.lastTransfer != FileSlot::Transfer::None && slot.lastTransfer != next) {
    fseeko(slot.stream, 0, SEEK_CUR);
  }
  slot.lastTransfer = next;
}

bool isAtEnd(FileSlot& slot) {
  if (slot.stream == nullptr) return true;
  const off_t position = ftello(slot.stream);
  return position < 0 || std::int64_t{position} >= slot.lengthAtOpen;
}

ErrorCode closeStream(FileSlot& slot) {
  if (slot.stream != nullptr) fclose(slot.stream);
  slot.stream = nullptr;
  return ErrorCode::Success;
}

ErrorCode setPosition(FileSlot& slot, std::int64_t offset, SeekOrigin origin) {
  if (slot.stream == nullptr) return ErrorCode::InvalidCall;
  const int whence = origin == SeekOrigin::Start     ? SEEK_SET
                     : origin == SeekOrigin::Current ? SEEK_CUR
                                                     : SEEK_END;
  if (fseeko(slot.stream, static_cast<off_t>(offset), whence) != 0) return ErrorCode::IoFailed;
  slot.lastTransfer = FileSlot::Transfer::None;
  return ErrorCode::Success;
}

ErrorCode getPosition(FileSlot& slot, std::int64_t* position) {
  if (slot.stream == nullptr) return ErrorCode::InvalidCall;
  const off_t at = ftello(slot.stream);
  *position = at < 0 ? -1 : std::int64_t{at};
  return ErrorCode::Success;
}

ErrorCode readBytes(FileSlot* slot, std::uint8_t* destination, std::int64_t* count) {
  if (slot == nullptr || slot->stream == stdout || slot->stream == stderr) {
    return readStandardInputDirectly(destination, count);
  }
  const std::int64_t wanted = *count;
  *count = 0;
  if (slot->stream == nullptr) return ErrorCode::InvalidCall;
  if (wanted <= 0) return ErrorCode::Success;
  switchTransfer(*slot, FileSlot::Transfer::Read);
  std::int64_t done = 0;
  while (done < wanted) {
    const auto piece = static_cast<std::size_t>(wanted - done < kPiece ? wanted - done : kPiece);
    const std::size_t got = fread(destination + done, 1, piece, slot->stream);
    done += static_cast<std::int64_t>(got);
    if (got < piece) break;
  }
  // The end of the file is no error: what it does not have reads as zeros.
  std::memset(destination + done, 0, static_cast<std::size_t>(wanted - done));
  *count = done;
  return ErrorCode::Success;
}

ErrorCode writeBytes(FileSlot& slot, const std::uint8_t* source, std::int64_t count) {
  if (slot.stream == nullptr) return ErrorCode::InvalidCall;
  if (count <= 0) return ErrorCode::Success;
  switchTransfer(slot, FileSlot::Transfer::Write);
  std::int64_t done = 0;
  while (done < count) {
    const auto piece = static_cast<std::size_t>(count - done < kPiece ? count - done : kPiece);
    const std::size_t put = fwrite(source + done, 1, piece, slot.stream);
    done += static_cast<std::int64_t>(put);
    if (put < piece) break;
  }
  return done < count ? ErrorCode::IoFailed : ErrorCode::Success;
}

ErrorCode flushStream(FileSlot& slot) {
  if (slot.stream == nullptr) return ErrorCode::InvalidCall;
  return fflush(slot.stream) == 0 ? ErrorCode::Success : ErrorCode::IoFailed;
}

const FileOps kFileDeviceOps = [] {
  FileOps ops;
  ops.isAtEnd = isAtEnd;
  ops.closeStream = closeStream;
  ops.setPosition = setPosition;
  ops.getPosition = getPosition;
  ops.readBytes = readBytes;
  ops.writeBytes = writeBytes;
  ops.flushStream = flushStream;
  return ops;
}();

// Byte mode: the first stream mode follows the access; Any and ReadWrite
// fall back to creating the file, and Any then to reading it only.
std::FILE* openByteStream(FileSlot& slot, const char* name) {
  const FileAccess access = slot.access;
  const char* first = access == FileAccess::Read    ? "rb"
                      : access == FileAccess::Write ? "wb"
                                                    : "r+b";
  std::FILE* stream = fopen(name, first);
  if (stream == nullptr && (access == FileAccess::Any || access == FileAccess::ReadWrite)) {
    stream = fopen(name, "w+b");
  }
  if (stream == nullptr && access == FileAccess::Any) {
    stream = fopen(name, "rb");
    if (stream != nullptr) slot.access = FileAccess::Read;
  }
  return stream;
}

bool measureLength(std::FILE* stream, std::int64_t* length) {
  if (fseeko(stream, 0, SEEK_END) != 0) return false;
  const off_t end = ftello(stream);
  if (end < 0 || fseeko(stream, 0, SEEK_SET) != 0) return false;
  *length = std::int64_t{end};
  return true;
}

}  // namespace

const FileOps& fileDeviceOps() { return kFileDeviceOps; }

ErrorCode openFileDevice(FileSlot& slot, const char* name) {
  // '/' and '\' both separate directories in a name. Every platform's fopen
  // takes '/', so that is the one the name is opened with.
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  slot.ops = &kFileDeviceOps;
  if (slot.mode != 0) return ErrorCode::InvalidCall;  // only byte mode is opened

  std::FILE* stream = openByteStream(slot, path.c_str());
  if (stream == nullptr) return ErrorCode::OpenFailed;
  setvbuf(stream, nullptr, _IOFBF, kStreamBuffer);
  if (!measureLength(stream, &slot.lengthAtOpen)) {
    fclose(stream);
    return ErrorCode::InvalidCall;
  }
  slot.stream = stream;
  slot.lastTransfer = FileSlot::Transfer::None;
  if (slot.access == FileAccess::Any) slot.access = FileAccess::ReadWrite;
  if (namesConsole(name)) slot.kind = kKindCon;
  return ErrorCode::Success;
}

ErrorCode readStandardInput(FileSlot* slot, std::uint8_t* destination, std::int64_t* count) {
  if (slot == nullptr) return readStandardInputDirectly(destination, count);
  // A slot that does not look at the window yet begins reading afresh: one
  // filled in anew, as tests do when they give the process another standard
  // input. Whatever was read ahead before belongs to no one any more.
  if (slot->readAhead != &standardInput.window) {
    standardInput.window.next = nullptr;
    standardInput.window.end = nullptr;
    standardInput.window.begin = nullptr;
    standardInput.readError = 0;
    standardInput.started = false;
    slot->readAhead = &standardInput.window;
  }
  return readStandardInputAhead(destination, count);
}

std::uint32_t standardInputReadError() { return standardInput.readError; }

}  // namespace pelm::files
