#include "post/flow/post_step_states.h"

#include "post/engine/first_use.h"
#include "post/flow/feature_sub_steps.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "document/op_kinds.h"
#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "machine/progitr/post_itr_data.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/op_booleans.h"
#include "post/definition/post_tables.h"
#include "post/flow/op_tool_axis.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_feature_states.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_conditions.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_state_searches.h"
#include "pathdata/elements/geom_arc.h"
#include "post/output/axis_value_queries.h"
#include "post/output/frame_queries.h"
#include "post/output/output_mode.h"
#include "post/output/post_interp_set.h"
#include "post/output/state_hooks.h"
#include "post/run/post_exception.h"
#include "post/run/program_setup.h"

alignas(8) bool post_step_states_detail::loopFlags[8] = {};
int32_t StepOffset = 0;
bool PostCannedPathMode = false;

void FillCurFeatureState(AxisStateRecord& rec, int32_t from) {
  // The machine at the centre of the current feature's arc; an element without an arc keeps
  // the state it was copied from. A wrapped element's centre lies on its flat form: the rotary
  // axis turns from the current feature's end by the angle the centre's distance stands for.
  Geom::Arc3D arc;
  if (!rec.feat.feature.get_arc(arc)) return;
  if (StateWrapFlag(rec)) {
    PlaceWrappedRecordAtPoint(rec, from, arc.cp(), GetStepState(17).feat.feature.end());
    return;
  }
  PlaceRecordAtPoint(rec, arc.cp());
}

