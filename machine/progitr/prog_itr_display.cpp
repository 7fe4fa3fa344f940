// What the toolpath display asks of the iterator: the stretch a flow position lies in, the
// flow's feature with its wrap data and coordinate systems, the skip over an instance that needs
// no replay, and the reset options of a display replay.
#include <algorithm>

#include "machine/progitr/drill_expand.h"
#include "machine/progitr/prog_itr.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/op_instance_queries.h"

PathCacheKey& ProgItr::GetPosKey(PathCacheKey& key, int32_t flow) const {
  key = PathCacheKey{};
  const FlowInfo* f = flow_info(flow);
  const int32_t state = GetFlowPosKind(flow);
  const int16_t cur = GetCurOp(flow);
  switch (state) {
    case 1:
      key.kind = OpEnd;
      key.op = cur;
      break;
    case 2:
      // Between operations the current operation is already the next one at the start of a
      // flow; the operation the flow looked back on names the link's start.
      key.kind = OpLink;
      key.op = f ? f->LookOp.id.op : int16_t(0);
      key.nextOp = GetNextOp(flow);
      break;
    case 3:
      key.kind = OpStart;
      key.op = cur;
      break;
    default:
      key.kind = state == 0 ? Body : InstanceLink;
      key.op = cur;
      if (f) {
        // The iterator repeats rotations outermost, then origins, then depth cuts.
        key.inst = f->RotationIndex;
        key.pos = f->OriginIndex;
        key.cut = f->ZPassIndex;
      }
      break;
  }
  return key;
}

bool ProgItr::FlowHasFeature(int32_t flow) const {
  const FlowInfo* f = valid_flow(flow);
  return f && f->Blocked == 0 && f->StepFeat.type != kFeatNothing;
}

bool ProgItr::FlowIsRapid(int32_t flow) const {
  const FlowInfo* f = valid_flow(flow);
  if (!f || f->Blocked != 0) return false;
  const int32_t t = f->StepFeat.type;
  return f->FeatWasRapid != 0 || t == kFeatRapid || t == kFeatRapidIJK || t == kFeatRapidABC;
}

bool ProgItr::FlowIsWrapped(int32_t flow) const {
  const FlowInfo* f = valid_flow(flow);
  return f && f->FeatWrapped != 0;
}

void ProgItr::GetFlowWrappedFeature(int32_t flow, WrappedFeature& out) const {
  out = WrappedFeature{};
  out.feat.set_type(kFeatNothing);
  const FlowInfo* f = valid_flow(flow);
  if (!f || f->Blocked != 0) return;
  out.feat = f->StepFeat;
  out.wrapped = f->FeatWrapped;
  out.wrap_value = f->WrapDepth;
  out.wrap_cs = f->CSList && !f->CSList->empty() ? f->CSList->front() : int16_t(0);
}

std::shared_ptr<std::vector<int16_t>>& ProgItr::GetFlowCS(std::shared_ptr<std::vector<int16_t>>& out,
                                                          int32_t flow) const {
  const FlowInfo* f = valid_flow(flow);
  out = f && f->CSList ? f->CSList : std::make_shared<std::vector<int16_t>>();
  return out;
}

std::shared_ptr<std::vector<int16_t>>& ProgItr::GetFlowRenderCS(std::shared_ptr<std::vector<int16_t>>& out,
                                                                int32_t flow) const {
  const FlowInfo* f = valid_flow(flow);
  if (f && f->OpCSList) out = f->OpCSList;
  else if (f && f->CSList) out = f->CSList;
  else out = std::make_shared<std::vector<int16_t>>();
  return out;
}

std::pair<double, double>& ProgItr::GetFeatParam(int32_t flow, std::pair<double, double>& out) const {
  const FlowInfo* f = valid_flow(flow);
  out = f ? std::pair<double, double>{f->StepStart, f->StepEnd} : std::pair<double, double>{0.0, 1.0};
  return out;
}

bool ProgItr::GetFlowAxisPos(int32_t flow, ProgAxisPos& out) const {
  const FlowInfo* f = valid_flow(flow);
  if (!f || f->Blocked != 0 || f->StepFeat.type == kFeatNothing) return false;
  out.pos = f->StepFeat.end();
  const int32_t t = f->StepFeat.type;
  if ((t == kFeatLineABC || t == kFeatRapidABC) && f->StepFeat.has_custom() &&
      f->StepFeat.custom_length() >= kXYZABCBlockSize) {
    out.rot = f->StepFeat.abc_at(1);
  } else {
    // Each rotary axis of the set sits at its own axis index on the part or on the tool side.
    out.rot = GetInterpSetPartRotVals(f->CurInterp) + GetInterpSetToolRotVals(f->CurInterp);
  }
  out.state.reset();
  return true;
}

bool IsMoveClassMotion(int32_t t) {
  return (t >= 0 && t <= 3) || t == 5 || t == 12 || (t >= 16 && t <= 19) || (t >= 32 && t <= 38) || t == 44;
}

bool IsMoveClassPositioning(const CFeature& f) {
  const int32_t t = f.type;
  if (!IsMoveClassMotion(t) && t != kFeatAxisMove && t != kFeatSetNodePos) return false;
  const int field5 = f.nibble(5);
  return field5 < 0 || (field5 & 12) == 0;
}

bool ProgItr::AllFlowsReady() const {
  if (impl_->StepCount < 0) return false;
  for (const FlowInfo& f : impl_->Flows)
    if (f.Active && !f.Itr) return false;
  return true;
}

bool ProgItr::SkipToInstanceEnd(int32_t flow) {
  FlowInfo* f = flow_info(flow);
  if (!f || !f->Active || f->Blocked != 0) return false;
  for (const FlowInfo& other : impl_->Flows)
    if (&other != f && other.Active && other.Blocked == 0) return false;
  // Only an instance's own toolpath, not a link piece or an inserted path.
  if (f->FeatState != 0 || f->SavedPath.is_open() || !f->OpPath.is_open()) return false;
  const int32_t last = f->OpPath.count() - 1;
  if (f->PathIndex >= last - 1) return false;
  f->FeatIndex += last - 1 - f->PathIndex;
  // The next load reads the last feature; events passed on the way fire with it.
  f->PathIndex = last - 1;
  f->StepEnd = 1;
  Next();
  return true;
}

ProgItrSettings DisplayResetSettings(bool selectedOnly, DrillCycleFn cycle) {
  ProgItrSettings s;
  s.FastForward = 1;
  s.ExpandDrillOps = 1;
  s.Switch10 = 1;
  s.UseOpInstances = 0;
  s.SelectedOnly = selectedOnly ? 1 : 0;
  if (selectedOnly) s.StartMode = 2;
  s.Maker.reset();
  s.DrillHoleHook = reinterpret_cast<void*>(cycle);
  return s;
}

// ---- Axis states, positions and the simple machine of the display cache ----


bool ProgItr::AxisStateChanged() const {
  const MachTree::NamedAxisVals& a = GetCurAxisVals();
  const MachTree::NamedAxisVals& b = GetPrevAxisVals();
  if (a.size() != b.size()) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].value != b[i].value) return true;
  }
  return false;
}

int32_t GetOpPosCount(int16_t op) { return op < 1 ? 1 : std::max<int32_t>(GetOpPatternCount(op), 1); }

bool IsSimpleMachine(const CMachDef& def) {
  return def.flows() == 1 && def.axis_set_count() <= 1 && GetTGMaxID(def) <= 1 && GetWPMaxID(def) <= 1 &&
         CountSpinningWPs(def) == 0;
}
