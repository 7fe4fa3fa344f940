#include "machine/progitr/flow_mach_state.h"

#include "machine/progitr/prog_itr.h"

FlowMachState GetFlowMachState(const ProgItr& itr, int32_t flow) {
  FlowMachState s;
  // An inactive flow, one waiting at a sync point or one between features stands in no state
  // the iterator could report.
  if (!itr.FlowHasFeature(flow)) return s;
  s.known = true;
  s.tg = itr.GetFlowTG(flow);
  s.wp = itr.GetFlowWP(flow);
  s.tool = itr.GetFlowTool(flow);
  return s;
}
