#pragma once
// Small services over the window table: window numbers of window pointers, rectangles in local
// and global coordinates, collapsing a palette to its title bar, placing and aligning windows,
// a nested clip stack, the picture ids of palette items, a picture that fills an item from the
// top as a progress bar, and closing the operation windows.
//
// What other subsystems answer (the viewport manager, the dialogs' radio groups and item
// pictures, the view bar, the process dialog, the spreadsheet, the dialog modules) goes through
// WindowHelperHooks; an empty hook gives the neutral answer noted beside it.
#include "app/offscreen_ports.h"
#include "app/window_table.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <cstdint>

struct WindowHelperHooks {
  bool (*viewportManagerActive)() = nullptr;  // empty: inactive
  // A window owned by a dialog object: its item-picture slot. Empty: no picture (-1).
  int16_t (*dialogItemPictID)(int16_t window, int16_t item, int16_t variant) = nullptr;
  bool (*alternateIconSet)() = nullptr;       // the shell's alternate icons of window 11
  bool (*window45State)() = nullptr;          // window 45's state flag
  // The chosen item of radio group g of a dialog (windows 69, 70, 82). Empty: 0.
  int32_t (*radioGroupChoice)(int16_t window, int16_t group) = nullptr;
  int32_t (*engravingFontKind)() = nullptr;   // the engraving defaults' font kind; empty: 0
  bool (*engravingFlag)() = nullptr;
  bool (*solidsFlag)() = nullptr;
  int16_t (*toolbarPictID)(int16_t item, int16_t variant) = nullptr;  // window 121; empty: -1
  // Windows 12 and 178 collapse with the view bar. Empty: nothing.
  void (*viewBarCollapse)(int16_t window) = nullptr;
  void (*hideAttachedWindows)(int16_t window) = nullptr;
  bool (*hideAuxiliaryWindows)() = nullptr;   // the program's option; empty: off
  // Hides a window's auxiliary window, or re-places and shows it.
  void (*showAuxiliaryWindow)(int16_t window, bool show) = nullptr;
  void (*restoreProcessTab)() = nullptr;      // window 131: the current process kind's tab
  int16_t (*spreadsheetHeaderHeight)() = nullptr;  // empty: 0
  int32_t (*viewBarMode)() = nullptr;         // empty: 0
  // The dialog modules (0 lathe contour, 1 operation, 2 lathe rough plunge, 3 utility markers).
  bool (*callDlogModule)(int32_t module, int32_t action, int32_t a, int32_t b) = nullptr;
};
void SetWindowHelperHooks(const WindowHelperHooks& hooks);
const WindowHelperHooks& GetWindowHelperHooks();

// The operation and the process whose dialogs are open, -1 when none.
extern int32_t gLastOpenedOp;
extern int32_t gLastOpenedProcess;

// The rectangle of a toolkit item in its window's local coordinates: the window table's item
// hook, else the rectangle of its toolkit record, else the dialog manager's. False when none.
bool TKGetItemRect(int16_t window, int16_t item, Rect* r);

int16_t GetWindowNumber(WindowPtr window);  // 0..373, or 374
int16_t GeoWindowNumber();                   // 9 when the geometry window exists, else 374
Rect GetWindowFullRect(int16_t window, bool global);
Rect GetWindowGlobalRect(int16_t window);
Rect GetItemGlobalRect(int16_t window, int16_t item);
Point GetWindowGlobalOrigin(int16_t window);
// A point of the window's content in global coordinates, converted in the window's port (the
// current port is kept).
Point WindowLocalToGlobal(WindowPtr window, Point local);
void RectLocalToGlobal(Rect* r);
Rect LocalRectToGlobal(const Rect& r);
void RgnToWindowLocal(int16_t window, RgnHandle rgn);
bool RgnShowsInWindow(int16_t window, RgnHandle rgn);

bool IsWindowCollapsed(int16_t window);  // true for a window that is not open
void SetWindowCollapsed(int16_t window, bool collapsed);
constexpr int16_t kNoWidth = -1;
void ToggleCollapseWindow(int16_t window, int16_t width = kNoWidth);
void UncollapseWindow(int16_t window);
// The collapse table back to its start (no window collapsed).
void ResetCollapseTable();

void AlignWindowTo(int16_t anchor, int16_t window, bool title);
void PlaceNewWindow(int16_t window);
void CenterRectInWindow(Rect* r, int16_t window);
void SizeWindowToItem(int16_t window, int16_t item, int16_t margin);
void SetWindowStateRect(int16_t window, const Rect& r, int16_t which);
void ZoomRects(const Rect* source, const Rect* target);
void InvalWindow(int16_t window);
void RepaintDialog(int16_t window);
void EraseItemRect(int16_t window, int16_t item);

// Push: the current clip is saved and the clip becomes its intersection with r. Pop: the clip
// saved last comes back. A pop with nothing pushed is logged and leaves the clip as it is.
void SetClipNested(bool push, const Rect* r);
int32_t ClipStackDepth();

int16_t FindFrontWorkWindow();
int16_t FindFrontKeyWindow();

int16_t GetPaletteItemPictID(int16_t window, int16_t item, int16_t variant);
void DrawPictureInItem(int16_t window, int16_t item, int16_t pictId);
// Shows the top fraction x (taken within 0 to 1) of the picture last drawn into an item.
void RevealItemPicture(int16_t window, int16_t item, double fraction);
// The cached item picture's port (null when none) and the rows already shown.
CGrafPtr ItemPicturePort();
int16_t ItemPictureRevealed();
void DisposeItemPicture();

void OpenWindowOffscreen(int16_t window, OffscreenPortRec* rec);
constexpr int16_t kCoordIconsFont = 128;
void LoadCoordIconsFont(GrafPtr port);
void CloseOperationWindows();

bool EqualPoints(Point a, Point b);
bool IsRectNonEmpty(const Rect& r);
bool IsWGListOpen();
bool IsWindow58Open();
// InQuietPartOpen and SetQuietPartOpen: services/run_state.h.
bool IsHiddenStart();
void SetHiddenStart(bool on);
