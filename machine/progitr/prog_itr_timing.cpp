// What the run-time estimation reads of the iterator besides the clock: the tool and events of a
// flow, the key of the state it stands in, and the fast-forward to the end of a toolpath.
#include "document/operations.h"
#include "machine/progitr/prog_itr.h"

int32_t ProgItr::GetFlowTool(int32_t flow) const {
  const FlowInfo* f = flow_info(flow);
  return f && f->CurOp.id.op > 0 ? int32_t(GetOpTool(f->CurOp.id.op)) : 0;
}

const std::vector<int32_t>* ProgItr::GetFlowEventKinds(int32_t flow) const {
  const FlowInfo* f = flow_info(flow);
  return f ? &f->EventKinds : nullptr;
}

void ProgItr::ClearFlowEvents(int32_t flow) {
  if (FlowInfo* f = flow_info(flow)) f->EventKinds.clear();
}

ProgItr::FlowStateKey ProgItr::GetFlowStateKey(int32_t flow) const {
  FlowStateKey key;
  const FlowInfo* f = flow_info(flow);
  if (!f) return key;
  key.kind = f->FeatState;
  key.op = f->CurOp.id.op;
  key.inst = f->CurOp.id.inst;
  // Each repeat (depth cut, origin, rotation) replays the toolpath again: a new state.
  key.repeat = int32_t((uint32_t(f->RotationIndex) * 1024u + uint32_t(f->OriginIndex)) * 1024u +
                       uint32_t(f->ZPassIndex));
  key.code = f->LastEventKind;
  return key;
}

bool ProgItr::SkipFlowToPathEnd(int32_t flow) {
  impl& d = *impl_;
  if (!d.Settings.FastForward) return false;
  FlowInfo* f = flow_info(flow);
  if (!f || !f->Active || f->Blocked != 0) return false;
  for (const FlowInfo& other : d.Flows)
    if (&other != f && other.Active) return false;
  // Only an operation's own toolpath, not a link piece or an inserted path.
  if (f->FeatState != 0 || f->SavedPath.is_open() || !f->OpPath.is_open()) return false;
  const int32_t last = f->OpPath.count() - 1;
  if (f->PathIndex >= last - 1) return false;
  f->FeatIndex += last - 1 - f->PathIndex;
  // The next load reads the last feature; events passed on the way fire with it.
  f->PathIndex = last - 1;
  f->StepEnd = 1;
  if (d.Settings.TrackTime) d.ElapsedTime += 1.0;
  Next();
  return true;
}
