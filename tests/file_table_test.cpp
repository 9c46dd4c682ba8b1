/*
 * Exercises the table of numbered file slots against real files in a temporary directory, and the
 * console's slot and the device functions against a model console. A typical test writes a file
 * with plain streams, opens it under a number, reads or writes through the table, closes it, and
 * compares the bytes on disk. The table is state shared by the whole process, so the fixture
 * resets it before and after each test. Position arguments count from 1, and 0 means "go on from
 * where the stream stands"; the device's own seek offsets count from 0.
 */
#include "files/file_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "files/file_device.hpp"
#include "platform/model/model_console.hpp"

namespace pelm::files {
namespace {

namespace fs = std::filesystem;

// Binary mode brings line ends back untranslated. A file that can't be opened reads as an empty
// string, so a comparison with "" doesn't prove that the file exists.
std::string readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream closes when the function returns, so the bytes are
// in the file before the test opens it through the table.
void writeWholeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each test works in a directory of its own and starts and ends with the
// table of process start.
class FileTable : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> serial{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The counter separates tests within one process. The object's address makes a clash with
    // another process running the same test less likely.
    dir_ = fs::temp_directory_path() /
           ("pelm_files_" + std::string(info->name()) + "_" + std::to_string(serial++) + "_" +
            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    // A directory left under the same name by an earlier run would make "missing" files exist, so
    // it is emptied away first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    resetFileTable();
  }
  // The table is reset before the directory goes, so no slot still refers to a file in it.
  // Permissions are then widened, because a test may have made its file read-only and some
  // platforms refuse to delete such files. The error-code overloads keep a failed cleanup step
  // from throwing.
  void TearDown() override {
    resetFileTable();
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::all, ignored);
    for (const auto& entry : fs::directory_iterator(dir_, ignored)) {
      fs::permissions(entry.path(), fs::perms::all, ignored);
    }
    fs::remove_all(dir_, ignored);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Opens a file of the test's directory with mode 0 and hands the result back unchecked, so that
  // failing opens can be tested too. The path string is a temporary: its pointer is valid only
  // during the call.
  ErrorCode open(const std::string& name, FileNumber number = 1,
                 FileAccess access = FileAccess::Any) {
    return openNumberedFile(path(name).c_str(), 0, access, 0, number, 0);
  }

