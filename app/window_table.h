#pragma once
// The shell's side of the window table (the table itself is the toolkit's,
// toolkit/table/window_table.h): closing windows by number with their tear-down, the front
// window, window bounds and the placement records.
#include "platform/types.h"
#include "platform/windows.h"
#include "toolkit/draw/tk_event_hook.h"
#include "toolkit/table/window_table.h"

#include <cstdint>

// The load-time objects of app/window_table.cpp (the dialog toolkit's draw and find hooks of
// kinds 5 and 6, the balloon-help request hook of kind 8, the placement records' first state)
// are built only in a program that links that file, and a linker takes a file from a library
// only for a name it needs: nothing else of the file is named by the program's entry, so the
// entry calls this (it does nothing) to bring them in. Without it the program's dialogs drew no
// toolkit item and found none under a click.
void LinkLoadTimeObjects();

// ---- Closing windows by number ------------------------------------------------------------
//
// The close runs the shell's own part (which windows close with which, which palette buttons
// are released, the flags it clears) and reaches the dialog toolkit, the palettes and later
// subsystems through these hooks. An unset hook does the least: no item is on, no object
// refuses, nothing is redrawn or told.
struct WindowTableHooks {
  void (*closeUtilDialog)() = nullptr;                         // the machine-model module's "CloseUtilDlog"
  bool (*itemOn)(int16_t window, int16_t item) = nullptr;      // TKGetItemValue != 0
  void (*toggleItem)(int16_t window, int16_t item, bool textPicture) = nullptr;
  void (*toggleActionsItem)(int16_t item) = nullptr;           // ToggleActionsItem
  bool (*mayClose)(void* object, int16_t window) = nullptr;    // the dialog object's veto; unset: may
  void (*deleteObject)(void* object, int16_t window) = nullptr;
  void (*closeDialog)(int16_t window) = nullptr;               // TKCloseDialog; unset: dispose, clear slot
  void (*beforeTearDown)(int16_t window) = nullptr;            // hole wizard, tab-order record
  void (*tearDown)(int16_t window) = nullptr;                  // button pictures, defaults, the
                                                               // window's records of other subsystems
  bool (*moduleClosesWindow)(int16_t window) = nullptr;        // external dialog modules (234 to 333)
  void (*hostWindowGone)(int16_t window) = nullptr;            // tool-dialog plug-in host
  void (*closeProtocolFile)() = nullptr;                       // communication protocols
  void (*frameTileListPalette)() = nullptr;                    // redraw the highlight frame
  bool (*currentIsLatheContour)() = nullptr;                   // a part is open, its current
                                                               // process a lathe contour
  void (*latheContourModule)(int32_t action) = nullptr;        // the lathe-contour dialog module
  void (*toolHostMessage)(int32_t message) = nullptr;          // tool-dialog plug-in host, no arguments
  void (*latheRoughPlungeModule)(int32_t action) = nullptr;    // the lathe rough plunge dialog module
  // Frees the offscreen picture of a picture item; false when the item is not of kind 25.
  bool (*disposeItemPicture)(int16_t window, int16_t item) = nullptr;
  void (*finishPreSelection)() = nullptr;                      // the pending pre-selection countdown
  int32_t (*currentLatheKind)() = nullptr;                     // 1 rough, 2 thread, 3 drill; else none
  int32_t (*currentMillKind)() = nullptr;                      // 0 drill ... 4 surface; else none
  void (*closeWorkWindowsExtra)(bool preferences) = nullptr;   // events 27/30, hole wizards, preferences page

  // After a close and after the posting dialog closed.
  bool (*customMaterialInstalled)() = nullptr;                 // the custom database's callback 4
  void (*refreshMaterialDisplay)() = nullptr;
  void (*highlightWindow)(int16_t window) = nullptr;           // brings the dialog's highlight up
  void (*updateDeleteButton)() = nullptr;                      // window 8's delete button
  // Tear-down steps that reach the palettes and dialogs.
  void (*redrawCadPalette)(int32_t toolKind) = nullptr;        // in the colours of that tool kind
  void (*refreshCadPalette)() = nullptr;                       // item enabling, then the window
  void (*clickItem)(int16_t window, int16_t item) = nullptr;   // the dialog object's click, no event
  bool (*processOptionItemsAreText)() = nullptr;               // window 89's two option buttons
  void (*invalidateItem)(int16_t window, int16_t item) = nullptr;
  // Window framework: a collapsed window's full content rectangle (local coordinates), a
  // rolled-up window's unrolled height, and the window layout's collapsed flag.
  bool (*collapsedFullRect)(int16_t window, Rect* local) = nullptr;
  bool (*unrolledHeight)(int16_t window, int16_t* height) = nullptr;
  bool (*layoutCollapsed)(int16_t window) = nullptr;
  // List windows: the list of an item takes a new size; the window redraws its rows; the solid
  // list windows lay out again.
  void (*resizeItemList)(int16_t window, int16_t item, int16_t width, int16_t height) = nullptr;
  void (*redrawListWindow)(int16_t window) = nullptr;
  void (*layoutSolidList)(int16_t window, int32_t layout) = nullptr;
  // The rectangle of a toolkit item in its window's local coordinates; unset: the dialog
  // manager's rectangle of that item.
  bool (*itemRect)(int16_t window, int16_t item, Rect* r) = nullptr;
  // The tick clock IsClickHeld waits on; unset: TickCount.
  uint32_t (*tickCount)() = nullptr;
  // Opens a dialog resource into a window number and sets it up; true when it opened.
  bool (*openDialogWindow)(int16_t dlogId, int16_t window) = nullptr;
};
void SetWindowTableHooks(const WindowTableHooks& hooks);
const WindowTableHooks& GetWindowTableHooks();
// The process dialogs' material items shown again, when a custom material database is installed.
void RefreshMaterialDisplay();

