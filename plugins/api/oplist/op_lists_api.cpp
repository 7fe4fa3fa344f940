/*
 * Answers plug-in questions about operations and processes: how many there are, which numbers they
 * have, their status, selection and classification, and what outside dialogs are doing. A count
 * function and its list function run the same walk, so a count gives the room the matching list
 * needs as long as nothing changes in between. Results go out through pointers or vectors, while
 * the return value carries success or a negative code in most calls. Hooks link the layers both
 * ways: WireOpListApi hands functions of this family down to the document and posting layers, and
 * gShell holds what the shell supplies.
 */
#include "plugins/api/oplist/op_lists_api.h"

#include <cstring>
#include <string>

#include "document/custom_data.h"
#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/proc_group_queue.h"
#include "document/op_kinds.h"
#include "document/processes.h"
#include "document/undo_registry.h"
#include "plugins/api/api_op_create.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/oplist/op_relations_api.h"
#include "post/run/posting_bridge.h"
#include "services/custom_op_registries.h"
#include "services/plugin_registries.h"
#include "ui/dlogmodules/dlog_modules.h"
#include "ui/wizards/wiz_manager.h"

namespace {

// Its pointers start null and may stay so, hence the test before each hook call.
OpListShellHooks gShell;

constexpr const char* k5AxisName = "ZA-5RORI";
constexpr const char* k5AxisDrillName = "ZA-5RORI-DRILL";
constexpr const char* kAdv3DName = "Advanced 3D Machining";

// The full 32-bit number has to be tested before it is narrowed to int16_t: 65,537 would narrow to
// 1 and reach operation 1.
bool InOpRange(int32_t op) { return op >= 1 && op <= kMaxOps; }

// Calls take with a dense index from 0 and the operation number, in ascending order, and returns
// the number of calls. With operations 2, 5 and 9 visible and 5 and 9 selected, a selected-only
// walk makes take(0, 5) and take(1, 9) and returns 2. A hidden operation is skipped even when its
// tile is selected.
template <class Take>
int32_t WalkOps(bool selectedOnly, Take take) {
  int32_t n = 0;
  for (int32_t op = 1; op <= kMaxOps; ++op) {
    if (!ApiVisibleOp(op)) continue;
    if (selectedOnly && !IsOpTileSelected(int16_t(op))) continue;
    take(n++, op);
  }
  return n;
}

bool ProcessCounts(int16_t n, bool includeIncomplete) {
  const int32_t s = GetProcessStatus(n);
  return s == 2 || (s == 1 && includeIncomplete);
}

// Same contract as WalkOps, for processes: the index stays dense although process numbers may have
// gaps, so processes 3 and 8 arrive as (0, 3) and (1, 8).
template <class Take>
int32_t WalkProcesses(bool selectedOnly, bool includeIncomplete, Take take) {
  int32_t count = 0;
  for (int16_t n = 1; n <= kMaxProcesses; ++n) {
    if (!ProcessCounts(n, includeIncomplete)) continue;
    if (selectedOnly && !ProcessPassesFilter(true, n)) continue;
    take(count++, n);
  }
  return count;
}

// A mill record of kind 4 (surface) carrying the custom name.
bool MillSurfaceNamed(const trOpInfo& info, const char* name) {
  return info.machineType() == 0 && info.kind() == 4 && info.customName() == name;
}

// Adapts the code-and-pointer form to a hook that wants a plain number; a failed count reads as 0.
int32_t SelectedOpCountOrZero() {
  int32_t count = 0;
  return qv_GetNumSelOps(&count) == 0 ? count : 0;
}

// The document layer names operations, not relations: a parent stands for itself, a child for
// the parent operation of its relation (0 when it has none among the visible operations).
int16_t ParentOperationOfParent(int16_t op) { return OpIsParent(op) ? op : int16_t(0); }
int16_t ParentOperationOfChild(int16_t op) {
  if (!OpIsChild(op)) return 0;
  int32_t parent = 0;
  return qv_FindParentOp(op, &parent) == 0 ? int16_t(parent) : int16_t(0);
}

}  // namespace

void SetOpListShellHooks(const OpListShellHooks& hooks) { gShell = hooks; }
const OpListShellHooks& GetOpListShellHooks() { return gShell; }

// Each hook set is read, changed and written back whole, so hooks that others have already filled
// in the same set survive.
void WireOpListApi() {
  OpKindHooks kinds = GetOpKindHooks();
  kinds.isParentOp = ParentOperationOfParent;
  kinds.isChildOp = ParentOperationOfChild;
  SetOpKindHooks(kinds);

  ProcGroupQueueHooks queue = GetProcGroupQueueHooks();
  queue.selectedOpCount = qv_GetNumSelOps;
  SetProcGroupQueueHooks(queue);

  PostBridgeHooks bridge = GetPostBridgeHooks();
  bridge.selectedOpCount = SelectedOpCountOrZero;
  SetPostBridgeHooks(bridge);
}