namespace {

// The records behind the states; each state points at one of them, a different one for each.
struct SlotRecords {
  SlotRecords() {
    for (size_t n = 0; n < records.size(); ++n) post_step_states_detail::slots[n] = &records[n];
  }
  std::array<AxisStateRecord, kStepStateCount> records;
};

// After a feature step 18 holds what 17 holds, until the next step is written into it whole.
// The copy waits until 17 or 18 is reached some other way (the search for the next step reads
// no state): meanwhile the record 12 gave up waits here for the copy, and 18 points at an empty
// record, so that the inline reader takes the slow way and finds the copy made.
AxisStateRecord* gWaiting18 = nullptr;
AxisStateRecord gEmptyWhileWaiting;

// Whether a state's record is as its last reset left it and has not been reached since: a reset
// changes nothing then (resetting twice is resetting once). Reaching the record forgets it.
std::array<bool, kStepStateCount> gAsReset{};

void Settle18() {
  AxisStateRecord** const s = post_step_states_detail::slots;
  AxisStateRecord* const r = gWaiting18;
  gWaiting18 = nullptr;
  *r = *s[17];
  s[18] = r;
}

// The record of state n (valid n only), to read or write.
AxisStateRecord& Rec(int32_t n) {
  MadeOnFirstUse<SlotRecords>();
  if (gWaiting18 && (n == 17 || n == 18)) Settle18();
  gAsReset[size_t(n)] = false;
  return *post_step_states_detail::slots[n];
}
// The same only to read: a record left as reset stays known so.
const AxisStateRecord& Peek(int32_t n) {
  MadeOnFirstUse<SlotRecords>();
  if (gWaiting18 && n == 18) {
    Settle18();
    gAsReset[18] = false;
  }
  return *post_step_states_detail::slots[n];
}
int32_t& gEntered = post_step_states_detail::entered;
AxisStateRecord gEnteredContext;

bool Valid(int32_t n) { return n >= 0 && n < kStepStateCount; }

AxisStateRecord& Slot(int32_t n) {
  if (!Valid(n)) ThrowPostException("Stepper post called invalid state");
  return Rec(n);
}

// Refilling, overwriting or resetting the entered slot makes the next entering apply it.
void Touched(int32_t n) {
  if (n == gEntered) gEntered = kNoStepState;
}

bool Same(const OpInstID& a, const PostOpInstance& b) { return a.op == b.op && a.inst == b.inst; }

void CopyInto(int32_t n, int32_t from) { Rec(n) = GetStepState(from); }

bool StartOffOrToolAxis(int16_t op) { return OpStartsOffPart(op) || OpPathHasIJK(op); }
bool EndOffOrToolAxis(int16_t op) { return OpEndsOffPart(op) || OpPathHasIJK(op); }

OpInstID Inst(const PostOpInstance& o) { return OpInstID{o.op, o.inst}; }

// ---- The ways of filling a slot; every search runs on a copy of a run iterator ----

// The last step before p.
void Arrival(const FlowPos& p, AxisStateRecord& out) {
  SearchFromPos(p, PhaseEndOf(p), AnyStepTest(), out, ReportState::Previous);
}
void FirstWhere(const FlowPos& p, const FlowPos& limit, const PostItrTest& test, AxisStateRecord& out) {
  SearchFromPos(p, limit, test, out, ReportState::Current);
}
void BeforeFirstWhere(const FlowPos& p, const FlowPos& limit, const PostItrTest& test, AxisStateRecord& out) {
  SearchFromPos(p, limit, test, out, ReportState::Previous);
}

// Moves a record to the first or last motion point of the current operation's stored canned
// path; a record without such a path keeps the state it arrived at.
void CannedPointCorrection(AxisStateRecord& out, bool last) {
  if (!PostCannedPathMode) return;
  TPt3d pt{0, 0, 0};
  if (StoredCannedPathPoint(CurGlobalOp().op, last, pt)) PlaceRecordAtPoint(out, pt);
}

void FirstCuttingStep(const FlowPos& p, const FlowPos& limit, AxisStateRecord& out) {
  if (IsOpStdMillDrill(CurGlobalOp().op)) {
    FindEventBetween(p, limit, CaptureFirstCuttingStepTest(&out));
    return;
  }
  Arrival(p, out);
  CannedPointCorrection(out, false);
}

void LastCuttingStep(const FlowPos& p, const FlowPos& limit, AxisStateRecord& out) {
  if (IsOpStdMillDrill(CurGlobalOp().op)) {
    FindEventBetween(p, limit, CaptureLastCuttingStepTest(&out));
    return;
  }
  Arrival(limit, out);
  CannedPointCorrection(out, true);
}

// The section of the current loop position at another depth index, and its end.
FlowPos LoopSectionAtDepth(int32_t depth) {
  FlowPos p = CurLoopPos();
  p.ZPassIndex = depth;
  return p;
}

// A feature loop over a drilling operation the post walks hole by hole: the operation the
// running command addresses drills for the post and is not turned (a lathe utility aside).
bool DrillLoopOnAddressedOp() {
  if (PostLoopKind != 6 && PostLoopKind != 7) return false;
  const int16_t op = CurWhichOp().op;
  if (!IsDrillForPost(op)) return false;
  return !IsPostableLatheOp(op) || IsLUtilityOp(op);
}

bool AnyLoopIndex(const PostLoopState& s) { return s.rotationIndex != 0 || s.originIndex != 0 || s.depthIndex != 0; }

// Fills an empty slot by its rule; a rule whose search finds nothing leaves the state where the
// search stopped, and a rule that names no state leaves the slot empty.
void Fill(int32_t n) {
  AxisStateRecord& slot = Rec(n);
  const OpInstID cur = Inst(CurGlobalOp());
  const OpInstID prev = Inst(PrevGlobalOp());
  const PostLoopState& loop = GetPostLoopState();
  switch (n) {
    case 0: {
      if (PostLoopKind == 6) {
        CopyInto(n, 28);
        break;
      }
      PostProgItr* main = PostMainItr();
      if (!main) break;
      switch (PhaseFromOp(main->CurPos())) {
        case 1: Arrival(MakeOpPos(PostLeavingOp(), 1), slot); break;
        case 2: Arrival(EnteringApproachStartPos(), slot); break;
        default: Arrival(CurLoopPos(), slot); break;
      }
      break;
    }
    case 1:
      if (PostLoopKind == 6 && IsDrillForPost(CurWhichOp().op)) {
        LastCuttingStep(CurLoopPos(), PhaseEndOf(CurLoopPos()), slot);
      } else {
        Arrival(GetPostLimit(), slot);
      }
      break;
    case 2: FirstCuttingStep(MakeOpPos(cur, 0), MakeOpPos(cur, 1), slot); break;
    case 3: LastCuttingStep(MakeOpPos(cur, 0), MakeOpPos(cur, 1), slot); break;
    case 4: LastCuttingStep(CurLoopPos(), PhaseEndOf(CurLoopPos()), slot); break;
    case 5: FindEventBetween(CurLoopPos(), PhaseEndOf(CurLoopPos()), CaptureCurrentTest(&slot)); break;
    case 6:
      if (loop.depthIndex == 0) {
        CopyInto(n, 28);
      } else {
        FirstCuttingStep(LoopSectionAtDepth(0), PhaseEndOf(LoopSectionAtDepth(0)), slot);
      }
      break;
    case 7:
      if (GetOpNumCuts(cur.op) < 2) {
        CopyInto(n, 28);
      } else {
        FirstCuttingStep(LoopSectionAtDepth(1), PhaseEndOf(LoopSectionAtDepth(1)), slot);
      }
      break;
    case 8:
      if (loop.depthIndex > 0) {
        const FlowPos p = LoopSectionAtDepth(loop.depthIndex - 1);
        LastCuttingStep(p, PhaseEndOf(p), slot);
      }
      break;
    case 10:
      if (prev.op <= 0) break;
      if (EndOffOrToolAxis(prev.op)) {
        Arrival(MakeOpPos(prev, 1), slot);
      } else {
        FindCp3State(slot);
      }
      break;
    case 11: FindOpEndState(slot); break;
    case 13:
      if (!PostOpActive || !OpHasToolpath(prev.op) || OpEndsOffPart(prev.op)) break;
      FirstWhere(MakeOpPos(PostLeavingOp(), 1), LeavingRetractEndPos(), AtCustomFeat("MRK.PI.InterOp Last Clear"),
                 slot);
      break;
    case 14:
      if (PostUsesStepLoops() || PostRun().lathePart) {
        Arrival(LeavingRetractEndPos(), slot);
      } else if (PostOpDone) {
        const FlowPos p = LeavingRetractEndPos();
        FlowPos limit = p;
        limit.OpCounter = kLastInPhase;
        BeforeFirstWhere(p, limit, FlowEndParkTest(PostFlow1HasStateWord()), slot);
      } else if (!PostFlow1HasStateWord()) {
        CopyInto(n, 25);
      } else {
        Arrival(EnteringApproachStartPos(), slot);
      }
      break;
    case 15:
      // Asked from a step query, the iterator that steps is the caller: re-created it would be
      // freed under it. The live iterators started from the same start state, and the feature
      // states measured on them stay true.
      if (!PostStepQueryRunning() || !PostMainItr()) {
        InitPostIterators();
        ResetFeatureStepStates();
      }
      slot = PostStartState();
      break;
    case 21:
      CopyInto(n, GetCurFeatureStepState());
      FillCurFeatureState(slot, GetCurFeatureStepState());
      break;
    case 25:
      if (PostOpDone) {
        CopyInto(n, 14);
      } else if (!PostFlow1HasStateWord()) {
        Arrival(EnteringApproachStartPos(), slot);
      } else {
        BeforeFirstWhere(EnteringApproachStartPos(), OpRangeEndPos(), PostableMoveTest(), slot);
      }
      break;
    case 26:
      if (PostOpDone || !OpHasToolpath(cur.op) || OpStartsOffPart(cur.op)) break;
      FirstWhere(EnteringApproachStartPos(), EnteringApproachEndPos(), AtCustomFeat("MRK.PI.InterOp First Clear"),
                 slot);
      break;
    case 27: FindOpStartState(slot); break;
    case 28:
      if (!PostUsesStepLoops() && !AnyLoopIndex(loop)) {
        CopyInto(n, 2);
      } else {
        FirstCuttingStep(CurLoopPos(), PhaseEndOf(CurLoopPos()), slot);
      }
      break;
    case 29:
      if (StartOffOrToolAxis(cur.op)) {
        CopyInto(n, 28);
      } else if (InAnyPostLoop(loop) && AnyLoopIndex(loop)) {
        BeforeFirstWhere(CurLoopPos(), CurLoopApproachPos(), &Cp2Test, slot);
      } else {
        CopyInto(n, 31);
      }
      break;
    case 30:
      if (!loop.inRepeatLoop) {
        CopyInto(n, 32);
      } else if (StartOffOrToolAxis(cur.op)) {
        CopyInto(n, 4);
      } else {
        FlowPos next;
        NextSectionPos(next);
        FirstWhere(next, PhaseEndOf(next), &Cp3Test, slot);
      }
      break;
    case 31:
      if (StartOffOrToolAxis(cur.op)) {
        CopyInto(n, 2);
      } else {
        FindCp2State(slot);
      }
      break;
    case 32:
      if (PostOpDone) {
        CopyInto(n, 10);
      } else if (EndOffOrToolAxis(cur.op)) {
        CopyInto(n, 3);
      } else {
        FirstWhere(MakeOpPos(cur, 1), MakeOpPosLast(cur, 1), &Cp3Test, slot);
      }
      break;
    case 33:
      if (PostOpDone) {
        CopyInto(n, 13);
      } else if (PostOpActive && OpHasToolpath(cur.op) && !OpEndsOffPart(cur.op)) {
        FirstWhere(MakeOpPos(cur, 1), MakeOpPosLast(cur, 1), AtCustomFeat("MRK.PI.InterOp Last Clear"), slot);
      }
      break;
    default:
      // 9, 12, 16 to 20, 22 to 24 and 34 are written by the loops, never filled by a request.
      break;
  }
}

}  // namespace

