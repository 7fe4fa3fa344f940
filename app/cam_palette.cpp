/*
 * Answers hits on the CAM palette's items and carries out what they start. HandleCAMPaletteItem is
 * the entry: items 1 and 2 run DoIt, which asks for a veto and then creates operations between two
 * rounds of plug-in callbacks. Process tiles go through the drag hook to the assignDroppedTile
 * hook, inside one undo group. The remaining items switch machine type or solid mode, or sort the
 * operations. An open palette's own machine type takes precedence over the one kept in
 * CAMPaletteState.
 */
#include "app/cam_palette.h"
#include "app/window_helpers.h"
#include "app/process_tiles.h"

#include "app/pending_calls.h"
#include "app/redo_all.h"
#include "app/selection_buttons.h"
#include "app/tile_lists.h"

#include "document/palette_refresh.h"
#include "document/op_queries.h"
#include "document/op_reorder.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/opcreate/creation_ready.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/creation_state.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/plane_geom.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "services/custom_op_registries.h"
#include "services/plugin_registries.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "solids/selection/solid_list.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolpaths/lathe/vbat_vectors.h"
#include "ui/dialogs/cam_custom_solid_mode.h"
#include "ui/dialogs/actions_pal.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/dialogs/cam_pal_custom_tiles.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"
#include "ui/wizards/hole/step_processes.h"

#include <cstdio>
#include <string>

namespace {

CAMPaletteHooks gHooks;
// Nonzero only while DoIt runs; each way out of DoIt after setting it must clear it again.
int32_t gBusy = 0;
int32_t gLastDoItItem = 1;
uint32_t gStartTick = 0;
// Holds back event 7 in AssignCustomProcess; the process itself is still made.
bool gSuppressDialogs = false;

bool Silent() { return qvi_GetSilent() != 0; }

// The open palette's machine type, else the state kept without one.
bool PaletteLathe() {
  if (CCAMPal* p = CurrentCAMPal()) return p->IsLathe();
  return GetCAMPalette().machineType == 1;
}

// An open palette asks the tiles' owner for the count of its machine type; otherwise the stored
// count serves.
int32_t CustomTileCount() {
  const CamPalCustomTiles& tiles = GetCamPalCustomTiles();
  if (CurrentCAMPal() && tiles.count) return tiles.count(PaletteLathe());
  return GetCAMPalette().customProcessCount;
}

// Without a hook an item counts as enabled.
bool ItemEnabled(int16_t item) { return !gHooks.itemEnabled || gHooks.itemEnabled(item); }

bool IsDoubleClick(const EventRecord* event) {
  return gHooks.isDoubleClick && gHooks.isDoubleClick(event);
}

std::string LocalText(int16_t list, int16_t index) {
  char buf[256] = {};
  getlocalresstr(buf, list, index);
  return buf;
}

void TriggerClearanceRecalc() { CallTriggerClearanceRecalc(0); }

// The operation event, then the custom callbacks of the empty name and of the process's type.
void SendProcessEvent(int32_t event, int16_t process) {
  OpCallEventCallbacks(event, process, 0, nullptr);
  OpCustomTypeEvent("", event, process, 0, nullptr);
  trOpInfo info;
  if (GetProcessStatus(process) != 0) {
    GetProcessOpInfo(&info, process);
    const std::string name = info.customName();
    // The empty name was already served above, so a process without a custom name must not send
    // the event twice.
    if (!name.empty()) OpCustomTypeEvent(name.c_str(), event, process, 0, nullptr);
  }
}

void DoIt(int16_t item, bool fromHoleWizard) {
  // A press that the tracking hook turns down ends here, before the busy flag or the last item
  // changes.
  if (gHooks.trackDrawnButton && !gHooks.trackDrawnButton(item)) return;
  gBusy = 1;
  gLastDoItItem = item;
  int32_t code = 104;
  // Item 1 starts without selected tiles and asks the veto under code 103; item 2 keeps the
  // selection and asks under 104.
  if (item == 1) {
    DeselectAllTiles();
    UpdateCurOpFromSel();
    code = 103;
  }
  if (!AskOpEventVeto(code, 0)) {
    gBusy = 0;
    return;
  }
  // Read after the possible deselection. Both callback rounds get the address of this one
  // variable, so a value changed in phase 0 is what phase 1 sees.
  int32_t first = GetFirstSelectedOp();
  RunDoItCallbacks(0, &first);
  CreateOpsForCurrentGroup(fromHoleWizard, true);
  UpdateSyncWindow();  // the synchronisation chart lays the new operations out
  RunDoItCallbacks(1, &first);
  // The palettes and windows that are up show the new operations.
  RefreshActionsItems();
  gBusy = 0;
}

}  // namespace

