#include "post/builtins/loop_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/home_booleans.h"
#include "post/builtins/code_output.h"
#include "post/builtins/op_selectors.h"
#include "post/builtins/crc_words.h"
#include "post/builtins/line_end.h"
#include "post/builtins/drill_cycles.h"
#include "post/builtins/number_results.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/sequence_booleans.h"
#include "post/builtins/spindle_crc_commands.h"
#include "document/op_setters.h"
#include "machine/progitr/ctool_fields.h"
#include "machine/progitr/post_itr_data.h"
#include "document/op_link_queries.h"
#include "document/op_value_queries.h"
#include "pathdata/elements/feature.h"
#include "post/flow/arc_words.h"
#include "post/flow/feature_sub_steps.h"
#include "post/flow/quad_stepper.h"
#include "pathdata/elements/geom_arc.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_op_queries.h"
#include "post/output/axis_value_queries.h"
#include "post/output/output_mode.h"
#include "post/output/work_offsets.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "machine/progitr/prog_itr.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_hole_cycle.h"
#include "pathdata/store/op_access.h"
#include "post/flow/post_op_order.h"
#include "post/flow/post_saved_steps.h"
#include "post/flow/repeat_state.h"
#include "post/output/axis_value_queries.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_step_loops.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/interp/record_loop.h"
#include "post/output/post_kinematic_tree.h"
#include "post/output/post_output.h"
#include "post/run/post_exception.h"
#include "post/engine/math_operators.h"
#include "post/run/post_mode_queries.h"
#include "post/run/event_jumps.h"
#include "post/run/post_op_records.h"
#include "post/run/post_texts.h"
#include "post/run/post_run_objects.h"
#include "post/run/program_setup.h"
#include "post/run/run_settings.h"

using namespace Korvanex::PostEngine;