bool StoredCannedPathPoint(int16_t op, bool last, TPt3d& out) {
  const int16_t slot = op > 0 ? GetOpDataIndex(op) : int16_t(-1);
  if (slot < 0 || !StoredPathExists(3, slot)) return false;
  CPath path;
  if (!path.open(3, slot)) return false;
  TPt3d pt{0, 0, 0};
  int32_t index = -1;
  // A stored path without a motion point leaves the point at the origin.
  if (last) {
    path.last_point(&pt, &index);
  } else {
    path.first_point(&pt, &index);
  }
  path.close();
  if (IsOpToolCutDirMatch(op)) pt.y = -pt.y;
  out = pt;
  return true;
}

AxisStateRecord* post_step_states_detail::slots[kStepStateCount] = {};
int32_t post_step_states_detail::entered = kNoStepState;

AxisStateRecord& post_step_states_detail::GetStepStateSlow(int32_t n) {
  if (n <= 14 && PostUsesStepLoops()) ThrowPostException("Stepper post called invalid state");
  return FlowStepState(n);
}

AxisStateRecord& FlowStepState(int32_t n) {
  if (n == 0 && !PostOpActive) return GetStepState(15);
  AxisStateRecord& slot = Slot(n);
  if (HasAxisValues(slot)) return slot;
  Fill(n);
  Touched(n);
  return slot;
}