CAMPaletteState& GetCAMPalette() {
  static CAMPaletteState palette;
  return palette;
}

void SetCAMPaletteHooks(const CAMPaletteHooks& hooks) { gHooks = hooks; }
const CAMPaletteHooks& GetCAMPaletteHooks() { return gHooks; }

void RunDoItCallbacks(int32_t phase, int32_t* firstSelectedOp) {
  const int32_t count = CountPluginCallbacks(PluginRegistry::kDoItButton, phase);
  if (count <= 0) return;
  const OpServiceHooks& hooks = GetOpServiceHooks();
  if (hooks.setInWinDialog) hooks.setInWinDialog(true);
  // The count is read again on each pass, because a callback may add or remove registrations while
  // the loop runs.
  for (int32_t i = 0; i < CountPluginCallbacks(PluginRegistry::kDoItButton, phase); ++i) {
    PluginProc proc = GetPluginCallback(PluginRegistry::kDoItButton, phase, i);
    // The registry holds untyped procedures; one registered for this button must have the
    // DoItCallback signature.
    if (proc) reinterpret_cast<DoItCallback>(proc)(firstSelectedOp);
  }
  if (hooks.setInWinDialog) hooks.setInWinDialog(false);
}

bool qv_IsOpModifierDlogOpen() {
  NamedCallbackProc proc = nullptr;
  if (qv_GetNamedCallback("cbTptMgr", &proc) != 0 || !proc) return false;
  // Starts at 0, so a callback that writes nothing counts as closed; only an answer of exactly 1
  // means open.
  int32_t open = 0;
  reinterpret_cast<void (*)(int32_t, int32_t*)>(proc)(1, &open);
  return open == 1;
}

// Splits the used processes in two: those of status 1 with a tool are re-typed for the palette's
// machine, the others end up selected. ResetPaletteProcesses depends on that selection to know
// which ones to delete.
void ResetProcessesForMachineType() {
  TileList& processes = GetTileList(5);
  // Old selections must go first, or bit 2 would also mark processes that are re-typed below.
  DeselectAllTiles(processes);
  SetProcessAnchor(-1);
  const bool lathe = PaletteLathe();
  bool anchored = false;
  for (int16_t n = 1; n <= kMaxProcesses; ++n) {
    const int32_t status = GetProcessStatus(n);
    if (status == 0) continue;
    if (status == 1 && GetProcessTool(n) != -1) {
      SetProcessType(n, 5, false);
      SetProcessMachineType(n, lathe ? 1 : 0);
      continue;
    }
    uint8_t flag = uint8_t(GetProcessFlag(n) | 2);
    NotifySelectionListeners(ListKindToNotifyCode(5), 0, n, 1, nullptr);
    // Only the first leftover becomes the anchor. With flags at 0 and leftovers in slots 2 and 4,
    // slot 2 gets 6 (bits 2 and 4) and slot 4 gets 2.
    if (!anchored) {
      flag = uint8_t(flag | 4);
      SetProcessAnchor(n);
      anchored = true;
    }
    SetProcessFlag(n, flag);
    InvalTile(processes, n, false, true);
  }
  const TileListHooks& tiles = GetTileListHooks();
  if (tiles.drawTileListNeighbours) tiles.drawTileListNeighbours(5);
}

