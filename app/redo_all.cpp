/*
 * Regenerates operations from their process groups, in one run over all groups or, through
 * OpenOpForRedo, by making a single operation's group ready. The run works through the tile
 * selection: for each group it selects the operations, takes workgroup and coordinate systems from
 * them, loads the group and only then creates. Run status, sync status and the Do-It flags are
 * file-level variables shared through small accessors. The remaining functions follow selection
 * changes, open process dialogs and repair process and tool records. Windows are reached through
 * hooks that may be null, so each hook is tested before it is called.
 */
#include "app/redo_all.h"

#include "app/actions_palette.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/dialogs/actions_pal.h"
#include "app/cam_palette.h"
#include "app/current_context.h"
#include "toolkit/items/item_values.h"
#include "app/start_placeholders.h"
#include "app/tile_lists.h"
#include "app/window_helpers.h"
#include "document/op_info.h"
#include "document/op_kinds.h"
#include "document/op_path_transforms.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_queries.h"
#include "document/op_rotary.h"
#include "document/op_tile_list_state.h"
#include "document/op_utools.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "machine/progitr/process_errors.h"
#include "machine/progitr/tool_errors.h"
#include "services/callback_lists.h"
#include "services/res_access.h"
#include "tools/frames/tool_axis_answers.h"
#include "tools/part/tool_table.h"
#include "platform/util.h"
#include "services/plugin_registries.h"
#include "services/progress.h"
#include "services/ticks.h"
#include "services/user_abort.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int16_t kActionsWindow = 2;
constexpr int16_t kCAMItem = 4;
constexpr int32_t kRedoAllEvent = 38;
constexpr uint32_t kAbortPollTicks = 20;

int32_t gStatus = 0;
int32_t gSync = 0;
int32_t gDoItPending = 0;
int32_t gProcessBatch = 0;
OpCommandShellHooks gShell;

bool CAMPaletteShown() { return TKGetItemValue(kActionsWindow, kCAMItem) != 0; }

// Without the hook no operation counts as a child, so each one is treated as standing on its own.
int16_t ChildParent(int16_t op) {
  const OpKindHooks& k = GetOpKindHooks();
  return k.isChildOp ? k.isChildOp(op) : 0;
}

// The custom operation callbacks of event e under the empty name and under op's type; true when
// op is a custom operation whose callback answered non-zero.
bool CustomOpEvent(int32_t event, int16_t op) {
  int32_t answer = 0;
  OpCustomTypeEvent("", event, op, 0, &answer);
  trOpInfo info;
  GetOpInfo(&info, op);
  const std::string name = info.customName();
  if (name.empty()) return false;
  // Cleared again because the call under the empty name may have written to it, and only the
  // operation's own type may claim the operation.
  answer = 0;
  return OpCustomTypeEvent(name.c_str(), event, op, 0, &answer) && answer != 0;
}

bool IsCustomOp(int16_t op) {
  trOpInfo info;
  GetOpInfo(&info, op);
  return !info.customName().empty();
}

// The group's processes in the process list and the group current, so that the creation run
// reads the group's own resources and stores the regenerated operations under its id.
void LoadProcessGroup(int16_t g) {
  OpenProcessGroup(g);
  SetCurrentGroupId(g);
}

void DrawBothTileLists() {
  const TileListHooks& tiles = GetTileListHooks();
  if (!tiles.drawTileList) return;
  tiles.drawTileList(3);
  tiles.drawTileList(5);
}

}  // namespace

void CollectOpProcesses(std::vector<int16_t>& groups) {
  groups.clear();
  // Operation numbers start at 1 and status 0 marks a number not in use. If operations 1 to 4 come
  // from groups 7, 3, 7 and 5, the list becomes 7, 3, 5.
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) == 0) continue;
    const int16_t g = GetOpProcessID(op);
    if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
  }
}

