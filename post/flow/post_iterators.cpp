/*
 * Owns the iterators a posting run steps with, together with the range limit, the operation-change
 * position and the leaving and entering operations that other flow code reads and writes. Starting
 * a run installs the stepper's callbacks first, then builds the main iterator, copies it as the
 * checkpoint and keeps its first state. While stepping, the iterator calls back into the step
 * query, which decides by element kind whether a motion is divided and by which tolerance. Feed
 * values are copied into the iterator settings, so later changes reach them through a separate
 * sync.
 */
#include "post/flow/post_iterators.h"

#include <cmath>

#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_queries.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/post_itr_data.h"
#include "machine/progitr/prog_itr.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_state.h"
#include "post/builtins/code_output.h"
#include "post/builtins/op_booleans.h"
#include "post/flow/op_tool_axis.h"
#include "post/flow/post_markers.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_op_conditions.h"
#include "post/flow/post_op_order.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/run/post_exception.h"
#include "post/output/output_state_queries.h"
#include "post/output/post_kinematic_tree.h"
#include "post/run/program_setup.h"

bool PostOriginRotates = false;

namespace {

// Sole owners, null until set. The getters hand out raw pointers or references into these, which
// dangle once a release, restart or restore replaces the object.
std::unique_ptr<PostProgItr> gMain, gCheckpoint, gHoleCycle;
AxisStateRecord gStartState;
FlowPos gLimit, gOpChangePos;
OpInstID gLeaving, gEntering;

}  // namespace

// Holds the iterators and the operation pair only; the limit, the operation-change position, the
// start state and the hole-cycle iterator are not part of a save.
struct SavedProgItrState::impl {
  std::unique_ptr<PostProgItr> main, checkpoint;
  OpInstID leaving, entering;
};

// Leaves the hole-cycle iterator, the limit and the leaving and entering operations as they are;
// the hole cycle has its own release.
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
  // Begins with the services already registered and replaces only the members assigned here, so
  // the other callbacks stay in force.
  StepperPostServices services = GetStepperPostServices();
  services.currentFlowDone = &PostCurFlowDone;
  // While the post walks a toolpath with its own iterator, the toolpath ends where that walk does.
  services.postTPIterActive = &HasToolpathIterator;
  services.postTPIterAtEnd = &ToolpathIteratorAtEnd;
  services.partClearanceApplies = [](const AxisStateRecord&) { return PartClearanceCondition(); };
  services.postError = [](const std::string& message) { ThrowPostException(message); };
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

PostItrFeedValues& PostItrFeeds() {
  static PostItrFeedValues values;
  return values;
}
double PostItrMaxFeed() {
  const double unit = PostRun().unitFactor;
  // A unit factor of 0 gives a feed of 0 instead of a division by zero. Otherwise a value of 500
  // with a factor of 2 reaches the iterator as 250.
  return unit != 0 ? CodeState().ToleranceValue187 / unit : 0.0;
}
double PostItrFastFeed() {
  const PostItrFeedValues& v = PostItrFeeds();
  const double unit = PostRun().unitFactor;
  return v.secondSet && unit != 0 ? v.second / unit : 0.0;
}

void SyncPostItrFeeds() {
  const double first = PostItrMaxFeed(), second = PostItrFastFeed();
  bool changed = false;
  for (PostProgItr* p : {gMain.get(), gCheckpoint.get()}) {
    if (!p) continue;
    ProgItrSettings& s = p->Itr().get_impl().Settings;
    // Differences within xAccuracy are ignored, so rounding noise does not throw away states that
    // were already measured.
    if (std::fabs(s.MaxFeedRate - first) > xAccuracy) {
      s.MaxFeedRate = first;
      changed = true;
    }
    if (std::fabs(s.FastFeedRate - second) > xAccuracy) {
      s.FastFeedRate = second;
      changed = true;
    }
  }
  // These states were measured with the old feeds.
  if (changed)
    for (int32_t state : {0, 1, 2, 3, 4, 5, 6, 7, 8, 27, 28, 29, 30, 31, 32, 33}) ResetStepState(state);
}