bool post_step_states_detail::IsStepStateFilledSlow(int32_t n) { return Valid(n) && HasAxisValues(Peek(n)); }

void SetStepState(int32_t n, const AxisStateRecord& rec) {
  if (n == 18 && gWaiting18) {
    // Written whole: the copy of 17 it waited for is not needed.
    post_step_states_detail::slots[18] = gWaiting18;
    gWaiting18 = nullptr;
  }
  // In place: a slot written from a step is mostly overwritten with a step of the same machine.
  AssignStepRecord(Slot(n), rec);
  Touched(n);
}

AxisStateRecord& ChangeStepState(int32_t n) {
  // Read as a copy would be read: the same checks, the same fill. State 0 outside an operation
  // reads as 15, and the copy would have been written into 0.
  const AxisStateRecord& read = GetStepState(n);
  AxisStateRecord& slot = Slot(n);
  if (&read != &slot) slot = read;
  Touched(n);
  return slot;
}

void CopyStepState(int32_t from, int32_t to) {
  // Assigned in place, so that the slot keeps its storage (once per feature); a slot copied
  // onto itself stays as it is.
  const AxisStateRecord& source = GetStepState(from);
  SetStepState(to, source);
}

void ShiftFeatureStepStates() {
  // Copies of whole records cost more than the rest of the step's bookkeeping: the records change
  // hands instead, and the one 12 gave up waits to take 18's content (see gWaiting18).
  AxisStateRecord** const s = post_step_states_detail::slots;
  Rec(18);
  AxisStateRecord* const freed = s[12];
  s[12] = s[16];
  s[16] = s[17];
  s[17] = s[18];
  s[18] = &gEmptyWhileWaiting;
  gWaiting18 = freed;
  gAsReset[12] = gAsReset[16];
  gAsReset[16] = gAsReset[17];
  gAsReset[17] = false;
  Touched(12);
  Touched(16);
  Touched(17);
}