bool RedoAllOperations(bool async) {
  if (!CAMPaletteShown()) return false;
  int32_t veto = 0;
  // The veto is asked before anything is changed. The matching call with 200 at the end is made
  // only by runs that had something to redo, not by one that returns on an empty group list.
  if (OpCallEventCallbacks(kRedoAllEvent, 100, 0, &veto) && veto != 0) return false;
  SetLastDoItItem(2);

  std::vector<int16_t> groups;
  CollectOpProcesses(groups);
  if (groups.empty()) return true;

  // The process list is loaded anew for each group below, so no dialog may stay open on one of its
  // entries.
  for (int16_t n = 1; n <= kMaxProcesses; ++n) CloseProcessDialogs(n);
  // Set only after the last early return. From here the run leaves the loop by break, never by
  // return, so the reset at the end is always reached.
  gStatus = 1;
  gSync = async ? 0 : 1;
  // One undo step holds the whole run.
  BeginMultipleUndo();
  PushUndoState(7);
  PushUndoState(10);
  PushUndoState(5);
  EndMultipleUndo();
  const uint32_t start = CurrentTicks();
  uint32_t lastPoll = start;
  bool captionBusy = false;

  for (const int16_t g : groups) {
    ProgressScope progress(CUtString(""), 1);
    // Tiles still selected from the previous group would otherwise be mixed into this group's
    // selection.
    DeselectAllTiles();
    std::vector<int16_t> custom;
    int16_t firstRedone = 0, last = 0;
    for (int16_t j = 1; j <= kMaxOps; ++j) {
      if (GetOpStatus(j) == 0 || GetOpProcessID(j) != g || ChildParent(j) != 0) continue;
      OpCallEventCallbacks(0, j, 0, nullptr);
      // An operation claimed here is not selected and gets no event 1 later. It does not set last
      // either, so it has no say in the workgroup or the coordinate systems.
      if (CustomOpEvent(0, j)) continue;  // the plug-in redid it
      SetOpTileSelected(j, true);
      // A live-tooling machine runs mill and lathe operations: the palette shows j's kind.
      if (HasLiveTooling()) {
        GetCAMPalette().machineType = GetOpMachineType(j) == 1 ? 1 : 0;
        if (CCAMPal* p = CurrentCAMPal()) p->SetMachineType(GetOpMachineType(j) == 1, false);
      }
      // With operations 4 (custom), 6 and 9 in the group, last ends as 9, firstRedone as 6 and
      // custom holds 4. The workgroup then comes from 9 and the coordinate systems from 6.
      last = j;
      if (IsCustomOp(j)) custom.push_back(j);
      else if (firstRedone == 0) firstRedone = j;
      // Child operations are reached through their parents only.
      for (int16_t c = 1; c <= kMaxOps; ++c) {
        // Being a child of j is enough: the child's own process group is not compared. Children
        // get no event 0 here, but a custom child is told event 1 after the creation.
        if (GetOpStatus(c) == 0 || ChildParent(c) != j) continue;
        SetOpTileSelected(c, true);
        if (IsCustomOp(c)) custom.push_back(c);
      }
    }
    // Nothing was selected: the group's operations were all redone by their plug-ins or are
    // children, so the group is neither loaded nor created again.
    if (last == 0) continue;
    UpdateCurOpFromSel();
    if (gShell.setRedoCaption) gShell.setRedoCaption(true);
    captionBusy = true;
    ChangeCurWG(GetOpWorkgroup(last));
    // The first operation that is not custom decides the coordinate systems; a group of custom
    // operations only falls back to its last one.
    const int16_t csOp = firstRedone ? firstRedone : last;
    SetCurOpCS(uint16_t(GetOpCS(csOp)));
    SetCurPathCS(uint16_t(GetOpEffectiveCS(csOp)));
    LoadProcessGroup(g);
    const bool holeData = GetDocRes(FourCC("phol"), g, false) != nullptr;
    InvalWindow(5);
    InvalWindow(3);
    DrawBothTileLists();
    UpdateTapFeeds();
    if (holeData) {
      if (gShell.refreshHoleWizards) gShell.refreshHoleWizards();
      if (gShell.closeHoleWizard) gShell.closeHoleWizard(0);
    }
    CreateOpsForProcessGroup();
    // The group's restored shapes stay for its next run while the selection they came with stands.
    NoteAdoptedShapeListSelection();
    // The second half of the event pair begun with event 0 above. It has to wait until the
    // creation is over, and it reaches only the custom operations that did not claim the redo
    // themselves.
    for (const int16_t op : custom) {
      OpCallEventCallbacks(1, op, 0, nullptr);
      CustomOpEvent(1, op);
    }
    // The user is asked at most once in 20 ticks and only between groups. If groups end 5, 15 and
    // 25 ticks after the start, the first poll is at 25 and the next not before 45. The flag
    // itself is tested after each group, so an abort raised elsewhere also ends the loop.
    if (CurrentTicks() - lastPoll >= kAbortPollTicks) {
      lastPoll = CurrentTicks();
      if (CheckUserAbort(0)) SetOpCreationAborted(true);
    }
    if (IsOpCreationAborted()) break;
  }
  // Everything from here on also runs after an abort, so that the groups already redone are shown
  // and the caption is put back.
  if (IsLatheMachine()) {
    CallTriggerClearanceRecalc(0);
    CallAutoCalcClearances();
  }
  ShowElapsedTime(CurrentTicks() - start);
  if (captionBusy && gShell.setRedoCaption) gShell.setRedoCaption(false);
  const TileListHooks& tiles = GetTileListHooks();
  if (tiles.drawTileListNeighbours) {
    tiles.drawTileListNeighbours(3);
    tiles.drawTileListNeighbours(5);
  }
  if (tiles.updateSyncWindow) tiles.updateSyncWindow();
  ShowOpCreationResults();
  // The palettes and windows that are up show the redone operations.
  RefreshActionsItems();
  // Both values are cleared before the closing event, so a callback that asks for the status then
  // sees the run as finished.
  gStatus = 0;
  gSync = 0;
  OpCallEventCallbacks(kRedoAllEvent, 200, 0, nullptr);
  return true;
}

