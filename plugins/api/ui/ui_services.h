#pragma once
// The plug-ins' place in the window system and the user interface: the window slots kept for
// their windows, a shared map of window handles, the progress object a plug-in runs, and the
// balloon-help switch.
#include <cstdint>

#include "platform/windows.h"

constexpr int16_t kFirstManagedSlot = 234;
constexpr int16_t kLastManagedSlot = 333;
constexpr int16_t kManagedWindowIdBase = 866;
// Texts a plug-in hands to alerts, the progress title and the toolbar message are cut here.
constexpr size_t kPluginUiTextLimit = 254;

// What the window frame does with a plug-in's window, reached through these; an unset member
// does the least. Without a wrapper the plug-in's window is a window of the program's toolbox
// already and takes the slot as it is.
struct ManagedWindowHooks {
  // Wraps the native window as a toolbox window with that id; null when it cannot be wrapped.
  WindowPtr (*wrap)(void* nativeWindow, intptr_t option, int16_t windowId) = nullptr;
  // The toolbox closes the window when its close button is pressed (on) or leaves it to the
  // plug-in.
  void (*setCloseHandling)(WindowPtr window, bool on) = nullptr;
  // The window registry: the window leaves it; a minimised or collapsed window is restored; a
  // collapsed one is expanded.
  void (*removeFromRegistry)(int16_t slot) = nullptr;
  void (*restore)(int16_t slot) = nullptr;
  void (*expand)(int16_t slot) = nullptr;
  // The toolbox library's balloons on or off.
  void (*enableBalloons)(bool on) = nullptr;
  // Refreshes of the selection-dependent palette buttons, the process list view, the palette
  // states and the process dialog items (qv_UpdateUISel), and of the sync chart.
  void (*updateSelectionUI)() = nullptr;
  void (*updateSyncChart)() = nullptr;
};
void SetManagedWindowHooks(const ManagedWindowHooks& hooks);
const ManagedWindowHooks& GetManagedWindowHooks();

// The balloon-help flag the plug-ins set.
bool IsPluginBalloonHelpOn();
// Whether a plug-in's progress object is open, its fraction and title (tests, the display).
bool IsPluginProgressOpen();
double PluginProgressFraction();
const char* PluginProgressTitle();
// Back to the start of a run: no progress, no handle map (made again on first use), no
// managed windows, balloons off (tests).
void ResetPluginUiServices();
