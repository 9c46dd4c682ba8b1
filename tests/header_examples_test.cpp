// The worked examples of the headers, run as written there, so that a header
// cannot go on showing a call that no longer gives what it says.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/window_placement.hpp"
#include "console/key_queue.hpp"
#include "console/screen_geometry.hpp"
#include "console/text_output.hpp"
#include "correction/correction_formula.hpp"
#include "correction/extended_real.hpp"
#include "correction/ground_correction.hpp"
#include "files/file_device.hpp"
#include "files/file_table.hpp"
#include "numbers/wide_unsigned.hpp"
#include "platform/model/model_console.hpp"
#include "platform/model/us_layout.hpp"
#include "tests/support/scenario.hpp"

namespace pelm {
namespace {

using console::CursorVisibility;
using console::EndAction;

// The console layer's examples run on a fresh model console of 80 x 25.
class HeaderExamples : public ::testing::Test {
 protected:
  void SetUp() override { install(platform::ModelConfig{}); }
  // Takes the model out of the platform layer before the fixture destroys it, so no pointer to a
  // dead console stays installed.
  void TearDown() override {
    test_support::resetAllState();
    platform::install(nullptr);
  }
  // A test may call this again after SetUp to change the configuration. The assignment destroys
  // the previous model, so the new pointer must be installed before the next console call, and
  // references from model() do not outlive the swap.
  void install(const platform::ModelConfig& config) {
    test_support::resetAllState();
    model_ = std::make_unique<platform::ModelConsole>(config);
    platform::install(model_.get());
  }
  platform::ModelConsole& model() { return *model_; }

 private:
  std::unique_ptr<platform::ModelConsole> model_;
};

platform::KeyEventRecord keyDown(std::uint16_t virtualKey, std::uint16_t scanCode, std::uint8_t ch,
                                 std::uint32_t flags) {
  return {platform::kTrue, 1, virtualKey, scanCode, ch, flags};
}

// Builds a press and then overwrites only its keyDown flag, so a press and its release agree in
// every other field.
platform::InputRecord keyRecord(bool down, std::uint16_t virtualKey, std::uint16_t scanCode,
                                std::uint8_t ch, std::uint32_t flags) {
  platform::InputRecord record;
  record.eventType = platform::kKeyEvent;
  record.key = keyDown(virtualKey, scanCode, ch, flags);
  record.key.keyDown = down ? platform::kTrue : platform::kFalse;
  return record;
}

// screen_geometry.hpp
TEST_F(HeaderExamples, ScreenGeometry) {
  EXPECT_EQ(console::setScreenSize(31, 19), 0);
  EXPECT_EQ(model().bufferSize().x, 31);
  EXPECT_EQ(model().bufferSize().y, 19);
  int top = 0;
  int bottom = 0;
  console::getViewRange(&top, &bottom);
  EXPECT_EQ(top, 1);
  EXPECT_EQ(bottom, 19);
  int col = 0;
  int row = 0;
  console::getCursorPosition(&col, &row);
  EXPECT_EQ(col, 1);
  // Screen positions count from 1, so the top left corner is 1, 1.
  EXPECT_EQ(row, 1);
  // A size of 0, 0 changes nothing here and returns the current size, with the columns in the low
  // 16 bits and the rows above them: 19 * 65536 + 31 = 1245215.
  EXPECT_EQ(console::setScreenSize(0, 0), 31 + 65536 * 19);
  EXPECT_EQ(console::setScreenSize(0, 0), 1245215);

  // The cursor report: where the cursor stands after the call, and whether
  // it was visible before it.
  EXPECT_EQ(console::moveCursor(7, 12, CursorVisibility::Hide),
            12u | 7u << 8 | console::kCursorWasVisible);
  EXPECT_FALSE(model().cursorInfo().visible);
  // Row 0 and column 40 on a screen of 31 columns leave the cursor at row 7, column 12. The
  // visible bit is absent because the call before hid the cursor.
  EXPECT_EQ(console::moveCursor(0, 40, CursorVisibility::Keep), 12u | 7u << 8);
}

TEST_F(HeaderExamples, ScreenWindowAndConversions) {
  platform::ModelConfig config;
  config.bufferSize = {80, 300};
  // Both edges are inclusive: rows 10 to 34 make 25 rows, and columns 0 to 79 make 80.
  config.window = {0, 10, 79, 34};
  install(config);
  int left = -1;
  int top = -1;
  int cols = 0;
  int rows = 0;
  console::getScreenWindow(&left, &top, &cols, &rows);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 10);
  EXPECT_EQ(cols, 80);
  EXPECT_EQ(rows, 25);
  int col = 1;
  int row = 1;
  // Screen positions count from 1 within the window, buffer positions from 0: column 1 becomes 0 +
  // 1 - 1 = 0 and row 1 becomes 10 + 1 - 1 = 10.
  console::screenToBuffer(&col, &row);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, 10);
  console::bufferToScreen(&col, &row);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 1);
}