int32_t qv_RedoAllOps() {
  // RedoAllOperations refuses to start while the palette is hidden. The test is needed because the
  // call toggles: made on a visible palette, it would hide it. The palette stays up even if a
  // plug-in then vetoes the run.
  if (!CAMPaletteShown()) ToggleActionsItem(kCAMItem);
  return RedoAllOperations(false) ? 0 : -1;
}

int32_t qv_RedoAllOpsAsync() {
  if (!CAMPaletteShown()) ToggleActionsItem(kCAMItem);
  return RedoAllOperations(true) ? 0 : -1;
}

int32_t qv_GetRedoAllOpStatus(int32_t* status) {
  if (status) *status = gStatus;
  return 0;
}

bool IsRedoAllRunning() { return gStatus != 0; }
void SetRedoAllOpSyncStatus(int32_t status) { gSync = status; }
int32_t GetRedoAllOpSyncStatus() { return gSync; }

// Only prepares the regeneration; creating the operations is left to the caller. The order is the
// same as in the full run: selection first, then workgroup and coordinate systems, then the group.
// Unlike there, children are not sorted out, so each operation with this group's number is
// selected.
bool OpenOpForRedo(int16_t op) {
  if (op < 1 || op > kMaxOps || GetOpStatus(op) == 0) return false;
  OpCallEventCallbacks(0, op, 0, nullptr);
  const int16_t g = GetOpProcessID(op);
  // Only this group's operations are regenerated: no tile of an earlier selection stays on.
  DeselectAllTiles();
  for (int16_t j = 1; j <= kMaxOps; ++j)
    if (GetOpStatus(j) != 0 && GetOpProcessID(j) == g) SetOpTileSelected(j, true);
  UpdateCurOpFromSel();
  ChangeCurWG(GetOpWorkgroup(op));
  SetCurOpCS(uint16_t(GetOpCS(op)));
  SetCurPathCS(uint16_t(GetOpEffectiveCS(op)));
  LoadProcessGroup(g);
  UpdateTapFeeds();
  OpCallEventCallbacks(12, op, 0, nullptr);
  return true;
}

void SetDoItPending(int32_t on) { gDoItPending = on; }
int32_t IsDoItPending() { return gDoItPending; }
void SetProcessBatch(int32_t on) { gProcessBatch = on; }
int32_t IsProcessBatch() { return gProcessBatch; }


