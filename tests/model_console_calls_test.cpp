// The model console's refusal of a call (failCallNumber): the call numbered
// n fails as the console fails a call, and nothing else does.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/model/model_console.hpp"

namespace pelm::platform {
namespace {

// Everything the model shows of itself, to tell that a refused call changed
// nothing.
std::string fingerprint(const ModelConsole& m) {
  // The text is built only from the model's const getters, so taking it changes nothing and uses
  // up no call number. Two texts are equal when each reported value is.
  std::string text;
  const auto add = [&text](std::initializer_list<long long> values) {
    // The comma after each number keeps neighbours apart: 1, 23 and 12, 3 would otherwise both
    // read "123".
    for (long long v : values) text += std::to_string(v) + ",";
  };
  for (const std::string& row : m.screenRows()) text += row + "|";
  const SmallRect w = m.window();
  add({m.bufferSize().x, m.bufferSize().y, w.left, w.top, w.right, w.bottom});
  add({m.cursorPosition().x, m.cursorPosition().y, m.cursorInfo().size, m.cursorInfo().visible});
  add({m.textAttribute(), m.inputMode()});
  const Rect r = m.windowRect();
  add({r.left, r.top, r.right, r.bottom, m.windowStyle()});
  // Lists and queues go in as their lengths, so one entry more or fewer shows, but not which entry
  // it was.
  add({static_cast<long long>(m.deletedMenuItems().size()),
       static_cast<long long>(m.beeps().size()), static_cast<long long>(m.virtualMillis())});
  add({static_cast<long long>(m.pendingInput()), static_cast<long long>(m.handlerCount()),
       static_cast<long long>(m.standardInputLeft())});
  return text + m.title() + "|" + m.standardOutput() + "|" + m.standardError();
}

// It only gives SetConsoleCtrlHandler a function to register. The tests in this file raise no
// control event, so it does not run.
Bool ignoreControl(std::uint32_t) { return kFalse; }

// What the calls below read into and write from, and the model's handles.
struct Scratch {
  // The handles come from this separate model, so the one under test is asked for nothing but the
  // call being checked. Members are initialised in the order they are declared: the probe must
  // stay ahead of the handles, and the window ahead of the menu.
  ModelConsole probe;
  Handle in = probe.GetStdHandle(StdHandle::Input);
  Handle out = probe.GetStdHandle(StdHandle::Output);
  WindowHandle window = probe.GetConsoleWindow();
  MenuHandle menu = probe.GetSystemMenu(window, kFalse);
  ScreenBufferInfo info;
  CursorInfo cursor;
  std::uint32_t n = 0;
  CharInfo cell{'z', 7};
  // WriteConsoleOutputA reads its target from here and writes the clipped region back. A single
  // cell at (0, 0) is not clipped, so the accepted run hands the refused run the same request.
  SmallRect region{0, 0, 0, 0};
  InputRecord record;
  Rect rect;
  // FormatMessageA is told it has 32 bytes, so this must not get shorter than that; ReadFile asks
  // for 8.
  char text[32] = {};
};

// A call that can fail, made so that it would succeed, and its failure value.
struct RefusableCall {
  // The test compares this with refusedCall(), so it must be spelled exactly as the model names
  // the call.
  const char* name;
  // The 64-bit result lets handles, Bool values, wait results and window styles share one table
  // and be compared in one way.
  std::function<std::uint64_t(ModelConsole&, Scratch&)> call;
  std::uint64_t failure;
};

// The table is built on the first call and shared by later ones. To cover another call, add a row
// whose arguments succeed on a default model with one key typed.
const std::vector<RefusableCall>& refusableCalls() {
  using M = ModelConsole;
  using S = Scratch;
  constexpr std::uint64_t kWaitFailed = 0xFFFFFFFF;
  static const std::vector<RefusableCall> calls = {
      {"GetStdHandle", [](M& m, S&) { return m.GetStdHandle(StdHandle::Output); }, 0},
      {"CreateFileA", [](M& m, S&) { return m.CreateFileA(platform::kConsoleOutputName); }, 0},
      {"GetConsoleMode", [](M& m, S& s) { return m.GetConsoleMode(s.in, &s.n); }, kFalse},
      {"SetConsoleMode", [](M& m, S& s) { return m.SetConsoleMode(s.in, 0); }, kFalse},
      {"GetConsoleScreenBufferInfo",
       [](M& m, S& s) { return m.GetConsoleScreenBufferInfo(s.out, &s.info); }, kFalse},
      {"GetLargestConsoleWindowSize",
       [](M& m, S& s) {
         // The call returns a pair, so its width stands for it: a refusal gives 0, a success the
         // display's real width.
         return static_cast<std::uint64_t>(m.GetLargestConsoleWindowSize(s.out).x);
       },
       0},
      {"SetConsoleScreenBufferSize",
       [](M& m, S& s) {
         // The default window is 80 x 25, so 90 x 30 is larger in both directions and the rule
         // against buffers smaller than the window cannot be what fails.
         return m.SetConsoleScreenBufferSize(s.out, {90, 30});
       },
       kFalse},
      {"SetConsoleWindowInfo",
       [](M& m, S& s) {
         return m.SetConsoleWindowInfo(s.out, kTrue, {0, 0, 9, 9});
       },
       kFalse},
      {"GetConsoleCursorInfo", [](M& m, S& s) { return m.GetConsoleCursorInfo(s.out, &s.cursor); },
       kFalse},
      {"SetConsoleCursorInfo",
       [](M& m, S& s) {
         // Size 0 would be refused on its own account; 50 is accepted, and hiding the cursor would
         // show in the fingerprint.
         return m.SetConsoleCursorInfo(s.out, {50, kFalse});
       },
       kFalse},
      {"SetConsoleCursorPosition",
       [](M& m, S& s) {
         return m.SetConsoleCursorPosition(s.out, {5, 5});
       },
       kFalse},
      {"SetConsoleTextAttribute", [](M& m, S& s) { return m.SetConsoleTextAttribute(s.out, 0x1F); },
       kFalse},
      {"WriteConsoleOutputA",
       [](M& m, S& s) {
         return m.WriteConsoleOutputA(s.out, &s.cell, {1, 1}, {0, 0}, &s.region);
       },
       kFalse},
      {"ScrollConsoleScreenBufferA",
       [](M& m, S& s) {
         // Rows 1 to 24 move up by one, over row 0, and row 24 is filled with the scratch cell. A
         // null clip leaves the whole buffer open to the move.
         return m.ScrollConsoleScreenBufferA(s.out, {0, 1, 79, 24}, nullptr, {0, 0}, s.cell);
       },
       kFalse},
      {"FillConsoleOutputAttribute",
       [](M& m, S& s) {
         return m.FillConsoleOutputAttribute(s.out, 0x1F, 9, {0, 0}, &s.n);
       },
       kFalse},
      {"FillConsoleOutputCharacterA",
       [](M& m, S& s) {
         return m.FillConsoleOutputCharacterA(s.out, 'x', 9, {0, 0}, &s.n);
       },
       kFalse},
      {"WriteFile", [](M& m, S& s) { return m.WriteFile(s.out, "hi", 2, &s.n); }, kFalse},
      {"ReadFile", [](M& m, S& s) { return m.ReadFile(s.in, s.text, 8, &s.n); }, kFalse},
      {"FlushFileBuffers", [](M& m, S& s) { return m.FlushFileBuffers(s.out); }, kFalse},
      {"FormatMessageA", [](M& m, S& s) { return m.FormatMessageA(5, s.text, 32); }, 0},
      {"PeekConsoleInputA",
       [](M& m, S& s) { return m.PeekConsoleInputA(s.in, &s.record, 1, &s.n); }, kFalse},
      {"ReadConsoleInputA",
       [](M& m, S& s) { return m.ReadConsoleInputA(s.in, &s.record, 1, &s.n); }, kFalse},
      {"WaitForSingleObject", [](M& m, S& s) { return m.WaitForSingleObject(s.in, 10); },
       kWaitFailed},
      {"MapVirtualKeyA", [](M& m, S&) { return m.MapVirtualKeyA(0x41, kMapVkToChar); }, 0},
      {"SetConsoleCtrlHandler",
       [](M& m, S&) { return m.SetConsoleCtrlHandler(ignoreControl, kTrue); }, kFalse},
      {"SetConsoleTitleA", [](M& m, S&) { return m.SetConsoleTitleA("t"); }, kFalse},
      {"GetConsoleWindow", [](M& m, S&) { return m.GetConsoleWindow(); }, 0},
      {"SetWindowPos",
       [](M& m, S& s) { return m.SetWindowPos(s.window, 0, 5, 5, 0, 0, kSwpNoSize); }, kFalse},
      {"GetWindowRect", [](M& m, S& s) { return m.GetWindowRect(s.window, &s.rect); }, kFalse},
      {"GetSystemMenu", [](M& m, S& s) { return m.GetSystemMenu(s.window, kFalse); }, 0},
      {"DeleteMenu", [](M& m, S& s) { return m.DeleteMenu(s.menu, kScSize, kMfByCommand); },
       kFalse},
      {"GetWindowLongA", [](M& m, S& s) { return m.GetWindowLongA(s.window, kGwlStyle); }, 0},
      {"SetWindowLongA", [](M& m, S& s) { return m.SetWindowLongA(s.window, kGwlStyle, 0); }, 0},
      {"Beep", [](M& m, S&) { return m.Beep(440, 100); }, kFalse},
  };
  // The table is static, so the reference stays valid after the return.
  return calls;
}

// Each call that can fail, made as the first numbered call and refused: its
// failure value, GetLastError's answer, and nothing changed.
TEST(ModelConsoleRefusal, EachCallRefusedGivesItsFailureValueAndChangesNothing) {
  for (const RefusableCall& c : refusableCalls()) {
    // All the calls go through the same checks, so a failure needs the name to tell which one it
    // was.
    SCOPED_TRACE(c.name);
    Scratch scratch;
    ModelConsole fresh;  // the same call, not refused, succeeds
    // The key gives the peek, read and wait calls something to return. In the refused model it
    // also makes a wrongly consumed record show as a changed pending count.
    fresh.typeChar('q');
    // Without this check, a row with bad arguments would pass below for the wrong reason: it would
    // fail even when not refused.
    EXPECT_NE(c.call(fresh, scratch), c.failure);
    ModelConsole m;
    m.typeChar('q');
    const std::string before = fingerprint(m);
    // Number 1 is the next numbered call, so nothing else that takes a number may come between
    // this line and the call.
    m.failCallNumber(1);
    EXPECT_EQ(c.call(m, scratch), c.failure);
    EXPECT_EQ(m.refusedCall(), c.name);
    EXPECT_EQ(m.GetLastError(), ModelConsole::kRefusedCallError);
    EXPECT_EQ(fingerprint(m), before);
  }
}

// A refused read or wait returns at once: no idle hook, no time passing.
TEST(ModelConsoleRefusal, RefusedWaitsDoNotWait) {
  ModelConsole m;
  int idleCalls = 0;
  m.setIdleHook([&] { ++idleCalls; });
  // The handle is fetched before the first refusal is set up, because GetStdHandle takes a number
  // itself and would be the call refused.
  const Handle in = m.GetStdHandle(StdHandle::Input);
  InputRecord record;
  char bytes[4];
  std::uint32_t n = 0;
  // One request refuses one call, so it is made anew before each of the three.
  m.failCallNumber(1);
  EXPECT_EQ(m.WaitForSingleObject(in, 50), 0xFFFFFFFFu);
  m.failCallNumber(1);
  EXPECT_EQ(m.ReadConsoleInputA(in, &record, 1, &n), kFalse);
  m.failCallNumber(1);
  EXPECT_EQ(m.ReadFile(in, bytes, 4, &n), kFalse);
  EXPECT_EQ(idleCalls, 0);
  EXPECT_EQ(m.virtualMillis(), 0u);
  EXPECT_EQ(m.WaitForSingleObject(in, 50), kWaitTimeout);  // not refused: it waits
  EXPECT_EQ(idleCalls, 1);
}

// The calls are numbered from the last failCallNumber, on; GetLastError,
// Sleep and ExitProcess take no number; only the named one fails.
TEST(ModelConsoleRefusal, OnlyTheNumberedCallFails) {
  ModelConsole m;
  m.setProcessEndHook([](std::uint32_t) {});
  // This call comes before the numbering restarts, which is why the total at the end is 4 and not
  // 5.
  m.GetStdHandle(StdHandle::Input);
  m.failCallNumber(3);
  const Handle in = m.GetStdHandle(StdHandle::Input);  // 1
  std::uint32_t mode = 0;
  EXPECT_EQ(m.GetConsoleMode(in, &mode), kTrue);  // 2
  m.GetLastError();
  m.Sleep(5);
  // A marker value: if the refused call wrote its result anyway, 77 would be gone.
  mode = 77;
  EXPECT_EQ(m.GetConsoleMode(in, &mode), kFalse);  // 3
  EXPECT_EQ(mode, 77u);
  EXPECT_EQ(m.refusedCall(), "GetConsoleMode");
  EXPECT_EQ(m.GetConsoleMode(in, &mode), kTrue);  // 4
  m.ExitProcess(0);
  EXPECT_TRUE(m.processEnded());
  // One GetStdHandle and three GetConsoleMode calls since the restart. The refused one took its
  // number too, and it is in the count of 3 by name.
  EXPECT_EQ(m.numberedCalls(), 4u);
  EXPECT_EQ(m.callCount("GetConsoleMode"), 3u);
  // Zero refuses nothing: it sets the count back to 0 and forgets the name of the refused call.
  m.failCallNumber(0);
  EXPECT_EQ(m.numberedCalls(), 0u);
  EXPECT_EQ(m.refusedCall(), "");
}

}  // namespace
}  // namespace pelm::platform
