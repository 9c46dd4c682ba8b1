// Every platform call the program makes, refused in turn. One scripted
// session on the model console: start-up on a display of 12 rows, two
// entries typed with the editing keys (Esc; Backspace, Home, Delete, End and
// Left), a paste of 512 keys, one more than the key ring holds, and, while
// the program works through the paste, Ctrl+C and then the close. It runs
// once without faults to number its calls, then once for each of them with
// that call refused (ModelConsole::failCallNumber).
//
// Each run with a refused call must:
// - end, by the process ending: through the interrupt, or by the program
//   itself on output it cannot write. A run that makes four times the calls
//   of the run without faults is stopped and reported as an endless loop;
// - refuse the same call as the run without faults makes at that number, so
//   that everything before it went the same way;
// - lose no key. The lines the editor handed to the field reader are the
//   session's lines, in order, as far as they go (dropping any one key of an
//   edited entry changes its line, but for the key an Esc then erases), and
//   what the ring and the console hold once the process has ended is every
//   key typed after those lines, in order, then the close key. Only the
//   refused registration of the key queue's control handler, which stores
//   the close key, may keep it out. A refused answer to "is the input a
//   console?" (GetStdHandle or GetConsoleMode on the input) makes the
//   program read the console as a stream, as it reads any input that is not
//   a console: then no line is edited, and the stream has taken every key
//   but the close key;
// - leave "pelm.ini" as it was or holding the whole record of where the
//   window was when the console was interrupted;
// - leave the console's input mode and the window's style as the run
//   without faults does or as they were: a refused read is not written back;
// - show each edited entry's results on the screen when the program next
//   waits for a key, unless the refused call was one that draws them (writes
//   cells or bytes, or moves or reads the cursor they are written at) and
//   was made in between.
// The runs are in four parts, each a test of its own, so that ctest can run
// them side by side; like every test they run under the sanitizers too.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/field_reader.hpp"
#include "console/key_queue.hpp"
#include "platform/model/us_layout.hpp"
#include "tests/support/scenario.hpp"

namespace pelm {
namespace {

using console::KeyCode;
using platform::ModelConsole;
using test_support::Scenario;
using Keys = std::vector<KeyCode>;

// The settings record at the start, and the one of the window's place when
// the console is interrupted.
const std::vector<std::uint8_t> kStartRecord = {0x2C, 0x01, 0xC8, 0x00};  // left 300, top 200
constexpr platform::Rect kMovedWindow{120, 64, 400, 384};
const std::vector<std::uint8_t> kMovedRecord = {120, 0, 64, 0};

Keys keysOf(const std::string& text) { return {text.begin(), text.end()}; }
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An entry typed with editing keys, the line they make, and its results.
struct EditedEntry {
  Keys keys;
  std::string line;
  std::string results;
};

const std::vector<EditedEntry>& editedEntries() {
  using namespace console;
  static const std::vector<EditedEntry> entries = {
      {keysOf("7") + Keys{kKeyEscape} + keysOf("4 1 1\r"), "4 1 1", "0.19 0.05"},
      {keysOf("0 19") + Keys{kKeyBackspace, kKeyHome, kKeyDelete, '8', kKeyEnd, ' ', '9', kKeyLeft,
                             kKeyLeft, '0', '\r'},
       "8 10 9", "1.1 1.4"},
  };
  return entries;
}

// 512 keys, one more than the ring holds: the entries "1 1 1", "2 1 1" ...
// The console is interrupted when the first of them has been entered.
const std::string& pasteText() {
  static const std::string text = [] {
    std::string t;
    for (int n = 1; t.size() < 512; ++n) t += std::to_string(n) + " 1 1\r";
    return t.substr(0, 512);
  }();
  return text;
}
const std::string kFirstPastedLine = "1 1 1";

const std::vector<std::string>& sessionLines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> l;
    for (const EditedEntry& e : editedEntries()) l.push_back(e.line);
    l.push_back(kFirstPastedLine);
    return l;
  }();
  return lines;
}

