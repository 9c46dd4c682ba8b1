// Conversions between our portable console types and the system's. The
// backend's files include <windows.h> through this header only.
//
//   toHandle(fromHandle(h)) == h for every real handle;
//   fromHandle(INVALID_HANDLE_VALUE) == 0, our "none".
#pragma once

#include "platform/platform.hpp"

// Our constants are spelled apart from the system's macros (kKeyEvent
// beside KEY_EVENT), with the same numbers; this backend uses the system's
// spellings when it talks to the system.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace pelm::platform::win32 {

inline HANDLE toHandle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
inline Handle fromHandle(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<Handle>(handle);
}
inline HWND toWindow(WindowHandle window) { return reinterpret_cast<HWND>(window); }
inline WindowHandle fromWindow(HWND window) { return reinterpret_cast<WindowHandle>(window); }
inline HMENU toMenu(MenuHandle menu) { return reinterpret_cast<HMENU>(menu); }
inline MenuHandle fromMenu(HMENU menu) { return reinterpret_cast<MenuHandle>(menu); }
inline Bool fromBool(BOOL ok) { return ok ? kTrue : kFalse; }

inline COORD toCoord(Coord c) { return COORD{c.x, c.y}; }
inline Coord fromCoord(COORD c) { return Coord{c.X, c.Y}; }

inline SMALL_RECT toSmallRect(const SmallRect& r) {
  return SMALL_RECT{r.left, r.top, r.right, r.bottom};
}
inline SmallRect fromSmallRect(const SMALL_RECT& r) {
  return SmallRect{r.Left, r.Top, r.Right, r.Bottom};
}

inline CHAR_INFO toCharInfo(const CharInfo& cell) {
  CHAR_INFO info{};
  info.Char.AsciiChar = static_cast<CHAR>(cell.ch);
  info.Attributes = cell.attributes;
  return info;
}

// Key events keep the fields the key queue reads; other events only their kind.
inline InputRecord fromInputRecord(const INPUT_RECORD& record) {
  InputRecord result;
  result.eventType = record.EventType;
  if (record.EventType == KEY_EVENT) {
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    result.key.keyDown = fromBool(key.bKeyDown);
    result.key.repeatCount = key.wRepeatCount;
    result.key.virtualKeyCode = key.wVirtualKeyCode;
    result.key.virtualScanCode = key.wVirtualScanCode;
    result.key.asciiChar = static_cast<std::uint8_t>(key.uChar.AsciiChar);
    result.key.controlKeyState = key.dwControlKeyState;
  }
  return result;
}

}  // namespace pelm::platform::win32
