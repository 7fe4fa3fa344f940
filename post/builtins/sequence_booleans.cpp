#include "post/builtins/sequence_booleans.h"

#include <cmath>
#include <string>
#include <vector>

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/op_kinds.h"
#include "document/op_link_queries.h"
#include "document/op_post_queries.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_value_queries.h"
#include "geometry/machine_def_seam.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/progitr/post_itr_data.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/stepper_events.h"
#include "pathdata/store/stored_path.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/drill_cycles.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/step_booleans.h"
#include "post/definition/post_tables.h"
#include "post/engine/math_operators.h"
#include "post/flow/axis_moves.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_conditions.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_op_order.h"
#include "post/flow/post_op_queries.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_step_loops.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_tool_list.h"
#include "post/flow/repeat_data.h"
#include "post/interp/record_loop.h"
#include "post/output/axis_value_queries.h"
#include "post/output/post_interp_set.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_services.h"
#include "post/run/program_setup.h"
#include "post/run/run_settings.h"
#include "tools/keys/tool_info.h"

using namespace Korvanex::PostEngine;

namespace {

struct SequenceState {
  bool chainBlocked = false;  // commands 807 / 808
  // The start of the current hole (or toolpath) was reported, for this operation instance.
  bool holeStartSeen = false;
  bool holeStartSeenBefore = false;  // holeStartSeen before the last first-start test
  OpInstID holeStartOp{0, 1};
};
SequenceState& S() {
  static SequenceState s;
  return s;
}

const PostProcessor* Def() { return PostFormPtr().get(); }
OpInstID Id(const PostOpInstance& op) { return OpInstID{op.op, op.inst}; }
const trPostOperation* Record(const OpInstID& op) { return op.op > 0 ? FindPostOpRecord(op) : nullptr; }
const trPostOperation* Record(const PostOpInstance& op) { return Record(Id(op)); }
int32_t RecordTool(const OpInstID& op) {
  const trPostOperation* r = Record(op);
  return r ? r->tool : 0;
}
bool SameInstance(const OpInstID& a, const PostOpInstance& b) { return a.op == b.op && a.inst == b.inst; }
bool Ask(int32_t id) {
  const BuiltinBooleanFn fn = BooleanBuiltin(id);
  return fn && fn();
}
bool IsMillOp(int16_t op) {
  trOpInfo info;
  return op > 0 && ActiveOpInfo(op, info) && info.get(OpInfoCommon::kMachineType) == 0;
}
bool HasCustomData(int16_t op) { return op > 0 && GetOpCustomDataWithDesc(op, nullptr, nullptr); }

// ---- Loop state and the flow's entry ----

// The flow's current entry: the operation the flow stands on for the post.
OpInstID FlowOp() { return GetPostCurOp(); }
bool FlowOpIsNotWorkingOp() { return !SameInstance(FlowOp(), CurWhichOp()); }

bool B_OnPartTransition() {
  switch (PostLoopKind) {
    case 1:
    case 5: {
      const int16_t op = PrevGlobalOp().op;
      return OpHasToolpath(op) && !OpEndsOffPart(op);
    }
    case 3:
    case 4: {
      const int16_t op = CurGlobalOp().op;
      return OpHasToolpath(op) && !OpStartsOffPart(op);
    }
    default: return false;
  }
}
template <int Axis>
bool B_FlowOpAxisTest() {
  return FlowOp().op > 0 && PostInterpolationSet().CheckLinear(Axis, 15);
}
bool B_SameToolAsFlowOp() {
  const OpInstID flow = FlowOp();
  return flow.op > 0 && RecordTool(flow) == RecordTool(Id(CurWhichOp()));
}
bool B_SameToolGroupAsFlowOp() {
  return GetToolTG(RecordTool(FlowOp())) == GetToolTG(RecordTool(Id(CurWhichOp())));
}
// The mode field of the post records: the lathe mode the operation is posted in.
bool ModeIs(const trPostOperation* r, int32_t mode) { return r && r->latheMode == mode; }
template <int Mode>
bool B_FlowOpModeIs() { return ModeIs(Record(FlowOp()), Mode); }
template <int Mode>
bool B_OpModeIs() { return ModeIs(Record(CurWhichOp()), Mode); }
template <int Mode>
bool B_PrevOpModeIs() { return ModeIs(Record(PrevWhichOp()), Mode); }
template <int Mode>
bool B_LoopOpModeIs() {
  const OpInstID from = PostOpActive ? Id(CurGlobalOp()) : OpInstID{0, 1};
  return ModeIs(Record(GetNextOpNum(from, true)), Mode);
}
template <int Mode>
bool B_NextToolOpMode() {
  const PostOpInstance& w = CurWhichOp();
  const trPostOperation* own = Record(w);
  if (!own || own->tool < 1) return false;
  OpInstID found{0, 1};
  NextChangeTool(Id(w), ToolChangeKey(GetPostOpTool(Id(w))), &found);
  return ModeIs(Record(found), Mode);
}
// The operation is posted again at once as its next instance, with an automatic-changer tool.
bool B_NextInstanceDiffers() {
  if (!PostOpActive || !Ask(417)) return false;
  const PostOpInstance& w = CurWhichOp();
  const int32_t tool = RecordTool(Id(w));
  if (!OpHasToolpath(w.op) || tool <= 0 || !IsToolATC(tool)) return false;
  const OpInstID next = GetNextOpNum(Id(w), true);
  return next.op == w.op && next.inst != w.inst;
}
// A new tool range begins at the post operation: there is no previous operation, or the two
// differ in instance or in the tool their post records give (the tool range is the run of
// operations one tool serves).
bool B_ToolRangeChanged() {
  const PostOpInstance& prev = PrevWhichOp();
  if (prev.op <= 0) return true;
  const PostOpInstance& w = CurWhichOp();
  return prev.inst != w.inst || RecordTool(Id(prev)) != RecordTool(Id(w));
}
bool B_RotaryOrWrapped() {
  const int16_t op = CurWhichOp().op;
  return OpHasToolpath(op) && (Ask(186) || OpPathHasAttr(op, 32));
}

// ---- The drilling subprogram chain ----
bool B_HasLinkedOp() {
  if (S().chainBlocked) return false;
  const trPostOperation* r = Record(CurWhichOp());
  if (!r || r->isChainHead != 0 || r->chainHead < 0) return false;
  const trPostOperation* linked = Record(OpInstID{static_cast<int16_t>(r->chainHead), 1});
  return linked && linked->chainSub >= 0;
}
bool B_LinkedOpReady() {
  if (S().chainBlocked) return false;
  const trPostOperation* r = Record(CurWhichOp());
  return r && r->isChainHead != 0 && (!UsesStepperDrilling() || Ask(174));
}
void C_BlockChainBooleans() { S().chainBlocked = true; }
void C_UnblockChainBooleans() { S().chainBlocked = false; }

// ---- Repeats the post writes itself ----
bool B_DepthRepeatOp() { return !DepthRepeatsExpanded() && GetOpNumCuts(CurWhichOp().op) > 1; }
bool B_PolarInterpOp() { return OpUsesPolarInterpForPost(Id(CurWhichOp())); }
bool B_CylInterpOp() { return OpUsesCylInterpForPost(Id(CurWhichOp())); }
bool B_RotaryRepeatOp() {
  const trPostOperation* r = Record(CurWhichOp());
  return r && r->rotaryRepeats >= 1 && !RotaryRepeatsExpanded();
}
bool B_FirstRotaryRepeat() { return GetPostLoopState().rotationIndex == 0 && B_RotaryRepeatOp(); }

// ---- The part spindle at the working operation's start ----
struct StartSpindle {
  bool recorded = false;
  bool turning = false;
  int32_t dir = 0;
  int32_t latheMode = -1;
};
StartSpindle AtStart() {
  StartSpindle s;
  const PostOpInstance& w = CurWhichOp();
  s.recorded = GetOpInstData(w.op, w.inst, 0, &s.turning, &s.dir, nullptr, &s.latheMode);
  return s;
}
template <int Mode>
bool B_StartLatheModeIs() {
  const StartSpindle s = AtStart();
  return s.recorded && s.latheMode == Mode;
}
bool B_PartSpindleOnAtStart() {
  const StartSpindle s = AtStart();
  return s.recorded && s.turning;
}
bool B_PartSpindleOffAtStart() {
  const StartSpindle s = AtStart();
  return s.recorded && !s.turning;
}
// Direction 0 and 1 trade places while the lathe spindle directions are swapped.
template <int Dir>
bool B_PartSpindleDirAtStart() {
  const StartSpindle s = AtStart();
  const int32_t want = SpindleDirectionReversal().lathe ? 1 - Dir : Dir;
  return s.recorded && s.dir == want;
}
template <int Mode>
bool B_OpLatheModeIs() {
  const int32_t mode = LatheMode(Id(CurWhichOp()));
  if (mode != 2) return mode == Mode;
  const StartSpindle s = AtStart();
  return s.recorded && s.latheMode != -1 && s.latheMode == Mode;
}
bool B_UseSpindleRPM() { return !PostRun().lathePart || GetOpUseSpindleRPM(CurWhichOp().op); }

// ---- Previous and next operations ----
bool B_FlowOpStartsFresh() {
  if (!FlowOpIsNotWorkingOp()) return false;
  const int16_t prev = PrevWhichOp().op;
  if (prev <= 0) return true;
  const bool custom = !GetOpCustomName(prev).empty();
  return custom && (RecordTool(Id(PrevWhichOp())) <= 0 || OpEndsOffPart(prev));
}
bool B_WorkgroupChanged() {
  return FlowOpIsNotWorkingOp() && GetOpWorkgroup(PrevWhichOp().op) != GetOpWorkgroup(CurWhichOp().op);
}
// The link from the previous operation breaks (as for a part clearance between them, but with
// operations without a toolpath in place of a previous one without a tool).
bool B_PrevLinkBreaks2() {
  const PostOpInstance& prev = PrevWhichOp();
  const PostOpInstance& w = CurWhichOp();
  if (prev.op <= 0 || OpStartsOffPart(w.op) || OpEndsOffPart(prev.op)) return true;
  if (!OpHasToolpath(prev.op) || !OpHasToolpath(w.op)) return true;
  return LinkBreaks(w.op, w.inst, prev.op, prev.inst);
}
bool B_NextLinkBreaks() {
  if (Ask(101)) return true;
  const PostOpInstance& w = CurWhichOp();
  const OpInstID next = GetNextOpNum(Id(w), true);
  if (next.op <= 0 || OpStartsOffPart(next.op) || OpEndsOffPart(w.op)) return true;
  if (!OpHasToolpath(next.op) || !OpHasToolpath(w.op)) return true;
  return LinkBreaks(next.op, next.inst, w.op, w.inst);
}
template <int Kind>
bool B_SyncPoint() { return OpSyncPointNumber(CurWhichOp().op, Kind) != 0; }
// Another operation meets the working one at its start sync point and cuts the same work piece.
bool B_SyncedWithOtherOp() {
  if (!Ask(184) || !B_SyncPoint<7>()) return false;
  const int16_t op = CurWhichOp().op;
  std::vector<int32_t> ops;
  if (!GetPostSyncOps(GetOpSync(op, 7), 0, ops)) return false;
  const int32_t wp = GetOpWorkpiece(op);
  for (int32_t other : ops) {
    const int16_t o = static_cast<int16_t>(other);
    if (o <= 0 || o == op || HasCustomData(o) || !OpHasToolpath(o)) continue;
    if (GetOpWorkpiece(o) == wp) return true;
  }
  return false;
}

// ---- Walk events at the current step ----
bool HoleMarkersReachPost() {
  const PostProcessor* def = Def();
  return PostUsesStepLoops() || (def && def->drillingInfo.stepperStyleDrills);
}
bool NextIsMarker(const char* name) {
  if (!IsStepStateFilled(18)) return false;
  const CFeature& f = GetStepState(18).feat.feature;
  return f.type == kFeatMarker && f.is_marker(name);
}
bool CurrentIsMarker(const char* name) {
  const CFeature& f = CurrentMoveFeature();
  return f.type == kFeatMarker && f.is_marker(name);
}
bool PostedHoleByHole() { return IsDrillForPost(CurGlobalOp().op); }
bool B_AtToolpathStartEvent() {
  const int16_t op = CurGlobalOp().op;
  if (PostedHoleByHole()) {
    if (!HoleMarkersReachPost()) return false;
    constexpr const char* kHole = "MRK.PI.StartMillDrillHole";
    if (IsStepperPost()) return NextIsMarker(kHole);
    return CurrentIsMarker(kHole) || NextIsMarker(kHole);
  }
  if (IsPostableLatheOp(op) && IsStepperPost()) return IsStepperEvent("ToolpathStart");
  return false;
}
// The first time the start of a hole is met: true once per hole (the end of the hole, or a new
// operation, makes the next start count again).
bool B_FirstToolpathStart() {
  if (!B_AtToolpathStartEvent()) return false;
  SequenceState& s = S();
  const OpInstID op = Id(CurGlobalOp());
  if (s.holeStartSeen && !(s.holeStartOp.op == op.op && s.holeStartOp.inst == op.inst)) s.holeStartSeen = false;
  s.holeStartSeenBefore = s.holeStartSeen;
  if (PostedHoleByHole() && HoleMarkersReachPost()) {
    if (s.holeStartSeen) return false;
    s.holeStartSeen = true;
    s.holeStartOp = op;
    return true;
  }
  s.holeStartSeen = false;
  return false;
}
// A mill operation the post repeats itself: neither walked hole by hole nor a five-axis drill.
bool RepeatedMillOp() {
  const int16_t op = CurGlobalOp().op;
  return op >= 1 && IsMillOp(op) && !IsDrillForPost(op) && !qv_IsOp5AxisDrill(op);
}
bool B_MillDrillNot5Axis() { return RepeatedMillOp(); }
bool B_RepeatStart() { return RepeatedMillOp() && AtStepEvent("RepeatStart"); }
bool B_RepeatEnd() { return RepeatedMillOp() && AtStepEvent("RepeatEnd"); }
bool B_FinalHoleEnd() { return IsStepperEvent("FinalHoleEnd"); }
// Moves between operations the iterator recorded: from the operation the loop left into the
// current one, and from the current one's end on to its retract end. A post that writes its own
// moves between operations always has them. Only asked: the walk stays where it is.
bool AllowsCustomFeats() {
  const PostProcessor* def = Def();
  return def && def->formInfo.allowCustomFeats;
}
bool B_InterOpMoveFromLastOp() {
  const PostOpInstance& prev = PrevGlobalOp();
  if (prev.op <= 0) return false;
  if (AllowsCustomFeats()) return true;
  if (!OpHasToolpath(prev.op)) return false;
  return !StepWalkRangeFor(StepWalkKind::FromPrevOp, Id(prev), Id(CurGlobalOp())).empty;
}
bool B_InterOpMoveIntoLoopOp() {
  const PostOpInstance& cur = CurGlobalOp();
  if (PostOpDone || cur.op <= 0) return false;
  if (AllowsCustomFeats()) return true;
  if (!OpHasToolpath(cur.op)) return false;
  return !StepWalkRangeFor(StepWalkKind::ToNextOp, Id(PrevGlobalOp()), Id(cur)).empty;
}
bool B_InterOpMove() { return B_InterOpMoveFromLastOp() || B_InterOpMoveIntoLoopOp(); }

// The walk of a step loop moves a controlled axis from the iterator's current step up to the
// walk's end.
bool WalkFindsMoves() {
  PostProgItr* main = PostMainItr();
  return main && AnyMovesFrom(main->CurPos());
}
// The loop has moves to write: the hole loop always, a step loop when its walk meets one; the
// path loop has no such question. No repeat jump exists yet that could be pending.
bool B_AnyMoves() {
  if (PostLoopKind == 0) return false;
  if (PostLoopKind == 6) ThrowPostException("AnyMoves? can't be called in path loop");
  if (PostLoopKind == 7) return true;
  return WalkFindsMoves();
}
// The loop into the next operation starts without moves of its own on a linear axis: false
// when there are moves and the axis writes another output at the next operation's start (27)
// than at state 25's axis values.
template <int32_t Slot>
bool B_LoopStartWithoutMoves() {
  if (PostLoopKind != 3) return false;
  if (!B_AnyMoves()) return true;
  CPostInterpolationSet& set = PostInterpolationSet();
  const bool differs = set.CheckLinear(Slot, 27) &&
                       OutputChanged(set.GetLinear(Slot), GetStepState(27), GetStepState(25).axisValues, false);
  return !differs;
}

// Some linear or rotary slot writes another output at state a than at b's axis values (only an
// axis a's move involves); against the machine as it stands when b is no state.
bool AnySlotDiffers(int32_t a, int32_t b) {
  CPostInterpolationSet& set = PostInterpolationSet();
  for (int32_t i = 0; i < 3; ++i) {
    if (b == kNoStepState) {
      if ((set.CheckLinear(i, a) && OutputMoves(set.GetLinear(i), a, true)) ||
          (set.CheckRotary(i, a) && OutputMoves(set.GetRotary(i), a, true)))
        return true;
    } else if (LinearAxisMoves(i, a, b) || RotaryAxisMoves(i, a, b)) {
      return true;
    }
  }
  return false;
}
// The current move's end can be reached: it moves some axis from the state before it, and
// either the loop is at its last step, the next move moves no axis from it, or no move follows
// in the walk.
bool B_StateReachable() {
  const int32_t a = GetCurStepStateID(false, false);
  if (!AnySlotDiffers(a, GetPrevStepState(a, false))) return false;
  if (Ask(6)) return true;
  if (AnySlotDiffers(18, 17)) return false;
  return !WalkFindsMoves();
}

// The innermost open repeat entered for the first time (its record must exist).
bool B_FirstRepeatPass() { return RepeatedMillOp() && IsFirstRepeatPass(); }
bool B_OutermostRepeat() { return RepeatedMillOp() && IsOutermostRepeat(); }
bool B_EventNameTest() { return IsStepperEvent(GetRequiredLiteralUpper()); }
// The operation loop goes on after the current operation (the loop's own range test).
bool B_LoopRangeContinues() { return HasMoreOps(); }
bool B_EventLiteral() { return IsStepperEvent(GetRequiredLiteral()); }
bool B_GoingToEventLiteral() { return GoingToInterOpEvent(GetRequiredLiteralUpper()); }

// ---- Sub-position, spindle speed and work pieces ----
bool B_ToolSubPosChanged() {
  if (PostLoopKind == 6) return PostSubPosition() != PostWrittenSubPosition();
  const trPostOperation* r = Record(CurWhichOp());
  return r && r->indexChange != 0;
}
// The speed the operation runs at now: in a feature loop the current step's spindle (the part
// spindle of a turned operation), else the record's.
int32_t RunningSpeed(const trPostOperation& r) {
  if (PostLoopKind != 6 && PostLoopKind != 7) return r.rpm;
  const AxisStateRecord& s = GetStepState(GetCurStepStateID(false, true));
  const double rpm = LatheMode(Id(CurWhichOp())) == 1 ? s.partSpindleSpeed : s.toolSpindleSpeed;
  return rpm > 0 ? static_cast<int32_t>(rpm + 0.5) : 0;
}
bool B_SpindleSpeedChanged() {
  const trPostOperation* r = Record(CurWhichOp());
  return r && r->spindleDir != 2 && RunningSpeed(*r) != CodeState().PostingSpindleSpeed;
}
bool B_WorkpieceSpins() {
  const int32_t wp = StringToInt(GetRequiredLiteral());
  return IsLatheWP(wp > 0 ? wp : 1);
}
bool B_WorkpieceSpinsPart() {
  const OpInstID next = GetNextOpNum(FlowOp(), true);
  return next.op > 0 && IsLatheWP(GetOpWorkpiece(next.op));
}

// ---- Event locations: the automatic park locations of the machine ----
// The machine's automatic park location for an event of an axis set is the named location.
bool IsAtEventLocation(int32_t event, int32_t flow, const std::string& axisSet, const std::string& name) {
  const CAutoParkID id{event, FlowAxisSetID{axisSet, flow}};
  const CAutoParkInfo* info = the_machine_def.auto_park_loc(id);
  if (!info) return false;
  CParkLoc loc;
  if (the_machine_def.find_park_loc(ParkLocID{info->park_loc, id.fas}, &loc) < 0) return false;
  return StepperPosts::UpperName(loc.id().name.str()) == name;
}
void RequireEventSupport(const char* message) {
  const PostProcessor* def = Def();
  if (!def || !def->formInfo.allowCustomFeats) ThrowPostException(message);
}
const AxisStateRecord& CurrentStep() { return GetStepState(GetCurStepStateID(false, true)); }
bool B_AtEventLocation() {
  RequireEventSupport("AtEventLocation require event support in the post");
  const std::string name = GetRequiredLiteralUpper();
  const AxisStateRecord& s = CurrentStep();
  const int32_t event = AutoParkEventOf(s.feat.feature);
  return event >= 0 && IsAtEventLocation(event, s.axisSetFlow, s.axisSetIdName, name);
}
bool B_GoingToEvent() {
  RequireEventSupport("GoingToEvent require event support in the post");
  const std::string name = GetRequiredLiteralUpper();
  const AxisStateRecord& s = CurrentStep();
  return IsAtEventLocation(s.targetEvent, s.axisSetFlow, s.axisSetIdName, name);
}

// Some axis of the interpolation set reads 0 at the current step, once the post stands there.
bool B_ZeroAxisValue() {
  const int32_t state = GetCurStepStateID(false, true);
  EnterStepStateNow(state);
  const CPostInterpolationSet& set = PostInterpolationSet();
  for (int32_t i = 0; i < 3; ++i) {
    if (set.HasLinear(i) && std::fabs(LinearValueAt(i, state).value) <= 5e-5) return true;
    if (set.HasRotary(i) && std::fabs(RotaryValueAt(i, state).value) <= 5e-5) return true;
  }
  return false;
}

}  // namespace

