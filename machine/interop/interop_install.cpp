#include "machine/interop/interop_install.h"

#include "machine/def/mach_queries.h"
#include "machine/interop/flow_positions.h"
#include "machine/interop/interop_services.h"
#include "machine/progitr/prog_itr.h"
#include "machine/workpieces/wp_table.h"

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
  SetInterOpServices(s);
  InstallFlowPositionServices();
}
