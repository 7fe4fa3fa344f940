/*
 * Keeps the process-wide hook table, calculator factory and machine link builder, and routes calls
 * to them. The wrappers look up the table on every call, so a newly installed table takes effect
 * at once. Nothing here locks, so registration must not overlap with use on another thread.
 */
#include "machine/interop/interop_services.h"

#include "pathdata/store/stored_path.h"

namespace {
// A function-local static is built on first use, so hooks can be installed even while other units
// are still initialising their globals.
InterOpServices& Services() {
  static InterOpServices s;
  return s;
}
InterOpCalcFactory gCalcFactory = nullptr;
MachineLinkBuilder gLinkBuilder = nullptr;
}  // namespace

// Replaces the whole table. To add a few hooks, copy the current table, change the copy and set
// that; otherwise hooks left empty in s are lost.
void SetInterOpServices(const InterOpServices& s) { Services() = s; }
const InterOpServices& GetInterOpServices() { return Services(); }

namespace InterOpSvc {
int32_t GetMachFlowCount() { return Services().GetMachFlowCount ? Services().GetMachFlowCount() : 1; }
bool MachHasRotHead() { return Services().MachHasRotHead && Services().MachHasRotHead(); }
bool LathePart() { return Services().LathePart && Services().LathePart(); }
// Without the hook, rot keeps what the caller put in it, so it must be valid beforehand.
void InitMachRotForFlow(MachRot& rot, ProgItr* itr, int32_t flow) {
  if (Services().InitMachRotForFlow) Services().InitMachRotForFlow(rot, itr, flow);
}
double ToolOrientAngle(int32_t tool) {
  return Services().ToolOrientAngle ? Services().ToolOrientAngle(tool) : 0.0;
}
int32_t GetWPAxisDirSign(int32_t wp) {
  return Services().GetWPAxisDirSign ? Services().GetWPAxisDirSign(wp) : 1;
}
OpInstID GetCurOpInst(ProgItr* itr, int32_t flow) {
  return Services().GetCurOpInst ? Services().GetCurOpInst(itr, flow) : OpInstID{};
}
OpInstID GetNextOpInst(ProgItr* itr, int32_t flow) {
  return Services().GetNextOpInst ? Services().GetNextOpInst(itr, flow) : OpInstID{};
}
FlowCounters GetFlowCounters(ProgItr* itr, int32_t flow) {
  return Services().GetFlowCounters ? Services().GetFlowCounters(itr, flow) : FlowCounters{};
}
double GetFlowValue(ProgItr* itr, int32_t flow) {
  return Services().GetFlowValue ? Services().GetFlowValue(itr, flow) : 0.0;
}
int32_t GetFlowStateFlag(ProgItr* itr, int32_t flow) {
  return Services().GetFlowStateFlag ? Services().GetFlowStateFlag(itr, flow) : 0;
}
double GetFlowSavedAngle(ProgItr* itr, int32_t flow) {
  return Services().GetFlowSavedAngle ? Services().GetFlowSavedAngle(itr, flow) : 0.0;
}
const InterpSet* GetFlowInterpSet(ProgItr* itr, int32_t flow) {
  return Services().GetFlowInterpSet ? Services().GetFlowInterpSet(itr, flow) : nullptr;
}
const InterpSet* GetFlowInterpSet2(ProgItr* itr, int32_t flow) {
  return Services().GetFlowInterpSet2 ? Services().GetFlowInterpSet2(itr, flow) : nullptr;
}
bool GetItrEventFlag(ProgItr* itr) { return Services().GetItrEventFlag && Services().GetItrEventFlag(itr); }
// Without the hook, the state and point are cleared so no earlier result survives, but rot is left
// untouched.
bool GetPieceMachineState(const PieceStateRequest& req, CPath* toolpath, MachAxisStatePtr& state, TPt3d& point,
                          MachRot& rot) {
  if (Services().GetPieceMachineState) return Services().GetPieceMachineState(req, toolpath, state, point, rot);
  state.reset();
  point = TPt3d{};
  return false;
}
}  // namespace InterOpSvc

void InterOpCalc::LinkOps(const FlowMachinePos&, int16_t, MachRot&, const FlowMachinePos&, int16_t, MachRot&,
                          CPath&) {}
void InterOpCalc::RetractFromOp(const FlowMachinePos&, int16_t, MachRot&, const FlowMachinePos*, CPath&) {}
void InterOpCalc::ApproachToOp(const FlowMachinePos&, int16_t, MachRot&, const FlowMachinePos&, CPath&) {}

void SetInterOpCalcFactory(InterOpCalcFactory f) { gCalcFactory = f; }

// Falls back to the base class also when the factory returns null, so callers can use the result
// without a null check.
std::unique_ptr<InterOpCalc> MakeInterOpCalc(ProgItr* itr, int32_t flow, bool eventFlag) {
  if (gCalcFactory) {
    if (auto calc = gCalcFactory(itr, flow, eventFlag)) return calc;
  }
  return std::make_unique<InterOpCalc>();
}

void SetMachineLinkBuilder(MachineLinkBuilder f) { gLinkBuilder = f; }

// Any path already in out is dropped first. If the builder fails, its partly written path is
// closed and replaced, so false always comes with a default CPath and never with half a link.
bool MakeMachineLinkPath(const MachineLinkRequest& req, CPath& out) {
  out = CPath();
  if (!gLinkBuilder) return false;
  if (!out.open(2, -1)) return false;
  if (gLinkBuilder(req, out)) return true;
  out.close();
  out = CPath();
  return false;
}

// The order matters: a lathe part on a machine that also has a rotary head is still linked as
// Lathe.
MachineLinkKind MachineLinkKindOfPart() {
  if (InterOpSvc::LathePart()) return MachineLinkKind::Lathe;
  if (InterOpSvc::MachHasRotHead()) return MachineLinkKind::RotaryHead;
  return MachineLinkKind::RotaryTable;
}