void ResetPaletteProcesses() {
  // Event 27 goes out while the process is still current; the current number is then cleared
  // before any slot is deleted, so it cannot point at a deleted process.
  const int16_t current = GetCurrentProcess();
  if (current != -1) {
    OpCallEventCallbacks(27, current, 0, nullptr);
    OpCustomTypeEvent("", 27, current, 0, nullptr);
    const std::string name = GetProcessName(current);
    OpCustomTypeEvent(name.c_str(), 27, current, 0, nullptr);
  }
  SetCurrentProcess(-1);
  ResetProcessesForMachineType();
  // The processes that were not re-typed go, from the last one down.
  for (int16_t n = kMaxProcesses; n >= 1; --n)
    if (GetProcessStatus(n) != 0 && (GetProcessFlag(n) & 2)) DeleteProcess(n);
}

// The answer is 0 in every case; the effect is the refresh of the palette's items.
int32_t qv_CheckAllowDoit() {
  UpdateCAMPaletteItems();
  return 0;
}

int32_t GetDoItItem() { return gLastDoItItem; }
bool IsDoItBusy() { return gBusy != 0; }
int32_t qv_GetRedoAllOpSyncStatus(int32_t* status) {
  if (status) *status = GetRedoAllOpSyncStatus();
  return 0;
}
void SetLastDoItItem(int32_t item) { gLastDoItItem = item; }
void SetDialogSuppression(bool on) { gSuppressDialogs = on; }
bool DialogsSuppressed() { return gSuppressDialogs; }

// An entry below 0x4000 marks a free slot. The lowest one from 1 up is taken, and -1 means that
// all are in use.
int16_t FindFreeProcessSlot() {
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessEntry(n) < 0x4000) return n;
  return -1;
}

// Bit 2 of the flag is the selection. The search begins at slot 0, and -1 means that nothing is
// selected.
int16_t FirstSelectedProcess() {
  for (int16_t n = 0; n <= kMaxProcesses; ++n)
    if (GetProcessFlag(n) & 2) return n;
  return -1;
}

std::string ElapsedTimeText(uint32_t ticks) {
  char buf[32];
  // Ticks are sixtieths of a second, so 216000 make an hour and 3600 a minute: 225000 ticks give
  // 01:02:30. Part seconds are dropped, and even the largest 32-bit count needs only five hour
  // digits, which fits the buffer.
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", ticks / 216000u, (ticks % 216000u) / 3600u,
                (ticks % 3600u) / 60u);
  std::string text = buf;
  while (!text.empty() && text.back() == ':') text.pop_back();
  return text;
}

void UpdateTapFeeds() {
  if (PaletteLathe()) return;
  const bool inch = GetPartMachiningDefaults().inch;
  for (int16_t n = 1; n <= kMaxProcesses; ++n) {
    // Only used slots of machine type 0 and process type 0 go on to the tool test.
    if (GetProcessStatus(n) == 0 || GetProcessMachineType(n) != 0 || GetMProcessType(n) != 0)
      continue;
    const int16_t tool = GetProcessTool(n);
    const int32_t kind = GetToolKind(tool);
    if (kind != 10 && kind != 17) continue;
    const double thread = GetMTlThreadPitch(tool);
    if (inch && thread == 0.0) continue;  // no threads per inch: no feed to derive
    trOpInfo info;
    GetProcessOpInfo(&info, n);
    const double speed = info.get(OpInfoCommon::kSpindleSpeed);
    // One thread per turn: at speed 500, 20 threads per inch give a feed of 25, and a metric pitch
    // of 1.5 gives 750.
    info.set(OpInfoDrill::kEntryFeed, inch ? speed / thread : speed * thread);
    SetProcessOpInfo(n, info);
  }
}

