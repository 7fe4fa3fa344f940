#pragma once
// The window table: one record per window number (0 to 374; 374 means "no window"), and the
// storage block the window records of those numbers are created in. The dialog toolkit fills
// the records as it opens windows; start-up clears them and gives each its item-record handle.
#include "platform/types.h"
#include "platform/windows.h"

#include <cstdint>

constexpr int16_t kWindowCount = 375;
constexpr int16_t kNoWindow = 374;
constexpr Size kWindowRecordStorageSize = Size(kWindowCount) * Size(kWindowStorageSize);  // 103,500
static_assert(kWindowRecordStorageSize == 103500);

struct WindowSlotRec {
  WindowPtr window;     // the open window of this number, or null
  Handle itemRecords;   // the dialog item records (empty, non-purgeable handle once allocated)
  void* object;         // the window's object of the dialog toolkit
  void* userObject;     // a second object the window's owner attaches
  int16_t resFile;      // resource file the window came from, -1 for none
  int16_t dialogId;     // its dialog resource id, -1 for none
  int32_t tag;
};

extern WindowSlotRec gWindowTable[kWindowCount];

// The block of kWindowCount x 276 bytes (null until InitMemory); slot n lies at n x 276.
extern Ptr gWindowRecordStorage;
void* WindowStorageOf(int16_t windowNumber);  // null out of range or before InitMemory

// Clears every record: no window, no handle, no objects, files and ids -1, tag 0. Handles held
// are not disposed (the caller frees what it allocated first).
void ClearWindowTable();
// The window of a number, null when out of range or not open.
WindowPtr GetWindowOfNumber(int16_t windowNumber);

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
  void (*afterClose)(int16_t window) = nullptr;                // material display, delete button,
                                                               // process tab highlight, module messages
  int32_t (*currentLatheKind)() = nullptr;                     // 1 rough, 2 thread, 3 drill; else none
  int32_t (*currentMillKind)() = nullptr;                      // 0 drill ... 4 surface; else none
  void (*closeWorkWindowsExtra)(bool preferences) = nullptr;   // events 27/30, hole wizards, preferences page
};
void SetWindowTableHooks(const WindowTableHooks& hooks);
const WindowTableHooks& GetWindowTableHooks();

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

// The dialog toolkit's hook for kinds 5 (item drawing) and 6 (item finding), installed before
// the process entry with the toolkit's init object as its context. Until the toolkit draws and
// finds its items it answers 0.
int32_t DlogTKEventHook(int32_t kind, EventRecord* event);
struct CDlogTKInit {
  CDlogTKInit();
};
extern CDlogTKInit gDlogTKInit;
