// A read-only settings file, on POSIX where the test can take away write
// access even from root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "tests/support/scenario.hpp"

namespace pelm {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test_support::Scenario;

TEST(WindowPlacementPosix, ReadOnlySettingsRestoreButCannotSave) {
  // Root may write any file; look at it through another user's eyes.
  const bool root = geteuid() == 0;
  Scenario s;
  s.writeSettings({0x40, 0x00, 0x30, 0x00});
  ::chmod((s.dir() / "pelm.ini").c_str(), 0444);
  if (root && seteuid(65534) != 0) GTEST_SKIP() << "cannot drop root to test a read-only file";
  platform::Rect placed;
  s.then([&placed](platform::ModelConsole& m) {
    placed = m.windowRect();
    m.setWindowRectPixels({500, 600, 780, 920});
    m.raiseControlEvent(platform::kCtrlCEvent);
  });
  s.run();
  if (root) {
    EXPECT_EQ(seteuid(0), 0);
  }
  EXPECT_EQ(placed.left, 64);
  EXPECT_EQ(placed.top, 48);
  EXPECT_TRUE(s.model().processEnded());
  EXPECT_EQ(s.settingsBytes(), (Bytes{0x40, 0x00, 0x30, 0x00}));
}

}  // namespace
}  // namespace pelm
