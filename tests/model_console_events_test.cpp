// The model console's input side: control handlers and the default action,
// typed keys as a US keyboard sends them, MapVirtualKeyA, waiting and
// virtual time.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/model/model_console.hpp"
#include "platform/model/us_layout.hpp"

namespace pelm::platform {
namespace {

// ---- Control events ---------------------------------------------------------

// Handlers are plain functions; they report to this log.
struct HandlerLog {
  // Handlers add entries from a thread that is not the test's. The tests read the vectors without
  // this lock, and do so only after raiseControlEvent has returned.
  std::mutex mutex;
  std::vector<std::string> calls;
  // Kept in step with calls: entry i is the thread that made call i.
  std::vector<std::thread::id> threads;
  void add(std::string name) {
    std::lock_guard<std::mutex> held(mutex);
    calls.push_back(std::move(name));
    threads.push_back(std::this_thread::get_id());
  }
};
// A handler gets only the event type, with no room for a context pointer, so the log and the model
// reach it through these globals. The fixture sets them before each test and clears them after.
HandlerLog* handlerLog = nullptr;
ModelConsole* handlerModel = nullptr;

Bool firstRegistered(std::uint32_t type) {
  handlerLog->add("first" + std::to_string(type));
  // Declines events 0 and 1, Ctrl+C and Ctrl+Break, and takes close and the types above it. The
  // tests use both answers.
  return type >= kCtrlCloseEvent ? kTrue : kFalse;
}
Bool secondRegistered(std::uint32_t type) {
  // Calls back into the console, which must not be locked while it runs.
  Rect rect;
  handlerModel->GetWindowRect(handlerModel->GetConsoleWindow(), &rect);
  // The window's left edge goes into the entry, so "second2@100" proves that the call back into
  // the model ran and gave a real answer.
  handlerLog->add("second" + std::to_string(type) + "@" + std::to_string(rect.left));
  return kFalse;
}
Bool handlesEverything(std::uint32_t) {
  handlerLog->add("all");
  return kTrue;
}

class ControlEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    handlerLog = &log;
    handlerModel = &model;
    // The hook records each end of the process with its code, and the test goes on afterwards. A
    // test can therefore check how often the process ended as well as with what code.
    model.setProcessEndHook([this](std::uint32_t code) { endCodes.push_back(code); });
  }
  void TearDown() override {
    handlerLog = nullptr;
    handlerModel = nullptr;
  }
  HandlerLog log;
  ModelConsole model;
  std::vector<std::uint32_t> endCodes;
};

TEST_F(ControlEvents, HandlersRunNewestFirstOnAThreadOfTheirOwn) {
  model.SetConsoleCtrlHandler(firstRegistered, kTrue);
  model.SetConsoleCtrlHandler(secondRegistered, kTrue);
  model.raiseControlEvent(kCtrlCloseEvent);
  // The handler registered last is asked first. It declines, so the older one is asked too.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"second2@100", "first2"}));
  // An assertion that stops the test, because the next line indexes into the vector.
  ASSERT_EQ(log.threads.size(), 2u);
  EXPECT_NE(log.threads[0], std::this_thread::get_id());
  // Close ends the process even though a handler returned TRUE.
  EXPECT_TRUE(model.processEnded());
  EXPECT_EQ(endCodes.size(), 1u);
}

TEST_F(ControlEvents, InterruptEndsTheProcessOnlyWhenNoHandlerTakesIt) {
  model.SetConsoleCtrlHandler(firstRegistered, kTrue);
  model.SetConsoleCtrlHandler(secondRegistered, kTrue);
  model.raiseControlEvent(kCtrlCEvent);
  // Both handlers decline event 0, so the default action follows and ends the process, once.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"second0@100", "first0"}));
  EXPECT_TRUE(model.processEnded());
  EXPECT_EQ(endCodes, (std::vector<std::uint32_t>{0xC000013A}));

  ModelConsole other;
  // secondRegistered asks whatever model this points to. If it did run here, it should ask the
  // model that raised the event.
  handlerModel = &other;
  other.SetConsoleCtrlHandler(secondRegistered, kTrue);
  // Registered last, so asked first; its TRUE ends the search and also prevents the default
  // action.
  other.SetConsoleCtrlHandler(handlesEverything, kTrue);
  other.raiseControlEvent(kCtrlBreakEvent);
  EXPECT_FALSE(other.processEnded());
  EXPECT_EQ(log.calls.back(), "all");  // the older handler was not asked
}

