#pragma once
// The actions palette object (window 2, dialog 14000): sixteen picture on/off switches, each
// showing whether the palette or window it stands for is up. A click is handed to the shell's
// toggle (ActionsPalHooks::toggleItem); a control-click opens the context menu, which for item 6
// (the simulation button) chooses the simulation mode.
//
// The same file keeps the process-wide simulation state: the preferred mode, the mode that runs,
// the hot item of the open context menu and the machine-simulation module's plug-in index.
//
// Modes: 0 cut-part rendering (the program's own playback), 1 operation simulation, 2 tool
// simulation, 3 rapid cut, 4 machine simulation; 1 to 4 run in the machine-simulation module.
#include "platform/events.h"
#include "platform/menus.h"
#include "toolkit/dlog/cdlog.h"

#include <cstdint>
#include <string>

constexpr int16_t kActionsPalWindow = 2;
constexpr int16_t kActionsPalDialog = 14000;
constexpr int16_t kActionsPalItems = 16;
constexpr int16_t kSimButtonItem = 6;
constexpr int16_t kSimModeMenu = 322;

// What the shell, the part and the simulation give the palette. Each empty hook answers as
// stated.
struct ActionsPalHooks {
  // The shell's toggle of an item (ToggleActionsItem). Empty: nothing.
  void (*toggleItem)(int16_t item) = nullptr;
  // The context menu entry point (window number, the click's global point, the item under
  // it). Empty: a control-click on the simulation button shows the simulation-mode pop-up at
  // the item, elsewhere nothing.
  void (*contextMenu)(int16_t window, Point where, int16_t item) = nullptr;
  bool (*partOpen)() = nullptr;           // empty: false
  bool (*digitizerUp)() = nullptr;        // item 1; empty: false
  bool (*postDialogUp)() = nullptr;       // item 7; empty: false
  bool (*stashShown)() = nullptr;         // item 13; empty: false
  // The stored preferred mode and the version of the stored preferences. Empty: mode 1,
  // the current version.
  int32_t (*storedSimMode)() = nullptr;
  int32_t (*storedPrefsVersion)() = nullptr;
  void (*clearRenderCurrent)() = nullptr;  // the current rendering dropped; empty: nothing
  // The machine: turret groups, highest work-piece id, flows and kind. Empty: the machine
  // definition's answers (turret groups, work pieces), one flow and kind 1.
  int32_t (*turretGroups)() = nullptr;
  int32_t (*workPieceMaxId)() = nullptr;
  int32_t (*flowCount)() = nullptr;
  int32_t (*machineKind)() = nullptr;
  // The machine-simulation module's start or stop with the sub-mode. Empty: nothing.
  void (*machineSimStart)(bool on, int32_t subMode) = nullptr;
  // The program's cut-part playback (window 17) started or stopped. Empty: nothing.
  void (*cutPartPlayback)(bool on) = nullptr;
  // The shell's render state refreshed (the viewports are invalidated here). Empty: nothing.
  void (*renderStateChanged)() = nullptr;
  // The preferences module told of a mode change (request 4103). Empty: nothing.
  void (*tellPrefs)(int32_t request) = nullptr;
  // Closes a window by its number with its tear-down (the shell's). Empty: the slot's window.
  void (*closeWindow)(int16_t window) = nullptr;
  // The shell's pending process and operation (events 27 and 30) told and cleared. Empty:
  // nothing is told.
  void (*sendPendingOpEvents)() = nullptr;
  // The shell's hit on an item that is on: the item stays on and what it stands for is shown
  // again, refreshed. Empty: nothing.
  void (*rehitItem)(int16_t item) = nullptr;
};
void SetActionsPalHooks(const ActionsPalHooks& hooks);
const ActionsPalHooks& GetActionsPalHooks();

class CActions : public CDlog {
 public:
  CActions();
  ~CActions() override;

  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  // ItemHit has served the item: the shell's handler of window 2 is not called again.
  int16_t StoreItem(int16_t item) override;

 private:
  int16_t itemCount = kActionsPalItems;
  uint8_t layoutFlag = 0;
};

// The palette object of window 2 (null when the palette is not open).
CActions* CurrentActionsPal();
// Window 2 with its right edge on the main screen's and its top `drop` pixels below the menu
// bar (0 as it is made). Nothing when it is not open.
void PlaceActionsPal(int16_t drop);

// Items 2 to 16 follow the open part; item 9 through UpdateCSListItem; item 16 only with more
// than one work piece.
void UpdateActionsEnabling(bool partOpen);
bool UpdateCSListItem();
// The switches that stand for a window (items 2, 3, 4, 5, 8 to 12 and 14) put on or off as their
// windows are shown now, without showing or hiding anything: for windows made after the palette.
// Nothing without the palette.
void SyncActionsWindowSwitches();
// Item 15 (the synchronisation chart) is enabled while some operation has its toolpath (status
// 2); without one it is disabled, and the chart (window 201) is closed first when the item is on
// or the chart is shown. Nothing without the palette.
void UpdateActionsItems();
// A cut-part rendering is shown, or the geometry window is in control mode 1.
bool IsRenderingOn();
// After operations changed: the pending process and operation events are sent, then every item
// from 2 on that is on is hit again (it stays on; its window is shown again, refreshed).
void RefreshActionsItems();

// ---- simulation state
int32_t GetSimModePref();
void SetSimModePref(int32_t mode);
int32_t GetActiveSimMode();  // -1 while nothing runs
void SetActiveSimMode(int32_t mode);
bool IsPluginSimMode();
bool IsRapidCutAllowed();
void ValidateSimMode();
int16_t GetSimMenuHotItem();
// Starts or stops the active simulation; true when the machine-simulation module took it.
bool SimulationSwitch(bool on);
// The context menu's operations of the palette (hot item 6 only).
void SimModeMenuPrepare(MenuHandle menu, int16_t menuId, int16_t hotItem);
void SimModeMenuChoose(int16_t entry);
// Shows the simulation-mode menu as a pop-up at (window, item) and keeps the chosen mode as the
// preferred one; always true.
bool RunSimModePopUp(int16_t window, int16_t item);
// As RunSimModePopUp, answering the chosen mode, or -1 when the menu was left without a choice.
int32_t SimModePopUpChoice(int16_t window, int16_t item);
// The loaded plug-in whose path is "kinemasim.so" (lower case, at its start or after a "/"):
// its index, and the entry text in *name when given; -1 when none.
int32_t FindMachineSimPlugin(std::string* name);
// Forget the simulation state (the preferences are read again on next use).
void ResetSimulationState();
