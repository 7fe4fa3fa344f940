/*
 * Routes the operation queries of the path code through one replaceable set of hooks, so this
 * layer needs no direct link to whatever holds the operations. Each wrapper passes its arguments
 * straight on when its hook is set; otherwise a query returns a fixed fallback and an action does
 * nothing. Callers get no sign that a fallback was used.
 */
#include "pathdata/store/op_access.h"

namespace {
OpAccessHooks gHooks;
}  // namespace

void SetOpAccessHooks(const OpAccessHooks& hooks) { gHooks = hooks; }
const OpAccessHooks& GetOpAccessHooks() { return gHooks; }

namespace pathops {


int16_t GetOpDataIndex(int16_t op) { return gHooks.getOpDataIndex ? gHooks.getOpDataIndex(op) : -1; }
int32_t GetOpStatus(int16_t op) { return gHooks.getOpStatus ? gHooks.getOpStatus(op) : 0; }
// Without the hook the status is dropped silently: setting 3 and then reading with no getOpStatus
// hook still gives 0.
void SetOpStatus(int16_t op, int32_t status) {
  if (gHooks.setOpStatus) gHooks.setOpStatus(op, status);
}
int32_t GetOpMachineType(int16_t op) { return gHooks.getOpMachineType ? gHooks.getOpMachineType(op) : 0; }
// The fallback is 5, not 0 as in the neighbouring queries, so callers may depend on that value.
int32_t GetMOpType(int16_t op) { return gHooks.getMOpType ? gHooks.getMOpType(op) : 5; }
bool IsOpStdMillDrill(int16_t op) { return gHooks.isOpStdMillDrill && gHooks.isOpStdMillDrill(op); }
bool IsMillThreadOp(int16_t op) { return gHooks.isMillThreadOp && gHooks.isMillThreadOp(op); }
bool OpIsDrillOrThreadMill(int16_t op) { return gHooks.opIsDrillOrThreadMill && gHooks.opIsDrillOrThreadMill(op); }
bool OpUsesPatternWG(int16_t op) { return gHooks.opUsesPatternWG && gHooks.opUsesPatternWG(op); }
int16_t GetOpPatternWG(int16_t op) { return gHooks.getOpPatternWG ? gHooks.getOpPatternWG(op) : 0; }
int16_t GetOpCS(int16_t op) { return gHooks.getOpCS ? gHooks.getOpCS(op) : 0; }
bool OpAllowsAltPath(int16_t op) { return gHooks.opAllowsAltPath && gHooks.opAllowsAltPath(op); }
double GetOpPartZeroZ(int16_t op) { return gHooks.getOpPartZeroZ ? gHooks.getOpPartZeroZ(op) : 0.0; }
double GetOpRetractPlane(int16_t op) { return gHooks.getOpRetractPlane ? gHooks.getOpRetractPlane(op) : 0.0; }
int32_t GetOpInfoField(int16_t op, int32_t code) {
  return gHooks.getOpInfoField ? gHooks.getOpInfoField(op, code) : 0;
}
// May be an empty pointer, so test it before dereferencing.
std::shared_ptr<trOpInfo> GetOpInfo(int16_t op) { return gHooks.getOpInfo ? gHooks.getOpInfo(op) : nullptr; }
int32_t GetOpTool(int16_t op) { return gHooks.getOpTool ? gHooks.getOpTool(op) : 0; }
std::shared_ptr<trOpInfo> GetProcessOpInfo(int16_t process) {
  return gHooks.getProcessOpInfo ? gHooks.getProcessOpInfo(process) : nullptr;
}
int32_t GetProcessTool(int16_t process) { return gHooks.getProcessTool ? gHooks.getProcessTool(process) : 0; }
int16_t NewOpFromProcess(int16_t process) { return gHooks.newOpFromProcess ? gHooks.newOpFromProcess(process) : 0; }
// Without the hook, slots keeps whatever the caller had in it.
void AddOpSlotToList(int16_t op, std::vector<int16_t>& slots) {
  if (gHooks.addOpSlotToList) gHooks.addOpSlotToList(op, slots);
}
void RefreshOpDisplay(int16_t op) {
  if (gHooks.refreshOpDisplay) gHooks.refreshOpDisplay(op);
}
// Falls back to 2, while GetInfoOption below falls back to 0.
int32_t GetOpInfoSetting(const trOpInfo& info, int32_t tool) {
  return gHooks.getOpInfoSetting ? gHooks.getOpInfoSetting(info, tool) : 2;
}
int32_t GetInfoOption(const trOpInfo& info, int32_t code) {
  return gHooks.getInfoOption ? gHooks.getInfoOption(info, code) : 0;
}

}  // namespace pathops