  fs::path dir_;
};

// The helper asks for any access, and the slot must show what was really obtained, here both
// reading and writing.
TEST_F(FileTable, OpeningAMissingFileCreatesItEmptyForReadingAndWriting) {
  ASSERT_EQ(open("pelm.ini"), ErrorCode::Success);
  EXPECT_TRUE(fs::exists(path("pelm.ini")));
  const FileSlot& slot = *slotForNumber(1);
  EXPECT_TRUE(slot.isOpen());
  EXPECT_EQ(slot.access, FileAccess::ReadWrite);
  EXPECT_EQ(slot.lengthAtOpen, 0);
  EXPECT_EQ(slot.mode, 0);
  EXPECT_EQ(slot.recordLength, 0);
  EXPECT_EQ(slot.kind, kKindFile);
  EXPECT_EQ(slot.column, 0u);
}

// The two reads pass position 0 and so follow each other: the first takes offsets 0 to 3, the
// second goes on at 4 and gets "ef".
TEST_F(FileTable, OpeningAnExistingFileKeepsItsContentsAndStartsAtTheFirstByte) {
  writeWholeFile(path("pelm.ini"), "abcdef");
  ASSERT_EQ(open("pelm.ini"), ErrorCode::Success);
  EXPECT_EQ(slotForNumber(1)->lengthAtOpen, 6);
  char buffer[4] = {};
  EXPECT_EQ(readBytesAt(1, 0, buffer, 4), ErrorCode::Success);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  EXPECT_EQ(readBytesAt(1, 0, buffer, 2), ErrorCode::Success);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  ASSERT_EQ(closeNumberedFile(1), ErrorCode::Success);
  EXPECT_EQ(readWholeFile(path("pelm.ini")), "abcdef");
}

TEST_F(FileTable, AFileThatCannotBeWrittenOpensReadOnly) {
  writeWholeFile(path("locked.ini"), "1234");
  fs::permissions(path("locked.ini"), fs::perms::owner_read | fs::perms::group_read);
  // An administrator can write despite the permissions, and then the fallback to read-only can't
  // be seen. Probing in append mode leaves the contents as they are when the open succeeds.
  if (std::ofstream(path("locked.ini"), std::ios::binary | std::ios::app).is_open()) {
    GTEST_SKIP() << "the file stays writable for this user (an administrator)";
  }
  ASSERT_EQ(open("locked.ini"), ErrorCode::Success);
  EXPECT_EQ(slotForNumber(1)->access, FileAccess::Read);
  char buffer[4] = {};
  EXPECT_EQ(readBytesAt(1, 0, buffer, 4), ErrorCode::Success);
  EXPECT_EQ(std::string(buffer, 4), "1234");
  EXPECT_EQ(writeBytesAt(1, 1, "abcd", 4), ErrorCode::IoFailed);
  EXPECT_EQ(closeNumberedFile(1), ErrorCode::Success);
  EXPECT_EQ(readWholeFile(path("locked.ini")), "1234");
}

// The file itself is writable here, so the refusal must come from the access asked for at the
// open.
TEST_F(FileTable, AReadOnlyStreamRefusesWritesAndLeavesTheFileAlone) {
  writeWholeFile(path("data"), "1234");
  ASSERT_EQ(open("data", 1, FileAccess::Read), ErrorCode::Success);
  EXPECT_EQ(writeBytesAt(1, 1, "abcd", 4), ErrorCode::IoFailed);
  EXPECT_EQ(closeNumberedFile(1), ErrorCode::Success);
  EXPECT_EQ(readWholeFile(path("data")), "1234");
}

TEST_F(FileTable, AFileThatCannotBeOpenedOrCreatedLeavesTheNumberFree) {
  EXPECT_EQ(open("no such dir/pelm.ini"), ErrorCode::OpenFailed);
  EXPECT_FALSE(slotForNumber(1)->isOpen());
  // The number is free, so it opens afterwards.
  EXPECT_EQ(open("pelm.ini"), ErrorCode::Success);
}

TEST_F(FileTable, OpeningAnOpenNumberAgainFailsAndKeepsTheFirstFile) {
  writeWholeFile(path("first"), "first");
  writeWholeFile(path("second"), "second");
  ASSERT_EQ(open("first"), ErrorCode::Success);
  // The stream pointer is kept to show that the refused open neither closed nor replaced the first
  // file.
  std::FILE* stream = slotForNumber(1)->stream;
  EXPECT_EQ(open("second"), ErrorCode::InvalidCall);
  EXPECT_EQ(slotForNumber(1)->stream, stream);
  char buffer[5] = {};
  EXPECT_EQ(readBytesAt(1, 0, buffer, 5), ErrorCode::Success);
  EXPECT_EQ(std::string(buffer, 5), "first");
}

// 0 and 256 are the nearest values on either side of the valid range.
TEST_F(FileTable, NumbersOutsideOneTo255AndBadModesDoNotOpen) {
  for (FileNumber number : {0, 256, -1, -2}) {
    EXPECT_EQ(open("pelm.ini", number), ErrorCode::InvalidCall) << number;
  }
  for (std::int32_t mode : {-1, 5, 1}) {
    EXPECT_EQ(openNumberedFile(path("pelm.ini").c_str(), mode, FileAccess::Any, 0, 1, 0),
              ErrorCode::InvalidCall)
        << mode;
    EXPECT_FALSE(slotForNumber(1)->isOpen());
  }
  // Refused calls must fail before they touch the disk, or the file would have been created on the
  // way.
  EXPECT_FALSE(fs::exists(path("pelm.ini")));
}

TEST_F(FileTable, ShortReadsAreZeroFilledAndSucceed) {
  struct Case {
    std::string contents;
    std::int64_t delivered;
    const char* expected;
  };
  for (const Case& c : {Case{"", 0, "\0\0\0\0"}, Case{"xy", 2, "xy\0\0"}}) {
    // Frees number 1 from the previous case; without it the second open would fail with
    // InvalidCall.
    resetFileTable();
    writeWholeFile(path("short"), c.contents);
    ASSERT_EQ(open("short"), ErrorCode::Success);
    std::uint8_t buffer[4];
    // The filler shows that the zeros after the data come from the read. With "xy" in the file, a
    // read of 4 reports 2 delivered and leaves x, y, 0, 0.
    std::memset(buffer, 0xAA, sizeof buffer);
    std::int64_t delivered = -1;
    EXPECT_EQ(readBytesAt(slotForNumber(1), 0, buffer, 4, &delivered), ErrorCode::Success);
    EXPECT_EQ(delivered, c.delivered);
    EXPECT_EQ(std::memcmp(buffer, c.expected, 4), 0) << c.contents;
  }
}

// Position 1 is the first byte, and neither the open nor the write cuts the file short: four bytes
// change and the other six stay.
TEST_F(FileTable, WritingAtPositionOneReplacesOnlyTheFirstBytes) {
  writeWholeFile(path("long"), "0123456789");
  ASSERT_EQ(open("long"), ErrorCode::Success);
  EXPECT_EQ(writeBytesAt(1, 1, "abcd", 4), ErrorCode::Success);
  ASSERT_EQ(closeNumberedFile(1), ErrorCode::Success);
  EXPECT_EQ(readWholeFile(path("long")), "abcd456789");
}

// Position 10 is offset 9, so nine zero bytes come before "abcd" and the file ends up 13 bytes
// long.
TEST_F(FileTable, WritingPastTheEndGrowsTheFileWithZeros) {
  ASSERT_EQ(open("empty"), ErrorCode::Success);
  EXPECT_EQ(writeBytesAt(1, 10, "abcd", 4), ErrorCode::Success);
  ASSERT_EQ(closeNumberedFile(1), ErrorCode::Success);
  EXPECT_EQ(readWholeFile(path("empty")), std::string(9, '\0') + "abcd");
}

// C streams need a seek or similar call when switching between reading and writing, and the table
// has to supply it without losing the place. The read ends at offset 2, "XY" covers 2 and 3, and
// the next read starts at 4.
TEST_F(FileTable, AWriteAfterAReadLandsAtTheCurrentPosition) {
  writeWholeFile(path("mixed"), "0123456789");
  ASSERT_EQ(open("mixed"), ErrorCode::Success);
  char buffer[2];
  EXPECT_EQ(readBytesAt(1, 0, buffer, 2), ErrorCode::Success);
  EXPECT_EQ(writeBytesAt(1, 0, "XY", 2), ErrorCode::Success);
  EXPECT_EQ(readBytesAt(1, 0, buffer, 2), ErrorCode::Success);
  EXPECT_EQ(std::string(buffer, 2), "45");
  ASSERT_EQ(closeNumberedFile(1), ErrorCode::Success);
  EXPECT_EQ(readWholeFile(path("mixed")), "01XY456789");
}

TEST_F(FileTable, TransfersLargerThanOnePieceArriveWhole) {
  // Three times 1 MiB plus 5 bytes, so a transfer cut into 1 MiB pieces ends with a short one.
  std::vector<std::uint8_t> bytes(3 * 1048576 + 5);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  ASSERT_EQ(open("big"), ErrorCode::Success);
  FileSlot* slot = slotForNumber(1);
  EXPECT_EQ(writeBytesAt(slot, 1, bytes.data(), static_cast<std::int64_t>(bytes.size()), false),
            ErrorCode::Success);
  // Three bytes longer than the file and filled with 0xAA: the read must count only the file's
  // bytes and set the extra three to zero.
  std::vector<std::uint8_t> back(bytes.size() + 3, 0xAA);
  std::int64_t delivered = 0;
  EXPECT_EQ(readBytesAt(slot, 1, back.data(), static_cast<std::int64_t>(back.size()), &delivered),
            ErrorCode::Success);
  EXPECT_EQ(delivered, static_cast<std::int64_t>(bytes.size()));
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), back.begin()));
  EXPECT_EQ(back[bytes.size()], 0);
  EXPECT_EQ(back.back(), 0);
}

