// Platform calls used: SetConsoleCtrlHandler, CreateEventA, SetEvent.
#include "platform/win32/win32_control.hpp"

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

#include "platform/win32/win32_convert.hpp"

namespace pelm::platform::win32 {
namespace {

struct ControlTable {
  // Read by trampolines on event threads, written under `mutex`.
  std::array<std::atomic<CtrlHandler>, kControlSlots> slots{};
  // Registration order of the occupied slots, newest last, so that removal
  // takes the most recent registration of a handler, as Windows does.
  std::array<std::size_t, kControlSlots> order{};
  std::size_t used = 0;
  std::atomic<void (*)(void*)> prologue{nullptr};
  std::atomic<void*> prologueContext{nullptr};
  std::mutex mutex;
};

ControlTable& table() {
  static ControlTable instance;
  return instance;
}

HANDLE signalHandle() {
  // Auto-reset: one waiter takes each signal; never closed, as event
  // threads may set it until the process ends.
  static const HANDLE event = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
  return event;
}

template <std::size_t Slot>
BOOL WINAPI trampoline(DWORD ctrlType) {
  ControlTable& t = table();
  const CtrlHandler handler = t.slots[Slot].load();
  if (handler == nullptr) return FALSE;
  if (auto* prologue = t.prologue.load()) prologue(t.prologueContext.load());
  const BOOL handled = handler(static_cast<std::uint32_t>(ctrlType)) ? TRUE : FALSE;
  if (const HANDLE event = signalHandle()) ::SetEvent(event);
  return handled;
}

template <std::size_t... Slots>
constexpr std::array<PHANDLER_ROUTINE, kControlSlots> makeTrampolines(
    std::index_sequence<Slots...>) {
  return {&trampoline<Slots>...};
}

constexpr std::array<PHANDLER_ROUTINE, kControlSlots> kTrampolines =
    makeTrampolines(std::make_index_sequence<kControlSlots>{});

}  // namespace

Bool addControlHandler(CtrlHandler handler) {
  if (handler == nullptr) return ::SetConsoleCtrlHandler(nullptr, TRUE) ? kTrue : kFalse;
  ControlTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (std::size_t slot = 0; slot < kControlSlots; ++slot) {
    if (t.slots[slot].load() != nullptr) continue;
    // The slot is filled before Windows can call its trampoline.
    t.slots[slot].store(handler);
    if (!::SetConsoleCtrlHandler(kTrampolines[slot], TRUE)) {
      t.slots[slot].store(nullptr);
      return kFalse;
    }
    t.order[t.used++] = slot;
    return kTrue;
  }
  return kFalse;
}

Bool removeControlHandler(CtrlHandler handler) {
  if (handler == nullptr) return ::SetConsoleCtrlHandler(nullptr, FALSE) ? kTrue : kFalse;
  ControlTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (std::size_t i = t.used; i-- > 0;) {
    const std::size_t slot = t.order[i];
    if (t.slots[slot].load() != handler) continue;
    ::SetConsoleCtrlHandler(kTrampolines[slot], FALSE);
    t.slots[slot].store(nullptr);
    for (std::size_t j = i + 1; j < t.used; ++j) t.order[j - 1] = t.order[j];
    --t.used;
    return kTrue;
  }
  return kFalse;
}

void* controlEventSignal() { return signalHandle(); }

void setControlPrologue(void (*prologue)(void* context), void* context) {
  ControlTable& t = table();
  t.prologue.store(nullptr);
  t.prologueContext.store(context);
  t.prologue.store(prologue);
}

void resetControlHandlers() {
  ControlTable& t = table();
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    for (std::size_t i = 0; i < t.used; ++i) {
      const std::size_t slot = t.order[i];
      ::SetConsoleCtrlHandler(kTrampolines[slot], FALSE);
      t.slots[slot].store(nullptr);
    }
    t.used = 0;
  }
  setControlPrologue(nullptr, nullptr);
}

}  // namespace pelm::platform::win32