void ResetStepState(int32_t n) {
  if (!Valid(n) || !gAsReset[size_t(n)]) {
    Slot(n).Reset();
    gAsReset[size_t(n)] = true;
  }
  Touched(n);
}

void ResetAllStepStates() {
  for (int32_t n = 0; n < kStepStateCount; ++n) ResetStepState(n);
}

void ResetLoopStepStates() {
  for (int32_t n : {28, 4, 5, 6, 7, 8, 29, 30, 1}) ResetStepState(n);
}

void ResetFeatureStepStates() {
  for (int32_t n : {16, 17, 18, 20, 19, 21, 1, 34}) ResetStepState(n);
}

bool SameInterpIDs(const InterpSetInfo& a, const InterpSetInfo& b) {
  // The general test finds each used ID of one among those of the other: the same IDs in the
  // same places pass it whatever follows the used ones.
  // An ID is three plain words compared whole, so the seven compare as their bytes do.
  static_assert(sizeof(MachTree::NodeID) == 3 * sizeof(int32_t) && sizeof(a.ids) == 7 * sizeof(MachTree::NodeID));
  return std::memcmp(a.ids, b.ids, sizeof(a.ids)) == 0 || InterpSetIDsEqual(a, b);
}

namespace {
// The bits in which two IDs differ, folded: zero exactly when they are equal (an ID is three
// plain words, compared whole as their bytes).
uint64_t IDBitsApart(const MachTree::NodeID& a, const MachTree::NodeID& b) {
  static_assert(sizeof(MachTree::NodeID) == sizeof(uint64_t) + sizeof(uint32_t));
  uint64_t a8, b8;
  uint32_t a4, b4;
  std::memcpy(&a8, &a, sizeof a8);
  std::memcpy(&b8, &b, sizeof b8);
  std::memcpy(&a4, reinterpret_cast<const char*>(&a) + sizeof a8, sizeof a4);
  std::memcpy(&b4, reinterpret_cast<const char*>(&b) + sizeof b8, sizeof b4);
  return (a8 ^ b8) | (a4 ^ b4);
}
// The identifier form holds the two ends, then the IDs of the used slots (linear, then rotary,
// each up to its first empty slot), then none: whether ids holds exactly those in those places.
bool IDsStandAlike(const InterpSet& set, const InterpSetInfo& ids) {
  const MachTree::NodeID* want = ids.ids;
  uint64_t apart = IDBitsApart(want[0], set.ends[0]) | IDBitsApart(want[1], set.ends[1]);
  int k = 2;
  for (const InterpSetAxis& a : set.linear) {
    if (!a.node) break;
    apart |= IDBitsApart(a.node->id(), want[k++]);
  }
  for (const InterpSetAxis& a : set.rotary) {
    if (!a.node) break;
    apart |= IDBitsApart(a.node->id(), want[k++]);
  }
  for (; k < 7; ++k) apart |= IDBitsApart(want[k], MachTree::kNoneID);
  return apart == 0;
}
}  // namespace