bool RotaryRepeatsLongHand() {
  if (!PostRun().longhandRotary) return false;
  const PostProcessor* def = Def();
  if (def && def->drillingInfo.stepperStyleDrills) return true;
  const int16_t op = CurWhichOp().op;
  return !IsOpStdDrill(op) && !qv_IsOp5AxisDrill(op);
}
bool PatternRepeatsLongHand() { return PostRun().longhandPattern || RotaryRepeatsLongHand(); }
bool DepthRepeatsLongHand() { return PostRun().longhandZLevel || PatternRepeatsLongHand(); }
void SetLongHandDepth(int32_t flag) { PostRun().longhandZLevel = flag != 0; }
void SetLongHandPattern(int32_t flag) { PostRun().longhandPattern = flag != 0; }
void SetLongHandRotary(int32_t flag) { PostRun().longhandRotary = flag != 0; }

bool GetOpInstData(int16_t op, int32_t inst, int32_t block, bool* turning, int32_t* dir, double* rpm,
                   int32_t* latheMode) {
  // The replay keeps the start, the cutting start and the end; block 1 is the end.
  const int32_t which = block == 1 ? 2 : (block == 2 ? 1 : 0);
  bool spinning = false, cw = false;
  double speed = 0;
  int32_t kind = -1;
  if (!GetPostOpSpin(OpInstID{op, inst}, which, &spinning, &cw, &speed, &kind)) return false;
  if (turning) *turning = spinning && speed > 0;
  if (dir) *dir = cw ? 1 : 0;
  if (rpm) *rpm = speed;
  if (latheMode) *latheMode = kind;
  return true;
}

