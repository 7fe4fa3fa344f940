#include "machine/interop/interop_install.h"

#include <algorithm>

#include "machine/def/mach_queries.h"
#include "machine/interop/flow_positions.h"
#include "machine/interop/interop_services.h"
#include "machine/interop/op_instance_queries.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/replay_services.h"
#include "machine/progitr/prog_itr.h"
#include "machine/workpieces/wp_table.h"
#include "tools/utility/utool_place.h"

namespace {

const FlowInfo* Flow(ProgItr* itr, int32_t flow) { return itr ? itr->flow_info(flow) : nullptr; }

OpInstID CurOpInst(ProgItr* itr, int32_t flow) {
  const FlowInfo* f = Flow(itr, flow);
  return f ? f->CurOp.id : OpInstID{0, 1};
}

OpInstID NextOpInst(ProgItr* itr, int32_t flow) {
  const FlowInfo* f = Flow(itr, flow);
  return f ? f->NextOp.id : OpInstID{0, 1};
}

FlowCounters Counters(ProgItr* itr, int32_t flow) {
  const FlowInfo* f = Flow(itr, flow);
  if (!f) return {};
  return FlowCounters{f->ZPassIndex, f->OriginIndex, f->RotationIndex};
}

const InterpSet* CurInterp(ProgItr* itr, int32_t flow) {
  const FlowInfo* f = Flow(itr, flow);
  return f ? &f->CurInterp : nullptr;
}

const InterpSet* NextInterp(ProgItr* itr, int32_t flow) {
  const FlowInfo* f = Flow(itr, flow);
  return f ? &f->NextInterp : nullptr;
}

// The flow's wrap radius, its rotary branch flag, the first rotary axis's angle saved at the
// start of a wrapped operation's depth cuts, and whether the replay writes operation markers.
double FlowValue(ProgItr* itr, int32_t flow) {
  const FlowInfo* f = Flow(itr, flow);
  return f ? f->WrapDepth : 0.0;
}

int32_t FlowStateFlag(ProgItr* itr, int32_t flow) {
  const FlowInfo* f = Flow(itr, flow);
  return f ? f->PosBranch : 0;
}

double FlowSavedAngle(ProgItr* itr, int32_t flow) {
  const FlowInfo* f = Flow(itr, flow);
  return f ? f->WrapStartAngle : 0.0;
}

bool ItrEventFlag(ProgItr* itr) { return itr && itr->get_impl().Settings.Switch10 != 0; }

// Where a piece of an operation's toolpath (one depth cut at one origin and rotation) starts or
// ends: the scan of its first motion forwards, or of its last one backwards, with the piece's
// counters, so the links between pieces leave from where a cut ends and come to where the next
// one starts. Only the operation as stored (instance 1) is known here; another instance's
// placement is not, and it gets no answer rather than a wrong one. The axis state record is not
// made.
bool PieceMachineState(const PieceStateRequest& req, CPath* toolpath, MachAxisStatePtr& state, TPt3d& point,
                       MachRot& rot) {
  state.reset();
  point = TPt3d{};
  if (req.inst.op < 1 || req.inst.inst != 1) return false;
  const OpInst inst = OpInstOf(req.inst.op);
  InstanceRef ref;
  ref.inst = &inst;
  ref.repeat_index = req.counters.ZPassIndex;
  ref.repeat_count = std::max<int32_t>(OpZPassCount(req.inst.op), 1);
  ref.pattern_index = req.counters.OriginIndex;
  ref.wrap_index = req.counters.RotationIndex;
  ref.feature_index = req.at_start ? 0 : -1;
  ref.reversed = !req.at_start;
  CSList cs;
  return ScanOpInstance(ref, ScanData{}, toolpath, cs, &point, &rot);
}

}  // namespace

void InstallInterOpMachineServices() {
  InterOpServices s = GetInterOpServices();
  s.GetMachFlowCount = MachDefQuery::FlowCount;
  s.MachHasRotHead = [] { return IsRotaryHeadMachine(); };
  s.LathePart = MachDefQuery::LathePart;
  s.GetWPAxisDirSign = WPAxisDirSign;
  s.GetCurOpInst = CurOpInst;
  s.GetNextOpInst = NextOpInst;
  s.GetFlowCounters = Counters;
  s.GetFlowInterpSet = CurInterp;
  s.GetFlowInterpSet2 = NextInterp;
  s.GetFlowValue = FlowValue;
  s.GetFlowStateFlag = FlowStateFlag;
  s.GetFlowSavedAngle = FlowSavedAngle;
  s.GetItrEventFlag = ItrEventFlag;
  s.GetPieceMachineState = PieceMachineState;
  SetInterOpServices(s);
  InstallFlowPositionServices();
  // Utility tools stand on their toolpath in the CS the replay runs the operation in.
  SetUToolOpCSSource(OpFirstProgCS);
}
