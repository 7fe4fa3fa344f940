#pragma once
// The mill contour process dialog: window 131 (dialog 123) with its tab bar (item 1) and five
// tabs, six on a machine with a rotary axis: 1 the main tab (window 132, dialog 121), 2 the mill
// feature tab (133, dialog 313), 3 the solids tab (134, dialog 122), 4 the tool tab (135), 5 the
// entry and exit tab (136) and 6 the axis tab (369). The tabs keep no values of their own: every
// item shows a field of the current process's record and every change is stored at once.
#include <cstdint>

#include "platform/quickdraw.h"

inline constexpr int16_t kContourDialogId = 123;
inline constexpr int16_t kContourMainTabDialog = 121;
inline constexpr int16_t kContourSolidsTabDialog = 122;
inline constexpr int16_t kContourTabTitles = 136;
inline constexpr int16_t kContourMainWindow = 132;
inline constexpr int16_t kContourFeatWindow = 133;
inline constexpr int16_t kContourSolidsWindow = 134;
inline constexpr int16_t kContourCamWindow = 135;
inline constexpr int16_t kContourEntryExitWindow = 136;
inline constexpr int16_t kContourAxisWindow = 369;
inline constexpr int16_t kContourDefaults = 1;  // the defaults section of contour processes
// The CAM palette's tile of the contour kind (window 13; the kinds' tiles are items 3 to 7).
inline constexpr int16_t kContourPaletteTile = 4;

// The window of tab 1 to 6; 0 for any other number.
int16_t ContourTabWindow(int16_t tab);

// What the dialog asks of the shell; unset members do nothing (no zoom, the CAM palette and the
// material window are not told, a window that cannot be opened is logged).
struct ContourDialogHooks {
  // The zoom from the CAM palette's item to window 131.
  void (*zoomFromPaletteItem)(int16_t item) = nullptr;
  void (*updateCAMPaletteItems)() = nullptr;
  void (*enableMaterialDBItems)(bool on) = nullptr;
  // The windows the tabs open from their items: the option palettes 90 and 94 and the entry
  // dialogs 61, 62 and 373 (told whether the entry was chosen anew).
  void (*openWindow)(int16_t window, bool changed) = nullptr;
  // The graphics window drawn again (the solids tab's marker check).
  void (*redrawGraphics)() = nullptr;
};
void SetContourDialogHooks(const ContourDialogHooks& hooks);
const ContourDialogHooks& GetContourDialogHooks();

// Builds the tabs into window 131, which the opener has opened from dialog 123, and shows the
// dialog zooming from the CAM palette's item.
void BuildContourDialog(int16_t paletteItem);
// The contour process's dialog as the mill process opener makes it (window 131 opened when it
// is not, titled by the process, then the tabs, zooming from the palette's contour tile).
void OpenContourProcessDialog(int16_t process, int16_t mode);

// Shows a tab's window (tab 1 with item 3 selected) and makes it the current tab.
void ShowContourTab(int16_t tab);
// reshow: the current tab again; otherwise a click on the tab bar: when another tab became
// current, the material window (23) is closed and the new tab shown.
void TrackContourTabClick(Point where, bool reshow);
// The tab group's dispatch for process kind 1.
void InstallContourTabDispatch();
// The contour tab last shown (1 when none was).
int16_t CurrentContourTab();