bool CreateOpsForCurrentGroup(bool fromHoleWizard, bool async) {
  CBox3d box;
  const StockFitHooks& stock = GetStockFitHooks();
  // The stock is tested only when the hook exists and supplies a box. No extent along a single
  // axis is enough to refuse, for example z from 0 to 0; silent mode drops the alert but still
  // returns false.
  if (stock.stockBoxOfCS && stock.stockBoxOfCS(int16_t(GetCurOpCS()), &box) &&
      (box.min.x >= box.max.x || box.min.y >= box.max.y || box.min.z >= box.max.z)) {
    if (!Silent()) OK_Alert(int16_t(120), int16_t(3));
    return false;
  }
  if (!CheckVBATTools()) return false;
  // The clock starts after the checks, so time spent in the stock alert is not counted.
  gStartTick = TickCount();
  UpdateTapFeeds();
  const bool marked = GetOpListInsertionMark().mode != 0;  // no mark is mode 0, at -1 or 0
  // The answer is held in a variable so that the undo group's begin and end stay paired even if
  // creating operations changes the insertion mark.
  if (marked) BeginMultipleUndo();
  PushUndoState(5);
  // From the hole wizard the group keeps the wizard's hole; otherwise its hole goes.
  if (fromHoleWizard)
    SaveHoleToProcess();
  else
    DeleteHoleRecord(GetCurrentGroupId());
  // The status is 1 only during a synchronous run and returns to 0 afterwards; DoIt asks for the
  // asynchronous kind.
  SetRedoAllOpSyncStatus(async ? 0 : 1);
  CreateOpsForProcessGroup();
  // The group's restored shapes stay for its next run while the selection they came with stands.
  NoteAdoptedShapeListSelection();
  if (marked) EndMultipleUndo();
  SetRedoAllOpSyncStatus(0);
  TriggerClearanceRecalc();
  UpdatePostButton();
  UpdateActionsItems();
  // The unsigned difference stays right when the tick counter wraps around.
  ShowElapsedTime(TickCount() - gStartTick);
  return true;
}

void ShowElapsedTime(uint32_t ticks) {
  if (Silent() || !gHooks.showElapsedTime) return;
  const std::string text = LocalText(145, 7) + ElapsedTimeText(ticks);
  // The text lives only until this function returns, so a hook that needs it longer must copy it.
  gHooks.showElapsedTime(text.c_str());
}

// Returns the process row that received the tile, or 0 when nothing was dropped. Items 3 to 7
// become tile numbers 1 to 5.
int16_t DropProcessKindTile(int16_t item, const EventRecord* event) {
  int16_t row = 0;
  bool insert = false;
  const bool doubleClick = IsDoubleClick(event);
  if (doubleClick) {
    // A double click needs no drag: the tile goes to the first free slot and nothing is moved
    // aside.
    row = FindFreeProcessSlot();
    if (row < 1) return 0;
  } else {
    row = gHooks.trackTileDrag ? gHooks.trackTileDrag(int16_t(item - 2), event, &insert) : 0;
    if (row < 1) return 0;
  }
  // Option without Command asks for several processes, and counts only when at least one is
  // selected.
  const bool multi = event && (event->modifiers & optionKey) && !(event->modifiers & cmdKey) &&
                     FirstSelectedProcess() != -1;
  BeginMultipleUndo();
  if (gHooks.assignDroppedTile) gHooks.assignDroppedTile(row, insert, multi, int16_t(item - 2));
  EndMultipleUndo();
  return row;
}

// Puts a custom tile's process into a slot, first moving the others up when inserting. False means
// that no slot from the wanted one upward was free.
bool AssignCustomProcess(int16_t customItem, int16_t process, bool insert) {
  PushUndoState(7);
  if (GetProcessEntry(process) >= 0x4000) {
    // The previous current process's dialog closes and the plug-ins hear of it (event 27).
    CloseProcessDialogs(0);
    SetCurrentProcess(process);
  }
  if (insert) {
    int16_t free = -1;
    // Searches from the top down, so the highest free slot takes up the shift.
    for (int16_t n = kMaxProcesses; n >= process && free < 0; --n)
      if (GetProcessEntry(n) < 0x4000) free = n;
    if (free < 0) return false;
    // Moves the last one first so that none is overwritten: inserting at 3 with slot 6 free moves
    // 5 to 6, 4 to 5 and 3 to 4.
    for (int16_t n = free; n > process; --n) MoveProcess(int16_t(n - 1), n);
  }
  // The tile's owner makes its process in the slot before the plug-ins hear of it.
  if (IsCamPalCustomItem(customItem)) CamPalDropCustomTile(CamPalCustomItemIndex(customItem), process);
  SendProcessEvent(24, process);
  // The status is read only after the tile's owner and the event 24 callbacks have run, so what
  // they did to the process counts.
  if (GetProcessStatus(process) == 2) {
    SetCurrentProcess(process);
    gLastOpenedProcess = process;
    if (!gSuppressDialogs) SendProcessEvent(7, process);
  }
  return true;
}

