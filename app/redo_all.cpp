#include "app/redo_all.h"

#include "app/actions_palette.h"
#include "app/cam_palette.h"
#include "app/current_context.h"
#include "app/lathedlg/dialog_items.h"
#include "app/start_placeholders.h"
#include "document/op_info.h"
#include "document/op_kinds.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_queries.h"
#include "document/op_tile_list_state.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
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

bool CAMPaletteShown() { return TKGetItemValue(kActionsWindow, kCAMItem) != 0; }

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

}  // namespace

bool RedoAllOperations(bool async) {
  if (!CAMPaletteShown()) return false;
  int32_t veto = 0;
  if (OpCallEventCallbacks(kRedoAllEvent, 100, 0, &veto) && veto != 0) return false;
  SetLastDoItItem(2);

  std::vector<int16_t> groups;
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) == 0) continue;
    const int16_t g = GetOpProcessID(op);
    if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
  }
  if (groups.empty()) return true;

  for (int16_t n = 1; n <= kMaxProcesses; ++n) CloseProcessDialogs(n);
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

  for (const int16_t g : groups) {
    ProgressScope progress(CUtString(""), 1);
    DeselectAllTiles();
    std::vector<int16_t> custom;
    int16_t firstRedone = 0, last = 0;
    for (int16_t j = 1; j <= kMaxOps; ++j) {
      if (GetOpStatus(j) == 0 || GetOpProcessID(j) != g || ChildParent(j) != 0) continue;
      OpCallEventCallbacks(0, j, 0, nullptr);
      if (CustomOpEvent(0, j)) continue;  // the plug-in redid it
      SetOpTileSelected(j, true);
      last = j;
      if (IsCustomOp(j)) custom.push_back(j);
      else if (firstRedone == 0) firstRedone = j;
      // Child operations are reached through their parents only.
      for (int16_t c = 1; c <= kMaxOps; ++c) {
        if (GetOpStatus(c) == 0 || ChildParent(c) != j) continue;
        SetOpTileSelected(c, true);
        if (IsCustomOp(c)) custom.push_back(c);
      }
    }
    if (last == 0) continue;
    UpdateCurOpFromSel();
    ChangeCurWG(GetOpWorkgroup(last));
    const int16_t csOp = firstRedone ? firstRedone : last;
    SetCurOpCS(uint16_t(GetOpCS(csOp)));
    SetCurPathCS(uint16_t(GetOpEffectiveCS(csOp)));
    LoadProcessGroup(g);
    UpdateTapFeeds();
    CreateOpsForProcessGroup();
    // The group's restored shapes served this run only.
    ReleaseAdoptedShapeList();
    for (const int16_t op : custom) {
      OpCallEventCallbacks(1, op, 0, nullptr);
      CustomOpEvent(1, op);
    }
    if (CurrentTicks() - lastPoll >= kAbortPollTicks) {
      lastPoll = CurrentTicks();
      if (CheckUserAbort(0)) SetOpCreationAborted(true);
    }
    if (IsOpCreationAborted()) break;
  }
  if (IsLatheMachine()) {
    CallTriggerClearanceRecalc(0);
    CallAutoCalcClearances();
  }
  ShowOpCreationResults();
  gStatus = 0;
  gSync = 0;
  OpCallEventCallbacks(kRedoAllEvent, 200, 0, nullptr);
  return true;
}

int32_t qv_RedoAllOps() {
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

bool MaterialClassUsesAltUnits(int32_t code) {
  if (IsLatheMachine()) return false;
  return code == 3 || code == 4 || code == 5 || code == 8 || code > 10;
}

bool MaterialClassUsesAltUnits(const char* text) { return MaterialClassUsesAltUnits(text ? std::atoi(text) : 0); }

void ResetNewProcessOptions(trOpInfo& info) {
  if (info.machineType() != 0 || info.kind() == 5) return;
  info.set(OpInfoField<uint8_t>{418}, uint8_t(0));
  info.set(OpInfoField<int16_t>{info.kind() == 4 ? 419 : 420}, int16_t(1));
}

void ClearNewProcessFields(trOpInfo& info) {
  info.set(OpInfoField<int32_t>{3238}, 0);
  info.set(OpInfoField<int32_t>{3290}, 0);
}