bool InterpSetMatchesIDs(const InterpSet& set, const InterpSetInfo& ids) {
  return IDsStandAlike(set, ids) || InterpSetIDsEqual(MakeInterpSetIDs(set), ids);
}

void AssignInterpSetIDs(InterpSetInfo& to, const InterpSet& set) {
  // The identifier form as MakeInterpSetIDs makes it: the ends, the used slots' IDs, then none.
  // The five slot places are written none first, as one block, and the used ones over that:
  // the same IDs in the end, without a branch for each unused place.
  static constexpr MachTree::NodeID kNoSlots[5] = {MachTree::kNoneID, MachTree::kNoneID, MachTree::kNoneID,
                                                   MachTree::kNoneID, MachTree::kNoneID};
  static_assert(sizeof(to.ids) == 2 * sizeof(MachTree::NodeID) + sizeof(kNoSlots));
  MachTree::NodeID* const ids = to.ids;
  ids[0] = set.ends[0];
  ids[1] = set.ends[1];
  std::memcpy(ids + 2, kNoSlots, sizeof kNoSlots);
  MachTree::NodeID* out = ids + 2;
  for (const InterpSetAxis& a : set.linear) {
    if (!a.node) break;
    *out++ = a.node->id();
  }
  for (const InterpSetAxis& a : set.rotary) {
    if (!a.node) break;
    *out++ = a.node->id();
  }
  // Mostly empty already: reset only when held.
  if (to.angles) to.angles.reset();
  to.system_axes = set.system != nullptr;
}

bool SameStepState(int32_t a, int32_t b) {
  if (a == kNoStepState || b == kNoStepState) return a == b;
  const AxisStateRecord& ra = GetStepState(a);
  const AxisStateRecord& rb = GetStepState(b);
  return HasAxisValues(ra) && HasAxisValues(rb) && SameOpContext(ra, rb) && ra.axisSetName == rb.axisSetName &&
         SameInterpIDs(ra.interp, rb.interp);
}

bool MarkStepStateFlagA(int32_t n) {
  if (!IsStepStateFilled(n)) return false;
  Rec(n).flagA = 1;
  return true;
}

bool MarkStepStateFlagB(int32_t n) {
  if (!IsStepStateFilled(n)) return false;
  Rec(n).flagB = 1;
  return true;
}

void SaveStepStates(std::vector<AxisStateRecord>& out) {
  out.resize(20);
  for (int32_t i = 0; i < 20; ++i) out[size_t(i)] = Peek(15 + i);
}

void RestoreStepStates(const std::vector<AxisStateRecord>& in) {
  for (size_t i = 0; i < in.size() && i < 20; ++i) Rec(15 + int32_t(i)) = in[i];
}

[[gnu::noinline]] int32_t post_step_states_detail::CurStepStateIDInFull(bool before, bool withSubLoops) {
  if (withSubLoops && InPointLoop) return before && IsStepStateFilled(19) ? 19 : 20;
  if (withSubLoops && InMillDrillLoop) return before && IsStepStateFilled(23) ? 23 : 24;
  const int32_t o = StepOffset;
  if (PostUsesStepLoops()) return before && o >= 0 ? 16 + o : 17 + o;
  if (PostPass2) return 28;
  if (PostLoopKind == 0) {
    if (!PostOpActive) return 15;
    if (PostOpDone) return 11;
    if (PostLoopFinished) return 4;
    return OpHasToolpath(CurGlobalOp().op) ? 28 : 27;
  }
  if (PostLoopKind == 2) {
    if (!PostOpDone && OpHasToolpath(GetPostCurOp().op)) return 14;
    const auto& def = Korvanex::PostEngine::PostFormPtr();
    return def && def->formInfo.oldStyleMillOpXZPlane ? 11 : 15;
  }
  if (StepHereOnce) return 0;
  if (StepBackOnce) return before || o == -1 ? 12 : 16;
  if (StepAheadOnce) return before || o == -1 ? 17 : 18;
  // After the step the answer is 17 whatever the operation: asked at every step, so the
  // operation's record is read only when it decides.
  if (!before && o != -1) return 17;
  return DrillLoopOnAddressedOp() ? 17 : 16;
}