TEST_F(ControlEvents, RemovedHandlersAreNotCalledAndCtrlCCanBeIgnored) {
  model.SetConsoleCtrlHandler(firstRegistered, kTrue);
  model.SetConsoleCtrlHandler(handlesEverything, kTrue);
  EXPECT_EQ(model.SetConsoleCtrlHandler(handlesEverything, kFalse), kTrue);
  // The first removal took the only registration, so the second finds nothing and fails.
  EXPECT_EQ(model.SetConsoleCtrlHandler(handlesEverything, kFalse), kFalse);
  EXPECT_EQ(model.handlerCount(), 1u);
  // A null handler with TRUE makes the process ignore Ctrl+C, and Ctrl+C alone. firstRegistered
  // stays registered but is not asked about it, while the Ctrl+Break below still reaches it, is
  // declined and ends the process.
  model.SetConsoleCtrlHandler(nullptr, kTrue);
  model.raiseControlEvent(kCtrlCEvent);
  EXPECT_TRUE(log.calls.empty());
  EXPECT_FALSE(model.processEnded());
  model.raiseControlEvent(kCtrlBreakEvent);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"first1"}));
  EXPECT_TRUE(model.processEnded());
}

TEST_F(ControlEvents, ExitProcessRecordsTheCode) {
  model.ExitProcess(3);
  EXPECT_TRUE(model.processEnded());
  EXPECT_EQ(model.exitCode(), 3u);
  EXPECT_EQ(endCodes, (std::vector<std::uint32_t>{3}));
}

// ---- Keys --------------------------------------------------------------------

std::vector<InputRecord> drain(ModelConsole& m) {
  const Handle in = m.GetStdHandle(StdHandle::Input);
  std::vector<InputRecord> records(m.pendingInput());
  std::uint32_t n = 0;
  // A read on an empty queue would wait for input, so an empty queue is not read at all. The count
  // then stays 0 and the result is empty.
  if (!records.empty()) {
    m.ReadConsoleInputA(in, records.data(), static_cast<std::uint32_t>(records.size()), &n);
  }
  records.resize(n);
  return records;
}

TEST(ModelConsoleKeys, TypedCharactersAreUsKeyPressesAndReleases) {
  struct Case {
    std::uint8_t ch;
    std::uint16_t vk;
    std::uint16_t scan;
    std::uint32_t state;
  };
  // The virtual key names the physical key, the state what is held with it. '!' is therefore key
  // '1' with scan code 0x02 and Shift, and character 3 is the C key with Ctrl.
  const Case cases[] = {
      {'a', 'A', 0x1E, 0},
      {'A', 'A', 0x1E, kShiftPressed},
      {'1', '1', 0x02, 0},
      {'0', '0', 0x0B, 0},
      {'!', '1', 0x02, kShiftPressed},
      {' ', VK_SPACE, 0x39, 0},
      {13, VK_RETURN, 0x1C, 0},
      {8, VK_BACK, 0x0E, 0},
      {9, VK_TAB, 0x0F, 0},
      {27, VK_ESCAPE, 0x01, 0},
      {'.', 0xBE, 0x34, 0},
      {'-', 0xBD, 0x0C, 0},
      {'+', 0xBB, 0x0D, kShiftPressed},
      {'?', 0xBF, 0x35, kShiftPressed},
      {3, 'C', 0x2E, kLeftCtrlPressed},
      {10, VK_RETURN, 0x1C, kLeftCtrlPressed},
      {0xE9, 0, 0, 0},  // no key types it
  };
  for (const Case& c : cases) {
    // A new model for each character, so that the queue holds just its press and release.
    ModelConsole m;
    m.typeChar(c.ch);
    const std::vector<InputRecord> events = drain(m);
    ASSERT_EQ(events.size(), 2u);
    // A character no key types still arrives in the record: 0xE9 comes with key 0 and scan code 0.
    const KeyEventRecord press{kTrue, 1, c.vk, c.scan, c.ch, c.state};
    EXPECT_EQ(events[0].eventType, kKeyEvent);
    EXPECT_EQ(events[0].key, press) << "char " << int{c.ch};
    KeyEventRecord release = press;
    release.keyDown = kFalse;
    EXPECT_EQ(events[1].key, release) << "char " << int{c.ch};
  }
}

