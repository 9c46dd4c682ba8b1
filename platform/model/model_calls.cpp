// The model console's bookkeeping of platform calls: each is counted under
// its name, numbered when it can fail, shown to the call hook, and refused
// when its number is the one failCallNumber named.
#include <string>

#include "platform/model/model_console.hpp"
#include "platform/model/model_state.hpp"

namespace pelm::platform {

void ModelConsole::State::countCall(const char* name) { ++callCounts[name]; }

std::unique_lock<std::mutex> ModelConsole::enter(const char* name) const {
  if (callHook_) callHook_(name);
  std::unique_lock<std::mutex> held(mutex_);
  State& s = *state_;
  s.countCall(name);
  s.refusing = ++s.numberedCalls == s.refuseNumber;
  if (s.refusing) {
    s.refusedCall = name;
    s.lastError = kRefusedCallError;
  }
  return held;
}

std::unique_lock<std::mutex> ModelConsole::enterInfallible(const char* name) const {
  if (callHook_) callHook_(name);
  std::unique_lock<std::mutex> held(mutex_);
  State& s = *state_;
  s.countCall(name);
  s.refusing = false;
  return held;
}

std::unique_lock<std::mutex> ModelConsole::lock() const {
  return std::unique_lock<std::mutex>(mutex_);
}

std::size_t ModelConsole::callCount(const std::string& name) const {
  auto held = lock();
  // The same name may sit at several addresses, one per source file.
  std::size_t count = 0;
  for (const auto& [text, n] : state_->callCounts) {
    if (name == text) count += n;
  }
  return count;
}

void ModelConsole::resetCallCounts() {
  auto held = lock();
  state_->callCounts.clear();
}

void ModelConsole::failCallNumber(std::uint64_t n) {
  auto held = lock();
  State& s = *state_;
  s.refuseNumber = n;
  s.numberedCalls = 0;
  s.refusedCall.clear();
}

std::uint64_t ModelConsole::numberedCalls() const {
  auto held = lock();
  return state_->numberedCalls;
}

std::string ModelConsole::refusedCall() const {
  auto held = lock();
  return state_->refusedCall;
}

void ModelConsole::setCallHook(std::function<void(const char* name)> hook) {
  callHook_ = std::move(hook);
}

}  // namespace pelm::platform