int32_t GetCurPathStepState() {
  if (PostUsesStepLoops()) return 17 + StepOffset;
  if (PostLoopKind != 6 && PostLoopKind != 7) return 28;
  if (StepBackOnce) return 16;
  return StepAheadOnce ? 18 : 17;
}

int32_t GetCurFeatureStepState() {
  if (PostLoopKind == 7) return StepBeforeOnce ? 23 : 24;
  return StepBeforeOnce ? 16 : 17;
}

int32_t GetPrevStepState(int32_t n, bool withSubLoops) {
  switch (n) {
    case 16: return 12;
    case 17:
      if (DrillLoopOnAddressedOp()) return 12;
      if (withSubLoops && InPointLoop) return 19;
      if (withSubLoops && InMillDrillLoop) return 23;
      return 16;
    case 18: return 16;
    case 20: return 19;
    default: return 28;
  }
}

int32_t GetOpContextStep(const OpInstID& op) {
  if (!PostOpDone && MarkerStepsEnabled() && IsStepStateFilled(17)) return 17;
  if (Same(op, PrevGlobalOp())) return 11;
  if (Same(op, CurGlobalOp())) return OpHasToolpath(op.op) ? 2 : 27;
  if (op.op != 0) ThrowPostException("Can't get state for requested op");
  return 15;
}

int32_t GetStepStateForOp(const OpInstID& op) {
  if (PostOpDone) return 11;
  if (MarkerStepsEnabled() && IsStepStateFilled(17)) return 17;
  if (!PostOpActive) return 15;
  return GetOpContextStep(op);
}

int32_t StepStateFeatureType(int32_t n) { return GetStepState(n).feat.feature.type; }
int32_t StepStatePhase(int32_t n) { return GetStepState(n).position.FeatState; }
const FlowPos& StepStatePosition(int32_t n) { return GetStepState(n).position; }
double StepStateStepNumber(int32_t n) { return GetStepState(n).stepNumber; }

double StepStateTimeDifference(int32_t a, int32_t b) {
  const double ta = GetStepState(a).time;
  return ta - GetStepState(b).time;
}

double StepStateLimitedPartSpindleSpeed(int32_t n) {
  const double speed = GetStepState(n).partSpindleSpeed;
  const int32_t max = PostRun().maxSpindleSpeed;
  return max > 0 && speed > max ? double(max) : speed;
}

int32_t GetStepStateCRCSide() {
  if (!OpHasCRCForPost()) return 0;
  const AxisStateRecord* r = nullptr;
  if (PostUsesStepLoops() || ((PostLoopKind == 6 || PostLoopKind == 7) && !PostPass2)) {
    r = &GetStepState(17);
  } else if (PostOpActive && !PostOpDone && !PostPass2) {
    r = &GetStepState(5);
    if (r->position.FeatState != 0) return 0;
  } else {
    return 0;
  }
  if (r->crcState == 0) return 0;
  const PostOpInstance& cur = CurGlobalOp();
  if (r->op.op != cur.op || r->op.inst != cur.inst) ThrowPostException("State operation not equal to current op");
  bool reverse = PostCRCReverse;
  if (IsOpToolCutDirMatch(cur.op)) reverse = !reverse;
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  if (!PostUsesStepLoops() && def && def->formInfo.oldStyleMillOpXZPlane) {
    if (CRCSideReversed()) reverse = !reverse;
  } else if (!IsMachiningPlanePositive()) {
    reverse = !reverse;
  }
  const int32_t side = (GetOpToolSide(cur.op) == 0) == reverse ? 2 : 1;
  return (side == 1) == (r->crcState == 2) ? 2 : 1;
}

bool AtFirstLoopStep() {
  const PostLoopState& loop = GetPostLoopState();
  if (PostLoopKind == 0) return !(loop.inPass2FeatLoop && loop.originIndex != 0);
  if (PostLoopKind == 4) return false;
  const FlowPos& here = GetStepState(GetCurStepStateID(true, false)).position;
  return SameFlowPos(here, GetStepState(0).position);
}

