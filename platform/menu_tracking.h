#pragma once
// The application delegate's callbacks: a window's owner asks to hear what the toolbox does
// while it follows the mouse through a menu (kind 14: tracking begins, an entry is highlighted,
// tracking ends). The pop-up tracking of a display back-end raises them while it shows a menu;
// headless nothing raises them except a caller that plays the toolbox's part.
#include <cstdint>

struct WindowRecord;

// What a menu-tracking report holds: a menu id and an item; with menu id 0 the upper 16 bits of
// the item give the phase (1 tracking begins, 2 tracking ends).
struct MenuTrackingInfo {
  int16_t menuID = 0;
  int32_t item = 0;
};

enum : int32_t {
  kDelegateMenuTracking = 14,
  kMenuTrackingBegins = 1,
  kMenuTrackingEnds = 2,
};

using ApplicationDelegateProc = void (*)(const MenuTrackingInfo& info);

// Installs the callback of `kind` for `window` (null callback: removes it). One callback per kind.
void ZMKXApplicationDelegate(WindowRecord* window, int32_t kind, ApplicationDelegateProc proc);
ApplicationDelegateProc GetApplicationDelegate(int32_t kind);

// Reports to the installed kind-14 callback, if any.
void RaiseMenuTrackingBegins();
void RaiseMenuTrackingEnds();
void RaiseMenuHighlight(int16_t menuID, int16_t item);
