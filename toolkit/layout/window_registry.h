#pragma once
// Window layout across windows: parking windows as captions in rows along the bottom of the
// screen and restoring them, the cascade of Arrange, the zoom box, and the Window menu (arrange,
// park or restore all, close all). Collapsing one window to its caption belongs to the shell
// (ToolkitHooks::toggleCollapseWindow); parking builds on it.
//
// Positions are global (the toolbox screen is the desk: its screen coordinates are global ones).
// A parked window's position is its content origin; the rows are laid out on the line just above
// the work area's bottom, with the caption above that line.
#include "platform/menus.h"
#include "platform/quickdraw.h"

#include <cstdint>

#pragma pack(push, 1)
struct ParkRec {
  uint8_t autoPlaced;  // 1: the layout places it; 0 after the user dragged it while parked
  uint8_t parked;
  int16_t parkV;       // parked position (content origin), vertical then horizontal
  int16_t parkH;
  int16_t savedTop, savedLeft, savedBottom, savedRight;  // full content rectangle before parking
  int16_t sizeTop, sizeLeft, sizeBottom, sizeRight;      // (0, 0, caption height, caption width)
  uint8_t placed;      // the last layout gave it a position
};
#pragma pack(pop)
static_assert(sizeof(ParkRec) == 23);

constexpr int16_t kParkTableSize = 374;          // window numbers 0 to 373
constexpr int16_t kWindowSubmenuId = 210;        // the Window submenu hung at the end of menu 13
constexpr int16_t kWindowMenuStrings = 5;        // 'STR#' of the park item's two captions
constexpr int16_t kRestoreAllString = 52;        // while everything is parked
constexpr int16_t kParkAllString = 53;

// Start-up: every record auto-placed, not parked, no position, not placed; park-all off.
void InitParkTable();
// The cascade starts at (72, 56).
void SetCascadeOrigin();
const ParkRec* GetParkRec(int16_t window);  // null outside 0..373

// mode 0 toggles, 1 (and 3) restores, 2 parks. Only for open windows.
void ParkOrRestoreWindow(int16_t window, int16_t mode);
void ParkWindow(int16_t window, bool keepPlace);
void UnparkWindow(int16_t window);
void UnparkIfParked(int16_t window);
bool IsWindowParked(int16_t window);
// Open, shown and with a caption to park as.
bool CanParkWindow(int16_t window);
// After a drag: a parked window keeps the place the user gave it.
void NoteParkedWindowMoved(int16_t window);
void MarkParkAutoPlaced(int16_t window);
void PlaceParkedWindow(int16_t window, bool keepPlace);
// Every parked window auto-placed again and moved to its place in the rows.
void RelayoutParkedWindows();
// Called after the parked windows were laid out again (the resource editor's tool button is
// placed again then). Null: nothing.
void SetParkedWindowsMovedHook(void (*hook)());
// After the screen changed: the rows laid out again for the new work area, user-placed windows
// pulled onto the desktop.
void RefreshParkedWindows();

void ToggleParkAll();
bool IsParkAllOn();

void ArrangeWindows();
void CascadeWindow(int16_t window);
bool IsFixedWindow(int16_t window);
int16_t CascadeCount();  // windows cascaded since the last Arrange

// Every open window through the close a close command uses.
void CloseAllWindows();
// The Window submenu: 1 Arrange, 4 park or restore all, 5 close all.
void DoWindowMenu(int16_t item);
void UpdateWindowMenu(MenuHandle menu);

// A click in a window's zoom box (part code inZoomIn or inZoomOut). Always 0.
int32_t HandleZoomBox(int16_t window, Point where, int16_t part);

// The main screen less the menu bar, the toolbar (121), the actions palette (2, at the right)
// and window 4 (at the left) when open.
Rect GetParkWorkArea();
// A window's full content rectangle (its size before a collapse) in global coordinates; the
// empty rectangle when the window is not open.
Rect GetWindowFullGlobalRect(int16_t window);
// A position (top-left) of a width x height box pulled onto the desktop when it lies off it.
Point ClampToDesktop(Point position, int16_t width, int16_t height);
bool IsWindowShown(int16_t window);
