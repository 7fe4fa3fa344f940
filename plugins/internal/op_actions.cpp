// The operation event switches, the process helpers, the whole-operation actions and the
// operation-modifier groups of the internal interface. The reverse, scale and run-time order
// functions and the group list itself are the document's and the lathe timeline's own
// (document/op_path_transforms.h, document/proc_group_queue.h, toolpaths/lathe/lathe_timeline.h).
#include "plugins/internal/qvi.h"

#include "document/op_services.h"
#include "document/op_table_utils.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "document/proc_group_queue.h"
#include "document/processes.h"
#include "plugins/internal/qvi_framing.h"
#include "services/plugin_registries.h"
#include "toolkit/items/item_values.h"
#include "ui/dialogs/actions_pal.h"
#include "ui/dialogs/cam_pal.h"

namespace {

// The actions palette's item that shows the CAM palette.
constexpr int16_t kCamPalItem = 4;

bool IsEventNumber(int32_t event) { return event >= 0 && event < kOpEventLists; }

}  // namespace

extern "C" {

// ---- Event switches ------------------------------------------------------------------------

int32_t qvi_GetOpCallbackState(int32_t event, int32_t* out) {
  if (!out || !IsEventNumber(event)) return qvi::kRefused;
  *out = GetOpEventSwitch(event);
  return qvi::kOk;
}

int32_t qvi_SetOpCallbackState(int32_t event, int32_t state) {
  if (!IsEventNumber(event)) return qvi::kRefused;
  if (state != 0 && state != 1) return qvi::kUndeliverable;
  SetOpEventSwitch(event, state);
  return qvi::kOk;
}

// ---- Processes -----------------------------------------------------------------------------

int32_t qvi_CreateNoOpProcess(int32_t process, int32_t tool) {
  if (!qvi::IsProcessNumber(process) || !qvi::IsToolNumber(tool)) return qvi::kRefused;
  if (GetToolStatus(tool) != 2) return qvi::kRefused;
  const int16_t n = qvi::Narrow(process);
  // A process already in the slot keeps its record: making the new one over it would lose it.
  if (GetProcessStatus(n) != 0) return qvi::kUndeliverable;
  return qvi::AtBoundary(qvi::kRefused, [&] {
    const CamPalHooks& pal = GetCamPalHooks();
    if (TKGetItemValue(kActionsPalWindow, kCamPalItem) == 0 && pal.toggleActionsItem)
      pal.toggleActionsItem(kCamPalItem);
    NewProcessSlot(n);
    SetProcessStatus(n, 1);
    SetProcessTool(n, qvi::Narrow(tool));
    SetProcessMachineType(n, 2);
    const int32_t machine = CurTypeLathe() ? 1 : 0;
    SetProcessMachineType(n, machine);
    if (machine == 1)
      SetLProcessType(n, 5, true);
    else
      SetProcessType(n, 5, true);
    return GetProcessStatus(n) != 0 ? qvi::kOk : qvi::kRefused;
  });
}

int32_t qvi_ClearProcessTool(int32_t process) {
  if (!qvi::IsProcessNumber(process) || GetProcessStatus(qvi::Narrow(process)) == 0)
    return qvi::kRefused;
  SetProcessTool(qvi::Narrow(process), 0);
  return qvi::kOk;
}

int32_t qvi_SetForceSaveProcessGroup(int32_t flag) {
  SetForceSaveProcessGroup(flag != 0);
  return qvi::kOk;
}

// ---- Whole operations ----------------------------------------------------------------------

int32_t qvi_DupOpWNewIdx(int32_t op) {
  if (!qvi::IsOperationNumber(op) || GetOpStoredStatus(qvi::Narrow(op)) == 0) return qvi::kRefused;
  return qvi::AtBoundary(qvi::kRefused, [&] {
    DupOpWithNewSlot(qvi::Narrow(op));
    return qvi::kOk;
  });
}

// ---- Operation-modifier groups -------------------------------------------------------------

int32_t qvi_GetTPTCallbacksEnabled(int32_t* out) {
  const int32_t flag = GetTPTCallbacksEnabled() ? 1 : 0;
  if (out) *out = flag;
  return flag;
}

int32_t qvi_SetTPTCallbacksEnabled(int32_t flag) {
  SetTPTCallbacksEnabled(flag != 0);
  return qvi::kOk;
}

int32_t qvi_SetTPTProcGroupStateOp(int32_t op, int32_t state) {
  if (!qvi::IsOperationNumber(op) || GetOpStoredStatus(qvi::Narrow(op)) == 0) return qvi::kRefused;
  return qvi::AtBoundary(qvi::kRefused, [&] {
    return qvi_SetTPTProcGroupStateProc(GetOpProcessID(qvi::Narrow(op)), state);
  });
}

}  // extern "C"
