#include "app/context/delete_selected.h"

#include "app/context/delete_cs.h"
#include "app/context/delete_geometry.h"
#include "app/context/delete_wg.h"
#include "app/globals.h"
#include "app/selection_buttons.h"
#include "app/tile_lists.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "app/window_openers.h"
#include "display/geowindow/geo_repaint.h"
#include "document/op_kinds.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/processes.h"
#include "document/undo_registry.h"
#include "geometry/workgroups.h"
#include "services/alerts.h"
#include "services/plugin_registries.h"
#include "solids/profiles/profile_commands.h"
#include "solids/windows/body_bag_window.h"
#include "toolkit/table/window_table.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_table.h"
#include "ui/dlogmodules/dlog_modules.h"
#include "ui/markers/util_markers.h"
#include "ui/wizards/hole/wiz_hole.h"

#include <string>

namespace {

DeleteSelectedHooks gHooks;

constexpr int16_t kOpList = 3;
constexpr int16_t kToolList = 4;
constexpr int16_t kProcessList = 5;
constexpr int16_t kCalculator = 23;
constexpr int16_t kWGList = 52;
constexpr int16_t kCSListWindow = 57;
constexpr int16_t kSyncChart = 201;

constexpr int32_t kToolNewDelUndo = 3;
constexpr int32_t kOpNewDelUndo = 5;
constexpr int32_t kProcNewDelUndo = 7;
constexpr int32_t kSyncUndo = 20;

constexpr int32_t kToolVetoEvent = 5;
constexpr int32_t kToolDeletedEvent = 6;
constexpr int32_t kOpVetoEvent = 32;
constexpr int32_t kProcessClosedEvent = 27;
constexpr int32_t kOpDataClosedEvent = 30;

void RedrawTile(int32_t window, int16_t index) { InvalTile(GetTileList(window), index, false, false); }

void Tell(void (*hook)()) {
  if (hook) hook();
}

std::string OpTypeNameOf(int16_t op) {
  trOpInfo info;
  GetOpInfo(&info, op);
  return GetOpTypeName(info);
}

// The operation-event callbacks, then the custom-operation callbacks of the empty type name and
// of the operation's own: any non-zero answer keeps the operation.
bool PlugInKeepsOp(int16_t op) {
  int32_t answer = 0;
  if (OpCallEventCallbacks(kOpVetoEvent, op, 0, &answer) && answer != 0) return true;
  answer = 0;
  if (OpCustomTypeEvent("", kOpVetoEvent, op, 0, &answer) && answer != 0) return true;
  const std::string name = OpTypeNameOf(op);
  answer = 0;
  return !name.empty() && OpCustomTypeEvent(name.c_str(), kOpVetoEvent, op, 0, &answer) && answer != 0;
}

// The type name is read before the operation goes, so its own callbacks hear of it too.
void CloseOpDataWindowOf(int16_t op, const std::string& typeName) {
  CloseWindowByNumber(kOpDataWindow);
  OpCallEventCallbacks(kOpDataClosedEvent, op, 0, nullptr);
  OpCustomTypeEvent("", kOpDataClosedEvent, op, 0, nullptr);
  if (!typeName.empty()) OpCustomTypeEvent(typeName.c_str(), kOpDataClosedEvent, op, 0, nullptr);
}

// After tools or processes went: the CAM palette's items follow, and the utility markers come
// up when they apply now and did not before, or go when they no longer apply: erased from the
// geometry window, and their table and shapes freed (the next rebuild makes them afresh).
void RefreshUtilMarkersAfter(bool appliedBefore) {
  Tell(GetTileListHooks().updateCAMPaletteItems);
  const bool appliesNow = UtilMarkersApply();
  if (appliesNow && !appliedBefore) {
    RebuildUtilMarkers();
  } else if (!appliesNow && appliedBefore) {
    HideUtilMarkers(true);
    ResetUtilMarkers();
  }
}

void DeleteTools(bool markersApplied) {
  if (SelectedToolsInUse()) {
    char question[256];
    getlocalresstr(question, 912, 1);
    if (!OK_Cancel_Alert(question)) return;
  }
  bool grouped = false;
  for (int16_t tool = 1; tool <= 999; ++tool) {
    if (!IsToolSelected(tool)) continue;
    if (CallToolCallBacks(kToolVetoEvent, tool, nullptr) != 0) continue;
    if (!grouped) {
      BeginMultipleUndo();
      grouped = true;
    }
    PushUndoState(kOpNewDelUndo);
    PushUndoState(kToolNewDelUndo);
    DeleteTool(tool);
    CallToolCallBacks(kToolDeletedEvent, tool, nullptr);
    RedrawTile(kToolList, tool);
    if (gHooks.toolDialogClose) gHooks.toolDialogClose(tool);
  }
  // A hole step whose tool went has no tool any longer.
  PurgeMissingStepTools();
  UpdateCurToolFromSel();
  UpdateCurOpFromSel();
  const TileListHooks& t = GetTileListHooks();
  RefreshUtilMarkersAfter(markersApplied);
  Tell(gHooks.refreshWizard);
  Tell(t.updateSyncWindow);
  if (grouped) EndMultipleUndo();
  Tell(t.updateActionsItems);
}

void DeleteProcesses(bool markersApplied) {
  PushUndoState(kProcNewDelUndo);
  const int16_t current = GetCurrentProcess();
  for (int16_t p = 1; p <= 99; ++p) {
    if ((GetProcessFlag(p) & kTileSelected) == 0) continue;
    DeleteProcess(p);
    RedrawTile(kProcessList, p);
    if (p != current || current == 0) continue;
    // The dialogs of the current process close, and plug-ins hear it once.
    CloseWindowByNumber(131);
    if (gLastOpenedProcess > 0) {
      const int16_t last = int16_t(gLastOpenedProcess);
      OpCallEventCallbacks(kProcessClosedEvent, last, 0, nullptr);
      OpCustomTypeEvent("", kProcessClosedEvent, last, 0, nullptr);
      gLastOpenedProcess = -1;
    }
    for (int16_t w : {69, 70, 71, 208, 214}) CloseWindowByNumber(w);
    SetCurrentProcess(0);
  }
  RefreshUtilMarkersAfter(markersApplied);
  Tell(gHooks.refreshWizard);
  // The profile markers follow the processes that are left, and are drawn again.
  RefreshProfilerMarkers(true);
}

void DeleteOperations(const std::vector<int16_t>& ops) {
  BeginMultipleUndo();
  if (GetWindowOfNumber(kSyncChart)) PushUndoState(kSyncUndo);
  for (int16_t op : ops) {
    if (GetOpStatus(op) == 0 || PlugInKeepsOp(op)) continue;
    const bool shown = op == GetOpDataWindowOp();
    const std::string typeName = shown ? OpTypeNameOf(op) : std::string();
    PushUndoState(kOpNewDelUndo);
    KillOpWithDependents(op);
    RedrawTile(kOpList, op);
    if (shown) {
      CloseOpDataWindowOf(op, typeName);
      SetOpDataWindowOp(0);
    }
    // The utility-marker dialog that shows the operation closes: it shows no operation now.
    CallDlogModule(kAuxMarkerModule, 2, op, 0);
  }
  // A dependent operation that went with a selected one leaves no window showing it either.
  if (const int16_t shown = GetOpDataWindowOp(); shown > 0 && GetOpStatus(shown) == 0) {
    CloseOpDataWindowOf(shown, std::string());
    SetOpDataWindowOp(0);
  }
  UpdateCurOpFromSel();
  UpdatePostButton();
  const TileListHooks& t = GetTileListHooks();
  Tell(t.updateActionsItems);
  Tell(gHooks.refreshWizard);
  Tell(t.updateSyncWindow);
  EndMultipleUndo();
}

std::vector<int16_t> SelectedOps() {
  std::vector<int16_t> ops;
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (IsOpTileSelected(op)) ops.push_back(op);
  return ops;
}

}  // namespace

