#pragma once
// The automatic-trace mode: the user's work is recorded into journals and replayed as scripts,
// with window layouts made reproducible (app/auto_trace_windows.h). The mode is switched on by
// the file "AutoTrace.opt" in the program folder, read once per run; a script run forces it on.
// A file whose first character is not "1" asks for the main window's stored placement first:
// recordings are made in a main window of the fixed size 800 by 600 (ShowMode 3), and anything
// else is told in a Continue alert; only Continue keeps the mode on.
#include <cstdint>

#include "document/prefs/window_state_prefs.h"

// The main window's stored placement, as the display preferences write it (the window state of
// document/prefs/window_state_prefs.h). Each field is overwritten only when its value is stored.
using MainWindowPlacement = WindowStateRecord;
constexpr const char* kMainWindowSettingsKey = "Software\\Marsk\\Korvanex_6_0";
inline void ReadMainWindowPlacement(MainWindowPlacement* placement) {
  LoadWindowStatePrefs(placement);
}

// The resolution alert's text: 'STR#' 541 item 1 of the language file.
constexpr int16_t kAutoTraceStrList = 541;
constexpr int16_t kResolutionAlertItem = 1;

// A warning box with Cancel, Try Again and Continue; true for Continue. Headless (no one to
// answer) the box answers Cancel.
bool ContinueAlert(const char* text1, const char* text2 = nullptr, const char* text3 = nullptr);

// The mode: on exactly when "AutoTrace.opt" opens; a first character other than "1" (an empty
// file counts as "0") adds the placement check. Read on the first call only.
bool ReadAutoTraceOptions();
// Marks the file as read and turns the mode on for the rest of the run (a script run).
void SetAutoTraceOn();
void ResetAutoTraceOptionsForTest();  // the next ReadAutoTraceOptions reads the file again

// Set while a script runs in the mode (1), 2 during playback; read and cleared by the journal's
// start. The journal keeps the value (its trace mode): these are the mode's names for it.
int32_t GetAutoTracePlayback();
void SetAutoTracePlayback(int32_t value);

// Before a recording or a script in the mode: every open window back at its template, the user
// defaults reset when asked, then the display-options toolbar (window 121) shows its stored
// defaults; the status of that last step. Outside the mode nothing happens and the answer is 0.
int16_t PrepareAutoTraceRecording(bool resetUserDefaults);

// What the mode asks of subsystems not built yet (the defaults store's user-defaults reset and
// its filling of an open dialog from its defaults). Unset: nothing is reset, nothing is filled,
// the status is 0.
struct AutoTraceHooks {
  void (*resetUserDefaults)() = nullptr;
  int16_t (*showDlogDefaults)(int16_t window) = nullptr;
};
void SetAutoTraceHooks(const AutoTraceHooks& hooks);
const AutoTraceHooks& GetAutoTraceHooks();

// Start-up wiring of the mode and of the dialogs' custom tab order: the tab-order table is
// cleared at start-up ("ClearTabOrders") and a window's order goes when the window closes.
void WireAutoTrace();
