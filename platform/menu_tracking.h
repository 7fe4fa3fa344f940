#pragma once
// The toolbox's application delegate callbacks: a window can install a procedure that the
// toolbox calls while something of its own goes on. Kind 14 is the menu tracking of a pop-up:
// it is told when the tracking begins, each time an entry comes under the mouse, and when the
// tracking ends (a choice made or not). The pop-up tracking (PopUpMenuSelect) raises the
// begin and end reports around every pop-up it shows or answers, and the X window's tracker the
// highlights as the mouse moves; headless, a caller may raise a highlight itself.
//
// One procedure per kind: a second install replaces the first; installing none removes it.
#include <cstdint>

struct WindowRecord;

constexpr int16_t kMenuTrackingDelegate = 14;

enum : int16_t { kMenuTrackingBegins = 1, kMenuTrackingEnds = 2 };

// What a report holds: with a menu id the entry under the mouse (item); with menu id 0 the
// upper 16 bits of item give the phase (kMenuTrackingBegins, kMenuTrackingEnds).
struct MenuTrackingInfo {
  int16_t menuId = 0;
  int32_t item = 0;
};
using MenuTrackingProc = void (*)(const MenuTrackingInfo* info);

// Installs (proc) or removes (null) the window's procedure of that kind. Only kind 14 is
// served; other kinds are ignored.
void ZMKXApplicationDelegate(WindowRecord* window, int16_t kind, MenuTrackingProc proc);
// The procedure of kind 14, null when none.
MenuTrackingProc GetMenuTrackingDelegate();
// Reports to the installed procedure (nothing when none): an entry under the mouse, or a phase.
void RaiseMenuTrackingItem(int16_t menuId, int16_t item);
void RaiseMenuTrackingPhase(int16_t phase);
