#pragma once
// The CAM palette (window 13): its item handler, the Do-It command that turns the selected
// processes of the current group into operations, and the plug-in Do-It callback lists.
// The palette object itself is ui/dialogs/cam_pal.h; the record below stands in while none is
// open, and what the window framework and the tile lists answer goes through CAMPaletteHooks.
#include "platform/events.h"
#include "plugins/api/callbacks/callback_api.h"

#include <cstdint>
#include <string>

constexpr int16_t kCAMPaletteWindow = 13;

// The palette state this command reads and sets while no palette object is open; an open
// palette (ui/dialogs/cam_pal.h) answers its machine type itself.
struct CAMPaletteState {
  int32_t machineType = 0;  // 0 mill, 1 lathe
  int32_t solidMode = 0;    // 0..2 standard, 4 + n custom mode n
  int32_t customProcessCount = 0;
  bool open = true;
};
CAMPaletteState& GetCAMPalette();

struct CAMPaletteHooks {
  // Drawn-button tracking of window 13. Empty: released inside.
  bool (*trackDrawnButton)(int16_t item) = nullptr;
  // Whether the click was a double click. Empty: false.
  bool (*isDoubleClick)(const EventRecord* event) = nullptr;
  // Tile drag to the process list: the target row (below 1: none) and the insert flag.
  // Empty: no row.
  int16_t (*trackTileDrag)(int16_t tileIndex, const EventRecord* event, bool* insert) = nullptr;
  // The tile list's assignment of a kind (or custom process) to the target or the selected
  // processes. Empty: nothing assigned.
  void (*assignDroppedTile)(int16_t row, bool insert, bool multi, int16_t tile) = nullptr;
  // Item enabled state. Empty: enabled.
  bool (*itemEnabled)(int16_t item) = nullptr;
  // Whether the machine declares any utility capability. Empty: false.
  bool (*machineHasUtility)() = nullptr;
  // The elapsed-time item of window 121. Empty: not shown.
  void (*showElapsedTime)(const char* text) = nullptr;
  // Operation list sorting by machine flow, for a test to record the press. Empty: SortOps.
  void (*sortOpsByFlow)() = nullptr;
};
void SetCAMPaletteHooks(const CAMPaletteHooks& hooks);
const CAMPaletteHooks& GetCAMPaletteHooks();

using DoItCallback = void (*)(int32_t* firstSelectedOp);
// qv_SetDoItButtonCallBack is the plug-in interface's (plugins/api/callbacks/callback_api.h).
// qv_ClearDoItButtonCallBack is the plug-in interface's (plugins/api/api_app_clearers.h).
void RunDoItCallbacks(int32_t phase, int32_t* firstSelectedOp);
// Refreshes the Do-It buttons through UpdateCAMPaletteItems; 0.
int32_t qv_CheckAllowDoit();
// An operation-modifier dialog is open: the plug-in that registered the named callback
// "cbTptMgr" (called with 1 and a 32-bit value cleared beforehand) left 1 in the value. No such
// callback: false.
bool qv_IsOpModifierDlogOpen();
// While item 4 of the actions palette is on: item 1 of the palette is enabled when the current
// group can make operations, the simulator transfer mode is off and no operation-modifier dialog
// is open; item 2 needs in addition a selected operation. An item whose state changes is
// invalidated.
void UpdateCAMPaletteItems();
// After the palette switched its machine type with reset: the current process's events 27 are
// sent and it stops being current; every existing process that has a tool and status 1 is
// re-typed for the palette's machine (no operation kind yet), every other one is selected and
// deleted.
void ResetPaletteProcesses();
// Deselects the process tiles, re-types the processes with a tool and status 1 for the palette's
// machine and selects every other existing process (the first one the anchor).
void ResetProcessesForMachineType();

void HandleCAMPaletteItem(int16_t item, const EventRecord* event, bool fromHoleWizard);
// True when the run was attempted, false when a start check refused it.
bool CreateOpsForCurrentGroup(bool fromHoleWizard, bool async);
int16_t DropProcessKindTile(int16_t item, const EventRecord* event);
// A custom tile (item -100 - i) dropped on a process slot: its owner is asked to make the process
// there (event 2 with the slot), then the plug-ins hear event 24; a process of status 2 becomes
// current and has its dialog opened (events 7). With insert the following processes move down.
bool AssignCustomProcess(int16_t customItem, int16_t process, bool insert);
// The shell's CAMPaletteHooks::assignDroppedTile on process `row`: a custom tile (item -100 - k)
// through DropOnSelectedProcesses, a standard kind tile (item - 2) through DropTileOnProcesses
// (app/process_tiles.h); with multi on every selected process.
void AssignDroppedPaletteTile(int16_t row, bool insert, bool multi, int16_t tile);
void UpdateTapFeeds();
int16_t FindFreeProcessSlot();
int16_t FirstSelectedProcess();

// State of the last and the running Do-It.
int32_t GetDoItItem();
bool IsDoItBusy();
// The redo-all sync status (1 while a synchronous run goes on); 0.
int32_t qv_GetRedoAllOpSyncStatus(int32_t* status);
void SetLastDoItItem(int32_t item);
// "hh:mm:ss" of a tick count, trailing ':' cut (text 7 of string list 145 goes before it).
std::string ElapsedTimeText(uint32_t ticks);
// The elapsed-time title (text 7 of string list 145, then the time) in the display toolbar;
// nothing in silent mode or while the toolbar is closed.
void ShowElapsedTime(uint32_t ticks);
void SetDialogSuppression(bool on);
// Set while the process dialogs are not to open (a drop that makes many processes).
bool DialogsSuppressed();