TEST_F(HeaderExamples, ScreenSizeWhenOutputIsNotAConsole) {
  platform::ModelConfig config;
  config.inputIsConsole = false;  // no console at all: keys would bring its screen
  config.outputIsConsole = false;
  install(config);
  int cols = 0;
  int rows = 0;
  console::getScreenSize(&cols, &rows);
  EXPECT_EQ(cols, 80);
  EXPECT_EQ(rows, 25);
  int left = -1;
  // A null pointer skips that result. Here cols and rows still hold 80 and 25, so the zeros
  // expected below must have been written by this call; unlike getScreenSize, it does not fall
  // back to 80 x 25.
  console::getScreenWindow(&left, nullptr, &cols, &rows);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(cols, 0);
  EXPECT_EQ(rows, 0);
}

// key_queue.hpp
TEST_F(HeaderExamples, KeyQueue) {
  model().pushInput(keyRecord(true, '7', 0x08, '7', 0));
  model().pushInput(keyRecord(false, '7', 0x08, '7', 0));
  model().pushInput(keyRecord(true, platform::VK_LEFT, 0x4B, 0, platform::kEnhancedKey));
  // Peeking leaves the key in the queue, so the read after it returns the same '7'.
  EXPECT_EQ(console::peekKeyCode(), '7');
  EXPECT_EQ(console::readKeyCode(), '7');
  // The release of '7' is passed over and the arrow comes next. A key without a character is two
  // bytes, 0xFF and then its scan code 0x4B.
  EXPECT_EQ(console::readKeyString(), "\xFF\x4B");
  EXPECT_EQ(console::readKeyCode(), console::kNoKey);

  EXPECT_EQ(console::keyStringFromCode('7'), "7");
  EXPECT_EQ(console::keyStringFromCode(console::kKeyLeft), "\xFF\x4B");
  EXPECT_EQ(console::keyStringFromCode(console::kNoKey), "");

  EXPECT_EQ(console::lookupKeyCode(keyDown(platform::VK_LEFT, 0x4B, 0, 0)), console::kKeyLeft);
  // With Alt held the character 'a' is ignored: the scan code goes in the high byte and 0xFF in
  // the low one, 0x1E * 256 + 0xFF = 0x1EFF.
  EXPECT_EQ(console::lookupKeyCode(keyDown('A', 0x1E, 'a', platform::kLeftAltPressed)), 0x1EFF);
  EXPECT_EQ(console::lookupKeyCode(keyDown('A', 0x1E, 'a', 0)), 'a');
}

// text_output.hpp
TEST_F(HeaderExamples, TextOutput) {
  console::setScreenSize(31, 19);
  console::writeText(0, "Corrected: ", EndAction::None);
  // Returns the colour in force before the call, 7, and affects only text written later.
  EXPECT_EQ(console::setColour(10, 0, console::kKeepBackground), 7);
  console::writeText(0, "perm cond", EndAction::LineBreak);
  // 11 characters and 9 more fill 20 of the 31 columns; the other 11 stay blank.
  EXPECT_EQ(model().screenRow(1), "Corrected: perm cond           ");
  // Cells count from 0, so cell 11 is the 'p' written in the new colour and cell 10 the blank
  // before it in the old one.
  EXPECT_EQ(model().cell(11, 0).attributes, 10);
  EXPECT_EQ(model().cell(10, 0).attributes, 7);
  EXPECT_EQ(model().cursorPosition().x, 0);
  EXPECT_EQ(model().cursorPosition().y, 1);

  console::moveCursor(19, 1, CursorVisibility::Keep);
  console::writeConsoleText("a\tb");
  // The tab moves from column 2 to the next stop, column 9, which leaves seven blanks between the
  // letters; after the 'b' the cursor is at column 10.
  EXPECT_EQ(model().screenRow(19).substr(0, 9), "a       b");
  EXPECT_EQ(console::getCursorColumn(), 10);
}

