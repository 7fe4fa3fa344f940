/*
 * Moves the post's operation cursor and resets what belongs to a single operation. The cursor is
 * two pairs in the builtin state, iGlobalOp and iWhichOp, whose first is the operation being
 * worked and whose second is the one before it. The operation loop moves it by searching the flow,
 * the feature loop by following the operation of a captured step; both set the pairs first and
 * then call BeginPostOp, which reads them. The remembered tool, the loop start and the last found
 * operation are file-wide state that other code reaches through references.
 */
#include "post/flow/post_op_cursor.h"

#include "post/flow/emulation/mp_emulation.h"

#include <algorithm>
#include <cmath>

#include "document/op_queries.h"
#include "document/op_setters.h"
#include "post/flow/arc_words.h"
#include "post/flow/op_tool_axis.h"
#include "post/output/plane_state.h"
#include "post/builtins/builtin_dispatch.h"
#include "machine/interop/link_params.h"
#include "post/flow/post_feature_states.h"
#include "post/flow/post_op_conditions.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_order.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/flow/repeat_data.h"
#include "post/output/frame_queries.h"
#include "post/output/output_mode.h"
#include "post/run/named_functions.h"
#include "post/run/post_op_records.h"
#include "post/run/posting_bridge.h"
#include "post/run/posting_run.h"
#include "post/run/pre_load.h"
#include "post/run/program_setup.h"

namespace {

PrevOpMemory gPrev;
OpInstID gLoopStart, gLastFound;

OpInstID Id(const PostOpInstance& p) { return OpInstID{p.op, p.inst}; }
trLatheOperation* FindLatheRecord(const OpInstID& op) {
  // Looking up with find keeps a query from adding an empty record. The returned pointer is still
  // owned by the record, so it must not outlive it.
  auto it = PostOpRecords().find(op);
  return it == PostOpRecords().end() || !it->second ? nullptr : it->second->latheOp.get();
}
PostOpInstance Inst(const OpInstID& id) { return PostOpInstance{id.op, id.inst}; }

OpInstID Choose(const PostOpPair& pair) {
  // In loop kinds 1 and 5 the previous operation is addressed, unless there is none; then the
  // current one stands in.
  if (pair.second.op != 0 && (PostLoopKind == 1 || PostLoopKind == 5)) return Id(pair.second);
  return Id(pair.first);
}

const FlowSummary* Summary(int32_t flow) {
  if (flow == -1) flow = PostCurrentFlow();
  const std::vector<FlowSummary>& all = FlowSummaries();
  // Flows count from 1 and the summaries from 0, so flow 3 reads element 2. Zero, negative and too
  // large numbers give null, which the getters below turn into an empty operation or tool -1.
  if (flow < 1 || size_t(flow) > all.size()) return nullptr;
  return &all[size_t(flow - 1)];
}

// Accepts every operation, or, with the skip flag, every one that is not a lathe utility.
class GoodOp final : public OpCondition {
 public:
  explicit GoodOp(bool skip) : skip_(skip) {}
  bool test(const OpInstID& op) const override { return !skip_ || !IsLUtilityOp(op.op); }

 private:
  bool skip_;
};

}  // namespace

OpInstID GetPostCurOp() {
  // Before any operation is active the cursor says nothing useful, so the current flow's first
  // operation is reported.
  if (!PostOpActive) return GetFlowFirstOp(-1);
  return Choose(BuiltinState().iGlobalOp);
}

OpInstID GetPostAddressedOp() { return Choose(BuiltinState().iWhichOp); }

OpInstID GetFlowFirstOp(int32_t flow) {
  const FlowSummary* s = Summary(flow);
  return s ? s->firstOp : OpInstID{};
}
OpInstID GetFlowFirstToolOp(int32_t flow) {
  const FlowSummary* s = Summary(flow);
  return s ? s->firstToolOp : OpInstID{};
}
OpInstID GetFlowLastOp(int32_t flow) {
  const FlowSummary* s = Summary(flow);
  return s ? s->lastOp : OpInstID{};
}
OpInstID GetFlowLastToolOp(int32_t flow) {
  const FlowSummary* s = Summary(flow);
  return s ? s->lastToolOp : OpInstID{};
}
int32_t GetFlowFirstTool(int32_t flow) {
  const FlowSummary* s = Summary(flow);
  return s ? s->firstTool : -1;
}

PrevOpMemory& PostPrevOpMemory() { return gPrev; }
OpInstID& PostLoopStartOp() { return gLoopStart; }
OpInstID& PostLastFoundOp() { return gLastFound; }

OpInstID GetNextOpNum(const OpInstID& start, bool skipUtility) {
  OpInstID out{};
  // Utilities are skipped only when both the caller and the bSkipUOps switch ask for it. No match
  // gives an empty id, which callers recognise by its operation number 0.
  if (!GetNextOpInFlow(start, out, GoodOp(skipUtility && bSkipUOps))) return OpInstID{};
  return out;
}