bool AtLastLoopStep() {
  const PostLoopState& loop = GetPostLoopState();
  if (PostLoopKind == 0) return loop.inPass2FeatLoop && PostOpOriginCount() == loop.originIndex + 1;
  if (PostCannedPathMode) return !IsStepStateFilled(18);
  const FlowPos here = GetStepState(GetCurStepStateID(false, false)).position;
  return SameFlowPos(here, GetStepState(1).eventPosition);
}

namespace {
// The state entered anew: the post enters the state it is in at nearly every word, and mostly
// that state is entered already, so the test stays with the callers and this does the rest.
[[gnu::noinline]] void EnterOtherStepState(int32_t n) {
  const AxisStateRecord& r = GetStepState(n);
  const bool newContext = !SameOpContext(r, gEnteredContext);
  const bool needsEntering = newContext || PostOutputMode().NeedsRebuild(r) ||
                             !PostInterpolationSet().MatchesIDs(r.interp);
  if (!needsEntering) {
    gEntered = n;
    return;
  }
  FlushPendingOutputs();
  if (newContext) {
    gEnteredContext.op = r.op;
    gEnteredContext.nextOp = r.nextOp;
    gEnteredContext.turretGroup = r.turretGroup;
    gEnteredContext.station = r.station;
    gEnteredContext.partSpindle = r.partSpindle;
  }
  EnterAxisModelState(r, newContext);
  gEntered = n;
}
}  // namespace

void EnterStepStateNow(int32_t n) {
  if (n != kNoStepState && n != gEntered) EnterOtherStepState(n);
}

void ForgetEnteredStepState() { gEntered = kNoStepState; }

void SaveRestartState() {
  FlushPendingOutputs();
  CopyStepState(PostLoopKind == 6 || PostLoopKind == 7 ? 17 : 2, 9);
  AxisStateRecord& restart = Slot(9);
  restart.op = gEnteredContext.op;
  restart.nextOp = gEnteredContext.nextOp;
  restart.turretGroup = gEnteredContext.turretGroup;
  restart.station = gEnteredContext.station;
  restart.partSpindle = gEnteredContext.partSpindle;
  restart.axisValues = CurrentMachineAxisValues();
}


void ClearStepStates() {
  for (int32_t n = 0; n < kStepStateCount; ++n) Rec(n) = AxisStateRecord{};
  gEntered = kNoStepState;
  gEnteredContext = AxisStateRecord{};
  StepHereOnce = StepBackOnce = StepAheadOnce = StepBeforeOnce = false;
  InPointLoop = InMillDrillLoop = false;
  // The stepped move's pieces go with the states they were cut from.
  ReleaseSubStepper();
  StepOffset = 0;
  PostPass2 = false;
  // Written values belong to the machine of these states: nothing stays pending.
  ResetAxisWordState();
  ResetMachiningPlaneCache();
}

void InstallStepStateHooks() {
  PostFlowHooks hooks = GetPostFlowHooks();
  // The function itself, not a lambda doing the same: the inline entering knows it by address.
  hooks.EnterStepState = &EnterStepStateNow;
  hooks.GetCurStepStateID = [](int32_t which) { return GetCurStepStateID(which == 1, true); };
  hooks.GetOpStepCode = [](const PostOpInstance& op) { return GetStepStateForOp(OpInstID{op.op, op.inst}); };
  hooks.SetProbeStepPoint = [](double x, double y, double z) { SetPointStep(TPt3d{x, y, z}); };
  // The compensation the current step asks for: the side its state records.
  hooks.CrcSideWanted = [] { return GetStepStateCRCSide(); };
  SetPostFlowHooks(hooks);
  StepperPostServices services = GetStepperPostServices();
  services.currentState = []() -> const AxisStateRecord* { return &GetStepState(GetCurStepStateID(false, true)); };
  services.stepState = [](int32_t id) -> const AxisStateRecord* { return &GetStepState(id); };
  SetStepperPostServices(services);
}