// 1 and 255 are valid numbers with nothing open, the others lie outside the range; both kinds give
// the same error.
TEST_F(FileTable, NumbersThatAreNotOpenChangeNothing) {
  std::uint8_t buffer[4] = {9, 9, 9, 9};
  for (FileNumber number : {1, 255, -1, 0, 256}) {
    EXPECT_EQ(readBytesAt(number, 0, buffer, 4), ErrorCode::InvalidCall) << number;
    EXPECT_EQ(writeBytesAt(number, 1, buffer, 4), ErrorCode::InvalidCall) << number;
    EXPECT_EQ(closeNumberedFile(number), ErrorCode::InvalidCall) << number;
  }
  // Four nines make 36: a refused read must not zero-fill the buffer as a short read does.
  EXPECT_EQ(buffer[0] + buffer[1] + buffer[2] + buffer[3], 36);
  EXPECT_EQ(moveToPosition(nullptr, 1), ErrorCode::InvalidCall);
  EXPECT_EQ(pushBackBytes(slotForNumber(7), buffer, 1), ErrorCode::InvalidCall);
}

TEST_F(FileTable, NegativePositionsAndPositionZeroMovesFail) {
  writeWholeFile(path("data"), "abcd");
  ASSERT_EQ(open("data"), ErrorCode::Success);
  FileSlot* slot = slotForNumber(1);
  std::uint8_t buffer[2] = {7, 7};
  // Starts at a value no read here delivers, so the 0 below shows that a refused read sets the
  // count as well.
  std::int64_t delivered = 5;
  EXPECT_EQ(readBytesAt(slot, -1, buffer, 2, &delivered), ErrorCode::InvalidCall);
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(writeBytesAt(slot, -3, buffer, 2, false), ErrorCode::InvalidCall);
  // A move to position 0 asks the seek for offset -1; a failed move leaves
  // the destination of the read untouched.
  EXPECT_EQ(moveToPosition(slot, 0), ErrorCode::IoFailed);
  EXPECT_EQ(buffer[0], 7);
  // The failed calls leave the slot usable: position 3 is offset 2, where "cd" begins.
  EXPECT_EQ(readBytesAt(slot, 3, buffer, 2, &delivered), ErrorCode::Success);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "cd");
}