TEST(ModelConsoleKeys, AltAndKeypadEventsAreJustRecords) {
  ModelConsole m;
  const Handle in = m.GetStdHandle(StdHandle::Input);
  InputRecord alt;
  alt.key = {kTrue, 1, VK_MENU, 0x38, 0, kLeftAltPressed | kNumLockOn};
  InputRecord keypad6;
  keypad6.key = {kTrue, 1, 0x66, 0x4D, 0, kLeftAltPressed | kNumLockOn};
  InputRecord altUp;
  // The character comes with the release of Alt, whose own flag is already gone from the state.
  // The model must pass this on as it stands.
  altUp.key = {kFalse, 1, VK_MENU, 0x38, 'A', kNumLockOn};
  InputRecord focus;
  focus.eventType = kFocusEvent;
  // The focus event sits between key events to show that the queue keeps the order and drops no
  // other kind.
  for (const InputRecord& r : {alt, keypad6, focus, altUp}) m.pushInput(r);
  // There is room for 8 but only 4 are queued: the peek returns what is there and reports 4.
  InputRecord peeked[8];
  std::uint32_t n = 0;
  ASSERT_EQ(m.PeekConsoleInputA(in, peeked, 8, &n), kTrue);
  ASSERT_EQ(n, 4u);
  EXPECT_EQ(m.pendingInput(), 4u);  // peeking takes nothing away
  EXPECT_EQ(peeked[1], keypad6);
  EXPECT_EQ(peeked[2].eventType, kFocusEvent);
  const std::vector<InputRecord> read = drain(m);
  EXPECT_EQ(read, (std::vector<InputRecord>{alt, keypad6, focus, altUp}));
  EXPECT_EQ(m.pendingInput(), 0u);
}

TEST(ModelConsoleKeys, MapVirtualKeyGivesTheUnshiftedCharacter) {
  ModelConsole m;
  // Letters give their capital, so 'A' maps to 'A' and not to 'a'. Keys that type nothing, such as
  // the arrows and Shift, give 0.
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {'A', 'A'},    {'Z', 'Z'},      {'0', '0'},      {'9', '9'},     {0x60, '0'},  {0x69, '9'},
      {0xBA, ';'},   {0xBB, '='},     {0xBC, ','},     {0xBD, '-'},    {0xBE, '.'},  {0xBF, '/'},
      {0xC0, '`'},   {0xDB, '['},     {0xDC, '\\'},    {0xDD, ']'},    {0xDE, '\''}, {VK_BACK, 8},
      {VK_TAB, 9},   {VK_RETURN, 13}, {VK_ESCAPE, 27}, {VK_SPACE, 32}, {VK_LEFT, 0}, {VK_F1, 0},
      {VK_SHIFT, 0}, {VK_DELETE, 0},  {0xFF, 0},
  };
  for (const auto& [vk, ch] : cases) {
    EXPECT_EQ(m.MapVirtualKeyA(vk, kMapVkToChar), ch) << "vk " << vk;
  }
  EXPECT_EQ(m.callCount("MapVirtualKeyA"), std::size(cases));
}

// ---- Time, waiting and sound --------------------------------------------------

