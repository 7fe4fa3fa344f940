#pragma once
// The operation and process lists as plug-ins see them in the tile lists: counts and numbers of
// the visible operations (ApiVisibleOp) and of the processes, status and selection, the
// insertion mark, the classification questions, the pre-drill vectors and the questions about
// the dialogs of outside modules. Declared for plug-ins in plugins/api/qv_plugin.h.
#include <cstdint>

#include "plugins/api/qv_plugin.h"

// What the list functions ask of the shell, which fills it at start-up. Empty: the operation
// list counts as shown and nothing on screen is refreshed.
struct OpListShellHooks {
  bool (*opListShown)() = nullptr;         // item 4 of the actions palette is on
  void (*showOpList)() = nullptr;          // toggles that item on
  void (*refreshGeometryWindow)() = nullptr;
  void (*redrawActionsItem)(int16_t item) = nullptr;  // an item of the actions palette
  // The current mill process's dialog tabs follow the geometry selection, then the process
  // dialog's items are recomputed.
  void (*updateProcessesFromSelection)() = nullptr;
};
void SetOpListShellHooks(const OpListShellHooks& hooks);
const OpListShellHooks& GetOpListShellHooks();

// Fills the hooks of the lower layers that count the selected operations or ask for parent and
// child operations with the functions of this family.
void WireOpListApi();

extern "C" {
// 1 when the machine asks for the smart clearance between operations, else 0.
int32_t qv_SmartInteropClearance(void);
// -1 for a work piece outside 1 .. count; else a CS of it becomes current.
int32_t qv_SetCurrentOpWP(int32_t workPiece);
// -1 for a number without an operation; else its utility tools are made again from its path,
// and the regenerate item and the delete button follow.
int32_t qv_TaskManagerUpdateOp(int32_t op);
int32_t qv_GetNumOps(int32_t* count);
int32_t qv_GetOpIndexList(int32_t* list);
int32_t qv_GetNumSelOps(int32_t* count);
int32_t qv_GetSelOpIndexList(int32_t* list);
// Processes 1 to 99 of status 2, and of status 1 with the flag.
int32_t qv_GetNumProcesses(int32_t* count, uint8_t includeIncomplete);
int32_t qv_GetProcessIndexList(int32_t* list, uint8_t includeIncomplete);
int32_t qv_GetNumSelProcesses(int32_t* count, uint8_t includeIncomplete);
int32_t qv_GetSelProcesseIndexList(int32_t* list, uint8_t includeIncomplete);

// 3 for a number with no operation or one outside 1..16,000.
int32_t qv_GetOpStatus(int32_t op, int32_t* status);
// -1, nothing written, outside 1..16,000; only the two low bits of the status count.
int32_t qv_SetOpStatus(int32_t op, int32_t status);
int32_t qv_GetSelOpStatus(int32_t op, int32_t* selected);
int32_t qv_SelectOp(int32_t op);
int32_t qv_SelectOpInsertion(int32_t position, uint8_t on);
// Opens (flag set) or closes a group of undo steps; 1.
int32_t qv_ToggleMultiUndo(uint8_t on);
int32_t qv_TriggerClearanceRecalc();

int32_t qv_IsOp5Axis(int32_t op);
int32_t qv_IsOp5AxisDrill(int32_t op);
int32_t qv_IsOpAdv3D(int32_t op);
int32_t qv_IsProc5Axis(int32_t process);
int32_t qv_IsProcAdv3D(int32_t process);

// Appends the earlier drill operations of op's process group marked for pre-drilling.
int32_t qv_PopulatePredrillOpVec(int32_t op, QV_OpNumberVec* list);
int32_t qv_GetPredrillOp(int32_t index, const QV_OpNumberVec* list, int16_t* op);
int32_t qv_GetPredrillOpVecSize(const QV_OpNumberVec* list);
// Appends the earlier mill operations that lie in op's planes (any status; no cylindrical
// interpolation, no tool-axis moves). The vector is not emptied first.
int32_t qv_PopulateMatRemovedOpVec(int32_t op, QV_OpNumberVec* list);
// Replaces the vector's regions by the cut regions of the earlier complete operations in op's
// planes, moved into op's CS, each with its tool; with none the vector stays as it was.
int32_t qv_PopulateMatRemovedVec(int32_t op, QV_MatRemovedVec* list);

// The utility markers dialog module: 1 while its dialog is up; the operation it edits (-1 when it
// is not up or the module keeps none); opened for an operation (-1 when up already, -2 when the
// module cannot be loaded).
int32_t qv_IsUtilMarkerDlogOpen();
int32_t qv_GetUtilMarkerDlogOp();
int32_t qv_OpenUtilMarkerDlog(int32_t op);
// The hole wizard (0) and the stock wizard (1): whether its window is open; opened through the
// wizard manager, -2 when its window is not open afterwards. -1 for another number.
int32_t qv_IsWizardOpen(int32_t wizard, int32_t* open);
int32_t qv_OpenWizard(int32_t wizard);
}