// The second close must report that nothing is open, and the reopened number must measure the file
// afresh, now 4 bytes long.
TEST_F(FileTable, ANumberClosesOnceAndCanBeOpenedAgain) {
  ASSERT_EQ(open("pelm.ini"), ErrorCode::Success);
  EXPECT_EQ(writeBytesAt(1, 1, "wxyz", 4), ErrorCode::Success);
  EXPECT_EQ(closeNumberedFile(1), ErrorCode::Success);
  EXPECT_EQ(readWholeFile(path("pelm.ini")), "wxyz");  // the close flushed it
  EXPECT_EQ(closeNumberedFile(1), ErrorCode::InvalidCall);
  ASSERT_EQ(open("pelm.ini"), ErrorCode::Success);
  EXPECT_EQ(slotForNumber(1)->lengthAtOpen, 4);
}

TEST_F(FileTable, SlashesAndBackslashesSeparateDirectoriesAlike) {
  fs::create_directories(dir_ / "sub");
  writeWholeFile(dir_ / "sub" / "data", "same");
  const std::string backslashed = dir_.string() + "\\sub\\data";
  ASSERT_EQ(openNumberedFile(backslashed.c_str(), 0, FileAccess::Any, 0, 2, 0), ErrorCode::Success);
  char buffer[4];
  EXPECT_EQ(readBytesAt(2, 0, buffer, 4), ErrorCode::Success);
  EXPECT_EQ(std::string(buffer, 4), "same");
}

// A device that only counts closes, for slots filled in by hand.
int closes = 0;
ErrorCode countClose(FileSlot& slot) {
  ++closes;
  slot.stream = nullptr;
  return ErrorCode::Success;
}