bool LinkBreaks(int16_t aOp, int32_t aInst, int16_t bOp, int32_t bInst) {
  return IsOpPairRecorded(OpInstID{aOp, aInst}, OpInstID{bOp, bInst});
}

int32_t OpSyncPointNumber(int16_t op, int32_t kind) {
  if (op <= 0) return 0;
  return SyncNumberFor(GetPostSyncOrder(GetOpSync(op, kind), 0));
}

void ResetSequenceBooleanState() { S() = SequenceState{}; }
void ClearHoleStartSeen() { S().holeStartSeen = false; }
void SetHoleStartSeen() {
  S().holeStartSeen = true;
  S().holeStartOp = Id(CurGlobalOp());
}
HoleStartFlags GetHoleStartFlags() { return HoleStartFlags{S().holeStartSeen, S().holeStartSeenBefore}; }
void SetHoleStartFlags(const HoleStartFlags& flags) {
  S().holeStartSeen = flags.seen;
  S().holeStartSeenBefore = flags.seenBefore;
  if (flags.seen) S().holeStartOp = Id(CurGlobalOp());
}

void RegisterSequenceBooleanBuiltins() {
  struct Row {
    int32_t id;
    BuiltinBooleanFn fn;
  };
  static const Row kRows[] = {
      {390, &B_OnPartTransition},
      {377, &B_FlowOpAxisTest<0>},
      {378, &B_FlowOpAxisTest<2>},
      {146, &B_SameToolAsFlowOp},
      {348, &B_SameToolGroupAsFlowOp},
      {414, &B_FlowOpModeIs<0>},
      {415, &B_FlowOpModeIs<1>},
      {404, &B_OpModeIs<0>},
      {405, &B_OpModeIs<1>},
      {406, &B_PrevOpModeIs<0>},
      {407, &B_PrevOpModeIs<1>},
      {472, &B_LoopOpModeIs<0>},
      {473, &B_LoopOpModeIs<1>},
      {412, &B_NextToolOpMode<0>},
      {413, &B_NextToolOpMode<1>},
      {382, &B_NextInstanceDiffers},
      {223, &B_ToolRangeChanged},
      {478, &B_RotaryOrWrapped},
      {112, &B_HasLinkedOp},
      {111, &B_LinkedOpReady},
      {23, &B_DepthRepeatOp},
      {253, &B_PolarInterpOp},
      {254, &B_CylInterpOp},
      {244, &B_RotaryRepeatOp},
      {245, &B_FirstRotaryRepeat},
      {364, &B_StartLatheModeIs<0>},
      {374, &B_StartLatheModeIs<1>},
      {308, &B_PartSpindleOnAtStart},
      {309, &B_PartSpindleDirAtStart<0>},
      {310, &B_PartSpindleDirAtStart<1>},
      {354, &B_PartSpindleOffAtStart},
      {380, &B_OpLatheModeIs<0>},
      {381, &B_OpLatheModeIs<1>},
      {283, &B_UseSpindleRPM},
      {326, &B_FlowOpStartsFresh},
      {325, &B_WorkgroupChanged},
      {341, &PartClearanceCondition},
      {508, &B_PrevLinkBreaks2},
      {509, &B_NextLinkBreaks},
      {418, &B_SyncedWithOtherOp},
      {275, &B_SyncPoint<7>},
      {276, &B_SyncPoint<8>},
      {541, &B_SyncPoint<4>},
      {542, &B_SyncPoint<1>},
      {543, &B_SyncPoint<5>},
      {544, &B_SyncPoint<0>},
      {469, &B_AtToolpathStartEvent},
      {213, &B_FirstToolpathStart},
      {21, &B_MillDrillNot5Axis},
      {497, &B_RepeatStart},
      {498, &B_RepeatEnd},
      {526, &B_FinalHoleEnd},
      {484, &B_EventLiteral},
      {500, &B_FirstRepeatPass},
      {501, &B_OutermostRepeat},
      {503, &B_EventNameTest},
      {424, &B_LoopRangeContinues},
      {389, &B_AnyMoves},
      {339, &B_StateReachable},
      {386, &B_LoopStartWithoutMoves<0>},
      {387, &B_LoopStartWithoutMoves<1>},
      {388, &B_LoopStartWithoutMoves<2>},
      {344, &B_InterOpMoveFromLastOp},
      {345, &B_InterOpMoveIntoLoopOp},
      {346, &B_InterOpMove},
      {485, &B_GoingToEventLiteral},
      {449, &B_ToolSubPosChanged},
      {183, &B_SpindleSpeedChanged},
      {189, &B_WorkpieceSpins},
      {549, &B_WorkpieceSpinsPart},
      {540, &B_AtEventLocation},
      {505, &B_GoingToEvent},
      {514, &B_ZeroAxisValue},
  };
  for (const Row& r : kRows) SetBooleanBuiltin(r.id, r.fn);
  SetCommandBuiltin(807, &C_BlockChainBooleans);
  SetCommandBuiltin(808, &C_UnblockChainBooleans);
}
