// Standard input through the console's slot, a byte at a time, as the field
// reader takes it when input is redirected: the device reads the stream
// ahead for the slot, and readByte takes those bytes without a call.
#include "files/file_device.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "files/file_table.hpp"
#include "platform/model/model_console.hpp"

namespace pelm::files {
namespace {

ErrorCode discardWrite(FileSlot&, const std::uint8_t*, std::int64_t) { return ErrorCode::Success; }

// Each test starts from the table of process start, with the console's slot
// filled in as the line input does for redirected input.
class StandardInput : public ::testing::Test {
 protected:
  void SetUp() override {
    resetFileTable();
    ops_.readBytes = readStandardInput;
    ops_.writeBytes = discardWrite;
  }
  void TearDown() override {
    resetFileTable();
    platform::install(nullptr);
  }

  // A new process's standard input: another model, and the console's slot
  // filled in anew.
  FileSlot& start(std::string input) {
    platform::ModelConfig config;
    config.inputIsConsole = false;
    config.standardInput = std::move(input);
    model_ = std::make_unique<platform::ModelConsole>(config);
    platform::install(model_.get());
    consoleSlot() = FileSlot{};
    consoleSlot().ops = &ops_;
    return consoleSlot();
  }

  FileOps ops_;
  std::unique_ptr<platform::ModelConsole> model_;
};

// More bytes than one read ahead holds, each telling its place.
std::string numberedBytes(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>('A' + i % 53);
  return bytes;
}

TEST_F(StandardInput, ReadByteTakesPushBackThenTheStreamInOrderWithoutLosingAByte) {
  const std::string input = numberedBytes(20000);
  FileSlot& console = start(input);
  // The field reader's mix: single bytes, a byte put back now and then with
  // a write in between, and now and then a longer read.
  std::string got;
  for (std::size_t step = 0; got.size() < input.size(); ++step) {
    if (step % 7 == 3) {
      char piece[300];
      std::int64_t delivered = 0;
      ASSERT_EQ(readBytesAt(&console, 0, piece, sizeof piece, &delivered), ErrorCode::Success);
      got.append(piece, static_cast<std::size_t>(delivered));
      continue;
    }
    const int byte = readByte(&console);
    ASSERT_GE(byte, 0) << got.size();
    if (step % 5 == 1) {
      const auto back = static_cast<std::uint8_t>(byte);
      ASSERT_EQ(pushBackBytes(&console, &back, 1), ErrorCode::Success);
      ASSERT_EQ(writeBytesAt(&console, 0, "\r\n", 2, true), ErrorCode::Success);
      ASSERT_EQ(readByte(&console), byte);
    }
    got += static_cast<char>(byte);
  }
  EXPECT_EQ(got, input);
  EXPECT_EQ(readByte(&console), -1);
  EXPECT_EQ(readByte(&console), -1);
}

ErrorCode readLetterZ(FileSlot*, std::uint8_t* destination, std::int64_t* count) {
  for (std::int64_t i = 0; i < *count; ++i) destination[i] = 'z';
  return ErrorCode::Success;
}

TEST_F(StandardInput, ReadByteAsksTheSlotsOwnDeviceOnceItReadsThroughAnother) {
  FileSlot& console = start("abc");
  EXPECT_EQ(readByte(&console), 'a');
  ops_.readBytes = readLetterZ;  // what standard input has read ahead is not this device's
  EXPECT_EQ(readByte(&console), 'z');
  ops_.readBytes = nullptr;
  EXPECT_EQ(readByte(&console), -1);
  console.ops = nullptr;
  EXPECT_EQ(readByte(&console), -1);
  EXPECT_EQ(readByte(nullptr), -1);
}

// Nothing read ahead from one standard input may come through after tests
// give the process another.
TEST_F(StandardInput, ASlotFilledInAnewReadsTheStandardInputThatIsThereNow) {
  EXPECT_EQ(readByte(&start("first")), 'f');
  EXPECT_EQ(readByte(&start("second")), 's');
  start("third");
  resetFileTable();
  consoleSlot().ops = &ops_;
  char bytes[5] = {};
  EXPECT_EQ(readBytesAt(&consoleSlot(), 0, bytes, 5), ErrorCode::Success);
  EXPECT_EQ(std::string(bytes, 5), "third");
}

// A read without a slot takes just the bytes it asks for from the stream
// itself, so a slot that reads afterwards misses none.
TEST_F(StandardInput, AReadWithoutASlotTakesTheStreamAsItComes) {
  start("12345678");
  std::uint8_t bytes[3] = {};
  std::int64_t count = 3;
  EXPECT_EQ(readStandardInput(nullptr, bytes, &count), ErrorCode::Success);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::string(bytes, bytes + 3), "123");
  EXPECT_EQ(model_->standardInputLeft(), 5u);
  EXPECT_EQ(readByte(&consoleSlot()), '4');
}

// A byte-order mark counts at the very start of the stream only, and again
// at the start of another standard input.
TEST_F(StandardInput, AByteOrderMarkAtTheStreamsStartIsSkipped) {
  const auto readAll = [](FileSlot& slot) {
    std::string bytes;
    for (int byte = readByte(&slot); byte >= 0; byte = readByte(&slot)) {
      bytes += static_cast<char>(byte);
    }
    return bytes;
  };
  EXPECT_EQ(readAll(start("\xEF\xBB\xBF"
                          "15 5 10\n\xEF\xBB\xBF")),
            "15 5 10\n\xEF\xBB\xBF");
  EXPECT_EQ(readAll(start("\xEF\xBB\xBF\xEF\xBB\xBF")), "\xEF\xBB\xBF");
  EXPECT_EQ(readAll(start("\xEF\xBB"
                          "1")),
            "\xEF\xBB"
            "1");
  EXPECT_EQ(readAll(start("\xEF\xBB\xBF")), "");
}

}  // namespace
}  // namespace pelm::files