// Slot 5 is filled in by hand, without an open call, so the first closing of all files passes it
// over. Once files have been opened through the table, the same call closes every numbered slot,
// the handmade one included.
TEST_F(FileTable, ClosingAllActsOnlyAfterAnOpenAttempt) {
  FileOps counting;
  counting.closeStream = countClose;
  closes = 0;
  slotForNumber(5)->ops = &counting;
  closeAllFiles();
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(slotForNumber(5)->isOpen());

  ASSERT_EQ(open("a", 2), ErrorCode::Success);
  // 255 is the highest number, so the closing loop must reach the very end of the table.
  ASSERT_EQ(open("b", 255), ErrorCode::Success);
  EXPECT_EQ(writeBytesAt(255, 1, "b", 1), ErrorCode::Success);
  consoleSlot().ops = &counting;
  closeAllFiles();
  EXPECT_EQ(closes, 1);  // slot 5; the console's slot is left alone
  for (FileNumber number = 1; number <= 255; ++number) {
    EXPECT_FALSE(slotForNumber(number)->isOpen()) << number;
  }
  EXPECT_TRUE(consoleSlot().isOpen());
  EXPECT_EQ(readWholeFile(path("b")), "b");
  // A second round finds no numbered slot open, so the count stays at 1.
  closeAllFiles();
  EXPECT_EQ(closes, 1);
}

// Bytes within one push keep their order, while a later push goes in front of an earlier one: "b"
// and then "<a" read back as "<ab". The refused push leaves the three held bytes as they were.
TEST_F(FileTable, PushedBackBytesComeFirstNewestInFront) {
  writeWholeFile(path("data"), "xyz");
  ASSERT_EQ(open("data"), ErrorCode::Success);
  FileSlot* slot = slotForNumber(1);
  const std::uint8_t b = 'b';
  const std::uint8_t a[2] = {'<', 'a'};
  EXPECT_EQ(pushBackBytes(slot, &b, 1), ErrorCode::Success);
  EXPECT_EQ(pushBackBytes(slot, a, 2), ErrorCode::Success);
  EXPECT_EQ(pushBackBytes(slot, a, 2), ErrorCode::IoFailed);  // 5 would not fit
  EXPECT_EQ(slot->pushBackCount, 3);
  char buffer[5];
  std::int64_t delivered = 0;
  EXPECT_EQ(readBytesAt(slot, 0, buffer, 2, &delivered), ErrorCode::Success);
  EXPECT_EQ(std::string(buffer, 2), "<a");
  // One read crosses from the push-back into the file: "b" and "xyz" make 4 delivered bytes, and
  // the fifth is zero-filled.
  EXPECT_EQ(readBytesAt(slot, 0, buffer, 5, &delivered), ErrorCode::Success);
  EXPECT_EQ(delivered, 4);
  EXPECT_EQ(std::string(buffer, 5), std::string("bxyz\0", 5));
}

// A held byte belongs to the old position, so moving or writing discards it. Position 2 is offset
// 1, "B" is written there, and the next read gets "c" from offset 2.
TEST_F(FileTable, MovesAndWritesDropAFilesPushedBackBytes) {
  writeWholeFile(path("data"), "abcd");
  ASSERT_EQ(open("data"), ErrorCode::Success);
  FileSlot* slot = slotForNumber(1);
  const std::uint8_t held = '!';
  ASSERT_EQ(pushBackBytes(slot, &held, 1), ErrorCode::Success);
  EXPECT_EQ(moveToPosition(slot, 2), ErrorCode::Success);
  EXPECT_EQ(slot->pushBackCount, 0);
  ASSERT_EQ(pushBackBytes(slot, &held, 1), ErrorCode::Success);
  EXPECT_EQ(writeBytesAt(slot, 0, "B", 1, false), ErrorCode::Success);
  EXPECT_EQ(slot->pushBackCount, 0);
  char c = 0;
  EXPECT_EQ(readBytesAt(slot, 0, &c, 1), ErrorCode::Success);
  EXPECT_EQ(c, 'c');
}

// The console's slot as the line input fills it in for redirected input:
// reads come from standard input, writes go nowhere.
ErrorCode discardWrite(FileSlot&, const std::uint8_t*, std::int64_t) { return ErrorCode::Success; }