namespace {

PostCodeState& S() { return CodeState(); }

void RunCommandRow(int32_t id) {
  if (BuiltinCommandFn fn = CommandBuiltin(id)) fn();
}

// The closing command of a loop: a break pops at once; otherwise the loop goes round again
// while `more` holds.
void CloseLoop(bool more) {
  if (!PostLoopEnded && more)
    JumpToLoopStart();
  else
    PopLoopStart();
}

const trPostOperation* OpRecord(const PostOpInstance& op) {
  return op.op > 0 ? FindPostOpRecord(OpInstID{op.op, op.inst}) : nullptr;
}
int32_t OpTool(const PostOpInstance& op) {
  const trPostOperation* r = OpRecord(op);
  return r ? r->tool : 0;
}

// ---- Operation loop ----
void C_EachOp() {
  StartOpLoopProgress();
  RestartOpLoop();
  if (CurGlobalOp().op <= 0)
    ThrowPostException("Operation is not valid at EachOp, post may be missing EachFlow/NextFlow loop");
  StepPostOpProgress(PrevGlobalOp().op, CurGlobalOp().op);
  PushLoopStart();
  PostOpActive = true;
  PostOpDone = false;
  S().LinkFlag = false;
  DrillState().DrillFromClearancePlane1 = false;
}
void C_NextOp() {
  S().LinkFlag = false;
  S().GearRangeIndex = GearRangeIndex(OpRecord(CurGlobalOp()) ? OpRecord(CurGlobalOp())->rpm : 0);
  if (PostLoopEnded) {
    PopLoopStart();
    return;
  }
  if (AdvanceToNextOp(true)) {
    StepPostOpProgress(PrevGlobalOp().op, CurGlobalOp().op);
    DrillState().DrillFromClearancePlane1 = false;
    JumpToLoopStart();
    return;
  }
  PopLoopStart();
  CurGlobalOp() = PostOpInstance{0, 1};
  PostOpDone = true;
}

// ---- The loop over all operations, from the loop's restore point ----
// The next operation after the global one becomes the global and working operation; with
// restart it is also the first operation of the next round.
bool AdvanceGlobalOp(bool restart) {
  const bool found = AdvanceCursorToNextOp(false);
  if (found && restart) S().FirstOp = CurGlobalOp();
  return found;
}
void C_EachOperation() {
  PushLoopStart();
  CurGlobalOp() = PostOpInstance{PostLoopStartOp().op, PostLoopStartOp().inst};
  AdvanceGlobalOp(false);
  PostOpActive = true;
}
void C_NextOperation() {
  const PostOpInstance op = CurGlobalOp();
  if (op.op > 0 && OpHasToolpath(op.op)) {
    if (const trPostOperation* r = OpRecord(op)) S().LastToolpathWorkpiece = r->workpiece;
  }
  S().LatestCompSide = WorkingOpCrcSide();
  if (!S().FirstCompSideSet) {
    S().FirstCompSide = S().LatestCompSide;
    S().FirstCompSideSet = true;
  }
  if (PostLoopEnded) {
    PopLoopStart();
    PostOpActive = false;
    return;
  }
  if (AdvanceGlobalOp(false) && (CurGlobalOp().op != S().FirstOp.op || CurGlobalOp().inst != S().FirstOp.inst)) {
    JumpToLoopStart();
    S().PreviousGearRange = S().GearRangeIndex;
    // An old-style XZ-plane mill post measures each operation's offsets afresh.
    if (const auto& def = PostFormPtr(); def && def->formInfo.oldStyleMillOpXZPlane)
      ClearWFOShifts(OpInstID{CurGlobalOp().op, CurGlobalOp().inst});
    return;
  }
  PopLoopStart();
  CurGlobalOp() = PostOpInstance{PostLoopStartOp().op, PostLoopStartOp().inst};
  PostOpActive = false;
  AdvanceGlobalOp(true);
}

// ---- The saved range loop: the operations from a saved one up to a later one ----
PostOpInstance OpAfterGlobal() {
  const OpInstID next = GetNextOpNum(OpInstID{CurGlobalOp().op, CurGlobalOp().inst}, false);
  return PostOpInstance{next.op, next.inst};
}
bool Before(const PostOpInstance& a, const PostOpInstance& b) {
  if (a.op != b.op) return a.op < b.op;
  return a.op > 0 && a.inst < b.inst;
}
void C_SaveNextOp() { S().SavedRangeOp = OpAfterGlobal(); }
// The walk stands past the saved operation: the post's iterator starts over the flow again, so
// the advance can go forward to the operation after the saved one.
void C_StartOpRangeLoop() {
  S().SavedRangeNextOp = OpAfterGlobal();
  CurGlobalOp() = S().SavedRangeOp;
  InitPostIterators();
  ClearSavedSteps();
  if (!AdvanceGlobalOp(true)) return;
  PushLoopStart();
  S().SavedRangeOpen = true;
  PostOpDone = false;
}
// The body runs again at each operation of the range whose tool range changed (boolean 223).
// After a start that found no operation the end has no entry of its own on the loop stack:
// popping would end an enclosing loop, so it does nothing.
void C_NextOpInRange() {
  if (!S().SavedRangeOpen) return;
  while (Before(CurGlobalOp(), S().SavedRangeNextOp)) {
    if (!AdvanceGlobalOp(true)) break;
    if (BooleanIs(223)) {
      JumpToLoopStart();
      return;
    }
  }
  PopLoopStart();
  S().SavedRangeOpen = false;
  if (AdvanceGlobalOp(true)) return;
  // No operation follows: the walk goes back to the start of the one it stands on.
  PostOpDone = true;
  const OpInstID current{CurGlobalOp().op, CurGlobalOp().inst};
  SetPostOpPair(current, current);
  if (!PostMainItrStarted().SeekTo(EnteringOpStartPos())) ThrowPostException("Couldn't find op start");
  ReleaseToolpathIterator();
}

// ---- Repeats ----
void C_EachRep() {
  OpenRepeatLoop();
  PushLoopStart();
}
bool NextRepStep() {
  const bool more = NextRepeatStep();
  const bool again = more && !PostLoopEnded;
  CloseLoop(more);
  return again;
}
void C_NextRep() { NextRepStep(); }
// The end of a repeat step that, once the repeats are done, makes the operation's own position
// the last written one of every linear axis, so the next move writes its words afresh.
void C_EndRepResetLastXYZ() {
  if (NextRepStep()) return;
  const int32_t state = GetOpStepCode(CurGlobalOp());
  for (int32_t slot = 0; slot < 3; ++slot)
    if (PostInterpolationSet().CheckLinear(slot, state)) SetLastWrittenAxisValue(slot, AxisValueAt(slot, state));
}
void C_EachMultiPart() {
  if (PostMultiPartCount() > 1) PushLoopStart();
  S().RepeatIndex = 1;
  S().SavedLoopOp = CurGlobalOp();
}
void C_NextMultiPart() {
  const int32_t count = PostMultiPartCount();
  if (count < 2) return;
  if (!PostLoopEnded && S().RepeatIndex < count) {
    for (int32_t axis = 0; axis < 3; ++axis) S().MultiPartShift[axis] += PostRepeatOffset(axis);
    ++S().RepeatIndex;
    CurGlobalOp() = S().SavedLoopOp;
    JumpToLoopStart();
    return;
  }
  S().RepeatIndex = 1;
  std::fill(std::begin(S().MultiPartShift), std::end(S().MultiPartShift), 0.0);
  PopLoopStart();
}
void C_LoopStart() { PushLoopStart(); }
// The multi-part loop counted down: 496 starts it at the part count, 495 counts a pass, 497
// ends the loop once no pass remains (or the loop is broken off), else goes round again.
void C_StartMultiPartCount() { S().MultiPartCounter = PostMultiPartCount(); }
void C_DecMultiPartCount() { --S().MultiPartCounter; }
void C_MultiPartLoopEnd() {
  if (PostLoopEnded || S().MultiPartCounter <= 0) {
    PopLoopStart();
    return;
  }
  JumpToLoopStart();
}
void C_NextMultiPartRepeat() { CloseLoop(PostMultiPartCount() >= S().RepeatIndex); }
void C_RepeatIndexReset() { S().RepeatIndex = 1; }
void C_RepeatIndexNext() { ++S().RepeatIndex; }
void C_RestartLoopOnce() {
  JumpToLoopStart();
  PopLoopStart();
}

// ---- Counted tool-position loops ----
void StartToolPositions(int32_t b, int32_t c) {
  const int32_t n = StringToInt(GetRequiredLiteral());
  int32_t steps = b - c;
  if (c >= b) steps += n;
  S().LoopSteps = static_cast<int16_t>(steps);
  S().LoopStep = 1;
  PushLoopStart();
}
void C_EachToolPosition() { StartToolPositions(OpTool(CurWhichOp()), OpTool(PrevWhichOp())); }
void C_EachFlowToolPosition() { StartToolPositions(ToolListTool(), OpTool(CurWhichOp())); }
void C_NextToolPosition() {
  const bool more = S().LoopStep < S().LoopSteps;
  if (more && !PostLoopEnded) ++S().LoopStep;
  CloseLoop(more);
}

// ---- Tool lists ----
void C_EachListEntry() {
  BuildToolList(false);
  PushLoopStart();
}
void C_NextListEntry() {
  if (PostLoopEnded) {
    PopLoopStart();
    return;
  }
  CloseLoop(!NextToolInList());
}
// ---- The tool-text loop over an operation's post text ----
// The loop stands on one text of one operation: command 17 on the working operation's end text,
// command 215 on the loop operation's start text; it runs while the text has entries.
void EachToolText(const PostOpInstance& op, bool start) {
  SelectPostText(OpInstID{op.op, op.inst}, start);
  if (HasPostText()) PushLoopStart();
}
void C_EachTool() { EachToolText(CurWhichOp(), false); }
void C_EachToolStartText() { EachToolText(CurGlobalOp(), true); }
// The entry the loop stands on: a comment is added to the line (filtered), a keyword raises its
// text-operation request.
void C_WriteToolLoopText() {
  if (!HasPostText()) return;
  std::string text;
  if (RunPostTextEntry(text)) Add(text, false);
}
void C_NextToolText() {
  if (!HasPostText()) return;
  if (PostLoopEnded || NextPostTextEntry())
    PopLoopStart();
  else
    JumpToLoopStart();
}

// ---- Level labels ----
// A label number per nesting level 0 to 2; a level outside them keeps no label.
bool LevelInRange() { return S().CounterLevel >= 0 && S().CounterLevel <= 2; }
void C_ClearCounters() {
  S().LevelCounter = 0;
  S().CounterLevel = 0;
  for (int32_t& l : S().LevelLabels) l = 0;
}
// A level outside 0 to 2 has no label slot: the counter stays where it was.
void RequireLevel(int32_t level) {
  if (level < 0 || level > 2) ThrowPostException("Level counter outside levels 0 to 2");
}
void C_NewLevelLabel() {
  RequireLevel(S().CounterLevel);
  ++S().LevelCounter;
  S().LevelLabels[S().CounterLevel] = S().LevelCounter;
}
void C_LevelUp() {
  RequireLevel(S().CounterLevel + 1);
  ++S().CounterLevel;
}
void C_LevelDown() {
  RequireLevel(S().CounterLevel - 1);
  --S().CounterLevel;
}
void N_LevelLabelNumber() { PushIntegerResult(LevelInRange() ? S().LevelLabels[S().CounterLevel] : 0); }
// ---- The plain loop and its exit ----
void C_PlainLoopStart() {
  PostLoopEnded = false;
  PushLoopStart();
}
// A loop end pairs with the innermost open loop; with none open there is no start to go back to.
void C_PlainLoopEnd() {
  if (LoopStackDepth() == 0) ThrowPostException("Loop end without loop start");
  if (PostLoopEnded) {
    PopLoopStart();
    return;
  }
  JumpToLoopStart();
}
void C_PlainLoopBreak() { PostLoopEnded = true; }
// ---- The fraction loop: the current move in pieces of the step fraction ----
void C_EachFractionStep() {
  PushLoopStart();
  if (S().StepFraction < 1) return;
  FeatStepper::SegParams limits;
  limits.tol2 = S().StepFraction;
  InstallFractionStepper(limits);
}
void C_NextFractionStep() { CloseLoop(StepAxisStateStepper()); }
bool B_AxisStepperAtStart() {
  const FeatStepper* s = InstalledAxisStateStepper();
  return !s || s->start_value() < 1e-7;
}
bool B_AxisStepperAtEnd() {
  const FeatStepper* s = InstalledAxisStateStepper();
  return !s || s->end_value() > 0.9999999;
}
// ---- The quadrant loop and the move-step loops ----
void ReleaseAxisStateStepper() {
  ReleaseSubStepper();
  InPointLoop = false;
}
// The sweep of an arc move in degrees; 0 for any other move.
double MoveSweepDeg(const CFeature& f) {
  Geom::Arc3D arc;
  if ((f.type != kFeatCircle && f.type != kFeatArcThread) || !f.get_arc(arc)) return 0;
  return std::fabs(arc.angle());
}
// Whether a piece ending at the point writes nothing the move's state `at` does not: no linear
// axis of the interpolation set but the one normal to the arc plane moves between `at` and the
// point (made the probe position, state 20).
bool PieceIsEmpty(const TPt3d& point, int32_t at) {
  SetProbeStepPoint(point.x, point.y, point.z);
  const int32_t plane = S().CurrentPlane;
  const int32_t normal = plane == 2 ? 1 : plane == 3 ? 0 : 2;
  for (int32_t axis = 0; axis < 3; ++axis)
    if (axis != normal && LinearAxisMoves(axis, 20, at)) return false;
  return true;
}
void C_StepArcQuadrants() {
  PushLoopStart();
  if (!S().QuadrantStepping) {
    ReleaseAxisStateStepper();
    return;
  }
  const AxisStateRecord& from = GetStepState(16);
  const StepFeatureRecord& move = GetStepState(17).feat;
  if (move.flags[2] != 0 || move.flags[3] != 0) {
    // A polar or wrapped move is cut into equal pieces of at most a quarter turn.
    FeatStepper::SegParams limits;
    limits.max_frac = 1.0 / std::max(1.0, std::ceil(MoveSweepDeg(move.feature) / 90.0));
    InstallFractionStepper(limits);
  } else {
    std::vector<double> quads = ArcQuadrantParams(move.feature);
    // A quadrant point within output resolution of the move's end or start would give a piece
    // that writes nothing.
    if (!quads.empty() && PieceIsEmpty(move.feature.point_at(quads.back()), 17)) quads.pop_back();
    if (!quads.empty() && PieceIsEmpty(move.feature.point_at(quads.front()), 16)) quads.erase(quads.begin());
    C3AxisFeatStepper::Params p;
    p.base.op = move.op;
    p.base.machine = &from.axisValues;
    p.base.interp = from.interp;
    InstallAxisStateStepper(std::make_shared<QuadStepper>(move.feature, std::move(quads), p));
  }
  // A move that is one piece is written as it stands.
  if (B_AxisStepperAtEnd()) ReleaseAxisStateStepper();
}
void C_NextMoveStep() { CloseLoop(StepAxisStateStepper()); }
void C_QuadrantStepOn() { S().QuadrantStepping = true; }
void C_QuadrantStepOff() { S().QuadrantStepping = false; }
void C_SetStepValue() {
  S().StepValue = StringToDouble(GetRequiredLiteral());
  S().MaxStepAngle = -1;
}
void C_StepMoveByLimit() {
  PushLoopStart();
  FeatStepper::SegParams limits;
  if (S().MaxStepAngle > 0) {
    const double sweep = MoveSweepDeg(GetStepState(17).feat.feature);
    limits.max_frac = sweep > 0 ? std::min(1.0, S().MaxStepAngle / sweep) : 1.0;
  } else if (BooleanIs(186)) {
    limits.tol2 = S().StepValue;
  } else {
    limits.tol = S().StepValue;
  }
  InstallFractionStepper(limits);
}
// The step-loop condition of the conditional loop: a rotary milling move the post steps.
bool StepLoopCondition() { return !BooleanIs(36) && BooleanIs(186) && BooleanIs(270) && !BooleanIs(39); }
void C_StepMoveIfSteppable() {
  PushLoopStart();
  if (!StepLoopCondition()) return;
  FeatStepper::SegParams limits;
  limits.tol2 = S().StepValue;
  InstallFractionStepper(limits);
}
void C_NextMoveStepIfSteppable() {
  if (StepLoopCondition()) {
    CloseLoop(StepAxisStateStepper());
    return;
  }
  ReleaseAxisStateStepper();
  PopLoopStart();
}
void C_SetStepFraction() { S().StepFraction = StringToDouble(GetRequiredLiteral()); }

// ---- Level labels into the working operation's record ----
trPostOperation& WorkingRecord() { return GetPostOpRecord(OpInstID{CurWhichOp().op, 1}); }
void C_NewLevelLabelToOp() {
  C_NewLevelLabel();
  WorkingRecord().chainSub = S().LevelCounter;
}
void C_LevelLabelToOp() { WorkingRecord().postState = S().LevelCounter; }

// ---- The sync loop: the operations that meet at a sync point of the working operation ----
int32_t Slot(int16_t op, int32_t slot) { return op > 0 ? GetOpSync(op, slot) : 0; }
int32_t EitherSlot(int16_t op, int32_t slot, int16_t fallbackOp, int32_t kind) {
  const int32_t n = Slot(op, slot);
  return n != 0 ? n : Slot(fallbackOp, kind);
}
bool Is(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == StepperPosts::UpperName(n)) return true;
  return false;
}
constexpr int32_t kSyncMarkerCode = 9;  // the tool-control code of a sync marker
void C_EachSync() {
  const std::string name = GetRequiredLiteralUpper();
  S().SyncId = S().SyncSubId = S().SyncIndex = 0;
  S().SyncEntries.clear();
  const int16_t w = CurWhichOp().op, p = PrevWhichOp().op;
  int32_t id = 0, sub = 0;
  if (Is(name, {"StartSync", "StartOpSync"})) {
    id = EitherSlot(w, 4, w, 7);
  } else if (Is(name, {"LastEndSync", "LastEndOpSync"})) {
    id = EitherSlot(p, 1, p, 8);
  } else if (Is(name, {"EndSync", "EndOpSync"})) {
    id = EitherSlot(w, 1, p, 8);
  } else if (Is(name, {"SystemStartSync", "SystemStartOpSync"})) {
    id = Slot(w, 5);
  } else if (Is(name, {"LastSystemEndSync", "LastSystemEndOpSync", "SystemEndSync", "SystemEndOpSync"})) {
    id = Slot(p, 0);
  } else if (Is(name, {"UserStartSync", "UserStartOpSync"})) {
    id = Slot(w, 4);
  } else if (Is(name, {"LastUserEndSync", "LastUserEndOpSync", "UserEndSync", "UserEndOpSync"})) {
    id = Slot(p, 1);
  } else if (Is(name, {"ApproachStartSync"})) {
    id = Slot(w, 3);
  } else if (Is(name, {"LastRetractEndSync"})) {
    id = Slot(p, 2);
  } else if (Is(name, {"RetractEndSync"})) {
    id = Slot(w, 2);
  } else if (Is(name, {"FeatSync"})) {
    const CFeature& f = GetStepState(GetCurStepStateID(false, true)).feat.feature;
    if (f.type == kFeatCTool && ctool::Code(f) == kSyncMarkerCode) {
      id = ctool::A(f);
      sub = ctool::B(f);
    }
  } else if (Is(name, {"EndFlowSync"})) {
    id = -1;
  } else if (name.find("GETSYNC") != std::string::npos) {
    id = Slot(w, 7);
    const size_t semi = name.find(';');
    sub = semi == std::string::npos ? 1 : StringToInt(name.substr(semi + 1));
  }
  S().SyncId = id;
  S().SyncSubId = sub;
  GetPostSyncOps(id, sub, S().SyncEntries);
  // The body runs at least once, also for a sync point that no operation meets at.
  PushLoopStart();
}
void C_NextSync() {
  ++S().SyncIndex;
  if (!PostLoopEnded && S().SyncIndex < static_cast<int32_t>(S().SyncEntries.size())) {
    JumpToLoopStart();
    return;
  }
  PopLoopStart();
}

