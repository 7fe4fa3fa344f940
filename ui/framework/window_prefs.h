#pragma once
// The window preferences ("Window Prefs"): the toolbox's own window behaviours as numbered user
// metrics (platform/port_services.h), edited in the native dialog 114 over which the toolbox
// dialog 151 opens as window 95. Every change is applied at once.
#include "platform/oswin/oswin.h"

#include <cstdint>

struct WindowMetricsRec {
  int32_t enableCaption;       // metric 10, check 1021
  int32_t startMaximised;      // metric 11, check 1020
  int32_t transparentDialogs;  // metric 0, check 1022
  int32_t snapPositioning;     // metric 1, check 1024
  int32_t dialogsRollUp;       // metric 2, check 1025
  int32_t dialogsFollowApp;    // metric 3, check 1026
  int32_t transparency;        // metric 4, edit 1027 (0 to 100)
};
static_assert(sizeof(WindowMetricsRec) == 28);

constexpr int16_t kMonitorPrefWindowNumber = 95;
constexpr int32_t kWindowPrefsDialogTemplate = 114;
constexpr int32_t kTransparencyAvailableMetric = 6;
constexpr UINT_PTR kWindowPrefsTimer = 122;

void ReadWindowMetrics(WindowMetricsRec* record);
// Writes the settings in the order metric 11, 10, 0, 1, 2, 3, 4 from position `from` (0 to 6)
// to the end; another `from` writes nothing. The toolbox keeps no per-window state to reset, so
// the reset flag of metric 4 writes it as Apply does.
void ApplyWindowMetrics(const WindowMetricsRec* record, int32_t from, bool reset);
// The native dialog, owned by the main window, made ready to be hosted by the next toolbox
// window (window 95's dialog 151); null when it cannot be made.
HWND CreateWindowPrefsDialog();
INT_PTR WindowPrefsDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The items of dialog 151 in window 95 over the native dialog: only when that window does not
// host the native dialog (here it always does, so there is nothing to set up).
void SetUpMonitorPrefItems();
// Whether the geometry window is in control mode (the machine simulation drives it); none: never.
void SetGeomWinControlModeQuery(bool (*query)());