extern "C" {

int32_t qv_GetNumOps(int32_t* count) {
  if (!count) return -1;
  *count = WalkOps(false, [](int32_t, int32_t) {});
  return 0;
}

// The array comes without a size: the caller must give room for the count qv_GetNumOps reports.
int32_t qv_GetOpIndexList(int32_t* list) {
  if (!list) return -1;
  WalkOps(false, [list](int32_t i, int32_t op) { list[i] = op; });
  return 0;
}

int32_t qv_GetNumSelOps(int32_t* count) {
  if (!count) return -1;
  *count = WalkOps(true, [](int32_t, int32_t) {});
  return 0;
}

int32_t qv_GetSelOpIndexList(int32_t* list) {
  if (!list) return -1;
  WalkOps(true, [list](int32_t i, int32_t op) { list[i] = op; });
  return 0;
}

int32_t qv_GetNumProcesses(int32_t* count, uint8_t includeIncomplete) {
  if (!count) return -1;
  *count = WalkProcesses(false, includeIncomplete != 0, [](int32_t, int16_t) {});
  return 0;
}

// Size the array with the same flag in qv_GetNumProcesses; a count taken without incomplete
// processes can be too small for a list that includes them.
int32_t qv_GetProcessIndexList(int32_t* list, uint8_t includeIncomplete) {
  if (!list) return -1;
  WalkProcesses(false, includeIncomplete != 0, [list](int32_t i, int16_t n) { list[i] = n; });
  return 0;
}

int32_t qv_GetNumSelProcesses(int32_t* count, uint8_t includeIncomplete) {
  if (!count) return -1;
  *count = WalkProcesses(true, includeIncomplete != 0, [](int32_t, int16_t) {});
  return 0;
}

int32_t qv_GetSelProcesseIndexList(int32_t* list, uint8_t includeIncomplete) {
  if (!list) return -1;
  WalkProcesses(true, includeIncomplete != 0, [list](int32_t i, int16_t n) { list[i] = n; });
  return 0;
}

int32_t qv_GetOpStatus(int32_t op, int32_t* status) {
  if (!status) return -1;
  if (!InOpRange(op)) {
    *status = 3;
    return 0;
  }
  *status = GetOpStatus(int16_t(op));
  // Overrides the status just read, so an operation that fails ValidOp reads as 3 whatever is
  // stored for it.
  if (!ValidOp(int16_t(op))) *status = 3;
  return 0;
}

int32_t qv_SetOpStatus(int32_t op, int32_t status) {
  if (!InOpRange(op)) return -1;
  // The mask turns 6 into 2 and -1 into 3 instead of refusing them.
  SetOpStatus(int16_t(op), status & 3);
  return 0;
}

// An operation out of range still returns 0 but writes -1, so callers must compare with 1 rather
// than test for non-zero. Visibility is not asked here, unlike in qv_GetNumSelOps.
int32_t qv_GetSelOpStatus(int32_t op, int32_t* selected) {
  if (!selected) return -1;
  if (!InOpRange(op)) {
    *selected = -1;
    return 0;
  }
  *selected = IsOpTileSelected(int16_t(op)) ? 1 : 0;
  return 0;
}

int32_t qv_SelectOp(int32_t op) {
  if (!ApiVisibleOp(op)) return -1;
  // The show hook works as a toggle, so it is called only when the list is known to be hidden;
  // otherwise it could switch a shown list off.
  if (gShell.opListShown && !gShell.opListShown() && gShell.showOpList) gShell.showOpList();
  // Sets the bit, tells the selection listeners and makes the first selected operation current;
  // the other selected operations stay selected.
  SetTileSelected(int16_t(op), true);
  if (gShell.refreshGeometryWindow) gShell.refreshGeometryWindow();
  return 0;
}

// The range test also applies when the mark is switched off. Only switching it on clears the tile
// selection, and it does so before the mark is set.
int32_t qv_SelectOpInsertion(int32_t position, uint8_t on) {
  if (!InOpRange(position)) return -1;
  if (on) {
    DeselectAllTiles();
    SetOpListInsertion(1, int16_t(position));
  } else {
    SetOpListInsertion(0, int16_t(position));
  }
  return 0;
}

// Success is 1 here, not the 0 its neighbours return.
int32_t qv_ToggleMultiUndo(uint8_t on) {
  if (on)
    BeginMultipleUndo();
  else
    EndMultipleUndo();
  return 1;
}

int32_t qv_TriggerClearanceRecalc() {
  CallTriggerClearanceRecalc(1);
  return 0;
}

// Decided from the stored record alone: a mill surface record with the matching custom name.
// Operations of any status but 2 give -1, not 0.
int32_t qv_IsOp5Axis(int32_t op) {
  if (!InOpRange(op) || GetOpStatus(int16_t(op)) != 2) return -1;
  trOpInfo info;
  GetOpInfo(&info, int16_t(op));
  return MillSurfaceNamed(info, k5AxisName) ? 1 : 0;
}

// Narrows qv_IsOp5Axis, whose -1 and 0 pass through unchanged. A 1 needs two things more: custom
// data of non-zero size on the operation under the drill name, and a registered "Version" field of
// type 4 under that name.
int32_t qv_IsOp5AxisDrill(int32_t op) {
  const int32_t fiveAxis = qv_IsOp5Axis(op);
  if (fiveAxis != 1) return fiveAxis;
  if (GetOpCustomDataSizeEx(int16_t(op), k5AxisDrillName) <= 0) return 0;
  CustomDataField field;
  return CustomDataDescriptors::FindField(k5AxisDrillName, "Version", &field) && field.type == 4 ? 1 : 0;
}

int32_t qv_IsOpAdv3D(int32_t op) {
  if (!InOpRange(op) || GetOpStatus(int16_t(op)) != 2) return -1;
  trOpInfo info;
  GetOpInfo(&info, int16_t(op));
  return MillSurfaceNamed(info, kAdv3DName) ? 1 : 0;
}

int32_t qv_IsProc5Axis(int32_t process) {
  if (process < 1 || process > kMaxProcesses || GetProcessStatus(int16_t(process)) != 2) return -1;
  return MillSurfaceNamed(ProcessOpInfo(int16_t(process)), k5AxisName) ? 1 : 0;
}

int32_t qv_IsProcAdv3D(int32_t process) {
  if (process < 1 || process > kMaxProcesses || GetProcessStatus(int16_t(process)) != 2) return -1;
  return MillSurfaceNamed(ProcessOpInfo(int16_t(process)), kAdv3DName) ? 1 : 0;
}

// Matches are appended in ascending order without emptying the vector, so a second call on the
// same vector lists them twice. For operation 7, only 1 to 6 are looked at.
int32_t qv_PopulatePredrillOpVec(int32_t op, QV_OpNumberVec* list) {
  if (!list) return -1;
  if (!ApiVisibleOp(op) || GetOpMachineType(int16_t(op)) != 0) return -3;
  const int16_t group = GetOpProcessID(int16_t(op));
  for (int16_t i = 1; i < op; ++i) {
    if (GetOpStatus(i) == 0) continue;
    trOpInfo info;
    GetOpInfo(&info, i);
    if (info.machineType() != 0 || info.kind() != 0) continue;
    if (info.get(OpInfoDrillDialog::kPreDrillOn) == 0 || GetOpProcessID(i) != group) continue;
    list->ops.push_back(i);
  }
  return 0;
}

// The index counts from 0: with three entries, 2 is the last and 3 gives -2. A null op turns the
// call into a plain bounds check.
int32_t qv_GetPredrillOp(int32_t index, const QV_OpNumberVec* list, int16_t* op) {
  if (!list) return -1;
  if (index < 0 || size_t(index) >= list->ops.size()) return -2;
  if (op) *op = list->ops[size_t(index)];
  return 0;
}

int32_t qv_GetPredrillOpVecSize(const QV_OpNumberVec* list) {
  return list ? int32_t(list->ops.size()) : -1;
}

// The utility-marker dialog module and the wizard manager are not part of the program yet: their
// dialogs are never open and cannot be loaded.
int32_t qv_IsUtilMarkerDlogOpen() { return CallDlogModule(kAuxMarkerModule, 5, 0, 0) ? 1 : 0; }

// The open test comes first, so the module is asked for its bridge only while its dialog is up.
int32_t qv_GetUtilMarkerDlogOp() {
  if (!qv_IsUtilMarkerDlogOpen()) return -1;
  CMFCMachDlog* bridge = nullptr;
  if (!GetDlogModule(kAuxMarkerModule, &bridge) || bridge == nullptr) return -1;
  return bridge->IdNum();  // -1 when the module has no id entry
}

int32_t qv_OpenUtilMarkerDlog(int32_t op) {
  if (qv_IsUtilMarkerDlogOpen()) return -1;
  return CallDlogModule(kAuxMarkerModule, 0, op, 0) ? 0 : -2;
}

// The answer is cleared before the wizard number is checked, so an unknown number leaves 0 rather
// than an old value. A null pointer is accepted, and the call then only tells whether the number
// is known.
int32_t qv_IsWizardOpen(int32_t wizard, int32_t* open) {
  if (open) *open = 0;
  if (wizard != kHoleWizard && wizard != kStockWizard) return -1;
  if (open && IsWizardOpen(wizard)) *open = 1;
  return 0;
}

int32_t qv_OpenWizard(int32_t wizard) {
  if (wizard != kHoleWizard && wizard != kStockWizard) return -1;
  if (wizard == kHoleWizard)
    OpenHoleWizard();
  else
    OpenStockWizard();
  return IsWizardOpen(wizard) ? 0 : -2;
}

}  // extern "C"