// ---- The flow loop: the post program once per flow that has operations ----
bool FlowHasOps(int32_t flow) { return !GetFlowOpList(flow).empty(); }
// The first flow after `after` that has operations; 0 when none does.
int32_t NextFlowWithOps(int32_t after) {
  for (int32_t flow = std::max(after, 0) + 1; flow <= PostRun().flowCount; ++flow)
    if (FlowHasOps(flow)) return flow;
  return 0;
}
// The walk stands before any operation of a flow: no operation, no loop, no repeat, no path.
void ClearFlowOpState() {
  const PostOpInstance none{0, 1};
  BuiltinState().iGlobalOp = PostOpPair{none, none};
  BuiltinState().iWhichOp = PostOpPair{none, none};
  PostLoopStartOp() = OpInstID{0, 1};
  PostOpActive = false;
  PostOpDone = false;
  PostLoopKind = 0;
  S().MultiPartCounter = 0;
  S().FirstOp = none;
}
void ResetFlowWalk() {
  ClearFlowOpState();
  S().CurrentPlane = 0;
  GetRepeatState() = RepeatStateRecord{};
  ClearToolpathIteratorState();
  S().FirstCompSideSet = false;
  S().FirstFlowFile = true;
  S().LastFlow = false;
}
// A fresh iterator over the current flow, its stepper states empty and no saved step left.
// The spindle words written and the feed-rate type override belong to the walk: they go too.
void RestartStepper() {
  ResetSpindleCrcState();
  ClearStepStates();
  InitPostIterators();
  ClearSavedSteps();
}
// Command 927: the walk goes on to the "ToolpathEnd" event of the current operation without
// running the post for the steps it passes; the post then stands there as on a stepped piece
// (state 20). A postable lathe operation outside loops walks its path loop to its end instead.
void C_JumpToToolpathEnd() {
  if (PostLoopKind == 0 && BooleanIs(45)) {
    // The loop's start is this command's own record, so its jumps back go on after it.
    RunCommandRow(112);
    while (PostLoopKind == 6 || PostLoopKind == 7) RunCommandRow(113);
    return;
  }
  const bool stepsFinished = PostOpDone;
  {
    ScopedForcedStepLoops stepping;
    InPointLoop = false;
    if (!IsStepperEvent("ToolpathEnd") && !AtToolpathEndFlag()) JumpToToolpathEnd();
    CopyStepState(17, 20);
    InPointLoop = true;
  }
  EnterStepState(20);
  if (!IsStepperPost()) PostOpDone = stepsFinished;
}
// Commands 928 to 930: the walk goes on to the end of the current depth, origin or rotary
// repeat of the working operation (the next step is the exit of one of the stop kinds), passing
// the steps between without running the post for them; the post then stands on the piece from
// the last step passed (state 19) to the current one (20). The jump keeps the repeat counter of
// its level and, for the levels inside it, takes their last index. An operation without a repeat
// of the level jumps to its toolpath's end.
enum class RepeatLevel { Depth, Origin, Rotary };
void JumpToRepeatEndOf(RepeatLevel level) {
  FlushPendingOutputs();
  const auto& def = PostFormPtr();
  if (!def || !def->formInfo.allowCustomFeats) ThrowPostException("Repeat Jumps Require Event Support");
  if (AtToolpathEndFlag()) return;
  RepeatStateRecord& rs = GetRepeatState();
  int32_t& counter = level == RepeatLevel::Depth    ? rs.depthIndex
                     : level == RepeatLevel::Origin ? rs.originIndex
                                                    : rs.rotationIndex;
  const int32_t saved = counter;
  const OpInstID op{CurWhichOp().op, CurWhichOp().inst};
  const bool hasLevel = level == RepeatLevel::Depth    ? HasDepthRepeatsToPost(op)
                        : level == RepeatLevel::Origin ? HasOriginRepeatsToPost(op)
                                                       : HasRotaryRepeatsToPost(op);
  const int32_t cuts = GetOpNumCuts(op.op);
  if (!hasLevel) {
    C_JumpToToolpathEnd();
  } else {
    ScopedForcedStepLoops stepping;
    // The exits of the rotary (4), origin (7) and depth (10) repeats; an outer exit ends an
    // inner repeat too.
    const auto stops = [level](int32_t kind) {
      if (kind == 4) return true;
      if (kind == 7) return level != RepeatLevel::Rotary;
      return kind == 10 && level == RepeatLevel::Depth;
    };
    while (!IsStepperEvent("ToolpathEnd") && !AtToolpathEndFlag() &&
           !(IsStepStateFilled(18) && stops(GetStepState(18).position.FeatState)))
      if (!StepToNextElement()) break;
  }
  if (level != RepeatLevel::Rotary) {
    counter = saved;
    if (level == RepeatLevel::Origin) rs.depthIndex = cuts - 1;
  }
  {
    ScopedForcedStepLoops stepping;
    CopyStepState(16, 19);
    CopyStepState(17, 20);
    InPointLoop = true;
  }
  EnterStepState(20);
  if (level == RepeatLevel::Rotary) {
    counter = saved;
    rs.originIndex = OpOriginCount(op.op) - 1;
    rs.depthIndex = cuts - 1;
  }
}
void C_JumpToDepthRepeatEnd() { JumpToRepeatEndOf(RepeatLevel::Depth); }
void C_JumpToOriginRepeatEnd() { JumpToRepeatEndOf(RepeatLevel::Origin); }
void C_JumpToRotaryRepeatEnd() { JumpToRepeatEndOf(RepeatLevel::Rotary); }
// Command 932: the walk starts the current flow again, as if nothing had been posted in it.
void C_JumpToFlowStart() {
  FlushPendingOutputs();
  if (PostLoopKind != 0 || (PostOpActive && !PostOpDone))
    ThrowPostException("Jump to flow start can not be called in a legacy feature or op loop");
  ResetFlowWalk();
  RestartStepper();
  EnterStepState(15);
}
void SetProgramNumbers(int32_t n) { ProgramNumber() = NextProgramNumber() = n; }
void C_EachFlow() {
  StartFlowOpProgress();
  ResetFlowWalk();
  PostFiles().Select(0);
  SetProgramNumbers(PostStartingProgramNumber());
  PushLoopStart();
  if (const int32_t flow = NextFlowWithOps(0)) {
    PostCurrentFlow() = flow;
    RestartStepper();
    return;
  }
  PostRun().flowMarker = -1;
}
void C_NextFlow() {
  FlushPendingOutputs();
  if (PostFiles().current) PostFiles().current->Flush();
  ForgetLatheSpindleWords();
  static const OutputFileInfo kNone{};
  const auto& def = PostFormPtr();
  const OutputFileInfo& files = def ? def->formInfo.outputFileInfo : kNone;
  const int32_t flow = PostLoopEnded ? 0 : NextFlowWithOps(PostCurrentFlow());
  if (flow == 0) {
    PostCurrentFlow() = 1;
    PopLoopStart();
    if (files.newFileForInputFlow && !S().FirstFlowFile) PostFiles().CloseCurrent();
    PostFiles().Select(0);
    return;
  }
  JumpToLoopStart();
  ClearFlowOpState();
  PostCurrentFlow() = flow;
  RestartStepper();
  S().CurrentPlane = 0;
  // The next flow's program states its distance mode again, whatever the last flow left.
  S().AbsIncRequest = true;
  if (files.newFileForInputFlow) {
    if (!S().FirstFlowFile) PostFiles().CloseCurrent();
    PostFiles().NewMain(PostFiles().SiblingName("-Flow" + std::to_string(flow)));
  }
  if (files.resetSeqNumOnNewFile) SequenceCounter(SequenceLevel()) = PostRun().startingSequenceNumber;
  const int32_t start = PostStartingProgramNumber();
  SetProgramNumbers(files.programNumberIncrement <= 0 ? ProgramNumber() + 1
                                                      : start + (flow - 1) * files.programNumberIncrement);
  S().FirstFlowFile = false;
  if (flow == PostRun().flowCount) S().LastFlow = true;
}