// Shell state the tear-down steps read or clear.
extern int32_t gCurrentFrontWindow;   // front-most visible non-palette window, or kNoWindow
extern int32_t gPaletteToolKind;      // CAD palette tool kind; 12 is the default
extern int32_t gPaletteToolState;     // CAD palette tool state; 40 is the default
extern uint8_t gSpreadsheetActive;
extern int32_t gLatheThreadDlgFlag;

// Windows that never count as the front window: main window, palettes, geometry window, toolbars.
bool IsFrontWindowExempt(int16_t windowNumber);
// Recomputes gCurrentFrontWindow from the window list and returns it.
int32_t RecomputeFrontWindow();

// Closes the window of a number with its tear-down. An empty slot returns at once (after the
// module's close entry for 208); a dialog object may refuse. Re-entrant: tear-down steps close
// other windows through it. Window 9 is only hidden; 234 to 333 are hidden and keep their slot.
void CloseWindowByNumber(int16_t windowNumber);
// Releases item i of window w: when it is on, flips it off.
void ReleaseWindowItem(int16_t window, int16_t item, bool textPicture = false);
// Closes the part-dependent windows and palettes; with the flag also the preference windows.
void CloseWorkWindows(bool preferences);
// The window framework's part-dependent flag of a window number (closed by CloseWorkWindows).
void SetWindowPartDependent(int16_t windowNumber, bool on);
bool IsWindowPartDependent(int16_t windowNumber);

// ---- Bounds, resizing, clicks and entry points of the managed layer ------------------------
//
// Store the window's current global content rectangle (the full one of a collapsed window, the
// unrolled height of a rolled-up one) as the bounds of its 'DLOG' / 'WIND' resource in the
// window's own resource file (native mode: as its default rectangle). Nothing is written when
// the slot is empty, has no resource file, or the resource is missing or damaged.
void SaveDialogBounds(int16_t dlogId, int16_t windowNumber);
void SaveWindowBounds(int16_t windId, int16_t windowNumber);
// The window's current global bounds become the user-state rectangle of its zoom state.
void SetWindowUserState(int16_t windowNumber);
// Resize hook of the list windows (7, 86, 87, 115, 127): windowRect is the window's new
// rectangle. Ignored when flag is non-zero, a pointer is null, the window is a subclassed
// native window or the rectangle has neither width nor height. Always 0.
int32_t ListWindowGrowHook(int32_t flag, const Rect* windowRect, const int16_t* windowNumber);
// True while the button stays down: at once when the mouse is in the item's lower-left zone
// (below three quarters of its height, left of a quarter of its width), else once more than 10
// ticks pass with the button down; false when it is released first. item < 0: only the wait.
bool IsClickHeld(int16_t windowNumber, int16_t item);
// The posting dialog has closed: its button (actions item 7) is released and the front window,
// the palette frame, the material display and the mill process highlight follow.
void PostDialogClosed();
// Toggles the communication window (43, from DLOG 24).
void ShowCommunication();

// ---- Set up before the process entry -----------------------------------------------------
// The window framework's placement record of each window number 0 to 373, and the table-wide
// laid-out flag. Every record starts with its first flag set, its second clear, position (0, 0),
// an empty rectangle, size 0 and not placed.
struct WindowPlacementRec {
  bool flag1;
  bool flag2;
  Point position;
  Rect rect;
  int32_t size;
  bool placed;
};
extern WindowPlacementRec gWindowPlacements[kNoWindow];
extern bool gWindowsLaidOut;
void ResetWindowPlacements();

// The dialog toolkit's hook for kinds 5 (item drawing) and 6 (item finding) is the toolkit's
// TKEventHook, installed before the process entry by its global CDlogTKInit.
