// The model console's window (title, pixel rectangle, style bits, system
// menu), its sound and its virtual clock.
#include <algorithm>

#include "platform/model/model_console.hpp"
#include "platform/model/model_state.hpp"

namespace pelm::platform {
namespace {

// The Windows values of flags that platform.hpp does not define; kSwpNoSize, kSwpShowWindow and
// the others used here come from there.
constexpr std::uint32_t SWP_NOMOVE = 0x0002;
constexpr std::uint32_t SWP_HIDEWINDOW = 0x0080;
constexpr std::uint32_t MF_BYPOSITION = 0x0400;
constexpr std::int32_t WS_VISIBLE = 0x10000000;
// Order counts: GetSystemMenu refills the menu from this list and DeleteMenu can index it by
// position, where 2 is kScSize and 4 is kScMaximize.
constexpr std::uint32_t kSystemMenuItems[] = {0xF120, 0xF010, kScSize, 0xF020, kScMaximize, 0xF060};

}  // namespace

Bool ModelConsole::SetConsoleTitleA(const char* title) {
  auto held = enter("SetConsoleTitleA");
  if (state_->refusing) return kFalse;
  // Tested before the assignment, because a std::string cannot be assigned from a null pointer;
  // the old title stays.
  if (title == nullptr) return kFalse;
  state_->title = title;
  return kTrue;
}

WindowHandle ModelConsole::GetConsoleWindow() {
  auto held = enter("GetConsoleWindow");
  if (state_->refusing) return 0;
  return state_->config.hasWindow ? model::kConsoleWindow : 0;
}

Bool ModelConsole::SetWindowPos(WindowHandle window, WindowHandle /*insertAfter*/, int x, int y,
                                int cx, int cy, std::uint32_t flags) {
  auto held = enter("SetWindowPos");
  if (state_->refusing) return kFalse;
  State& s = *state_;
  if (!s.isWindow(window)) return kFalse;
  Rect r = s.windowRect;
  // The move keeps width and height by rebuilding the far edges from the old ones: {10, 20, 110,
  // 70} moved to 0, 0 becomes {0, 0, 100, 50}.
  if ((flags & SWP_NOMOVE) == 0) {
    r = {x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
  }
  // Sizing follows the move because it measures from the new left and top: with cx 200 and cy 80
  // the moved rectangle ends as {0, 0, 200, 80}.
  if ((flags & kSwpNoSize) == 0) {
    r.right = r.left + cx;
    r.bottom = r.top + cy;
  }
  s.windowRect = r;
  if ((flags & kSwpShowWindow) != 0) s.windowStyle |= WS_VISIBLE;
  // Tested last, so hiding wins when both flags are set.
  if ((flags & SWP_HIDEWINDOW) != 0) s.windowStyle &= ~WS_VISIBLE;
  return kTrue;
}

Bool ModelConsole::GetWindowRect(WindowHandle window, Rect* rect) {
  auto held = enter("GetWindowRect");
  if (state_->refusing) return kFalse;
  // On failure *rect keeps what the caller had in it.
  if (!state_->isWindow(window) || rect == nullptr) return kFalse;
  *rect = state_->windowRect;
  return kTrue;
}

MenuHandle ModelConsole::GetSystemMenu(WindowHandle window, Bool revert) {
  auto held = enter("GetSystemMenu");
  if (state_->refusing) return 0;
  State& s = *state_;
  if (!s.isWindow(window)) return 0;
  if (revert) {
    // Back to the standard menu; the caller gets no handle then.
    s.menuItems.assign(std::begin(kSystemMenuItems), std::end(kSystemMenuItems));
    s.deletedMenuItems.clear();
    return 0;
  }
  return model::kSystemMenu;
}

Bool ModelConsole::DeleteMenu(MenuHandle menu, std::uint32_t item, std::uint32_t flags) {
  auto held = enter("DeleteMenu");
  if (state_->refusing) return kFalse;
  State& s = *state_;
  if (menu != model::kSystemMenu || !s.config.hasWindow) return kFalse;
  auto found = s.menuItems.end();
  // kMfByCommand is 0 and cannot be tested as a bit, so the absence of MF_BYPOSITION is what makes
  // item a command id.
  if ((flags & MF_BYPOSITION) != 0) {
    if (item < s.menuItems.size()) found = s.menuItems.begin() + item;
  } else {
    found = std::find(s.menuItems.begin(), s.menuItems.end(), item);
  }
  if (found == s.menuItems.end()) return kFalse;
  // Recorded before the erase, which invalidates found. Later items then move down a place: once
  // position 2 of the standard menu is gone, kScMaximize is at 3, not 4.
  s.deletedMenuItems.push_back(*found);
  s.menuItems.erase(found);
  return kTrue;
}

std::int32_t ModelConsole::GetWindowLongA(WindowHandle window, int index) {
  auto held = enter("GetWindowLongA");
  if (state_->refusing) return 0;
  // A style with no bits set also reads as 0, so the result alone does not show a failure.
  if (!state_->isWindow(window) || index != kGwlStyle) return 0;
  return state_->windowStyle;
}

std::int32_t ModelConsole::SetWindowLongA(WindowHandle window, int index, std::int32_t value) {
  auto held = enter("SetWindowLongA");
  if (state_->refusing) return 0;
  if (!state_->isWindow(window) || index != kGwlStyle) return 0;
  const std::int32_t previous = state_->windowStyle;
  // Replaces every bit, WS_VISIBLE included, so a caller changing one bit must start from the
  // current style.
  state_->windowStyle = value;
  return previous;
}

// ---- Sound and time --------------------------------------------------------

Bool ModelConsole::Beep(std::uint32_t frequency, std::uint32_t milliseconds) {
  auto held = enter("Beep");
  if (state_->refusing) return kFalse;
  // Stamped before the clock moves on: beeps of 100 and 50 ms from time 0 are recorded at 0 and
  // 100 and leave the clock at 150.
  state_->beeps.push_back({frequency, milliseconds, state_->virtualMillis});
  state_->virtualMillis += milliseconds;
  return kTrue;
}

void ModelConsole::Sleep(std::uint32_t milliseconds) {
  auto held = enterInfallible("Sleep");
  // The idle hook runs only when no input is queued, and before this sleep's milliseconds are
  // added to the clock.
  if (state_->input.empty()) runIdleHook(held);
  state_->virtualMillis += milliseconds;
}

// ---- Outside changes and reading back ---------------------------------------

// A display that shrank cuts the window down to what it can show.
void ModelConsole::setLargestWindowSize(Coord size) {
  auto held = lock();
  State& s = *state_;
  s.largestWindow = size;
  // Edges are inclusive, hence the - 1: left 5 and 80 columns allow a right edge of at most 84.
  // min only ever lowers an edge, so a larger display does not widen the window.
  s.window.right =
      std::min<std::int16_t>(s.window.right, static_cast<std::int16_t>(s.window.left + size.x - 1));
  s.window.bottom =
      std::min<std::int16_t>(s.window.bottom, static_cast<std::int16_t>(s.window.top + size.y - 1));
  s.changed();
}

void ModelConsole::setWindowRectPixels(const Rect& rect) {
  auto held = lock();
  state_->windowRect = rect;
}

std::string ModelConsole::title() const {
  // The lock is held while the return value is copied, so the caller's string is unaffected by
  // later title changes.
  auto held = lock();
  return state_->title;
}

Rect ModelConsole::windowRect() const {
  auto held = lock();
  return state_->windowRect;
}

std::int32_t ModelConsole::windowStyle() const {
  auto held = lock();
  return state_->windowStyle;
}

std::vector<std::uint32_t> ModelConsole::deletedMenuItems() const {
  auto held = lock();
  return state_->deletedMenuItems;
}

std::vector<BeepRecord> ModelConsole::beeps() const {
  auto held = lock();
  return state_->beeps;
}

std::uint64_t ModelConsole::virtualMillis() const {
  auto held = lock();
  return state_->virtualMillis;
}

}  // namespace pelm::platform