// ---- The sync partner loop: the other operations at a sync point of the working operation ----
int32_t NextPartnerFrom(int32_t from) {
  const std::vector<int32_t>& list = S().SyncPartners;
  const int16_t working = CurWhichOp().op;
  int32_t i = std::max(from, 0);
  while (i < static_cast<int32_t>(list.size()) && list[size_t(i)] == working) ++i;
  return i;
}
void C_EachSyncPartner() {
  const std::string name = GetRequiredLiteralUpper();
  int32_t id = 0;
  if (Is(name, {"StartSync", "StartOpSync"})) {
    id = Slot(CurWhichOp().op, 7);
  } else if (Is(name, {"EndSync", "EndOpSync"})) {
    id = Slot(CurWhichOp().op, 8);
  } else if (Is(name, {"LastEndSync", "LastEndOpSync"})) {
    id = Slot(PrevWhichOp().op, 8);
  }
  S().SyncPartnerIndex = 0;
  S().SyncPartnerCount = 0;
  GetPostSyncOps(id, 0, S().SyncPartners);
  if (S().SyncPartners.size() < 2) {
    S().SyncPartnerCount = -1;
    return;
  }
  S().SyncPartnerCount = static_cast<int32_t>(S().SyncPartners.size());
  S().SyncPartnerIndex = NextPartnerFrom(0);
  PushLoopStart();
}
// While no partner loop is open (fewer than two partners) the end has no entry of its own on the
// loop stack: popping would end an enclosing loop.
void C_NextSyncPartner() {
  if (S().SyncPartnerCount < 0) return;
  if (!PostLoopEnded) {
    const int32_t next = NextPartnerFrom(S().SyncPartnerIndex + 1);
    if (next < static_cast<int32_t>(S().SyncPartners.size())) {
      S().SyncPartnerIndex = next;
      JumpToLoopStart();
      return;
    }
  }
  S().SyncPartnerCount = -1;
  PopLoopStart();
}
void C_SelectSyncPartner() {
  const std::vector<int32_t>& list = S().SyncPartners;
  const int32_t i = S().SyncPartnerIndex;
  if (i >= 0 && i < static_cast<int32_t>(list.size())) CurWhichOp() = {static_cast<int16_t>(list[size_t(i)]), 1};
}