void CloseOpDataWindow(int16_t op) {
  CloseOpDataWindowOf(op, GetOpStatus(op) != 0 ? OpTypeNameOf(op) : std::string());
}

void SetDeleteSelectedHooks(const DeleteSelectedHooks& hooks) { gHooks = hooks; }
const DeleteSelectedHooks& GetDeleteSelectedHooks() { return gHooks; }

int16_t DeleteSelected(int16_t /*confirm*/) {
  // While a solid's name is typed in the body bag the selection stays: nothing is deleted.
  if (IsBagRenaming()) return 0;
  const bool markersApplied = UtilMarkersApply();
  switch (gFrontWorkWindow) {
    case kToolList: DeleteTools(markersApplied); break;
    case kProcessList: DeleteProcesses(markersApplied); break;
    case kOpList: DeleteOperations(SelectedOps()); break;
    case kSyncChart: {
      const std::vector<int16_t> ops =
          gHooks.syncChartSelectedOps ? gHooks.syncChartSelectedOps() : std::vector<int16_t>{};
      if (!ops.empty()) DeleteOperations(ops);
      break;
    }
    case kCalculator: Tell(gHooks.deleteSelectedMaterial); break;
    case kWGList: DeleteWorkgroup(GetCurWG(), true, false); break;
    case kCSListWindow: DeleteCurrentCS(false); break;
    default:
      if (IsRenderMode()) break;  // the cut part is being rendered
      DeleteSelectedGeometry();
      {
        int32_t none = -1;
        CallSelectionCallbacks(0, &none);
      }
      CloseWindowByNumber(218);
      CloseWindowByNumber(219);
      break;
  }
  Tell(gHooks.updateDeleteButton);
  Tell(gHooks.updateProcDlogItems);
  return 0;
}

int32_t DeleteWithUndo(int32_t kind) {
  static constexpr int16_t kWindows[] = {kOpList, kToolList, kProcessList, kCalculator,
                                         kWGList, kCSListWindow, kGeoWindowNumber};
  if (kind < 0 || kind > 6) return -1;
  const int16_t former = gFrontWorkWindow;
  gFrontWorkWindow = kWindows[kind];
  DeleteSelected(1);
  gFrontWorkWindow = former;
  return 0;
}