// Presses and releases a key as a US keyboard sends it.
void typeKeys(ModelConsole& m, const Keys& keys) {
  for (KeyCode key : keys) {
    switch (key) {
      case console::kKeyHome:
        m.typeKey(platform::kGreyHome);
        break;
      case console::kKeyEnd:
        m.typeKey(platform::kGreyEnd);
        break;
      case console::kKeyLeft:
        m.typeKey(platform::kGreyLeft);
        break;
      case console::kKeyDelete:
        m.typeKey(platform::kGreyDelete);
        break;
      default:
        m.typeChar(static_cast<std::uint8_t>(key));
    }
  }
}

// An edited entry's results looked for when the program next waited, and the
// calls made from its Enter to then.
struct ResultsCheck {
  std::size_t entry = 0;
  bool shown = false;
  std::uint64_t from = 0;
  std::uint64_t to = 0;
};

// What one run left behind.
struct Outcome {
  std::vector<std::string> lines;        // as the editor handed them to the field reader
  std::vector<std::uint64_t> lineCalls;  // the calls made before each
  std::vector<ResultsCheck> results;
  Keys typed;
  Keys keysLeft;  // in the ring, then in the console, once the process ended
  bool readAsStream = false;
  std::uint32_t inputMode = 0;
  std::int32_t windowStyle = 0;
  bool interrupted = false;
  bool ended = false;
  bool endless = false;
  std::vector<std::uint8_t> settings;
  std::vector<std::string> callNames;  // by number, kept when asked for
  std::uint64_t calls = 0;             // numbered
  std::string refused;
};

struct ProcessEnded {};
struct EndlessRun {};