// The spindle axes of the working operation: a lathe part's through the position commands,
// otherwise the axis commands of the spindle its work piece uses (neither is known yet).
void C_SpindleAxesForOp() {
  if (!PostRun().lathePart) return;
  RunCommandRow(632);
  RunCommandRow(634);
}

// The rotation and second-pass origin loops. Each pass asks its loop-level stepper states afresh;
// a new pass measures on the machine as the iterator stands there, so the post's tree is taken
// again (which starts the output mode and the interpolation set anew). The words written last
// may still wait to move the tracked machine; their output records measure on the old tree, so
// the callers apply them first (FlushPendingOutputs, while the states they were written in still
// stand), or the machine would stay where it was before them and the next move would write them
// again.
void RetakePostTree() {
  if (PostProgItr* main = PostMainItr()) TakePostKinematicTree(main->Itr().GetTree());
}
}  // namespace

bool NextFeatStep() {
  InPointLoop = false;
  const int16_t op = CurWhichOp().op;
  bool changed = false;
  if (IsStepStateFilled(16)) {
    const FlowPos& now = GetStepState(17).position;
    const FlowPos& before = GetStepState(16).position;
    PostLoopState& loop = GetPostLoopState();
    // The indices are compared first: they seldom change, and the queries after them read the
    // operation (and its toolpath) for every feature.
    const trPostOperation* rec =
        now.RotationIndex != before.RotationIndex ? FindPostOpRecord(OpInstID{op, 1}) : nullptr;
    if (rec && rec->rotaryRepeats > 0 && (RotaryRepeatsLongHand() || OpPathHasIJK(op))) {
      loop.rotationIndex = now.RotationIndex;
      changed = true;
    }
    if (now.OriginIndex != before.OriginIndex && HasOriginRepeatsToPost(OpInstID{op, 1}) &&
        PatternRepeatsLongHand()) {
      loop.originIndex = now.OriginIndex;
      changed = true;
    }
    if (now.ZPassIndex != before.ZPassIndex && GetOpNumCuts(op) > 1 && DepthRepeatsLongHand()) {
      loop.depthIndex = now.ZPassIndex;
      changed = true;
    }
  }
  if (changed) {
    // What the last element wrote moves the tracked machine before its output records go.
    FlushPendingOutputs();
    PostOutputMode().Reset();
    RetakePostTree();
  }
  if (!ToolpathIteratorNext()) return false;
  TakeStateSpindle();
  const int32_t type = GetStepState(GetCurStepStateID(false, true)).feat.feature.type;
  if (type != kFeatCircle && type != kFeatArcThread) ResetArcMemory(kArcWordForgotten);
  return true;
}

