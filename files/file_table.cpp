#include "files/file_table.hpp"

#include <cassert>
#include <string>

#include "files/file_device.hpp"

namespace pelm::files {
namespace {

constexpr int kFileCount = 255;

// The process-wide table: the console's slot at index 0, files 1 to 255, and
// the reserved slot that nothing opens (so every use of -1 fails).
struct FileTable {
  FileSlot slots[kFileCount + 1];
  FileSlot reserved;
  bool filesTouched = false;
};

// At namespace scope, zero-filled before anything runs: every write to the
// console's slot looks it up, and a function-local static would test its
// guard each time.
FileTable fileTable;

FileTable& table() { return fileTable; }

}  // namespace

// A chain is a few links long at most.
FileSlot& columnOwner(FileSlot& slot) {
  FileSlot* owner = &slot;
  for (int hops = 0; owner->redirection != nullptr; ++hops) {
    assert(hops <= kFileCount && "redirection chain loops");
    if (hops > kFileCount) break;
    owner = owner->redirection;
  }
  return *owner;
}

FileSlot* slotForNumber(FileNumber number) {
  if (number == kConsoleFile) return &consoleSlot();
  if (number >= 1 && number <= kFileCount) return &table().slots[number];
  if (number == -1) return &table().reserved;
  return nullptr;
}

FileSlot& consoleSlot() { return table().slots[0]; }

ErrorCode openNumberedFile(const char* name, std::int32_t mode, FileAccess access,
                           std::int32_t lockMode, FileNumber number, std::int32_t recordLength) {
  (void)recordLength;  // byte mode: records play no part
  if (number < 1 || number > kFileCount || name == nullptr) return ErrorCode::InvalidCall;
  const std::string ownName(name);
  FileSlot& slot = table().slots[number];
  if (slot.isOpen()) return ErrorCode::InvalidCall;

  table().filesTouched = true;
  slot = FileSlot{};
  slot.mode = mode;
  slot.encoding = 0;
  slot.access = access;
  slot.lockMode = lockMode;
  slot.kind = kKindFile;
  slot.recordLength = 0;
  slot.lengthAtOpen = -1;

  const ErrorCode result = openFileDevice(slot, ownName.c_str());
  if (result != ErrorCode::Success) slot = FileSlot{};
  return result;
}

ErrorCode moveToPosition(FileSlot* slot, std::int64_t position) {
  if (slot == nullptr || !slot->isOpen()) return ErrorCode::InvalidCall;
  slot->pushBackCount = 0;
  if (slot->ops->setPosition == nullptr) return ErrorCode::InvalidCall;
  // Position 0 (and below) asks for a negative offset, which the seek refuses.
  const std::int64_t offset = position > 0 ? position - 1 : -1;
  return slot->ops->setPosition(*slot, offset, SeekOrigin::Start);
}

ErrorCode readBytesAt(FileSlot* slot, std::int64_t position, void* destination, std::int64_t count,
                      std::int64_t* delivered) {
  if (delivered != nullptr) *delivered = 0;
  if (slot == nullptr || !slot->isOpen() || position < 0 || count < 0) {
    return ErrorCode::InvalidCall;
  }
  assert(destination != nullptr || count == 0);
  auto* out = static_cast<std::uint8_t*>(destination);

  ErrorCode result = ErrorCode::Success;
  if (position != 0) result = moveToPosition(slot, position);

  // Pushed-back bytes come first; a failed move has dropped them already.
  const std::int64_t held = slot->pushBackCount;
  const std::int64_t taken = held < count ? held : count;
  if (taken > 0) {
    // At most four bytes: plain loops beat library calls on the field
    // reader's byte-at-a-time path.
    for (std::int64_t i = 0; i < taken; ++i) out[i] = slot->pushBack[i];
    for (std::int64_t i = 0; i < held - taken; ++i) slot->pushBack[i] = slot->pushBack[i + taken];
    slot->pushBackCount = static_cast<std::int32_t>(held - taken);
  }

  std::int64_t fromDevice = 0;
  if (taken < count && result == ErrorCode::Success) {
    if (slot->ops->readBytes == nullptr) {
      result = ErrorCode::InvalidCall;
    } else {
      fromDevice = count - taken;
      result = slot->ops->readBytes(slot, out + taken, &fromDevice);
    }
  }
  if (delivered != nullptr) *delivered = taken + fromDevice;
  return result;
}

int readByteFromDevice(FileSlot* slot) {
  if (slot == nullptr || !slot->isOpen()) return -1;
  if (slot->pushBackCount > 0) {
    const std::uint8_t byte = slot->pushBack[0];
    // The bytes behind the count are of no account, so all of them move up:
    // no loop, no library call.
    slot->pushBack[0] = slot->pushBack[1];
    slot->pushBack[1] = slot->pushBack[2];
    slot->pushBack[2] = slot->pushBack[3];
    --slot->pushBackCount;
    return byte;
  }
  if (slot->ops->readBytes == nullptr) return -1;
  std::uint8_t byte = 0;
  std::int64_t delivered = 1;
  if (slot->ops->readBytes(slot, &byte, &delivered) != ErrorCode::Success || delivered < 1) {
    return -1;
  }
  return byte;
}

ErrorCode writeBytesAt(FileSlot* slot, std::int64_t position, const void* source,
                       std::int64_t count, bool trackColumn) {
  if (slot == nullptr || !slot->isOpen() || position < 0 || count < 0) {
    return ErrorCode::InvalidCall;
  }
  assert(source != nullptr || count == 0);
  // The console's slot keeps them: redirected input may hold the first byte
  // of the next entry there while this entry's results are written. Known by
  // the slot itself, not by a flag, so that no console layer filling the slot
  // in afresh can lose the rule.
  if (slot != &consoleSlot()) slot->pushBackCount = 0;
  if (position != 0) {
    const ErrorCode moved = moveToPosition(slot, position);
    if (moved != ErrorCode::Success) return moved;
  }
  if (slot->ops->writeBytes == nullptr) return ErrorCode::InvalidCall;
  const auto* bytes = static_cast<const std::uint8_t*>(source);
  const ErrorCode result = slot->ops->writeBytes(*slot, bytes, count);
  if (trackColumn && result == ErrorCode::Success) advanceColumn(*slot, bytes, count);
  return result;
}

ErrorCode pushBackBytes(FileSlot* slot, const std::uint8_t* bytes, std::int32_t count) {
  if (slot == nullptr || !slot->isOpen() || count < 0) return ErrorCode::InvalidCall;
  constexpr std::uint32_t room = sizeof slot->pushBack;
  const auto held = static_cast<std::uint32_t>(slot->pushBackCount);
  const auto added = static_cast<std::uint32_t>(count);
  if (held > room || added > room - held) return ErrorCode::IoFailed;
  // At most four bytes, one at a time from the field reader: plain loops
  // beat library calls here.
  for (std::uint32_t i = held; i > 0; --i) slot->pushBack[i - 1 + added] = slot->pushBack[i - 1];
  for (std::uint32_t i = 0; i < added; ++i) slot->pushBack[i] = bytes[i];
  slot->pushBackCount += count;
  return ErrorCode::Success;
}

ErrorCode readBytesAt(FileNumber number, std::int32_t position, void* destination,
                      std::int32_t count) {
  return readBytesAt(slotForNumber(number), std::int64_t{position}, destination,
                     std::int64_t{count}, nullptr);
}

ErrorCode writeBytesAt(FileNumber number, std::int32_t position, const void* source,
                       std::int32_t count) {
  return writeBytesAt(slotForNumber(number), std::int64_t{position}, source, std::int64_t{count},
                      false);
}

ErrorCode closeNumberedFile(FileNumber number) {
  if (number == kConsoleFile) return ErrorCode::InvalidCall;
  FileSlot* slot = slotForNumber(number);
  if (slot == nullptr || !slot->isOpen()) return ErrorCode::InvalidCall;
  if (slot->ops->closeStream != nullptr) {
    const ErrorCode closed = slot->ops->closeStream(*slot);
    if (closed != ErrorCode::Success) return closed;
  }
  *slot = FileSlot{};
  return ErrorCode::Success;
}

void closeAllFiles() {
  FileTable& files = table();
  if (!files.filesTouched) return;
  files.filesTouched = false;
  for (int number = 1; number <= kFileCount; ++number) {
    FileSlot& slot = files.slots[number];
    if (slot.isOpen() && slot.ops->closeStream != nullptr) slot.ops->closeStream(slot);
  }
  for (int number = 1; number <= kFileCount; ++number) files.slots[number] = FileSlot{};
}

void resetFileTable() {
  FileTable& files = table();
  files.filesTouched = true;
  closeAllFiles();
  files.slots[0] = FileSlot{};
  files.reserved = FileSlot{};
}

}  // namespace pelm::files
