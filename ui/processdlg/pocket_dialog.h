#pragma once
// The pocket process dialog's tab set: window 131 (dialog 124) with its tab strip (item 1) and
// one tab window per tab, tab 1 the main page (window 132, dialog 125), 3 the solids page (134,
// dialog 126), 2, 4, 5 and 6 the pages the process dialogs share (133, 135, 136, 369) and 7 the
// axis tab (371), present only on machines with a rotary axis.
//
// The current tab is the tab strip's selection. Each tab's page object is made by the maker of
// its tab number; tab 7's is the axis tab. A tab without a maker gets no window (nothing to show
// or hide), so the dialog opens with the pages that exist.
#include <cstdint>

#include "platform/quickdraw.h"

inline constexpr int16_t kPocketDialogId = 124;
inline constexpr int16_t kPocketMainPageDialog = 125;
inline constexpr int16_t kPocketSolidsPageDialog = 126;
inline constexpr int16_t kPocketTabTitles = 137;  // 'STR#' of the tab strip's titles
inline constexpr int16_t kPocketTabStrip = 1;     // item of window 131
inline constexpr int16_t kPocketMainPage = 132;
inline constexpr int16_t kPocketSolidsPage = 134;

// The window of a tab number (1 to 7); 0 for any other number.
int16_t PocketTabWindow(int16_t tab);
// 7 on machines with a rotary axis, else 6.
int16_t PocketTabCount();

// What a tab's page does for the tab set: make its object in the window (false: no page),
// the edit item that gets the text cursor when the tab is shown (0: none), and a page's own
// preparation before it shows (tab 5) or refresh (tab 6).
struct PocketTabPage {
  bool (*make)(int16_t window) = nullptr;
  int16_t (*cursorItem)(int16_t window) = nullptr;
  void (*prepare)(int16_t window) = nullptr;
};
// The page of a tab (1 to 6; 7 is the axis tab's own). An empty record removes it. Tab 1 starts
// as the main page (`PockMainTab`), 2 as the mill feature tab (`CMillFeatTab`) and 3 as the
// solids page (`PockSolidTab`); ResetPocketTabPages goes back to that.
void SetPocketTabPage(int16_t tab, const PocketTabPage& page);
void ResetPocketTabPages();
const PocketTabPage& GetPocketTabPage(int16_t tab);

// What the tab set calls outside the dialog toolkit; unset members do nothing.
struct PocketDialogHooks {
  void (*updateCAMPaletteItems)() = nullptr;  // the CAM palette's items, while its actions item is on
  void (*updateProcDlogItems)() = nullptr;
  void (*enableMaterialDBItems)(bool on) = nullptr;
  // The windows the pages open from their items: the entry windows 61 (user plunge, told whether
  // the entry was chosen anew), 62 (ramp), 63 (helix) and 203 (periphery ramp), and the pocket
  // walls window 89. Only called for a window that is not open (an open one comes to the front).
  void (*openPageWindow)(int16_t window, bool entryChanged) = nullptr;
  // The entry and exit page (window 369): its allowance defaults stored before an allowance mode
  // is picked, the mode it selects (1, 2 or 9), and its mirror items of the allowances (3, 5, 7,
  // 61, 63, 65).
  void (*storeEntryExitAllowances)() = nullptr;
  void (*selectEntryExitMode)(int16_t mode) = nullptr;
  void (*mirrorEntryExitValue)(int16_t item, double value) = nullptr;
  // The mill feature page (window 133, only called while it has a page object): the main page
  // has been made; the Z-level link radio as the pocket pages show it.
  void (*featurePageMainMade)() = nullptr;
  void (*featurePageZGroupRadio)(bool on) = nullptr;
};
void SetPocketDialogHooks(const PocketDialogHooks& hooks);
const PocketDialogHooks& GetPocketDialogHooks();

// The number of the tab being built while OpenPocketProcessTabs makes the pages (-1 outside it).
int16_t PocketTabBeingBuilt();

// Builds the tab set into window 131, which the caller has opened from dialog 124: the tab strip
// with PocketTabCount tabs, the pages from the last tab to the first, tab 3 enabled, window 131
// shown with the material window's database items and the process dialog's items brought up to
// date. `process` and `mode` are those the process dialog was opened with. False when window 131
// is not open (nothing is built).
bool OpenPocketProcessTabs(int16_t process, int16_t mode);
// The pocket process's dialog as the process dialogs' opener makes it: window 131 from dialog
// 124 when it is not open yet, its title naming the process, then the tab set.
void OpenPocketProcessDialog(int16_t process, int16_t mode);

// Shows a tab's window with its text cursor and makes it the current tab; `changed` tells that
// the tab was chosen anew. A tab outside 1 to 7 shows nothing.
void ShowPocketTab(int16_t tab, bool changed);
// showCurrent: shows the current tab again. Otherwise a click (global point) on the tab strip:
// when another tab was chosen, the material window (23) is closed and the chosen tab shown.
void TrackPocketTabs(Point click, bool showCurrent);
// Shows one tab window, its `item` selected (0: none). Leaving the shared height and depth-step
// fields of the other pocket page ends their editing first (the typed value is committed). With
// clip, the redraw leaves out the rectangle of `clipItem`.
void ShowTabWindow(int16_t window, bool clip, int16_t item, int16_t clipItem);
// The titles naming the current operation CS on the main page (25, 28, 192) and, when open, the
// solids page (30, 62, 9), and the axis titles of the main page's radios 66-69 and 71-74.
void RefreshPocketCSTitles();

// The tab group's dispatch for pocket processes (process type 2).
void InstallPocketTabDispatch();
