// The window placement at start-up and the settings record saved by the
// control handler, on the model console.
#include "calc/window_placement.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scenario.hpp"
#include "tests/support/screen_picture.hpp"

namespace pelm {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test_support::Scenario;

// Starts the program with `settings` in pelm.ini (or none), reads where the
// window went, then moves the window to (left, top) and raises Ctrl+C.
struct PlacementRun {
  platform::Rect placedAt;
  Bytes saved;
  bool ended = false;
};

PlacementRun runWithSettings(const Bytes* settings, int left, int top) {
  Scenario s;
  if (settings != nullptr) s.writeSettings(*settings);
  PlacementRun result;
  s.then([&](platform::ModelConsole& m) {
    result.placedAt = m.windowRect();
    m.setWindowRectPixels({left, top, left + 280, top + 320});
    m.raiseControlEvent(platform::kCtrlCEvent);
  });
  s.run();
  result.saved = s.settingsBytes();
  result.ended = s.model().processEnded();
  return result;
}

TEST(WindowPlacement, PacksAndUnpacksSixteenBitHalves) {
  EXPECT_EQ(calc::packPosition(848, 352), 0x01600350);
  EXPECT_EQ(calc::packPosition(-20, 5), 0x0005FFEC);
  EXPECT_EQ(calc::packPosition(70000, -1), static_cast<std::int32_t>(0xFFFF1170u));
  std::int32_t left = 0;
  std::int32_t top = 0;
  calc::unpackPosition(static_cast<std::int32_t>(0x8000FFFFu), left, top);
  EXPECT_EQ(left, -1);
  EXPECT_EQ(top, -32768);
}

TEST(WindowPlacement, StartUpFixesTheWindow) {
  Scenario s;
  s.model().typeChar('7');  // typed before start: the one key string discarded
  platform::Rect placed;
  s.then([&placed](platform::ModelConsole& m) { placed = m.windowRect(); });
  s.run();
  auto& m = s.model();
  EXPECT_EQ(placed.left, 848);
  EXPECT_EQ(placed.top, 352);
  EXPECT_EQ(placed.right - placed.left, 280);  // the size is left alone
  EXPECT_EQ(m.title(), " ");
  EXPECT_EQ(m.inputMode() & platform::kEnableQuickEditMode, 0u);
  EXPECT_NE(m.inputMode() & platform::kEnableExtendedFlags, 0u);
  EXPECT_EQ(m.deletedMenuItems(),
            (std::vector<std::uint32_t>{platform::kScMaximize, platform::kScSize}));
  EXPECT_EQ(m.windowStyle() & platform::kWsMaximizeBox, 0);
  EXPECT_EQ(m.windowStyle(), 0x14CF0000 & ~platform::kWsMaximizeBox);
  EXPECT_EQ(m.handlerCount(), 2u);
  EXPECT_TRUE(test_support::screenRowsAre(m, 10, {""}));  // the early '7' never reached the editor
}

// A refused read of the input mode or of the window's style is not written
// back as if it had been read: the console keeps its input modes, the window
// its style.
TEST(WindowPlacement, RefusedReadsWriteNothingBack) {
  const std::uint32_t startMode = platform::ModelConfig{}.inputMode;
  const std::int32_t startStyle = platform::ModelConfig{}.windowStyle;
  const std::uint32_t placedMode =
      (startMode & ~platform::kEnableQuickEditMode) | platform::kEnableExtendedFlags;
  const std::int32_t placedStyle = startStyle & ~platform::kWsMaximizeBox;
  struct Case {
    std::string refused;  // its first call
    std::uint32_t mode;
    std::int32_t style;
  };
  for (const Case& c : {Case{"GetConsoleMode", startMode, placedStyle},
                        Case{"GetWindowLongA", placedMode, startStyle}}) {
    SCOPED_TRACE(c.refused);
    Scenario s;
    auto& m = s.model();
    bool armed = false;
    m.setCallHook([&](const char* call) {
      if (armed || c.refused != call) return;
      armed = true;
      m.failCallNumber(1);  // this call
    });
    s.run();
    m.setCallHook(nullptr);
    EXPECT_EQ(m.refusedCall(), c.refused);
    EXPECT_EQ(m.inputMode(), c.mode);
    EXPECT_EQ(m.windowStyle(), c.style);
  }
}

TEST(WindowPlacement, SettingsFileDecidesWhereTheWindowGoes) {
  struct Case {
    const char* name;
    bool exists;
    Bytes bytes;
    int left, top;
  };
  const Case cases[] = {
      {"missing", false, {}, 848, 352},
      {"empty", true, {}, 848, 352},
      {"one byte", true, {0x50}, 80, 0},
      {"two bytes", true, {0x50, 0x01}, 336, 0},
      {"three bytes", true, {0x50, 0x01, 0x20}, 336, 32},
      {"longer than four", true, {0x10, 0x00, 0x20, 0x00, 0xAA, 0xBB}, 16, 32},
      {"zero", true, {0, 0, 0, 0}, 848, 352},
      {"negative top", true, {0x10, 0x00, 0x00, 0x80}, 848, 352},
      {"negative left", true, {0xEC, 0xFF, 0x05, 0x00}, -20, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = runWithSettings(c.exists ? &c.bytes : nullptr, 100, 200);
    EXPECT_EQ(run.placedAt.left, c.left);
    EXPECT_EQ(run.placedAt.top, c.top);
    EXPECT_TRUE(run.ended);
    Bytes expected = {100, 0, 200, 0};
    for (std::size_t i = 4; i < c.bytes.size(); ++i) expected.push_back(c.bytes[i]);
    EXPECT_EQ(run.saved, expected);  // bytes after the fourth are kept
  }
}

TEST(WindowPlacement, SavedEdgesKeepTheirLowSixteenBits) {
  EXPECT_EQ(runWithSettings(nullptr, 0, 0).saved, (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(runWithSettings(nullptr, -20, -3).saved, (Bytes{0xEC, 0xFF, 0xFD, 0xFF}));
  EXPECT_EQ(runWithSettings(nullptr, 70000, 65537).saved, (Bytes{0x70, 0x11, 0x01, 0x00}));
}

// Windows runs each control event on a thread of its own: Ctrl+C pressed
// twice, or Ctrl+C and then the close, can run the handler twice at once.
// The position is read and saved once, however the two handler threads
// interleave; the test carries the threaded label, so ThreadSanitizer
// checks that they share nothing unguarded.
TEST(WindowPlacement, OverlappingControlEventsSaveOnce) {
  Scenario s;
  s.then([](platform::ModelConsole& m) {
    m.setWindowRectPixels({120, 64, 400, 384});
    m.resetCallCounts();
    std::thread first([&m] { m.raiseControlEvent(platform::kCtrlCEvent); });
    std::thread second([&m] { m.raiseControlEvent(platform::kCtrlCloseEvent); });
    first.join();
    second.join();
    // A later event finds the record saved and the file closed.
    m.setWindowRectPixels({300, 10, 580, 330});
    m.raiseControlEvent(platform::kCtrlBreakEvent);
  });
  s.run();
  EXPECT_TRUE(s.model().processEnded());
  EXPECT_EQ(s.model().callCount("GetWindowRect"), 1u);
  EXPECT_EQ(s.settingsBytes(), (Bytes{120, 0, 64, 0}));
}

// Without a window there is no position to read: the one the window was
// given at start-up is saved again rather than a made-up one.
TEST(WindowPlacement, NoConsoleWindowChangesNothing) {
  struct Case {
    const char* name;
    bool exists;
    Bytes bytes;
    Bytes saved;
  };
  const Case cases[] = {
      {"no settings file: the default", false, {}, {0x50, 0x03, 0x60, 0x01}},
      {"a record on file: that record", true, {0x10, 0x00, 0x20, 0x00}, {0x10, 0x00, 0x20, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto config = test_support::freshConsole();
    config.hasWindow = false;
    Scenario s(config);
    if (c.exists) s.writeSettings(c.bytes);
    s.then([](platform::ModelConsole& m) { m.raiseControlEvent(platform::kCtrlBreakEvent); });
    s.run();
    EXPECT_TRUE(s.model().processEnded());
    EXPECT_EQ(s.settingsBytes(), c.saved);
  }
}

// A batch run with no console at all (no window, both standard streams
// redirected) has no position to keep: a missing settings file is not
// created, and one on file is left exactly as it was, even by the close.
TEST(WindowPlacement, NoConsoleAtAllLeavesTheSettingsFileAlone) {
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "a settings file on file" : "no settings file");
    auto config = test_support::freshConsole();
    config.hasWindow = false;
    config.inputIsConsole = false;
    config.outputIsConsole = false;
    Scenario s(config);
    const Bytes before{0x10, 0x00, 0x20, 0x00, 0x77};
    if (exists) s.writeSettings(before);
    EXPECT_EQ(s.run(), 0);  // the redirected input is empty: the run ends at once
    s.model().raiseControlEvent(platform::kCtrlCloseEvent);
    EXPECT_EQ(std::filesystem::exists(s.dir() / "pelm.ini"), exists);
    if (exists) {
      EXPECT_EQ(s.settingsBytes(), before);
    }
  }
}

}  // namespace
}  // namespace pelm