TEST_F(HeaderExamples, MoveToColumn) {
  console::setScreenSize(31, 19);
  console::moveCursor(5, 12, CursorVisibility::Keep);
  // Column 16 is still ahead of column 12, so the row stays the same.
  console::moveToColumn(0, 16);
  EXPECT_EQ(console::getCursorRow(), 5);
  EXPECT_EQ(console::getCursorColumn(), 16);
  console::moveCursor(5, 20, CursorVisibility::Keep);
  // The cursor at column 20 is already past column 16, so the move goes to column 16 of the next
  // row.
  console::moveToColumn(0, 16);
  EXPECT_EQ(console::getCursorRow(), 6);
  EXPECT_EQ(console::getCursorColumn(), 16);
}

// file_table.hpp
TEST(HeaderExamplesFiles, FileTable) {
  test_support::Scenario scenario;  // a working directory of its own
  EXPECT_EQ(files::openNumberedFile("pelm.ini", 0, files::FileAccess::Any, 0, 1, 0),
            ErrorCode::Success);
  // The nines ensure that the zeros expected below come from the read and are not left over.
  std::uint8_t buf[4] = {9, 9, 9, 9};
  EXPECT_EQ(files::readBytesAt(1, 0, buf, 4), ErrorCode::Success);
  EXPECT_EQ(std::vector<std::uint8_t>(buf, buf + 4), std::vector<std::uint8_t>(4, 0));

  const std::uint8_t b = 'b';
  const std::uint8_t a = 'a';
  files::FileSlot* slot = files::slotForNumber(1);
  // Pushed back bytes are read last in, first out: 'b' goes in first, so 'a' is read before it.
  ASSERT_EQ(files::pushBackBytes(slot, &b, 1), ErrorCode::Success);
  ASSERT_EQ(files::pushBackBytes(slot, &a, 1), ErrorCode::Success);
  EXPECT_EQ(files::readByte(slot), 'a');
  EXPECT_EQ(files::readByte(slot), 'b');

  const std::uint8_t record[4] = {1, 2, 3, 4};
  // Positions count from 1, so position 1 is the first byte of the file, as the bytes compared at
  // the end show.
  EXPECT_EQ(files::writeBytesAt(1, 1, record, 4), ErrorCode::Success);
  EXPECT_EQ(files::closeNumberedFile(1), ErrorCode::Success);
  // The first close freed the number, so a second one is reported as an error.
  EXPECT_EQ(files::closeNumberedFile(1), ErrorCode::InvalidCall);
  EXPECT_EQ(scenario.settingsBytes(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

// file_device.hpp
TEST(HeaderExamplesFiles, FileDevice) {
  test_support::Scenario scenario;  // a working directory of its own
  files::FileSlot slot;
  ASSERT_EQ(files::openFileDevice(slot, "empty.bin"), ErrorCode::Success);
  const files::FileOps& ops = files::fileDeviceOps();
  EXPECT_EQ(slot.ops, &ops);
  const std::uint8_t abcd[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(ops.writeBytes(slot, abcd, 4), ErrorCode::Success);
  // The write leaves the position after 'd', so without this seek the read would not start at 'a'.
  EXPECT_EQ(ops.setPosition(slot, 0, files::SeekOrigin::Start), ErrorCode::Success);
  std::uint8_t buf[6] = {9, 9, 9, 9, 9, 9};
  // Goes in as the number of bytes wanted and comes back as the number read: 6 asked, 4 found, and
  // the other two bytes of the buffer are set to zero.
  std::int64_t n = 6;
  EXPECT_EQ(ops.readBytes(&slot, buf, &n), ErrorCode::Success);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(std::vector<std::uint8_t>(buf, buf + 6),
            (std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 0, 0}));
  EXPECT_EQ(ops.closeStream(slot), ErrorCode::Success);
}

// window_placement.hpp
TEST(HeaderExamplesCalc, WindowPlacement) {
  // The left edge takes the low 16 bits and the top the high ones: 848 is 0x0350 and 352 is
  // 0x0160.
  EXPECT_EQ(calc::packPosition(848, 352), 0x01600350);
  EXPECT_EQ(calc::packPosition(848, 352), calc::kDefaultPackedPosition);
  // -8 is 0xFFF8 in 16 bits; its sign must not spill into the upper half, which holds 20 as
  // 0x0014.
  EXPECT_EQ(calc::packPosition(-8, 20), 0x0014FFF8);
  std::int32_t left = 0;
  std::int32_t top = 0;
  calc::unpackPosition(0x0014FFF8, left, top);
  // The low half is read back as signed, otherwise 0xFFF8 would give 65528.
  EXPECT_EQ(left, -8);
  EXPECT_EQ(top, 20);
}

// ground_correction.hpp
TEST(HeaderExamplesCorrection, GroundCorrection) {
  const float x = correction::lossRatio(15, 5, 10);
  // Nine significant digits identify a binary32 value, so exact comparison works here.
  EXPECT_EQ(x, 0.599170148f);
  EXPECT_EQ(correction::corrected(15, x), 11.037488f);
  EXPECT_EQ(correction::corrected(5, x), 3.67916274f);
  EXPECT_EQ(correction::displayMask(correction::corrected(15, x)), "## ");
  EXPECT_EQ(correction::displayMask(correction::corrected(5, x)), "#.# ");
  const float y = correction::lossRatio(4, 1, 1);
  EXPECT_EQ(y, 4.49377584f);
  // With x near 4.494, x*x + 1 is about 21.19, and 4 / 21.19 is about 0.1887.
  EXPECT_EQ(correction::corrected(4, y), 0.188732475f);
  EXPECT_EQ(correction::corrected(1, y), 0.0471831188f);
  EXPECT_EQ(correction::displayMask(correction::corrected(4, y)), "#.## ");
}

// correction_formula.hpp
TEST(HeaderExamplesCorrection, CorrectionFormula) {
  const float x = correction::lossRatioIn<correction::ExtendedReal>(15, 5, 10);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(x), 0x3F196337u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(correction::correctedIn<correction::ExtendedReal>(15, x)),
            0x4130998Du);
}

// extended_real.hpp
TEST(HeaderExamplesCorrection, ExtendedReal) {
  const correction::ExtendedReal product =
      correction::ExtendedReal(0.1f) * correction::ExtendedReal(3.0);
  // The product is about 0.3, or 1.2 * 2^-2, so the biased exponent is 16383 - 2 = 0x3FFD.
  EXPECT_EQ(product.signAndExponent(), 0x3FFD);
  EXPECT_EQ(product.significand(), 0x999999C000000000u);
  const correction::ExtendedReal third =
      correction::ExtendedReal(1.0f) / correction::ExtendedReal(3.0f);
  // The bits of a third repeat without end; those beyond the 64 kept are more than half a unit, so
  // the last digit rounds up from A to B.
  EXPECT_EQ(third.significand(), 0xAAAAAAAAAAAAAAABu);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(third.toFloat()), 0x3EAAAAABu);
}

// wide_unsigned.hpp
TEST(HeaderExamplesNumbers, WideUnsigned) {
  using numbers::wide::U128;
  constexpr std::uint64_t kTwo63 = std::uint64_t{1} << 63;
  // 2^63 * 6 is 3 * 2^64, so the high word is 3 and the low word 0.
  EXPECT_EQ(numbers::wide::multiply(kTwo63, 6), (U128{3, 0}));
  // Starts at 1 so that the zero expected below must come from the division.
  std::uint64_t remainder = 1;
  EXPECT_EQ(numbers::wide::divide(U128{1, 0}, kTwo63, &remainder), 2u);
  EXPECT_EQ(remainder, 0u);
  // 9 shifted right by 2 is 2 with a set bit lost; that loss is kept in the lowest bit, giving 3.
  // 8 loses nothing and stays 2.
  EXPECT_EQ(numbers::wide::shiftRightJam(U128{0, 9}, 2), (U128{0, 3}));
  EXPECT_EQ(numbers::wide::shiftRightJam(U128{0, 8}, 2), (U128{0, 2}));
  // The high word's 1 lands on bit 62 of the low word, and 9 becomes 2: the plain shift drops the
  // lost bit.
  EXPECT_EQ(numbers::wide::shiftRight(U128{1, 9}, 2), (U128{0, (std::uint64_t{1} << 62) + 2}));
}

}  // namespace
}  // namespace pelm