void ResetNewProcessOptions(trOpInfo& info) {
  // Records of any other machine type, and those of kind 5, are left untouched. Of the rest, kind
  // 4 gets its 1 in field 419 and every other kind in field 420.
  if (info.machineType() != 0 || info.kind() == 5) return;
  info.set(OpInfoField<uint8_t>{418}, uint8_t(0));
  info.set(OpInfoField<int16_t>{info.kind() == 4 ? 419 : 420}, int16_t(1));
}

void ClearNewProcessFields(trOpInfo& info) {
  info.set(OpInfoField<int32_t>{3238}, 0);
  info.set(OpInfoField<int32_t>{3290}, 0);
}

namespace {

void AfterToolpathReversed(int16_t op) {
  const OpServiceHooks& s = GetOpServiceHooks();
  if (s.refreshGeoWindow) s.refreshGeoWindow();
  if (gShell.dropCachedPaths) gShell.dropCachedPaths(op);
  // The reversal moved the operation to a fresh data slot: that slot's render is out of date.
  if (s.setRenderCurrent) s.setRenderCurrent(GetOpDataIndex(op));
}

}  // namespace

// Replaces the whole set, toolOrientationCS included. It therefore has to come before
// InstallOpCommandHooks, which fills in that one entry; called afterwards, it would overwrite the
// entry with whatever the new set holds.
void SetOpCommandShellHooks(const OpCommandShellHooks& hooks) { gShell = hooks; }
const OpCommandShellHooks& GetOpCommandShellHooks() { return gShell; }

namespace {
ProcessDialogOpener gMillOpener = nullptr;
ProcessDialogOpener gLatheOpener = nullptr;
}  // namespace

void SetProcessDialogOpener(bool lathe, ProcessDialogOpener opener) {
  (lathe ? gLatheOpener : gMillOpener) = opener;
}

bool CustomTypeTakesProcessDialog(int16_t process) {
  constexpr int32_t kOpenDialogEvent = 7;
  // Both general calls go out for every process, custom or not, and their answers are ignored.
  // Only the callback of the process's own type can take the dialog over.
  OpCallEventCallbacks(kOpenDialogEvent, process, 0, nullptr);
  OpCustomTypeEvent("", kOpenDialogEvent, process, 0, nullptr);
  const std::string name = ProcessOpInfo(process).customName();
  if (name.empty()) return false;
  int32_t answer = 0;
  return OpCustomTypeEvent(name.c_str(), kOpenDialogEvent, process, 0, &answer) && answer != 0;
}

void OpenProcessDialog(int16_t process, int16_t mode, int16_t previousKind) {
  const ProcessDialogOpener opener = GetProcessMachineType(process) == 1 ? gLatheOpener : gMillOpener;
  if (opener) opener(process, mode, previousKind);
}

void InstallOpCommandHooks() {
  // The set is read, changed in one entry and written back, so that hooks installed by others stay
  // in place.
  OpPathTransformHooks h = GetOpPathTransformHooks();
  h.reversed = AfterToolpathReversed;
  SetOpPathTransformHooks(h);
  // A process's tool picks the CS it works in on a rotary machine.
  gShell.toolOrientationCS = [](int32_t tool) { return int32_t(ChooseCSForTool(tool)); };
  InstallToolAxisAnswers();
}

bool ReverseOpToolpath(int16_t op) { return ReverseOpTileCommand(op); }
bool ReverseOpToolpathHV(int16_t op) { return ReverseOpByLevelTileCommand(op); }

void OpSelectionChanged(int16_t op) {
  // Runs before the existence test, so the utility tool state is set up anew for a number without
  // an operation too.
  InitOpUTools(op);
  const bool exists = op >= 1 && op <= kMaxOps && GetOpStatus(op) != 0;
  if (exists) {
    if (gShell.opDialogUp && gShell.opDialogUp() && gShell.showOpInDialog) gShell.showOpInDialog(op);
    return;
  }
  const WindowHelperHooks& w = GetWindowHelperHooks();
  if (w.callDlogModule) w.callDlogModule(3, 2, -1, 0);
}

