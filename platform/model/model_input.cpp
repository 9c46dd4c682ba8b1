// The model console's input side: the event queue and typing, waiting, the
// standard streams, control events and the end of the process.
//
// Waiting never blocks: where the console would wait for input, the model
// calls the idle hook (which may queue more) and, if still nothing came,
// lets virtual time pass and returns as the console would on a time-out.
#include <algorithm>
#include <string>
#include <thread>

#include "platform/model/model_console.hpp"
#include "platform/model/model_state.hpp"
#include "platform/model/us_layout.hpp"

namespace pelm::platform {
namespace {

using model::kErrorHandle;
using model::kInputHandle;
using model::kOutputHandle;

constexpr std::uint32_t WAIT_FAILED = 0xFFFFFFFF;

bool endsProcessAlways(std::uint32_t ctrlType) {
  return ctrlType == kCtrlCloseEvent || ctrlType == kCtrlLogoffEvent ||
         ctrlType == kCtrlShutdownEvent;
}

}  // namespace

void ModelConsole::runIdleHook(std::unique_lock<std::mutex>& held) {
  std::function<void()> hook = state_->idleHook;
  if (!hook) return;
  held.unlock();
  hook();
  held.lock();
}

void ModelConsole::endProcess(std::uint32_t code) {
  std::function<void(std::uint32_t)> hook;
  {
    auto held = lock();
    state_->processEnded = true;
    state_->exitCode = code;
    hook = state_->processEndHook;
  }
  if (hook) hook(code);
}

// ---- Standard streams ------------------------------------------------------

Bool ModelConsole::WriteFile(Handle handle, const void* bytes, std::uint32_t count,
                             std::uint32_t* written) {
  auto held = enter("WriteFile");
  State& s = *state_;
  if (written != nullptr) *written = 0;
  if (s.refusing) return kFalse;
  if (bytes == nullptr && count > 0) return kFalse;
  const auto* data = static_cast<const std::uint8_t*>(bytes);
  if (handle == kOutputHandle && !s.config.outputIsConsole && s.config.outputError != 0) {
    s.lastError = s.config.outputError;
    return kFalse;
  }
  if (s.isScreen(handle)) {
    s.writeProcessed(data, count);
  } else if (s.isLineTerminal(handle)) {
    s.terminalOutput.append(reinterpret_cast<const char*>(data), count);
  } else if (handle == kOutputHandle || handle == kErrorHandle) {
    if (s.config.outputIsConsole) {
      s.writeProcessed(data, count);
    } else {
      std::string& stream = handle == kOutputHandle ? s.standardOutput : s.standardError;
      stream.append(reinterpret_cast<const char*>(data), count);
    }
  } else {
    return kFalse;
  }
  if (written != nullptr) *written = count;
  return kTrue;
}

// On a console, ReadFile hands over the characters of the queued key presses
// up to and including Enter (as CR LF); it does not echo them. With nothing to
// hand over even after the idle hook it delivers 0 bytes.
Bool ModelConsole::ReadFile(Handle handle, void* bytes, std::uint32_t count, std::uint32_t* read) {
  auto held = enter("ReadFile");
  State& s = *state_;
  if (read != nullptr) *read = 0;
  if (s.refusing) return kFalse;
  if (handle != kInputHandle || (bytes == nullptr && count > 0)) return kFalse;
  auto* out = static_cast<std::uint8_t*>(bytes);
  std::uint32_t n = 0;
  if (!s.config.inputIsConsole) {
    const std::string& source = s.config.standardInput;
    if (count > 0 && s.standardInputRead == source.size() && s.config.inputError != 0) {
      s.lastError = s.config.inputError;
      return kFalse;
    }
    while (n < count && s.standardInputRead < source.size()) {
      out[n++] = static_cast<std::uint8_t>(source[s.standardInputRead++]);
    }
  } else {
    // The console waits while it has nothing to hand over, whatever events
    // without a character it passes over: the idle hook gets its chance then.
    bool waited = false;
    bool lineDone = false;
    while (n < count && !lineDone) {
      if (s.input.empty()) {
        if (n > 0 || waited) break;
        waited = true;
        runIdleHook(held);
        continue;
      }
      const InputRecord record = s.input.front();
      s.input.pop_front();
      if (record.eventType != kKeyEvent || !record.key.keyDown || record.key.asciiChar == 0) {
        continue;
      }
      for (int i = 0; i < record.key.repeatCount && n < count && !lineDone; ++i) {
        out[n++] = record.key.asciiChar;
        if (record.key.asciiChar == 13) {
          if (n < count) out[n++] = 10;
          lineDone = true;
        }
      }
    }
  }
  if (read != nullptr) *read = n;
  return kTrue;
}

Bool ModelConsole::FlushFileBuffers(Handle handle) {
  auto held = enter("FlushFileBuffers");
  if (state_->refusing) return kFalse;
  State& s = *state_;
  if (handle == kOutputHandle && !s.config.outputIsConsole && s.config.outputError != 0) {
    s.lastError = s.config.outputError;
    return kFalse;
  }
  const bool known = handle == kInputHandle || handle == kOutputHandle || handle == kErrorHandle ||
                     s.isScreen(handle) || s.isLineTerminal(handle);
  return known ? kTrue : kFalse;
}

std::uint32_t ModelConsole::GetLastError() {
  auto held = enterInfallible("GetLastError");
  return state_->lastError;
}

std::uint32_t ModelConsole::FormatMessageA(std::uint32_t error, char* buffer, std::uint32_t size) {
  auto held = enter("FormatMessageA");
  if (state_->refusing) return 0;
  if (buffer == nullptr || size == 0) return 0;
  const std::string text = "error " + std::to_string(error);
  const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
  text.copy(buffer, n);
  buffer[n] = '\0';
  return static_cast<std::uint32_t>(n);
}

std::string ModelConsole::standardOutput() const {
  auto held = lock();
  return state_->standardOutput;
}

std::string ModelConsole::terminalOutput() const {
  auto held = lock();
  return state_->terminalOutput;
}

std::string ModelConsole::standardError() const {
  auto held = lock();
  return state_->standardError;
}

std::size_t ModelConsole::standardInputLeft() const {
  auto held = lock();
  return state_->config.standardInput.size() - state_->standardInputRead;
}

// ---- Input events ----------------------------------------------------------

Bool ModelConsole::PeekConsoleInputA(Handle input, InputRecord* records, std::uint32_t count,
                                     std::uint32_t* read) {
  auto held = enter("PeekConsoleInputA");
  if (state_->refusing) return kFalse;
  State& s = *state_;
  if (read != nullptr) *read = 0;
  if (!s.isInput(input) || read == nullptr || (records == nullptr && count > 0)) return kFalse;
  std::uint32_t n = 0;
  for (; n < count && n < s.input.size(); ++n) records[n] = s.input[n];
  *read = n;
  return kTrue;
}

// The console's read waits for at least one event; the model offers the idle
// hook that chance and then returns what there is, possibly nothing.
Bool ModelConsole::ReadConsoleInputA(Handle input, InputRecord* records, std::uint32_t count,
                                     std::uint32_t* read) {
  auto held = enter("ReadConsoleInputA");
  if (state_->refusing) return kFalse;
  State& s = *state_;
  if (read != nullptr) *read = 0;
  if (!s.isInput(input) || read == nullptr || (records == nullptr && count > 0)) return kFalse;
  if (s.input.empty() && count > 0) runIdleHook(held);
  std::uint32_t n = 0;
  for (; n < count && !s.input.empty(); ++n) {
    records[n] = s.input.front();
    s.input.pop_front();
  }
  *read = n;
  return kTrue;
}

std::uint32_t ModelConsole::WaitForSingleObject(Handle handle, std::uint32_t milliseconds) {
  auto held = enter("WaitForSingleObject");
  if (state_->refusing) return WAIT_FAILED;
  State& s = *state_;
  if (handle != kInputHandle) return WAIT_FAILED;
  // A redirected input stream never blocks a reader: it is always signalled.
  if (!s.config.inputIsConsole || !s.input.empty()) return kWaitObject0;
  runIdleHook(held);
  if (!s.input.empty()) return kWaitObject0;
  // A wait without a time-out ends when the idle hook (the world around
  // the console) brings something; with nothing brought it comes back
  // without input and without time passing, as a wake-up by a control
  // event would.
  if (milliseconds != kInfinite) s.virtualMillis += milliseconds;
  return kWaitTimeout;
}

std::uint32_t ModelConsole::MapVirtualKeyA(std::uint32_t code, std::uint32_t mapType) {
  auto held = enter("MapVirtualKeyA");
  if (state_->refusing) return 0;
  switch (mapType) {
    case 0:  // MAPVK_VK_TO_VSC
      return usScanCodeForKey(code);
    case 1:  // MAPVK_VSC_TO_VK
      return usKeyForScanCode(code);
    case kMapVkToChar:
      return usUnshiftedChar(code);
    default:
      return 0;
  }
}

void ModelConsole::pushInput(const InputRecord& record) {
  auto held = lock();
  state_->input.push_back(record);
}

void ModelConsole::typeKey(std::uint16_t virtualKey, std::uint16_t scanCode,
                           std::uint32_t controlKeyState, std::uint8_t ch) {
  InputRecord press;
  press.eventType = kKeyEvent;
  press.key = {kTrue, 1, virtualKey, scanCode, ch, controlKeyState};
  InputRecord release = press;
  release.key.keyDown = kFalse;
  auto held = lock();
  state_->input.push_back(press);
  state_->input.push_back(release);
}

void ModelConsole::typeKey(const KeyIdentity& key, std::uint8_t ch) {
  typeKey(key.virtualKey, key.scanCode, key.flags, ch);
}

void ModelConsole::typeChar(std::uint8_t ch) {
  const std::optional<UsKey> key = usKeyForChar(ch);
  if (!key) {
    // No key of the layout types it: it arrives as the character alone, as
    // text entered by other means does.
    typeKey(0, 0, 0, ch);
    return;
  }
  std::uint32_t state = 0;
  if (key->shift) state |= kShiftPressed;
  if (key->ctrl) state |= kLeftCtrlPressed;
  typeKey(key->virtualKey, key->scanCode, state, ch);
}

void ModelConsole::typeText(const std::string& text) {
  for (char ch : text) typeChar(static_cast<std::uint8_t>(ch));
}

std::size_t ModelConsole::pendingInput() const {
  auto held = lock();
  return state_->input.size();
}

// ---- Control events --------------------------------------------------------

Bool ModelConsole::SetConsoleCtrlHandler(CtrlHandler handler, Bool add) {
  auto held = enter("SetConsoleCtrlHandler");
  if (state_->refusing) return kFalse;
  State& s = *state_;
  if (handler == nullptr) {
    // A null handler switches the process's own ignoring of Ctrl+C.
    s.ignoreCtrlC = add != kFalse;
    return kTrue;
  }
  if (add) {
    s.handlers.push_back(handler);
    return kTrue;
  }
  for (auto it = s.handlers.rbegin(); it != s.handlers.rend(); ++it) {
    if (*it == handler) {
      s.handlers.erase(std::next(it).base());
      return kTrue;
    }
  }
  return kFalse;
}

// The handlers run on a thread of their own, as the console starts one for
// each event; the lock is not held while they run, so they may call back in.
void ModelConsole::raiseControlEvent(std::uint32_t ctrlType) {
  std::vector<CtrlHandler> newestFirst;
  {
    auto held = lock();
    if (ctrlType == kCtrlCEvent && state_->ignoreCtrlC) return;
    newestFirst.assign(state_->handlers.rbegin(), state_->handlers.rend());
  }
  std::thread controlThread([this, ctrlType, newestFirst] {
    bool handled = false;
    for (CtrlHandler handler : newestFirst) {
      if (handler(ctrlType) != kFalse) {
        handled = true;
        break;
      }
    }
    if (!handled || endsProcessAlways(ctrlType)) endProcess(model::kControlExitCode);
  });
  controlThread.join();
}

void ModelConsole::setProcessEndHook(std::function<void(std::uint32_t code)> hook) {
  auto held = lock();
  state_->processEndHook = std::move(hook);
}

void ModelConsole::setIdleHook(std::function<void()> hook) {
  auto held = lock();
  state_->idleHook = std::move(hook);
}

void ModelConsole::ExitProcess(std::uint32_t code) {
  { auto held = enterInfallible("ExitProcess"); }
  endProcess(code);
}

bool ModelConsole::processEnded() const {
  auto held = lock();
  return state_->processEnded;
}

std::uint32_t ModelConsole::exitCode() const {
  auto held = lock();
  return state_->exitCode;
}

std::size_t ModelConsole::handlerCount() const {
  auto held = lock();
  return state_->handlers.size();
}

}  // namespace pelm::platform