// A slot keeps only a pointer to its operations, so the caller must hold the returned value in a
// variable that lives as long as the slot uses it.
FileOps redirectedConsoleOps() {
  FileOps ops;
  ops.readBytes = readStandardInput;
  ops.writeBytes = discardWrite;
  return ops;
}

// Unlike a file, the console keeps pushed-back input when output is written, since the two are
// separate streams. The read then gets the held "4" followed by "1 " from standard input.
TEST_F(FileTable, WritingToTheConsoleKeepsItsPushedBackByte) {
  platform::ModelConfig config;
  config.inputIsConsole = false;
  config.standardInput = "1 1\n";
  platform::ModelConsole model(config);
  platform::install(&model);
  const FileOps ops = redirectedConsoleOps();
  FileSlot& console = consoleSlot();
  console.ops = &ops;

  const std::uint8_t four = '4';
  ASSERT_EQ(pushBackBytes(&console, &four, 1), ErrorCode::Success);
  EXPECT_EQ(writeBytesAt(&console, 0, "\r\n", 2, true), ErrorCode::Success);
  char buffer[3] = {};
  EXPECT_EQ(readBytesAt(&console, 0, buffer, 3), ErrorCode::Success);
  EXPECT_EQ(std::string(buffer, 3), "41 ");
  // The model is a local variable, so it is taken out while it still exists.
  platform::install(nullptr);
}

// Assigning a fresh FileSlot resets every field, so keeping the push-back can't depend on a mark
// that only the table's reset puts in the slot. The second round repeats this after another reset.
// Number 0 reaches the same slot as consoleSlot().
TEST_F(FileTable, TheConsoleSlotKeepsPushBackOnWriteHoweverItIsFilledIn) {
  const FileOps ops = redirectedConsoleOps();
  const std::uint8_t four = '4';
  for (int round = 0; round < 2; ++round) {
    if (round == 1) resetFileTable();
    consoleSlot() = FileSlot{};  // a console layer filling the slot in afresh
    consoleSlot().ops = &ops;
    ASSERT_EQ(pushBackBytes(slotForNumber(0), &four, 1), ErrorCode::Success);
    EXPECT_EQ(writeBytesAt(slotForNumber(0), 0, "\r\n", 2, true), ErrorCode::Success);
    EXPECT_EQ(consoleSlot().pushBackCount, 1) << "round " << round;
    consoleSlot() = FileSlot{};
  }
}

TEST_F(FileTable, ColumnTrackingFollowsTheLastLineEndAndTheWidth) {
  const FileOps ops = redirectedConsoleOps();
  FileSlot& console = consoleSlot();
  console.ops = &ops;
  console.width = 31;
  struct Step {
    std::string text;
    std::uint32_t column;
  };
  // The steps run on one slot and build on each other: "abc" and "de" give 5. A carriage return or
  // a line feed starts again at 0, so only the text after the last one counts. The final 40
  // characters start from column 3, and 43 modulo 31 is 12.
  const Step steps[] = {{"abc", 3},
                        {"de", 5},
                        {"x\r\nyz", 2},
                        {"\r\n", 0},
                        {"12345678", 8},
                        {"\r", 0},
                        {"", 0},
                        {"ab\ncd\rxyz", 3},
                        {std::string(40, 'w'), 12}};  // 43 columns on a 31-column line
  for (const Step& step : steps) {
    const auto length = static_cast<std::int64_t>(step.text.size());
    EXPECT_EQ(writeBytesAt(&console, 0, step.text.data(), length, true), ErrorCode::Success);
    EXPECT_EQ(console.column, step.column) << step.text;
  }
  // Without tracking the column stays.
  EXPECT_EQ(writeBytesAt(&console, 0, "abc", 3, false), ErrorCode::Success);
  EXPECT_EQ(console.column, 12u);
}

