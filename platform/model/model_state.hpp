// The model console's state, shared by its source files and seen by nothing
// else. Every field is guarded by ModelConsole::mutex_.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/model/model_console.hpp"

namespace pelm::platform {

namespace model {
constexpr Handle kInputHandle = 0x0C;
constexpr Handle kOutputHandle = 0x10;
constexpr Handle kErrorHandle = 0x14;
constexpr Handle kScreenHandle = 0x18;        // CreateFileA(kConsoleOutputName)
constexpr Handle kLineTerminalHandle = 0x1C;  // the same without a screen
constexpr WindowHandle kConsoleWindow = 0x20A4;
constexpr MenuHandle kSystemMenu = 0x30B8;
// What a process killed by a console control event exits with.
constexpr std::uint32_t kControlExitCode = 0xC000013A;
}  // namespace model

struct ModelConsole::State {
  ModelConfig config;

  // Screen buffer.
  Coord bufferSize;
  std::vector<CharInfo> cells;  // row-major, bufferSize.x wide
  SmallRect window;
  Coord largestWindow;
  Coord cursor;
  CursorInfo cursorInfo;
  std::uint16_t attributes = 7;
  std::uint64_t generation = 0;

  // Input.
  std::uint32_t inputMode = 0;
  std::uint32_t outputMode = 0x0003;  // processed output, wrap at the end of a line
  std::deque<InputRecord> input;
  std::size_t standardInputRead = 0;

  // Standard streams that are not consoles.
  std::string standardOutput;
  std::string standardError;
  std::string terminalOutput;
  std::uint32_t lastError = 0;

  // Control events.
  std::vector<CtrlHandler> handlers;  // in registration order
  bool ignoreCtrlC = false;
  std::function<void(std::uint32_t)> processEndHook;
  std::function<void()> idleHook;
  bool processEnded = false;
  std::uint32_t exitCode = 0;

  // The console window.
  std::string title;
  Rect windowRect;
  std::int32_t windowStyle = 0;
  std::vector<std::uint32_t> menuItems;  // what the system menu still holds
  std::vector<std::uint32_t> deletedMenuItems;

  // Sound and time.
  std::vector<BeepRecord> beeps;
  std::uint64_t virtualMillis = 0;

  // By the address of the call's name, a string literal: every call counts,
  // and a compare of addresses is cheap; callCount compares the text.
  std::map<const char*, std::size_t> callCounts;

  // Refusing a call: the number of the call to refuse (0 none), the calls
  // numbered so far, the name of the refused call, and whether the call now
  // running (under the lock) is the one: each call checks this first.
  std::uint64_t refuseNumber = 0;
  std::uint64_t numberedCalls = 0;
  std::string refusedCall;
  bool refusing = false;

  bool isInput(Handle handle) const {
    return handle == model::kInputHandle && config.inputIsConsole;
  }
  bool isScreen(Handle handle) const {
    return ((handle == model::kOutputHandle || handle == model::kErrorHandle) &&
            config.outputIsConsole) ||
           (handle == model::kScreenHandle && screenOpens());
  }
  bool screenOpens() const {
    return config.hasScreen && (config.inputIsConsole || config.outputIsConsole);
  }
  bool isLineTerminal(Handle handle) const {
    return handle == model::kLineTerminalHandle && !config.hasScreen && config.hasLineTerminal &&
           config.inputIsConsole;
  }
  bool isWindow(WindowHandle handle) const {
    return handle == model::kConsoleWindow && config.hasWindow;
  }
  bool inBuffer(int x, int y) const {
    return x >= 0 && y >= 0 && x < bufferSize.x && y < bufferSize.y;
  }
  CharInfo& at(int x, int y) {
    return cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(bufferSize.x) +
                 static_cast<std::size_t>(x)];
  }
  void changed() { ++generation; }
  void countCall(const char* name);
  // The window follows the cursor, as the console keeps it in sight.
  void bringCursorIntoWindow();
  void resizeBuffer(Coord size);
  void scrollBufferUp();
  void writeProcessed(const std::uint8_t* bytes, std::uint32_t count);
};

}  // namespace pelm::platform