// One working directory for all runs, as a directory made and removed for
// each would cost more than the run; removed when the tests end.
const std::filesystem::path& workingDirectory() {
  struct Directory {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("pelm-failing-calls-" + std::to_string(std::random_device{}()));
    Directory() { std::filesystem::create_directories(path); }
    ~Directory() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Directory directory;
  return directory.path;
}

bool screenHolds(const ModelConsole& m, const std::string& text) {
  for (int row = 0; row < m.bufferSize().y; ++row) {
    if (m.bufferRow(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// One run of the session with one call refused (0: none).
class SessionRun {
 public:
  SessionRun(std::uint64_t refused, std::uint64_t callBudget, bool keepNames)
      : s_(shortDisplay(), workingDirectory()),
        m_(s_.model()),
        budget_(callBudget),
        keepNames_(keepNames) {
    s_.writeSettings(kStartRecord);
    m_.setProcessEndHook([this](std::uint32_t) { ended_ = true; });
    m_.setCallHook([this](const char* name) { betweenCalls(name); });
    for (const EditedEntry& e : editedEntries()) {
      s_.then([this, &e](ModelConsole&) { typeStep(e.keys); });
    }
    s_.then([this](ModelConsole&) { typeStep(keysOf(pasteText())); });
    // Only reached when the paste was worked through without a line.
    s_.then([this](ModelConsole&) { interrupt(); });
    m_.failCallNumber(refused);
  }

  Outcome run() {
    try {
      s_.run();
    } catch (const ProcessEnded&) {
    } catch (const EndlessRun&) {
      out_.endless = true;
    }
    m_.setCallHook(nullptr);
    out_.calls = m_.numberedCalls();
    out_.refused = m_.refusedCall();
    out_.ended = ended_;
    out_.readAsStream = console::inputSource().sourceSlot != nullptr;
    m_.failCallNumber(0);
    for (KeyCode k = console::readKeyCode(); k != console::kNoKey; k = console::readKeyCode()) {
      out_.keysLeft.push_back(k);
    }
    out_.settings = s_.settingsBytes();
    out_.inputMode = m_.inputMode();
    out_.windowStyle = m_.windowStyle();
    return out_;
  }

 private:
  static platform::ModelConfig shortDisplay() {
    auto config = test_support::freshConsole();
    config.window = {0, 0, 79, 11};
    config.largestWindow = {80, 12};
    return config;
  }

  // A step: the last entry's results are looked for, then keys typed.
  void typeStep(const Keys& keys) {
    const std::size_t entry = out_.lines.size();
    if (entry > 0 && entry <= editedEntries().size()) {
      out_.results.push_back({entry - 1, screenHolds(m_, editedEntries()[entry - 1].results),
                              out_.lineCalls.back(), m_.numberedCalls()});
    }
    out_.typed = out_.typed + keys;
    typeKeys(m_, keys);
  }

  void interrupt() {
    out_.interrupted = true;
    m_.setWindowRectPixels(kMovedWindow);
    m_.raiseControlEvent(platform::kCtrlCEvent);
    m_.raiseControlEvent(platform::kCtrlCloseEvent);
  }

  // Between two calls: an ended process makes no more calls; a line handed
  // over is noted, and the console interrupted after the first pasted one.
  void betweenCalls(const char* name) {
    if (std::this_thread::get_id() == program_) {
      if (ended_) throw ProcessEnded{};
      if (++calls_ > budget_) throw EndlessRun{};
      noteLine();
    }
    if (keepNames_ && takesANumber(name)) out_.callNames.emplace_back(name);
  }

  void noteLine() {
    const std::string& text = console::inputSource().text;
    const bool seen = lineSeen_;
    lineSeen_ = !text.empty();
    if (text.empty() || seen) return;
    out_.lines.push_back(text);
    out_.lineCalls.push_back(m_.numberedCalls());
    if (out_.lines.size() == sessionLines().size()) {
      interrupt();
      throw ProcessEnded{};  // the call it came before is never made
    }
  }

  static bool takesANumber(const std::string& name) {
    return name != "GetLastError" && name != "Sleep" && name != "ExitProcess";
  }

  Scenario s_;
  ModelConsole& m_;
  const std::uint64_t budget_;
  const bool keepNames_;
  const std::thread::id program_ = std::this_thread::get_id();
  std::atomic<bool> ended_ = false;
  bool lineSeen_ = false;
  std::uint64_t calls_ = 0;
  Outcome out_;
};

// The keys a line handed over took from those typed.
std::size_t keysOfLines(std::size_t lines) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < lines; ++i) {
    count +=
        i < editedEntries().size() ? editedEntries()[i].keys.size() : kFirstPastedLine.size() + 1;
  }
  return count;
}

std::string describe(const Keys& keys) {
  std::string text;
  for (KeyCode k : keys) {
    text +=
        k >= 32 && k < 127 ? std::string(1, static_cast<char>(k)) : "<" + std::to_string(k) + ">";
  }
  return text;
}

// No key lost (see the top of this file): the lines edited, and what the
// ring and the console hold at the end.
void checkKeys(std::vector<std::string>& problems, const Outcome& o, bool closeKeyStored) {
  const Keys closeKey = closeKeyStored ? Keys{console::kCloseKey} : Keys{};
  if (o.readAsStream) {
    if (o.refused != "GetConsoleMode" && o.refused != "GetStdHandle") {
      problems.push_back("the console was read as a stream");
    }
    if (!o.lines.empty()) problems.push_back("lines were edited on a stream");
    if (o.keysLeft != closeKey) problems.push_back("left behind: " + describe(o.keysLeft));
    return;
  }
  const std::vector<std::string>& lines = sessionLines();
  if (o.lines.size() > lines.size() || !std::equal(o.lines.begin(), o.lines.end(), lines.begin())) {
    std::string entered;
    for (const std::string& line : o.lines) entered += "[" + line.substr(0, 20) + "]";
    problems.push_back("lines entered: " + entered);
    return;
  }
  const std::size_t taken = keysOfLines(o.lines.size());
  const Keys left = Keys(o.typed.begin() + static_cast<std::ptrdiff_t>(taken), o.typed.end()) +
                    (o.interrupted ? closeKey : Keys{});
  if (o.keysLeft != left) {
    problems.push_back("left behind: " + describe(o.keysLeft) + "\n expected: " + describe(left));
  }
}

// The calls a refusal of which can keep text off the screen.
bool drawsText(const std::string& call) {
  for (const char* name :
       {"GetConsoleScreenBufferInfo", "SetConsoleCursorPosition", "WriteConsoleOutputA",
        "ScrollConsoleScreenBufferA", "FillConsoleOutputCharacterA", "WriteFile"}) {
    if (call == name) return true;
  }
  return false;
}

std::vector<std::string> problemsOf(std::uint64_t n, const Outcome& o, const Outcome& clean,
                                    std::uint64_t keyHandlerCall) {
  // The refused call's name (n counts from 1).
  const std::string& name = clean.callNames[static_cast<std::size_t>(n - 1)];
  std::vector<std::string> problems;
  if (o.endless) problems.push_back("no end within the budget of calls: an endless loop");
  if (!o.ended) problems.push_back("the process did not end");
  if (o.refused != name) {
    problems.push_back("refused " + o.refused + " instead of " + name);
  }
  if (o.settings != kStartRecord && o.settings != kMovedRecord) {
    problems.push_back("pelm.ini holds another " + std::to_string(o.settings.size()) + " bytes");
  }
  const platform::ModelConfig start;
  if (o.inputMode != clean.inputMode && o.inputMode != start.inputMode) {
    problems.push_back("input mode " + std::to_string(o.inputMode));
  }
  if (o.windowStyle != clean.windowStyle && o.windowStyle != start.windowStyle) {
    problems.push_back("window style " + std::to_string(o.windowStyle));
  }
  checkKeys(problems, o, n != keyHandlerCall);
  const bool draws = drawsText(name);
  for (const ResultsCheck& r : o.results) {
    if (!r.shown && !(draws && n > r.from && n <= r.to)) {
      problems.push_back("results of entry " + std::to_string(r.entry + 1) + " not shown");
    }
  }
  return problems;
}

const Outcome& cleanRun() {
  static const Outcome clean = SessionRun(0, ~std::uint64_t{0}, true).run();
  return clean;
}

TEST(FailingCalls, TheSessionWithoutFaults) {
  ASSERT_GT(pasteText().size(), static_cast<std::size_t>(console::kKeyRingSlots - 1));
  const Outcome& clean = cleanRun();
  EXPECT_EQ(clean.lines, sessionLines());
  EXPECT_EQ(clean.callNames.size(), clean.calls);
  EXPECT_TRUE(clean.refused.empty());
  EXPECT_TRUE(clean.ended);
  EXPECT_FALSE(clean.readAsStream);
  EXPECT_EQ(clean.settings, kMovedRecord);
  EXPECT_EQ(clean.keysLeft,
            keysOf(pasteText().substr(kFirstPastedLine.size() + 1)) + Keys{console::kCloseKey});
  ASSERT_EQ(clean.results.size(), editedEntries().size());
  for (const ResultsCheck& r : clean.results) EXPECT_TRUE(r.shown) << "entry " << r.entry + 1;
  RecordProperty("FailurePoints", static_cast<int>(clean.calls));
}

// The calls in four interleaved parts (call n in part n % 4), which ctest
// runs side by side.
constexpr int kParts = 4;
class RefusedCalls : public ::testing::TestWithParam<int> {};

TEST_P(RefusedCalls, LeaveTheSessionWhole) {
  const Outcome& clean = cleanRun();
  ASSERT_EQ(clean.lines, sessionLines());
  ASSERT_EQ(clean.callNames.size(), clean.calls);
  // Start-up drains the keys, which registers the key queue's handler, before
  // the window placement registers its own.
  const auto firstHandler =
      std::find(clean.callNames.begin(), clean.callNames.end(), "SetConsoleCtrlHandler");
  ASSERT_NE(firstHandler, clean.callNames.end());
  const auto keyHandlerCall =
      static_cast<std::uint64_t>(firstHandler - clean.callNames.begin()) + 1;

  const std::uint64_t budget = 4 * clean.calls;
  int failing = 0;
  for (auto n = static_cast<std::uint64_t>(GetParam()) + 1; n <= clean.calls && failing < 10;
       n += kParts) {
    const Outcome o = SessionRun(n, budget, false).run();
    const std::vector<std::string> problems = problemsOf(n, o, clean, keyHandlerCall);
    if (problems.empty()) continue;
    ++failing;
    std::string text;
    for (const std::string& p : problems) text += "\n  " + p;
    ADD_FAILURE() << "call " << n << " of " << clean.calls << " refused ("
                  << clean.callNames[static_cast<std::size_t>(n - 1)] << "):" << text;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFourth, RefusedCalls, ::testing::Range(0, kParts));

}  // namespace
}  // namespace pelm
