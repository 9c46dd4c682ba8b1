// Console control handlers. Windows calls a handler as BOOL WINAPI (DWORD);
// ours are Bool (*)(std::uint32_t). Every registration of one of ours takes
// a slot of a fixed table, and each slot has its own real trampoline that is
// registered with Windows, so Windows' own rules hold unchanged: handlers run
// newest first on the event's thread, until one returns TRUE.
//
//   addControlHandler(keyQueueHandler);    // slot 0, trampoline 0 registered
//   addControlHandler(placementHandler);   // slot 1, trampoline 1 registered
//   Ctrl+C: placementHandler(0) runs first, then keyQueueHandler(0)
//   removeControlHandler(keyQueueHandler); // trampoline 0 unregistered
//
// A null handler is passed through: SetConsoleCtrlHandler(NULL, TRUE) makes
// the process ignore Ctrl+C, FALSE restores it.
#pragma once

#include <cstddef>

#include "platform/platform.hpp"

namespace pelm::platform::win32 {

// How many of our handlers can be registered at once; one more fails.
constexpr std::size_t kControlSlots = 16;

Bool addControlHandler(CtrlHandler handler);
// Removes the most recent registration of `handler`; FALSE when it has none.
Bool removeControlHandler(CtrlHandler handler);

// Runs on the event's thread before each of our handlers (the backend
// flushes buffered output there, since the event may end the process).
// nullptr clears it.
void setControlPrologue(void (*prologue)(void* context), void* context);

// An event (auto-reset) set on the event's thread after one of our
// handlers ran: a wait for keys that also waits on it ends when a control
// event may have changed what the program should do, instead of the
// program waking at intervals to look. Created at the first call; null
// when Windows could not create it.
void* controlEventSignal();

// Unregisters every handler of ours and clears the prologue.
void resetControlHandlers();

}  // namespace pelm::platform::win32