// Only the slot at the end of the chain counts columns: 4 plus the three characters gives 7, and
// the slots before it stay at 0.
TEST_F(FileTable, ColumnTrackingMovesTheLastSlotOfARedirectionChain) {
  const FileOps ops = redirectedConsoleOps();
  FileSlot first, middle, last;
  first.ops = middle.ops = last.ops = &ops;
  first.redirection = &middle;
  middle.redirection = &last;
  last.column = 4;
  EXPECT_EQ(writeBytesAt(&first, 0, "abc", 3, true), ErrorCode::Success);
  EXPECT_EQ(last.column, 7u);
  EXPECT_EQ(first.column, 0u);
  EXPECT_EQ(middle.column, 0u);
}

TEST_F(FileTable, TheDeviceReadsStandardInputWithoutASlotOrForStandardOutput) {
  platform::ModelConfig config;
  config.inputIsConsole = false;
  config.standardInput = "7 8\nrest";
  platform::ModelConsole model(config);
  platform::install(&model);

  std::uint8_t buffer[8];
  std::memset(buffer, 0xAA, sizeof buffer);
  // The count goes in as the number of bytes wanted and comes back as the number delivered.
  std::int64_t count = 4;
  EXPECT_EQ(fileDeviceOps().readBytes(nullptr, buffer, &count), ErrorCode::Success);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(std::memcmp(buffer, "7 8\n", 4), 0);

  FileSlot stdoutSlot;
  stdoutSlot.ops = &fileDeviceOps();
  // A slot on standard output is read from standard input. Four bytes are left of the eight asked
  // for, so "rest" arrives and the remainder is zeroed.
  stdoutSlot.stream = stdout;
  count = 8;
  EXPECT_EQ(fileDeviceOps().readBytes(&stdoutSlot, buffer, &count), ErrorCode::Success);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(std::memcmp(buffer, "rest\0\0\0\0", 8), 0);
  EXPECT_EQ(model.standardInputLeft(), 0u);

  // A slot without a stream is an error, whereas a null slot pointer means standard input.
  FileSlot noStream;
  noStream.ops = &fileDeviceOps();
  count = 2;
  EXPECT_EQ(fileDeviceOps().readBytes(&noStream, buffer, &count), ErrorCode::InvalidCall);
  EXPECT_EQ(count, 0);
  platform::install(nullptr);
}

TEST_F(FileTable, TheDeviceReportsPositionEndAndFlush) {
  writeWholeFile(path("data"), "abcdef");
  ASSERT_EQ(open("data"), ErrorCode::Success);
  FileSlot& slot = *slotForNumber(1);
  const FileOps& ops = *slot.ops;
  std::int64_t position = -5;
  EXPECT_EQ(ops.getPosition(slot, &position), ErrorCode::Success);
  EXPECT_EQ(position, 0);
  EXPECT_FALSE(ops.isAtEnd(slot));
  // Offsets here count from 0: two before the end of six bytes is 4, and two further on is 6,
  // where the end is reported without a read having failed first.
  EXPECT_EQ(ops.setPosition(slot, -2, SeekOrigin::End), ErrorCode::Success);
  EXPECT_EQ(ops.getPosition(slot, &position), ErrorCode::Success);
  EXPECT_EQ(position, 4);
  EXPECT_EQ(ops.setPosition(slot, 2, SeekOrigin::Current), ErrorCode::Success);
  EXPECT_TRUE(ops.isAtEnd(slot));
  EXPECT_EQ(ops.setPosition(slot, -1, SeekOrigin::Start), ErrorCode::IoFailed);
  EXPECT_EQ(ops.flushStream(slot), ErrorCode::Success);

  FileSlot noStream;
  // Without a stream the end test answers true, while the other operations report InvalidCall.
  EXPECT_TRUE(ops.isAtEnd(noStream));
  EXPECT_EQ(ops.getPosition(noStream, &position), ErrorCode::InvalidCall);
  EXPECT_EQ(ops.setPosition(noStream, 0, SeekOrigin::Start), ErrorCode::InvalidCall);
  EXPECT_EQ(ops.flushStream(noStream), ErrorCode::InvalidCall);
  EXPECT_EQ(ops.writeBytes(noStream, nullptr, 0), ErrorCode::InvalidCall);
}

}  // namespace
}  // namespace pelm::files
