// The platform calls made here are listed in services.hpp; add any new one
// there too.
#include "calc/window_placement.hpp"

#include <mutex>

#include "calc/services.hpp"

namespace pelm::calc {
namespace {
constexpr files::FileNumber kSettingsFile = 1;
constexpr const char* kSettingsName = "pelm.ini";

struct PlacementState {
  // Held from start-up for the control handler, which runs on another thread
  // after the program's thread has stopped touching it.
  platform::WindowHandle window = 0;
  // Where start-up placed the window; saved again when the window's own
  // rectangle cannot be read, so a failing call never loses the record.
  std::int32_t placedPacked = kDefaultPackedPosition;
  // The record has been written and the file closed.
  bool saved = false;
};
PlacementState placement;
// Windows runs each control event on a thread of its own, so two events
// (Ctrl+C twice, Ctrl+C and then the close) can run the handler at once.
// The first saves; a second waits until that save is done, so that the end
// of the process it brings about never cuts the save short, and then does
// nothing: one write, one close.
std::mutex saveLock;

std::int32_t readLittleEndian(const std::uint8_t bytes[4]) {
  const std::uint32_t value =
      static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return static_cast<std::int32_t>(value);
}

void writeLittleEndian(std::int32_t value, std::uint8_t bytes[4]) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

bool hasConsoleStream(platform::Platform& p) {
  std::uint32_t mode = 0;
  return p.GetConsoleMode(p.GetStdHandle(platform::StdHandle::Input), &mode) != platform::kFalse ||
         p.GetConsoleMode(p.GetStdHandle(platform::StdHandle::Output), &mode) != platform::kFalse;
}

// The control handler: the window's position into the settings file, once.
platform::Bool onConsoleControl(std::uint32_t /*eventType*/) {
  std::lock_guard<std::mutex> held(saveLock);
  if (placement.saved) return platform::kFalse;
  placement.saved = true;
  platform::Rect rect;
  std::int32_t packed = placement.placedPacked;
  if (platform::current().GetWindowRect(placement.window, &rect) != platform::kFalse) {
    packed = packPosition(rect.left, rect.top);
  }
  std::uint8_t record[4];
  writeLittleEndian(packed, record);
  writeBytesAt(kSettingsFile, 1, record, 4);
  closeNumberedFile(kSettingsFile);
  return platform::kFalse;
}
}  // namespace

std::int32_t packPosition(std::int32_t left, std::int32_t top) {
  const std::uint32_t packed = (static_cast<std::uint32_t>(top) & 0xFFFFu) << 16 |
                               (static_cast<std::uint32_t>(left) & 0xFFFFu);
  return static_cast<std::int32_t>(packed);
}

void unpackPosition(std::int32_t packed, std::int32_t& left, std::int32_t& top) {
  const auto bits = static_cast<std::uint32_t>(packed);
  left = static_cast<std::int16_t>(bits & 0xFFFFu);
  top = static_cast<std::int16_t>(bits >> 16);
}

void startPlacement() {
  auto& p = platform::current();
  placement.window = p.GetConsoleWindow();
  // A batch run with no console at all (neither a window nor a standard
  // stream that is a console: in a terminal, neither stream is one) has no
  // position to keep: the settings file is neither created nor touched, and
  // the reads and writes below find it not open and do nothing.
  if (placement.window != 0 || hasConsoleStream(p)) {
    openNumberedFile(kSettingsName, 0, files::FileAccess::Any, 0, kSettingsFile, 0);
  }
  std::uint8_t record[4] = {0, 0, 0, 0};
  readBytesAt(kSettingsFile, 0, record, 4);
  std::int32_t packed = readLittleEndian(record);
  if (packed <= 0) packed = kDefaultPackedPosition;
  placement.placedPacked = packed;

  p.SetConsoleTitleA(" ");

  // A mode or a style that could not be read is not written back: a guess
  // would switch off the console's other input modes, or take every style
  // (frame, visibility) from the window.
  const platform::Handle input = p.GetStdHandle(platform::StdHandle::Input);
  std::uint32_t mode = 0;
  if (p.GetConsoleMode(input, &mode) != platform::kFalse) {
    p.SetConsoleMode(input,
                     (mode & ~platform::kEnableQuickEditMode) | platform::kEnableExtendedFlags);
  }

  std::int32_t left = 0;
  std::int32_t top = 0;
  unpackPosition(packed, left, top);
  p.SetWindowPos(placement.window, 0, left, top, 0, 0,
                 platform::kSwpNoSize | platform::kSwpNoZOrder | platform::kSwpShowWindow);

  const platform::MenuHandle menu = p.GetSystemMenu(placement.window, platform::kFalse);
  p.DeleteMenu(menu, platform::kScMaximize, platform::kMfByCommand);
  p.DeleteMenu(menu, platform::kScSize, platform::kMfByCommand);

  // GetWindowLongA answers 0 when it fails; a style that really is 0 has no
  // maximize box to take away.
  const std::int32_t style = p.GetWindowLongA(placement.window, platform::kGwlStyle);
  if (style != 0) {
    p.SetWindowLongA(placement.window, platform::kGwlStyle, style & ~platform::kWsMaximizeBox);
  }

  // Drops one key typed before this point; as the first use of the key queue
  // it also registers the queue's control handler, so ours, registered
  // next, runs first.
  readKeyString();
  p.SetConsoleCtrlHandler(onConsoleControl, platform::kTrue);
}

void resetWindowPlacement() {
  std::lock_guard<std::mutex> held(saveLock);
  placement = PlacementState{};
}

}  // namespace pelm::calc
