// The table of control-handler trampolines. Raising a real control event
// needs a console, which the test run does not have; the Ctrl+C run of the
// wine end-to-end test covers the dispatch.
#include "platform/win32/win32_control.hpp"

#include <gtest/gtest.h>

namespace pelm::platform::win32 {
namespace {

Bool first(std::uint32_t) { return kFalse; }
Bool second(std::uint32_t) { return kTrue; }

class Win32Control : public ::testing::Test {
 protected:
  void SetUp() override { resetControlHandlers(); }
  void TearDown() override { resetControlHandlers(); }
};

TEST_F(Win32Control, EachRegistrationTakesASlotUntilTheTableIsFull) {
  for (std::size_t i = 0; i < kControlSlots; ++i) {
    ASSERT_EQ(addControlHandler(i % 2 ? first : second), kTrue) << i;
  }
  EXPECT_EQ(addControlHandler(first), kFalse);
  EXPECT_EQ(removeControlHandler(second), kTrue);
  EXPECT_EQ(addControlHandler(first), kTrue);
}

TEST_F(Win32Control, RemovalUndoesOneRegistrationAtATime) {
  ASSERT_EQ(addControlHandler(first), kTrue);
  ASSERT_EQ(addControlHandler(second), kTrue);
  ASSERT_EQ(addControlHandler(first), kTrue);
  EXPECT_EQ(removeControlHandler(first), kTrue);
  EXPECT_EQ(removeControlHandler(first), kTrue);
  EXPECT_EQ(removeControlHandler(first), kFalse);
  EXPECT_EQ(removeControlHandler(second), kTrue);
  EXPECT_EQ(removeControlHandler(second), kFalse);
}

TEST_F(Win32Control, ResetFreesEverySlot) {
  for (std::size_t i = 0; i < kControlSlots; ++i) ASSERT_EQ(addControlHandler(first), kTrue);
  resetControlHandlers();
  EXPECT_EQ(removeControlHandler(first), kFalse);
  for (std::size_t i = 0; i < kControlSlots; ++i) EXPECT_EQ(addControlHandler(second), kTrue);
}

}  // namespace
}  // namespace pelm::platform::win32