void EndFeatureWalk() {
  PopLoopStart();
  PostLoopFinished = true;
  PostLoopKind = 0;
  S().PassMode = 0;
  ReleaseToolpathIteratorOrFail();
}

namespace {

void C_EachRotation() {
  EachRotation();
  ResetLoopStepStates();
  ResetToolpathIterator();
  PushLoopStart();
}
// The end of a pass: the loop closes after the last one; otherwise the next pass starts afresh
// (its walk renewed or dropped) and the loop goes back.
void NextPassOrClose(bool more, void (*walk)()) {
  if (!more) {
    PopLoopStart();
    return;
  }
  FlushPendingOutputs();
  ResetLoopStepStates();
  walk();
  RetakePostTree();
  JumpToLoopStart();
}
void C_NextRotation() { NextPassOrClose(NextRotation(), &ResetToolpathIterator); }
void C_EachFeatPass2() {
  EachFeatPass2();
  ResetLoopStepStates();
  ReleaseToolpathIterator();
  PushLoopStart();
}
void C_NextFeatPass2() { NextPassOrClose(NextFeatPass2(), &ReleaseToolpathIterator); }

// ---- Passes ----
// The pass-1 feature loop walks the current toolpath section feature by feature through the
// run's toolpath iterator; in second-pass mode it is the pass-2 loop.
void C_EachFeatPass1() {
  if (S().PassMode == 1) {
    RunCommandRow(827);
    return;
  }
  S().PassMode = 0;
  ResetFeatureStepStates();
  PostLoopKind = 6;
  PostLoopFinished = false;
  PushLoopStart();
  ResetToolpathIterator();
}
void C_NextFeatPass1() {
  if (S().PassMode == 1) {
    RunCommandRow(828);
    return;
  }
  if (!PostLoopEnded && NextFeatStep()) {
    JumpToLoopStart();
    return;
  }
  EndFeatureWalk();
}
// Command 281: the feature loop's end that also stops on the walk's last move (boolean 6), so
// the body never runs there; a break only leaves the loop.
void C_NextPathMove() {
  if (PostLoopEnded) {
    PopLoopStart();
    return;
  }
  if (NextFeatStep() && !BooleanIs(6)) {
    JumpToLoopStart();
    return;
  }
  EndFeatureWalk();
}
void C_ResetPass1() {
  if (PostLoopKind == 6 || PostLoopKind == 7) DeprecatedBuiltin("ResetPass1");
  RunCommandRow(265);
}
// Switches to the second feature pass of an operation walked by features; while the pass-2
// feature loop is open its walk starts again at the operation's start.
void C_ResetPass2() {
  if (!PatternRepeatOp()) DeprecatedBuiltin("ResetPass2");
  if (PostLoopKind == 6 || PostLoopKind == 7)
    ThrowPostException("Can't call ResetPass2 from within a Pass1 EachFeat/NextFeat loop");
  if (GetPostLoopState().inRepeatLoop) ThrowPostException("Can't call ResetPass2 from an EachRep/NextRep loop");
  S().PassMode = 1;
  if (!GetPostLoopState().inPass2FeatLoop) return;
  ResetLoopStepStates();
  ResetToolpathIterator();
  EnterStepState(28);
}

// ---- The hole loop of a mill drilling operation, inside its feature loop ----
// Walks the expanded cycle of the current hole motion by motion through the hole-cycle
// iterator; stepper state 24 is the motion of the pass, 23 the one before it.
void C_EachMillDrillFeat() {
  if (CurGlobalOp().op <= 0 || !pathops::IsOpStdMillDrill(CurGlobalOp().op) || PostLoopKind != 6)
    ThrowPostException("Can't call EachMillDrillFeat: not in the path loop of a mill drill op");
  if (!StartHoleCycle()) {
    ClearHoleCycle();
    ThrowPostException("Hole cycle expansion not found");
  }
  SetStepState(24, GetHoleCycleState());
  if (HoleCycleDone()) {
    ClearHoleCycle();
    ThrowPostException("Bad hole cycle expansion");
  }
  HoleCycleNext();
  S().HoleLoopOpen = true;
  InMillDrillLoop = true;
  PostLoopKind = 7;
  PushLoopStart();
}
void C_NextMillDrillFeat() {
  S().HoleLoopOpen = false;
  CopyStepState(24, 23);
  SetStepState(24, GetHoleCycleState());
  if (PostLoopEnded || HoleCycleDone()) {
    ClearHoleCycle();
    InMillDrillLoop = false;
    PostLoopKind = 6;
    PopLoopStart();
    return;
  }
  HoleCycleNext();
  TakeStateSpindle();
  JumpToLoopStart();
}

// ---- Step loops over the moves between operations ----
OpInstID Inst(const PostOpInstance& p) { return OpInstID{p.op, p.inst}; }
void StartStepLoop(StepWalkKind kind, int32_t loopKind) {
  ResetStepLoopCounters();
  PostLoopKind = loopKind;
  PostLoopFinished = false;
  EndLinkPass();
  const OpInstID prev = Inst(PrevGlobalOp()), cur = Inst(CurGlobalOp());
  StartStepWalk(StepWalkRangeFor(kind, prev, cur));
  // A post that does not write the moves between operations itself gets them as one move when
  // the iterator recorded none: the loop's first pass steps that piece.
  if (StepWalkNeedsLinkPass(kind, prev, cur)) StartLinkPass(kind);
  PushLoopStart();
}
// Goes round while the walk has another step; otherwise closes with the loop kind given.
bool NextStepOrClose(int32_t endKind) {
  EndLinkPass();
  if (!PostLoopEnded && NextStepWalk()) {
    JumpToLoopStart();
    return true;
  }
  PopLoopStart();
  EndStepWalk();
  PostLoopKind = endKind;
  PostLoopFinished = true;
  return false;
}
void C_EachStepFromPrevOp() { StartStepLoop(StepWalkKind::FromPrevOp, 1); }
void C_NextStepFromPrevOp() { NextStepOrClose(2); }
void C_EachStepToNextOp() { StartStepLoop(StepWalkKind::ToNextOp, 3); }
void C_NextStepToNextOp() { NextStepOrClose(0); }
void C_EachStepWithLink() { StartStepLoop(StepWalkKind::WithLink, 5); }
// While the walk is still in the previous operation's moves the loop kind tells so (5), once
// it reaches the operation's own (4).
void C_NextStepWithLink() {
  // After the link pass the operation's own steps follow from the walk's first one.
  if (EndLinkPass() && !PostLoopEnded) {
    PostLoopKind = 4;
    JumpToLoopStart();
    return;
  }
  if (!NextStepOrClose(0)) return;
  const OpInstID stepOp = StepStatePosition(17).CurOp;
  PostLoopKind = PrevGlobalOp().op > 0 && stepOp == Inst(PrevGlobalOp()) ? 5 : 4;
}

// ---- Spindle ----
const std::string& SpindleLabel() {
  static const std::string kNone;
  const auto& def = PostFormPtr();
  return def && !def->millSpindles.empty() ? def->millSpindles.front().label : kNone;
}
int32_t LimitSpeed(int32_t s) {
  if (PostRun().maxSpindleSpeed > 0) s = std::min(s, PostRun().maxSpindleSpeed);
  return std::max(s, S().MinSpindleSpeed);
}
void C_SpindleSpeed() {
  const trPostOperation* r = OpRecord(CurWhichOp());
  if (!r || r->spindleDir == 2) return;
  S().PostingSpindleSpeed = r->rpm;
  OutputNamedInt(SpindleLabel(), r->rpm);
}
void C_SpindleSpeedPercent() {
  const trPostOperation* r = OpRecord(CurWhichOp());
  const int32_t max = PostRun().maxSpindleSpeed;
  // Without a maximum there is no percentage to write.
  if (!r || max <= 0) return;
  const double s = LimitSpeed(r->rpm);
  OutputNamedInt(SpindleLabel(), static_cast<int32_t>(std::floor(s / max * 100.0 + 0.5)));
}
void C_SetMaxSpindleSpeed() { PostRun().maxSpindleSpeed = StringToInt(GetRequiredLiteral()); }

// ---- Posting values ----
void C_SetToleranceValue() {
  const double v = StringToDouble(GetRequiredLiteral());
  if (std::fabs(v - S().ToleranceValue187) <= PostRun().smallTolerance) return;
  S().ToleranceValue187 = v;
  // The value is the posting iterators' feed limit.
  SyncPostItrFeeds();
}
void C_SetLiteralValue81() {
  S().LiteralValue81 = StringToDouble(GetRequiredLiteral());
  S().LiteralValue81Set = true;
}
void C_SetNumber292Value() { S().Number292Value = StringToDouble(GetRequiredLiteral()); }
void C_ClearFlag99() {
  GetRequiredLiteral();
  S().Flag99 = false;
}
void C_DefaultCoolant2() { S().DefaultCoolantCode = 2; }
void C_DefaultCoolant5() { S().DefaultCoolantCode = 5; }
void C_DefaultCoolant3() { S().DefaultCoolantCode = 3; }
void C_DefaultCoolant1() { S().DefaultCoolantCode = 1; }
void C_SetUserFlag139() { S().UserFlag139 = true; }
void C_ClearUserFlag139() { S().UserFlag139 = false; }
void C_SetUserFlag140() { S().UserFlag140 = true; }
void C_Command332Alias() { RunCommandRow(332); }

// ---- Output stack ----
void C_CloseOutputFile() {
  PostFiles().CloseCurrent();
  PostFiles().outputLineCount = 0;
}
void C_NewSubprogramFile() { PostFiles().NewSub(); }
void C_EndSubprogramFile() { PostFiles().Pop(); }
void C_MergeSubprogramFiles() { PostFiles().MergeSubs(); }
// The end-of-subprogram line goes into the last subprogram file, numbered like any line of it,
// and the file that was current before is current again.
void C_EndSubprogram() {
  PostOutputFileStack& files = PostFiles();
  if (files.subStack.size() < 2) return;
  const PostOutputFilePtr before = files.current;
  const PostOutputFilePtr last = files.subStack.back();
  if (before != last) {
    if (before) before->Close();
    files.current = last;
    last->Open();
  }
  RunCommandRow(LineEnd().sequencePrefix.size() == 2 ? 167 : 39);
  if (const auto& def = PostFormPtr()) AddCommand(def->formInfo.sub.endOfSub);
  C_EOL(true);
  if (before != last) {
    last->Close();
    files.current = before;
    if (before) before->Open();
  }
}
void C_EndAndMergeSubprograms() {
  C_EndSubprogramFile();
  C_MergeSubprogramFiles();
}

}  // namespace