namespace {
bool gStepQueryRunning = false;

// The operation's tolerance for stepping an element: its own for a spline of a mill surface
// operation, the part's machining tolerance otherwise.
double OpStepTolerance(int16_t op, int32_t type) {
  trOpInfo info;
  // The order of the tests matters: info is read only after GetOpInfo has filled it.
  if (type == kFeatSpline && op > 0 && GetOpStatus(op) != 0 && GetOpInfo(&info, op) &&
      info.get(OpInfoCommon::kMachineType) == 0 && info.get(OpInfoCommon::kKind) == 4)
    return info.get(OpInfoCommon::kTolerance);
  return GetPartMachiningTol();
}
// A tool-axis arc of a turning operation is rebuilt as a plain arc for the post.
bool TurningAbcArc(const OpInstID& op) {
  if (!IsPostableLatheOp(op.op)) return false;
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  const OpInstID cur = GetPostCurOp();
  // The lathe test above looks at the element's operation, this one at the post's current
  // operation. Without a current operation only the definition's switch can make the answer true.
  return (cur.op > 0 && !OpPathHasIJK(cur.op)) || (def && def->formInfo.supportTurningABCArcs);
}
}  // namespace

bool PostStepQueryRunning() { return gStepQueryRunning; }

namespace {
// The query proper, for the kinds that can be divided; kept out of line so that the common
// answer below needs no frame.
[[gnu::noinline]] bool DivisibleKindQuery(const FlowInfo* f, double* linearTol, double* angularTol) {
  struct Guard {
    // The destructor clears the flag on every return of the switch and when an exception passes
    // through. Left set, it would make each later query answer false, and nothing would be divided
    // any more.
    Guard() { gStepQueryRunning = true; }
    ~Guard() { gStepQueryRunning = false; }
  } guard;
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  const int32_t t = f->CurFeat.type;
  // When the flow has no current operation, the next one supplies the tolerance and the identity
  // used below.
  const OpInstID op = f->CurOp.id.op > 0 ? f->CurOp.id : f->NextOp.id;
  // Writes the linear tolerance and passes the answer through, so the tolerance can be set even
  // when the answer is false, as for circles.
  auto linear = [&](bool result) {
    if (linearTol) *linearTol = OpStepTolerance(op.op, t);
    return result;
  };
  switch (t) {
    case kFeatCircle: {
      linear(false);
      if (def && !def->formInfo.supportWrappedArcs && f->FeatWrapped) return true;
      // A circle not divided for wrapping is divided only if it belongs to the entering operation,
      // same number and same instance, and that operation lies outside the current plane.
      const OpInstID& entering = PostEnteringOp();
      return op.op == entering.op && op.inst == entering.inst && !IsOpInCurrentPlane();
    }
    case kFeatSpline:
      // The run writes splines as they are.
      return false;
    case kFeatLineIJK:
    case kFeatRapidIJK: {
      const double abc = AbcTolerance();
      if (angularTol) *angularTol = abc;
      // These lines are divided by angle alone and the linear tolerance stays unwritten; with no
      // angular tolerance, or with a rotating origin, they stay whole.
      return abc > 0 && !PostOriginRotates;
    }
    case kFeatArc3D:
    case kFeatSpiral:
      return linear(true);
    case kFeatArcIJK:
      if (TurningAbcArc(op)) return false;
      [[fallthrough]];
    case kFeatSplineIJK:
    case kFeatSpiralIJK: {
      if (PostOriginRotates) return linear(true);
      // Unlike the lines above, these curves are divided even without an angular tolerance: with
      // AbcTolerance at 0 and a step tolerance of 0.01, the angular tolerance becomes 0.01.
      double abc = AbcTolerance();
      if (abc <= 0) abc = OpStepTolerance(op.op, t);
      if (angularTol) *angularTol = abc;
      return true;
    }
    case kFeatArcThread:
      if (def && def->formInfo.supportArcThreading) return false;
      return linear(true);
    default:
      return false;
  }
}
}  // namespace