void AssignDroppedPaletteTile(int16_t row, bool insert, bool multi, int16_t tile) {
  // Numbers from -100 down are custom tiles, the others process kinds; the two take different drop
  // routines.
  if (tile <= -100) DropOnSelectedProcesses(tile, row, insert, multi);
  else DropTileOnProcesses(kKindTileSource, tile, row, insert, multi);
}

void HandleCAMPaletteItem(int16_t item, const EventRecord* event, bool fromHoleWizard) {
  CAMPaletteState& palette = GetCAMPalette();
  // Custom tiles count downward from -100: item -102 is index 2 and is accepted only when there
  // are at least three tiles.
  if (item < -99 && -item - 100 < CustomTileCount()) {
    bool insert = false;
    int16_t row = 0;
    if (IsDoubleClick(event))
      row = FindFreeProcessSlot();
    else if (gHooks.trackTileDrag)
      row = gHooks.trackTileDrag(int16_t(-item - 100 + 5), event, &insert);
    // Catches a cancelled drag, a missing drag hook and a full process list (-1) alike.
    if (row < 1) return;
    const bool multi = event && (event->modifiers & optionKey) && !(event->modifiers & cmdKey);
    BeginMultipleUndo();
    if (gHooks.assignDroppedTile) gHooks.assignDroppedTile(row, insert, multi, item);
    EndMultipleUndo();
    return;
  }
  if (item < 1 || item > 14) return;
  switch (item) {
    case 1:
    case 2: DoIt(item, fromHoleWizard); break;
    case 3: case 4: case 5: case 6:
      if (ItemEnabled(item)) DropProcessKindTile(item, event);
      break;
    case 7:
      // On a lathe this tile works only if the hook reports a utility; a mill always takes it.
      if (!PaletteLathe() || (gHooks.machineHasUtility && gHooks.machineHasUtility()))
        DropProcessKindTile(item, event);
      break;
    case 8:
    case 9:
      palette.open = true;
      // The type is stored even with no palette open, because PaletteLathe falls back on it.
      palette.machineType = item == 8 ? 0 : 1;
      if (CurrentCAMPal()) SetCamPalMachineType(item == 9, true);
      break;
    case 10:
      if (CurrentCAMPal()) {
        const int32_t n = GetCamCustomSolidMode().ShowMenu();
        // A negative result leaves the mode alone. Menu entries start at mode 4, so entry 1 is
        // mode 5, apart from the modes 0 to 2 of items 11 to 13.
        if (n >= 0) palette.solidMode = n + 4;
      }
      break;
    case 11: case 12: case 13:
      if (!PaletteLathe() && ItemEnabled(item)) {
        // A custom mode's check goes first, so that it does not stay marked beside the plain mode;
        // item 12, for example, then sets mode 1.
        GetCamCustomSolidMode().UncheckAll();
        palette.solidMode = item - 11;
        SetSolidSelMode(item - 11);
        if (WindowPtr w = GetWindowOfNumber(kCAMPaletteWindow)) {
          TKSetItemValue(kCAMPaletteWindow, item, 1, true);
          InvalWindowRect(w, &w->portRect);
        }
      }
      break;
    case 14:
      if (gHooks.trackDrawnButton && !gHooks.trackDrawnButton(item)) break;
      // The hook replaces the plain sort; the two never both run.
      if (gHooks.sortOpsByFlow) gHooks.sortOpsByFlow();
      else SortOps();
      break;
    default: break;
  }
}
