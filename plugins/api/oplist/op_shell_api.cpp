// Operation-list calls of plug-ins that end in the shell or the machine: the machine's smart
// clearance between operations, the current work piece, an operation's utility tools made
// again (as the task manager does after it changed an operation) and the process dialog
// following the geometry selection.
#include "plugins/api/oplist/op_lists_api.h"

#include "document/operations.h"
#include "document/palette_refresh.h"
#include "geometry/machine_def_seam.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/wp_table.h"
#include "plugins/api/api_op_create.h"
#include "plugins/api/api_selection.h"
#include "tools/utility/utool.h"

namespace {
constexpr int16_t kRegenerateItem = 7;  // of the actions palette
}

extern "C" {

int32_t qv_SmartInteropClearance(void) { return SmartInteropClearance() ? 1 : 0; }

int32_t qv_SetCurrentOpWP(int32_t workPiece) {
  if (workPiece < 1 || workPiece > GetWPCount()) return -1;
  SetCurCSForWP(workPiece);
  return 0;
}

int32_t qv_TaskManagerUpdateOp(int32_t op) {
  if (op < 1 || op > kMaxOps || GetOpStatus(int16_t(op)) == 0) return -1;
  const int16_t n = int16_t(op);
  // The set goes first, so that the rebuild makes it from the operation's path as it is now.
  UTools::DeleteOpUTools(n);
  UpdateOpUTools(n);
  UTools::InitOpUTools(n);
  UpdateRedoButton();
  const OpListShellHooks& shell = GetOpListShellHooks();
  if (shell.redrawActionsItem) shell.redrawActionsItem(kRegenerateItem);
  if (GetApiOpCreateHooks().updateDeleteButton) GetApiOpCreateHooks().updateDeleteButton();
  return 0;
}

int32_t qv_UpdateProcessesFromSelection(void) {
  const OpListShellHooks& shell = GetOpListShellHooks();
  if (shell.updateProcessesFromSelection) shell.updateProcessesFromSelection();
  return 0;
}

}  // extern "C"