void SelectProcessOfOp(int16_t op) {
  constexpr int32_t kFollowProcess = 6;
  if (GetDlogPrefsByte(kFollowProcess) == 0) return;
  if (op < 1 || op > kMaxOps || GetOpStatus(op) == 0) return;
  // The match is by item number, not by the process's place in the list, and the search ends at
  // the first hit. A process that is found but not selected becomes current without its dialog
  // opening.
  const int16_t item = GetOpProcessItem(op);
  for (int16_t n = 1; n <= kMaxProcesses; ++n) {
    if (GetProcessStatus(n) == 0 || GetProcessItem(n) != item) continue;
    SetCurrentProcess(n);
    if (GetProcessStatus(n) == 2) {
      const bool lathe = GetProcessMachineType(n) == 1;
      // Nothing about the process has changed, so its present kind is passed as the previous one.
      OpenProcessDialog(n, 3, int16_t(lathe ? GetLProcessType(n) : GetMProcessType(n)));
    }
    return;
  }
}

// The errors are collected once, before any repair. The loop stops at the first error it cannot
// handle, but repairs made before that stay and the tile is still redrawn, so false does not mean
// that the record is unchanged.
bool RepairProcessErrors(int16_t process) {
  CErrList errors;
  CollectProcessErrors(process, errors);
  bool changed = false, ok = true;
  for (int32_t i = 0; i < errors.count() && ok; ++i) {
    // The list can hold errors of other types; those are passed over and do not affect the answer.
    const auto* e = dynamic_cast<const CMTKErr_Proc*>(&errors[i]);
    if (!e) continue;
    switch (e->code) {
      case kProcErrTool:
      case kProcErrUtilityType:
        break;  // not for a repair: the user picks a tool or a plug-in
      case kProcErrDrillCycle: {
        // The cycle is matched by its macro name again; without a match the process falls back
        // to the first cycle of the list.
        if (!IsProcessDrillCycleAvailable(process)) {
          // On the stored record: a block this machine does not use (the rotary settings on a
          // three-axis machine) must survive the repair.
          CommitProcessRecord(process, [](trOpInfo& info, const void*) {
            if (info.machineType() == 1) info.set(OpInfoField<int32_t>{437}, 0);
            else info.set(OpInfoDrill::kCycle, 0);
          }, nullptr);
          changed = true;
        }
        break;
      }
      case kProcErrTypeGone: {
        CommitProcessRecord(process, [](trOpInfo& info, const void*) { info.setCustomName(""); }, nullptr);
        // The custom data belonged to the type whose name was just cleared, so it goes as well.
        SetProcessCustomData(process, 0, nullptr);
        changed = true;
        break;
      }
      default:
        ok = false;
        break;
    }
  }
  if (changed) {
    const TileListHooks& tiles = GetTileListHooks();
    if (tiles.drawTile) tiles.drawTile(5, process, process, (GetProcessFlag(process) & 2) != 0, false);
  }
  return ok;
}

// Works like RepairProcessErrors, but knows a single repair: a tool without a turret group is put
// into group 1. Any other tool error ends the loop with false.
bool RepairToolErrors(int32_t tool) {
  CErrList errors;
  ReportToolError(tool, errors);
  bool changed = false, ok = true;
  for (int32_t i = 0; i < errors.count() && ok; ++i) {
    const auto* e = dynamic_cast<const CMTKErr_Tool*>(&errors[i]);
    if (!e) continue;
    if (e->code == kToolErrNoTurretGroup) {
      SetToolTG(tool, 1);
      changed = true;
    } else {
      ok = false;
    }
  }
  if (changed) {
    const TileListHooks& tiles = GetTileListHooks();
    if (tiles.drawTile) tiles.drawTile(4, int16_t(tool), int16_t(tool), false, false);
    DrawBothTileLists();
  }
  return ok;
}

void SetCSFromProcessTool(int16_t process) {
  if (!MachineHasRotaryAxis()) return;
  int32_t selected = 0;
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) == 2) ++selected;
  // Status 2 means selected. With several processes selected no single tool can decide, so nothing
  // changes. The process given need not be the selected one, but it must exist.
  if (selected > 1 || GetProcessStatus(process) == 0 || !gShell.toolOrientationCS) return;
  const int32_t cs = gShell.toolOrientationCS(GetProcessTool(process));
  // A negative answer means that no coordinate system suits the tool; both current ones then stay
  // as they were.
  if (cs < 0) return;
  SetCurOpCS(uint16_t(cs));
  SetCurPathCS(uint16_t(cs));
}