TEST(ModelConsoleTime, BeepAndSleepPassVirtualTimeOnly) {
  ModelConsole m;
  m.Sleep(25);
  m.Beep(1000, 250);
  m.Sleep(5);
  // 25 + 250 + 5: a beep takes up its full length, as a sleep does.
  EXPECT_EQ(m.virtualMillis(), 280u);
  ASSERT_EQ(m.beeps().size(), 1u);
  EXPECT_EQ(m.beeps()[0].frequency, 1000u);
  EXPECT_EQ(m.beeps()[0].milliseconds, 250u);
  // The time at which the beep starts, after the first sleep and before its own 250 ms are added.
  EXPECT_EQ(m.beeps()[0].at, 25u);
}

TEST(ModelConsoleTime, WaitReturnsAtOnceForQueuedInputElseAsksTheIdleHook) {
  ModelConsole m;
  const Handle in = m.GetStdHandle(StdHandle::Input);
  int idleCalls = 0;
  m.setIdleHook([&] {
    // Calls back in: the console must not hold its lock here.
    if (++idleCalls == 2) m.typeChar('x');
    // The call is counted before the hook runs. In the first two waits the hook is asked once
    // each, so the two counts agree.
    EXPECT_EQ(m.callCount("WaitForSingleObject"), static_cast<std::size_t>(idleCalls));
  });
  // The first time, the hook types nothing, so the whole 100 ms pass and the wait times out.
  EXPECT_EQ(m.WaitForSingleObject(in, 100), kWaitTimeout);
  EXPECT_EQ(m.virtualMillis(), 100u);
  EXPECT_EQ(m.WaitForSingleObject(in, 100), kWaitObject0);  // the hook typed a key
  EXPECT_EQ(m.virtualMillis(), 100u);
  EXPECT_EQ(m.WaitForSingleObject(in, 100), kWaitObject0);  // still queued: no hook
  EXPECT_EQ(idleCalls, 2);
}

// ReadFile on the console waits, as a console read does, while it has no
// character to hand over: a key release left from the last line is passed
// over, and the idle hook gets its chance.
TEST(ModelConsoleTime, ConsoleReadFileWaitsPastEventsWithoutCharacters) {
  ModelConsole m;
  const Handle in = m.GetStdHandle(StdHandle::Input);
  // Two characters make four records. The read below ends at Enter's press and leaves its release
  // behind.
  m.typeText("1\r");
  int idleCalls = 0;
  m.setIdleHook([&] {
    if (++idleCalls == 1) m.typeText("2\r");
  });
  char bytes[8];
  std::uint32_t n = 0;
  ASSERT_EQ(m.ReadFile(in, bytes, 8, &n), kTrue);
  EXPECT_EQ(std::string(bytes, n), "1\r\n");  // Enter's release stays queued
  // Only that release is queued, and it carries no character to hand over. The read passes over it
  // and asks the hook, which types the second line.
  ASSERT_EQ(m.ReadFile(in, bytes, 8, &n), kTrue);
  EXPECT_EQ(std::string(bytes, n), "2\r\n");
  // The hook is asked a second time and adds nothing. The read still succeeds, with a count of 0.
  ASSERT_EQ(m.ReadFile(in, bytes, 8, &n), kTrue);
  EXPECT_EQ(n, 0u);  // nothing came: the input has ended
  EXPECT_EQ(idleCalls, 2);
}

TEST(ModelConsoleTime, SleepLetsTheIdleHookFeedKeys) {
  ModelConsole m;
  m.setIdleHook([&] { m.typeText("ok"); });
  m.Sleep(25);
  // Two characters, each a press and a release. A second run of the hook would make it 8.
  EXPECT_EQ(m.pendingInput(), 4u);
  m.Sleep(25);  // input is queued: the hook is not asked again
  EXPECT_EQ(m.pendingInput(), 4u);
  // Both sleeps last their full 25 ms, whether or not input is waiting.
  EXPECT_EQ(m.virtualMillis(), 50u);
}

}  // namespace
}  // namespace pelm::platform