bool PostFeatStepQuery(ProgItr* itr, int32_t flow, double* linearTol, double* angularTol) {
  // A nested query, or one for another flow, answers false and leaves both tolerances untouched.
  if (gStepQueryRunning || !itr || flow != PostRun().currentFlow) return false;
  const FlowInfo* f = itr->flow_info(flow);
  if (!f) return false;
  // Asked at every step of the posted flow, and most elements are of a kind that is never
  // divided and leaves both tolerances alone: those are answered before the query is entered.
  constexpr uint64_t kDivisibleKinds = (uint64_t{1} << kFeatCircle) | (uint64_t{1} << kFeatLineIJK) |
                                       (uint64_t{1} << kFeatRapidIJK) | (uint64_t{1} << kFeatArc3D) |
                                       (uint64_t{1} << kFeatArcIJK) | (uint64_t{1} << kFeatSplineIJK) |
                                       (uint64_t{1} << kFeatSpiral) | (uint64_t{1} << kFeatSpiralIJK) |
                                       (uint64_t{1} << kFeatArcThread);
  // The unsigned cast turns a negative type into a large number, -1 into 4294967295, so the one
  // test against 64 rejects it and keeps the shift in range. A kind given a dividing case in the
  // switch needs its bit in the mask too, or that case is never reached.
  const uint32_t kind = static_cast<uint32_t>(f->CurFeat.type);
  if (kind >= 64 || ((kDivisibleKinds >> kind) & 1) == 0) return false;
  return DivisibleKindQuery(f, linearTol, angularTol);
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
  // Both feeds are read once, when the options are built; SyncPostItrFeeds carries later changes
  // into the existing iterators.
  out.MaxFeedRate = PostItrMaxFeed();
  out.FastFeedRate = PostItrFastFeed();
  // The limit record may be null; the query then still answers but writes no tolerance.
  out.ClientCallback1 = [](ProgItr* itr, int32_t flow, StepLimitRecord* r) {
    return PostFeatStepQuery(itr, flow, r ? &r->linear : nullptr, r ? &r->angular : nullptr);
  };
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

// A missing main iterator counts as finished, so a loop that tests this ends instead of stepping
// nothing.
bool PostCurFlowDone() { return !gMain || gMain->Itr().FlowIsDone(PostCurrentFlow()); }

void SetPostLimit(const FlowPos& pos) { gLimit = pos; }
// The two arguments must be different objects: old is written before pos is read, so passing one
// object for both would leave the limit unchanged.
void SwapPostLimit(const FlowPos& pos, FlowPos& old) {
  old = FlowPos{};
  old = gLimit;
  gLimit = pos;
}
void RestorePostLimit(const FlowPos& saved) { gLimit = saved; }
const FlowPos& GetPostLimit() { return gLimit; }

// With step loops the iterator's own end decides and the limit is not consulted; otherwise the
// range is over as soon as the position is no longer before the limit.
bool PostRangeOver(const PostProgItr& itr) {
  if (PostUsesStepLoops()) return itr.Itr().IsDone();
  return !FlowPosBefore(itr.CurPos(), gLimit);
}

void SetOpChangePos(const FlowPos& pos) { gOpChangePos = pos; }
const FlowPos& GetOpChangePos() { return gOpChangePos; }

OpInstID& PostLeavingOp() { return gLeaving; }
OpInstID& PostEnteringOp() { return gEntering; }

// The iterators are copied, not shared, so stepping the live ones afterwards does not move the
// saved ones.
SavedProgItrState SaveProgItrState() {
  SavedProgItrState s;
  s.p = std::make_shared<SavedProgItrState::impl>();
  if (gMain) s.p->main = std::make_unique<PostProgItr>(*gMain);
  if (gCheckpoint) s.p->checkpoint = std::make_unique<PostProgItr>(*gCheckpoint);
  s.p->leaving = gLeaving;
  s.p->entering = gEntering;
  return s;
}

// Copies again instead of moving, which keeps the record usable for further restores. An empty
// handle changes nothing, while an iterator that was null when saved becomes null again.
void RestoreProgItrState(const SavedProgItrState& saved) {
  if (!saved.p) return;
  gMain = saved.p->main ? std::make_unique<PostProgItr>(*saved.p->main) : nullptr;
  gCheckpoint = saved.p->checkpoint ? std::make_unique<PostProgItr>(*saved.p->checkpoint) : nullptr;
  gLeaving = saved.p->leaving;
  gEntering = saved.p->entering;
}
