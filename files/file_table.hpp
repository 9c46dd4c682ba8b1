// The numbered files: a table of FileSlots for FileNumbers 1 to 255, the
// console's slot (FileNumber 0, filled in by the console layer) and one
// reserved slot (-1) that is never open. A slot does its work through a
// FileOps table; a slot without one is free.
//
// Positions are 1-based; position 0 means the current position.
//   openNumberedFile("pelm.ini", 0, FileAccess::Any, 0, 1, 0)  -> Success
//   readBytesAt(1, 0, buf, 4)   on an empty file -> Success, buf = {0,0,0,0}
//   writeBytesAt(1, 1, buf, 4)  replaces the first four bytes
//   closeNumberedFile(1)        -> Success; a second close -> InvalidCall
#pragma once

#include <cstdint>
#include <cstdio>

#include "files/error_code.hpp"

namespace pelm::files {

using FileNumber = std::int32_t;

// The console's slot, which the console layer fills in; text written to it
// goes to the screen.
constexpr FileNumber kConsoleFile = 0;

enum class FileAccess : std::int32_t { Any = 0, Read = 1, Write = 2, ReadWrite = 3 };

// Slot kinds.
constexpr std::int32_t kKindCon = 1;   // a file opened under the name "CON"
constexpr std::int32_t kKindFile = 4;  // an ordinary file, and the console's slot

enum class SeekOrigin : std::int32_t { Start = 0, Current = 1, End = 2 };

struct FileSlot;

// The operations of one device; an entry may be null.
struct FileOps {
  bool (*isAtEnd)(FileSlot& slot) = nullptr;
  ErrorCode (*closeStream)(FileSlot& slot) = nullptr;
  ErrorCode (*setPosition)(FileSlot& slot, std::int64_t offset, SeekOrigin origin) = nullptr;
  ErrorCode (*getPosition)(FileSlot& slot, std::int64_t* position) = nullptr;
  // `slot` may be null: the standard input stream is read then. `count`
  // goes in as the bytes wanted and comes back as the bytes delivered.
  ErrorCode (*readBytes)(FileSlot* slot, std::uint8_t* destination, std::int64_t* count) = nullptr;
  void* readWideChars = nullptr;  // not used by this program
  ErrorCode (*writeBytes)(FileSlot& slot, const std::uint8_t* source, std::int64_t count) = nullptr;
  void* writeWideChars = nullptr;    // not used by this program
  void* lockRange = nullptr;         // not used by this program
  void* unlockRange = nullptr;       // not used by this program
  void* readTextLine = nullptr;      // not used by this program
  void* readWideTextLine = nullptr;  // not used by this program
  ErrorCode (*setLineWidth)(FileSlot& slot, std::uint32_t width) = nullptr;
  ErrorCode (*flushStream)(FileSlot& slot) = nullptr;
};

// Bytes a device has fetched ahead of its readers and not yet delivered,
// from next up to end, and the device read that owns them. A slot that
// reads through that device takes them one at a time without a call
// (readByte), as getc takes a stream's buffered bytes.
struct ReadAhead {
  const std::uint8_t* next = nullptr;
  const std::uint8_t* end = nullptr;
  // The first byte of the piece read ahead: bytes from begin up to next
  // have been delivered and are still there, so a byte just taken can be
  // given back by stepping next back (unreadByte), as ungetc does.
  const std::uint8_t* begin = nullptr;
  ErrorCode (*reader)(FileSlot* slot, std::uint8_t* destination, std::int64_t* count) = nullptr;
};

struct FileSlot {
  // The open mode: 0 byte mode, the only one a file is opened in (the file
  // device refuses any other); 1 record mode and 2, 3, 4 the text stream
  // modes for reading, writing and appending, which are never opened. The
  // console's slot records 4, appending text, and nothing reads it back: the
  // mode changes nothing about what is written to the console.
  std::int32_t mode = 0;
  std::int32_t recordLength = 0;
  std::int32_t encoding = 0;
  std::int64_t lengthAtOpen = 0;  // -1 while not measured
  std::int32_t kind = 0;
  FileAccess access = FileAccess::Any;
  std::int32_t lockMode = 0;
  std::uint32_t column = 0;
  std::uint32_t width = 0;
  std::uint8_t pushBack[4] = {0, 0, 0, 0};
  std::int32_t pushBackCount = 0;
  const FileOps* ops = nullptr;  // null: the slot is free
  std::FILE* stream = nullptr;
  FileSlot* redirection = nullptr;
  // The stream's last transfer, so the device can reposition between a read
  // and a write as buffered streams require.
  enum class Transfer : std::int8_t { None, Read, Write } lastTransfer = Transfer::None;
  // What the device behind readBytes has read ahead for this slot, set by
  // the device's read; none for devices that keep nothing (a file's stream
  // buffers on its own). Clearing the slot drops those bytes, as it drops
  // its push-back bytes.
  ReadAhead* readAhead = nullptr;