bool AdvanceCursorToNextOp(bool skipUtility) {
  const PostNumberCallBack callback = FindPostNumberCallBack("GetNextOp");
  PostBuiltinState& st = BuiltinState();
  const OpInstID leaving = Id(st.iGlobalOp.first);
  // The previous operation is recorded before the search, so when no operation follows, the pairs
  // hold the last operation as both current and previous.
  st.iGlobalOp.second = st.iGlobalOp.first;
  st.iWhichOp.second = st.iGlobalOp.first;
  OpInstID next{};
  if (callback) {
    const double v = callback(nullptr);
    // The callback's number is cut to a whole one, so 12.9 selects operation 12. NaN, infinity and
    // magnitudes from 32768 up, which would not fit 16 bits, become 0 and end the loop. This path
    // applies neither the utility skip nor the instance filter.
    next = OpInstID{int16_t(std::isfinite(v) && std::fabs(v) < 32768 ? std::trunc(v) : 0), 1};
  } else {
    next = GetNextOpNum(leaving, skipUtility);
    // Between the multi-part emulation's mpInit and mpStartLoop the loop meets each operation
    // once: its first instance.
    while (Korvanex::MultiPart::InitDone() && next.op > 0 && next.inst > 1) next = GetNextOpNum(next, skipUtility);
  }
  if (next.op < 1) return false;
  if (skipUtility) gLastFound = next;
  if (leaving.op > 0) {
    const trPostOperation* rec = FindPostOpRecord(leaving);
    // The machine holds the leaving operation's work piece until the next one is reached.
    if (rec) PostCurrentWorkpiece() = rec->workpiece;
    // An operation without a tool leaves the memory alone, so it keeps describing the last
    // operation left that had one.
    if (rec && rec->tool > 0) {
      gPrev.tool = rec->tool;
      gPrev.turretGroup = rec->turretGroup;
      gPrev.tlOffset = rec->tlOffset;
      gPrev.crcOffset = GetOpCRCOffset(leaving.op);
    }
  }
  st.iGlobalOp.first = Inst(next);
  st.iWhichOp.first = Inst(next);
  BeginPostOp(true);
  return true;
}

bool RestartCursorOpLoop() {
  // Operation 0 makes the advance search from the flow's start, and it becomes the previous
  // operation, so the first one found has no predecessor.
  BuiltinState().iGlobalOp.first = PostOpInstance{0, 1};
  gLoopStart = OpInstID{};
  gLastFound = OpInstID{};
  return AdvanceCursorToNextOp(true);
}

bool HasMoreOps() {
  // The search starts at the loop start, not at the cursor, and counts utilities. Until PostOpDone
  // is set, finding the last found operation again means nothing new; right after a restart that
  // finds nothing, both ids are empty and the answer is false.
  const OpInstID found = GetNextOpNum(gLoopStart, false);
  if (PostOpDone) return found.op > 0;
  return found.op != gLastFound.op || found.inst != gLastFound.inst;
}

// Expects both members of iGlobalOp to be set already: the spindle values are restored on the
// entered operation's record, and the step iterator receives the leaving and entering pair at the
// end.
void BeginPostOp(bool advancing) {
  InPointLoop = false;
  // A rotation lookahead that a post error interrupted ends here.
  PostRotationLookahead = false;
  ClearPostLoopState();
  ClearRepeats();
  PostOutputMode().Reset();
  // TakeStateSpindle overwrites these values while the operation runs. Without restoring them, a
  // second walk over the operation would begin with the spindle of its last step.
  if (trPostOperation* rec = FindPostOpRecord(Id(BuiltinState().iGlobalOp.first))) {
    rec->spindleDir = rec->spindleDir2;
    rec->rpm = rec->rpm2;
  }
  // A turning part's operation also starts from its programmed speed and surface speed.
  if (trLatheOperation* lathe = PostRun().lathePart ? FindLatheRecord(Id(BuiltinState().iGlobalOp.first)) : nullptr) {
    lathe->spindleSpeed = lathe->spindleSpeedCopy;
    lathe->spindleSpeedB = lathe->spindleSpeedBCopy;
  }
  ResetToolpathPass();
  ResetArcMemory(kArcWordForgotten);
  ResetMachiningPlaneCache();
  ClearSpindleCAxisMode();
  const OpInstID leaving = Id(BuiltinState().iGlobalOp.second);
  const OpInstID entering = Id(BuiltinState().iGlobalOp.first);
  // The operation loop has to bring the steps to the new operation's start; a cursor that follows
  // a captured feature only hands over the new pair.
  if (advancing) {
    GoToOpStart(leaving, entering);
  } else {
    SetPostOpPair(leaving, entering);
  }
  OperationChangeSteps(false);
}

