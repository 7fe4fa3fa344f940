#include "post/flow/post_iterators.h"

#include "machine/def/mach_queries.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/post_itr_data.h"
#include "machine/progitr/prog_itr.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_markers.h"
#include "post/flow/post_op_conditions.h"
#include "post/flow/post_op_order.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/output/output_state_queries.h"
#include "post/output/post_kinematic_tree.h"

bool PostOriginRotates = false;

namespace {

std::unique_ptr<PostProgItr> gMain, gCheckpoint, gHoleCycle;
AxisStateRecord gStartState;
FlowPos gLimit, gOpChangePos;
OpInstID gLeaving, gEntering;

}  // namespace

struct SavedProgItrState::impl {
  std::unique_ptr<PostProgItr> main, checkpoint;
  OpInstID leaving, entering;
};

void ReleasePostIterators() {
  gCheckpoint.reset();
  gMain.reset();
  ClearFlowOpLists();
  gStartState.Reset();
  ClearTurretAxes();
}

void ReleaseHoleCycleIterator() { gHoleCycle.reset(); }

void InitPostIterators() {
  PostOriginRotates = false;
  StepperPostServices services = GetStepperPostServices();
  services.currentFlowDone = &PostCurFlowDone;
  // While the post walks a toolpath with its own iterator, the toolpath ends where that walk does.
  services.postTPIterActive = &HasToolpathIterator;
  services.postTPIterAtEnd = &ToolpathIteratorAtEnd;
  services.partClearanceApplies = [](const AxisStateRecord&) { return PartClearanceCondition(); };
  SetStepperPostServices(services);
  ReleasePostIterators();
  gMain = std::make_unique<PostProgItr>();
  gCheckpoint = std::make_unique<PostProgItr>(*gMain);
  CollectTurretAxes();
  gStartState = gMain->CurState();
  // The post measures on its own copy of the iterator's machine tree.
  TakePostKinematicTree(gMain->Itr().GetTree());
}

void MakePostCheckpoint() {
  if (!gMain) return;
  gCheckpoint = std::make_unique<PostProgItr>(*gMain);
}

void BuildPostItrOptions(ProgItrSettings& out) {
  out.ExpandDrillOps = 1;
  out.PreferEdgePath = 1;
  out.MultiFlow = MachDefQuery::FlowCount() > 1;
  out.UseOpInstances = 1;
  out.ReportErrors = 1;
  out.Switch2 = 0;
  out.OnReset = PostResetCallback;
  // The flows are walked as the post sees them: selected operations only when the post asks for
  // them, and never an operation the pre-load excluded.
  out.Maker = std::make_shared<PostOpItrMaker>();
  out.SingularityLinkTol = AbcTolerance();
  if (const auto& def = Korvanex::PostEngine::PostFormPtr()) {
    out.MaxFeedMachAngle = def->formInfo.maxABCAngle;
    out.MaxOnPartRapidMachAngle = def->formInfo.maxABCAngle;
  }
}

PostProgItr* PostMainItr() { return gMain.get(); }
PostProgItr& PostMainItrStarted() {
  if (!gMain) InitPostIterators();
  return *gMain;
}
PostProgItr* PostCheckpointItr() { return gCheckpoint.get(); }
PostProgItr* PostHoleCycleItr() { return gHoleCycle.get(); }
void SetPostHoleCycleItr(std::unique_ptr<PostProgItr> itr) { gHoleCycle = std::move(itr); }
const AxisStateRecord& PostStartState() { return gStartState; }

bool PostCurFlowDone() { return !gMain || gMain->Itr().FlowIsDone(PostCurrentFlow()); }

void SetPostLimit(const FlowPos& pos) { gLimit = pos; }
void SwapPostLimit(const FlowPos& pos, FlowPos& old) {
  old = FlowPos{};
  old = gLimit;
  gLimit = pos;
}
void RestorePostLimit(const FlowPos& saved) { gLimit = saved; }
const FlowPos& GetPostLimit() { return gLimit; }

bool PostRangeOver(const PostProgItr& itr) {
  if (PostUsesStepLoops()) return itr.Itr().IsDone();
  return !FlowPosBefore(itr.CurPos(), gLimit);
}

void SetOpChangePos(const FlowPos& pos) { gOpChangePos = pos; }
const FlowPos& GetOpChangePos() { return gOpChangePos; }

OpInstID& PostLeavingOp() { return gLeaving; }
OpInstID& PostEnteringOp() { return gEntering; }

SavedProgItrState SaveProgItrState() {
  SavedProgItrState s;
  s.p = std::make_shared<SavedProgItrState::impl>();
  if (gMain) s.p->main = std::make_unique<PostProgItr>(*gMain);
  if (gCheckpoint) s.p->checkpoint = std::make_unique<PostProgItr>(*gCheckpoint);
  s.p->leaving = gLeaving;
  s.p->entering = gEntering;
  return s;
}

void RestoreProgItrState(const SavedProgItrState& saved) {
  if (!saved.p) return;
  gMain = saved.p->main ? std::make_unique<PostProgItr>(*saved.p->main) : nullptr;
  gCheckpoint = saved.p->checkpoint ? std::make_unique<PostProgItr>(*saved.p->checkpoint) : nullptr;
  gLeaving = saved.p->leaving;
  gEntering = saved.p->entering;
}