void RegisterLoopCommandBuiltins() {
  struct Row {
    int32_t id;
    BuiltinCommandFn fn;
  };
  static const Row kRows[] = {
      {143, &C_EachOp},           {144, &C_NextOp},            {754, &C_EachOperation},
      {755, &C_NextOperation},            {188, &C_EachRep},
      {189, &C_NextRep},          {190, &C_EachMultiPart},     {191, &C_NextMultiPart},
      {495, &C_DecMultiPartCount}, {496, &C_StartMultiPartCount}, {497, &C_MultiPartLoopEnd},
      {110, &C_LoopStart},        {111, &C_NextMultiPartRepeat}, {123, &C_RepeatIndexReset},
      {124, &C_RepeatIndexNext},  {95, &C_RestartLoopOnce},    {100, &C_EachToolPosition},
      {125, &C_EachFlowToolPosition}, {122, &C_NextToolPosition}, {79, &C_EachListEntry},
      {80, &C_NextListEntry},     {17, &C_EachTool},           {21, &C_SpindleAxesForOp},           {121, &C_ResetPass1},
      {112, &C_EachFeatPass1},    {113, &C_NextFeatPass1},     {281, &C_NextPathMove},     {194, &C_ResetPass2},
      {215, &C_EachToolStartText}, {214, &C_NextToolText},     {71, &C_WriteToolLoopText},
      {137, &C_WriteToolLoopText}, {138, &C_ClearCounters},     {297, &C_NewLevelLabel},
      {298, &C_LevelUp},          {299, &C_LevelDown},
      {612, &C_EachStepFromPrevOp}, {613, &C_NextStepFromPrevOp}, {614, &C_EachStepToNextOp},
      {615, &C_NextStepToNextOp}, {616, &C_EachStepWithLink},  {617, &C_NextStepWithLink},
      {513, &C_EachRotation},     {514, &C_NextRotation},      {827, &C_EachFeatPass2},
      {828, &C_NextFeatPass2},
      {563, &C_PlainLoopStart},   {564, &C_PlainLoopEnd},      {565, &C_PlainLoopBreak},
      {395, &C_StepArcQuadrants}, {396, &C_NextMoveStep},    {432, &C_QuadrantStepOn},
      {433, &C_QuadrantStepOff},  {440, &C_SetStepValue},      {441, &C_StepMoveByLimit},
      {442, &C_NextMoveStep},     {469, &C_StepMoveIfSteppable}, {470, &C_NextMoveStepIfSteppable},
      {532, &C_EachFractionStep}, {533, &C_NextFractionStep}, {534, &C_SetStepFraction},  {508, &C_NewLevelLabelToOp}, {512, &C_LevelLabelToOp},
      {571, &C_EachSync},         {572, &C_NextSync},
      {566, &C_EachFlow},         {567, &C_NextFlow},          {932, &C_JumpToFlowStart},
      {927, &C_JumpToToolpathEnd}, {928, &C_JumpToDepthRepeatEnd}, {929, &C_JumpToOriginRepeatEnd},
      {930, &C_JumpToRotaryRepeatEnd},
      {727, &C_EachSyncPartner},  {728, &C_NextSyncPartner},   {729, &C_SelectSyncPartner},
      {40, &C_SpindleSpeed},      {175, &C_SpindleSpeedPercent}, {153, &C_SetMaxSpindleSpeed},
      {187, &C_SetToleranceValue}, {81, &C_SetLiteralValue81}, {99, &C_ClearFlag99}, {556, &C_SetNumber292Value},
      {148, &C_DefaultCoolant2},  {149, &C_DefaultCoolant5},   {150, &C_DefaultCoolant3},
      {151, &C_DefaultCoolant1},  {181, &C_SetUserFlag139},    {182, &C_ClearUserFlag139},
      {183, &C_SetUserFlag140},   {173, &C_Command332Alias},   {74, &C_CloseOutputFile},
      {89, &C_NewSubprogramFile}, {96, &C_EndSubprogramFile},  {75, &C_EndSubprogram},  {154, &C_MergeSubprogramFiles},
      {65, &C_EndAndMergeSubprograms}, {460, &C_EndRepResetLastXYZ},
      {703, &C_EachMillDrillFeat}, {704, &C_NextMillDrillFeat},
      {491, &C_SaveNextOp},       {492, &C_StartOpRangeLoop},  {493, &C_NextOpInRange},
  };
  for (const Row& r : kRows) SetCommandBuiltin(r.id, r.fn);
  SetNumberBuiltin(34, &N_LevelLabelNumber);
  RegisterOpSelectorBuiltins();
  for (int32_t id : {266, 267}) SetBooleanBuiltin(id, &B_AxisStepperAtStart);
  for (int32_t id : {52, 208}) SetBooleanBuiltin(id, &B_AxisStepperAtEnd);
}