void ResetToolpathPass() {
  ReleaseToolpathIterator();
  SetPostPass2(false);
}

void PlaceCursorOnOp(const AxisStateRecord& rec) {
  PostOpPair& global = BuiltinState().iGlobalOp;
  PostOpPair& which = BuiltinState().iWhichOp;
  // Both previous entries are taken from iGlobalOp before it is overwritten below, so the two
  // pairs agree afterwards.
  global.second = global.first;
  which.second = global.first;
  PostOpActive = true;
  // The feature loop meets every operation as its first instance.
  global.first = PostOpInstance{rec.op.op, 1};
  which.first = global.first;
  BeginPostOp(false);
  // Runs after the placement, when second and first hold the operation left and the one entered.
  StepPostOpProgress(global.second.op, global.first.op);
}

void StartFlowOpProgress() {
  PostOpProgressState& p = PostOpProgress();
  p.on = true;
  // All flows start from zero here, with at least one slot even if the run reports no flows;
  // StartOpLoopProgress clears just the current flow's count.
  p.opCounts.assign(size_t(std::max<int32_t>(PostRun().flowCount, 1)), 0);
  p.passed = 0;
}

void StartOpLoopProgress() {
  PostOpProgressState& p = PostOpProgress();
  p.on = true;
  const int32_t flow = std::max<int32_t>(PostCurrentFlow(), 1);
  if (p.opCounts.size() < size_t(flow)) p.opCounts.resize(size_t(flow), 0);
  p.opCounts[size_t(flow - 1)] = 0;
}

void StepPostOpProgress(int16_t left, int16_t entered) {
  PostOpProgressState& p = PostOpProgress();
  // Equal operation numbers are no progress, so placing the cursor on the same operation again is
  // not counted.
  if (!p.on || left == entered) return;
  const int32_t flow = std::max<int32_t>(PostCurrentFlow(), 1);
  if (p.opCounts.size() < size_t(flow)) p.opCounts.resize(size_t(flow), 0);
  ++p.opCounts[size_t(flow - 1)];
  int32_t sum = 0;
  for (int32_t n : p.opCounts) sum += n;
  p.passed = sum;
  // The bar counts across flows: with counts 3 and 2, a step in flow 1 makes 4 and 2, a sum of 6,
  // and with 10 records it shows 7 of 11.
  SetPostProgressBar(sum + 1, int32_t(PostOpRecords().size()) + 1);
}

void FollowFeatureStateOp() {
  const AxisStateRecord& feature = GetStepState(17);
  const PostOpInstance& cur = BuiltinState().iGlobalOp.first;
  // A step with operation 0 leaves the cursor where it is. Otherwise a difference in number or
  // instance moves it.
  if (feature.op.op != 0 && (feature.op.op != cur.op || feature.op.inst != cur.inst)) PlaceCursorOnOp(feature);
}

void TakeStateSpindle() {
  const OpInstID op = Id(BuiltinState().iGlobalOp.first);
  trPostOperation* rec = FindPostOpRecord(op);
  if (!rec) return;
  const AxisStateRecord& s = GetStepState(GetCurStepStateID(false, true));
  // The conversion drops the fraction towards zero by itself: no rounding call before it.
  auto whole = [](double v) { return std::isfinite(v) ? static_cast<int32_t>(v) : 0; };
  // An undetermined mode of 2 does not count as turning, so such an operation takes the tool
  // spindle below, as does any operation of a part that is not a lathe part.
  if (PostRun().lathePart && LatheMode(op) == 1) {
    rec->spindleDir = s.partSpindleDir;
    rec->rpm = whole(s.partSpindleSpeed);
    if (trLatheOperation* lathe = FindLatheRecord(op)) {
      lathe->spindleDir = s.partSpindleDir;
      // The whole speed from the record is used, so both records agree: a step speed of 1499.9
      // gives 1499 in each.
      lathe->spindleSpeed = rec->rpm;
      // A zero, negative or non-finite surface speed leaves the previous value in place.
      if (OpUsesCSS(op.op) && s.partSurfaceSpeed > 0 && std::isfinite(s.partSurfaceSpeed))
        lathe->spindleSpeedB = s.partSurfaceSpeed;
    }
    return;
  }
  rec->spindleDir = s.toolSpindleDir;
  rec->rpm = whole(s.toolSpindleSpeed);
}

void InstallPostOpCursorHooks() {
  // The current hooks are read, two are replaced and the set is written back, so hooks installed
  // elsewhere are kept.
  PostFlowHooks hooks = GetPostFlowHooks();
  hooks.RestartOpLoop = [] { RestartCursorOpLoop(); };
  hooks.AdvanceToNextOp = [](bool inLoop) { return AdvanceCursorToNextOp(inLoop); };
  SetPostFlowHooks(hooks);
}