  bool isOpen() const { return ops != nullptr; }
};

// The slot whose column text written to `slot` moves: the end of its chain
// of redirections (a chain that loops is a programmer mistake).
FileSlot& columnOwner(FileSlot& slot);

// Number to slot: 0 the console's slot, 1..255 files, -1 the reserved slot,
// anything else null.
FileSlot* slotForNumber(FileNumber number);
// The console's slot, filled in by the console layer. Writes to it keep its
// pushed-back bytes (redirected input pushes bytes back into it between
// entries, and every entry writes its line break to it).
FileSlot& consoleSlot();

// Opens `name` as file number 1..255 through the file device (its rules:
// file_device.hpp), at its first byte. recordLength plays no part (byte
// mode). InvalidCall for a number outside 1..255, one already open or a
// null name; OpenFailed when no attempt opened the file. A number that
// fails stays free.
ErrorCode openNumberedFile(const char* name, std::int32_t mode, FileAccess access,
                           std::int32_t lockMode, FileNumber number, std::int32_t recordLength);

// Slot-level transfers. `delivered`, when given, receives the bytes delivered.
// A read takes pushed-back bytes first; bytes the device does not have read
// as zeros (Success). A move or a write drops pushed-back bytes, except a
// write to the console's slot. Push-back holds at most 4 bytes
// (IoFailed beyond), the newest first. Negative positions or counts, and
// slots that are not open, give InvalidCall.
ErrorCode readBytesAt(FileSlot* slot, std::int64_t position, void* destination, std::int64_t count,
                      std::int64_t* delivered = nullptr);
ErrorCode writeBytesAt(FileSlot* slot, std::int64_t position, const void* source,
                       std::int64_t count, bool trackColumn);
// The column that text written to `slot` moves (the slot's, or that of the
// slot its redirection ends at) moved past `bytes`: behind the last CR or
// LF, else further by count; modulo a width that is set. writeBytesAt does
// this with trackColumn; a writer that reaches the device itself calls it.
//   column 3, width 0: advanceColumn(slot, "ab\r\nxy", 6) -> column 2
// In line: every result written in a batch run moves the console's column.
inline void advanceColumn(FileSlot& slot, const std::uint8_t* bytes, std::int64_t count) {
  FileSlot& owner = slot.redirection == nullptr ? slot : columnOwner(slot);
  std::int64_t i = count;
  while (i > 0 && bytes[i - 1] != '\r' && bytes[i - 1] != '\n') --i;
  // i is 0 without a line end, else just behind the last one.
  owner.column = i == 0 ? owner.column + static_cast<std::uint32_t>(count)
                        : static_cast<std::uint32_t>(count - i);
  // Nearly always inside the width already: no division then.
  if (owner.width != 0 && owner.column >= owner.width) owner.column %= owner.width;
}
// readByte's way when no read-ahead byte can be taken directly (its
// out-of-line part; readers call readByte).
int readByteFromDevice(FileSlot* slot);
// The next byte at the current position, 0 to 255, or -1 when none is
// delivered (the end of the stream, a failing device, a slot not open): what
// readBytesAt(slot, 0, &byte, 1, &delivered) gives, for readers that take one
// byte at a time. Pushed-back bytes come first; then, while the slot still
// reads through the device that owns its read-ahead, the bytes read ahead,
// without a call; only then the device.
//   pushBackBytes(slot, "x", 1); readByte(slot) -> 'x', then the stream's bytes
inline int readByte(FileSlot* slot) {
  if (slot != nullptr && slot->pushBackCount == 0 && slot->readAhead != nullptr) {
    ReadAhead& ahead = *slot->readAhead;
    if (ahead.next != ahead.end && slot->isOpen() && slot->ops->readBytes == ahead.reader) {
      return *ahead.next++;
    }
  }
  return readByteFromDevice(slot);
}
// The next transfer starts at `position` (1-based); pushed-back bytes are
// dropped. Position 0 or less is refused by the device (a file: IoFailed);
// a slot not open, or one that cannot seek, gives InvalidCall.
ErrorCode moveToPosition(FileSlot* slot, std::int64_t position);
// Puts count bytes in front of what the next read delivers, in their order
// and before bytes pushed back earlier; IoFailed when the slot would then
// hold more than 4.
//   pushBackBytes(slot, "b", 1); pushBackBytes(slot, "a", 1) -> reads "ab..."
ErrorCode pushBackBytes(FileSlot* slot, const std::uint8_t* bytes, std::int32_t count);
// The read-ahead a reader may take bytes from directly, from next to end,
// without a call: the slot's, while it holds no pushed-back byte and still
// reads through the device that owns it; else null. A reader that takes
// bytes this way moves next past them itself.
inline ReadAhead* directReadAhead(FileSlot* slot) {
  if (slot == nullptr || slot->pushBackCount != 0 || slot->readAhead == nullptr) return nullptr;
  ReadAhead* ahead = slot->readAhead;
  return slot->isOpen() && slot->ops->readBytes == ahead->reader ? ahead : nullptr;
}
// Gives back the byte the last readByte took, so that the next read delivers
// it again: a step back in the read-ahead when it came from there, else
// pushBackBytes with that one byte (and its result).
//   readByte(slot) -> '5'; unreadByte(slot, '5'); readByte(slot) -> '5'
inline ErrorCode unreadByte(FileSlot* slot, std::uint8_t byte) {
  if (ReadAhead* ahead = directReadAhead(slot);
      ahead != nullptr && ahead->next != ahead->begin && ahead->next[-1] == byte) {
    --ahead->next;
    return ErrorCode::Success;
  }
  return pushBackBytes(slot, &byte, 1);
}

// Numbered forms, as the program calls them (number 0 is the console's
// slot). closeNumberedFile closes the stream and frees the number; closing
// the console (0) or a number that is not open gives InvalidCall.
ErrorCode readBytesAt(FileNumber number, std::int32_t position, void* destination,
                      std::int32_t count);
ErrorCode writeBytesAt(FileNumber number, std::int32_t position, const void* source,
                       std::int32_t count);
ErrorCode closeNumberedFile(FileNumber number);

// Closes every open number 1 to 255 when anything was opened since the last
// call; the console's slot is left alone.
void closeAllFiles();

// Tests: back to the zero-filled table of process start (closing open streams).
void resetFileTable();

}  // namespace pelm::files
