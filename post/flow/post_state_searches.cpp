/*
 * Finds steps elsewhere in the program by walking throwaway copies of a posting iterator, so a
 * search does not step the main one. Small predicates classify one element, factories wrap them as
 * the stop condition of a walk, and the searches choose the start, the limit and whether the step
 * at the stop or the one before it is reported. A walk starts from a given position or from the
 * checkpoint, which is made first if there is none.
 */
#include "post/flow/post_state_searches.h"

#include <cstring>

#include "machine/progitr/ctool_fields.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/elements/axis_records.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_positions.h"
#include "post/run/post_exception.h"

namespace {

bool TakesAttrs(const CFeature& f) {
  return IsMoveElemKind(f.type) || f.type == kFeatAxisMove || f.type == kFeatSetNodePos;
}

// Bits 2 and 3 must both be set: 12 to 15 pass, 11 (binary 1011) does not. A value of -1 passes
// too.
bool NibbleHasBits23(int32_t n) { return n == -1 || (n & 12) == 12; }

// The raw element and phase of the flow the iterator posts.
bool FlowElement(const PostProgItr& it, CFeature& out, int32_t& phase) {
  // The phase is filled even when the flow has no element, so a caller must look at the result
  // before it uses the two outputs.
  const int32_t flow = PostCurrentFlow();
  phase = it.Itr().GetFlowPosKind(flow);
  return it.Itr().GetFlowFeat(flow, out);
}

bool MarkedInPhase(const PostProgItr& it, std::initializer_list<int32_t> phases) {
  CFeature f;
  int32_t phase = 0;
  if (!FlowElement(it, f, phase)) return false;
  bool inPhase = false;
  for (int32_t p : phases) inPhase = inPhase || p == phase;
  return inPhase && IsMarkedElement(f);
}

PostProgItr CopyOfMain() { return PostProgItr(PostMainItrStarted()); }

}  // namespace

int32_t PostAttrNibble5(const CFeature& f) { return TakesAttrs(f) ? f.nibble(5) : -1; }

bool IsMarkedElement(const CFeature& f) { return TakesAttrs(f) && NibbleHasBits23(f.nibble(5)); }

// Narrower than IsMarkedElement: the nibble must be exactly 12, so an element with 13 is marked
// but is no cutting step.
bool IsCuttingStep(const CFeature& f) { return TakesAttrs(f) && f.nibble(5) == 12; }

bool IsPostableMove(const CFeature& f) {
  if (f.type == kFeatDwell) return false;
  if (IsMoveElemKind(f.type)) return true;
  if (f.type != kFeatAxisMove) return false;
  AxisMoveList list;
  // An axis move whose list can't be unpacked or is empty still counts as postable.
  if (!f.unpack_custom(list) || list.entries.empty()) return true;
  static const char16_t kSystem[] = u"SystemAxis:";
  // The array's terminator is left out, so the 11 characters of the prefix are compared and
  // whatever follows them is ignored. Only the first entry's name decides.
  const size_t n = sizeof(kSystem) / sizeof(char16_t) - 1;
  return std::char_traits<char16_t>::compare(list.entries.front().name, kSystem, n) != 0;
}

bool IsAutoParkOfEvent(const CFeature& f, int32_t eventKind) {
  return f.type == kFeatCTool && ctool::Code(f) == 8 && ctool::A(f) == eventKind;
}

bool Cp2Test(const PostProgItr& it) { return MarkedInPhase(it, {3, 6, 9, 12}); }
bool Cp3Test(const PostProgItr& it) { return MarkedInPhase(it, {1, 4, 7, 10}); }
bool MarkedElemTest(const PostProgItr& it) {
  CFeature f;
  int32_t phase = 0;
  return FlowElement(it, f, phase) && IsMarkedElement(f);
}

// The lambda keeps the pointer, not the text, so the marker string must outlive the test; a string
// literal does.
PostItrTest AtCustomFeat(const char* marker) {
  return [marker](const PostProgItr& it) { return it.CurFeat().is_marker(marker); };
}

PostItrTest AnyStepTest() {
  return [](const PostProgItr&) { return true; };
}

PostItrTest CaptureCurrentTest(AxisStateRecord* out) {
  return [out](const PostProgItr& it) {
    *out = it.CurState();
    return true;
  };
}

// Until a cutting step turns up the target is left untouched. It is held by pointer and must
// outlive the test.
PostItrTest CaptureFirstCuttingStepTest(AxisStateRecord* out) {
  return [out](const PostProgItr& it) {
    if (!IsCuttingStep(it.CurFeat())) return false;
    *out = it.CurState();
    return true;
  };
}

// Never stops the walk: each cutting step overwrites the target, so with cutting steps at 3, 5 and
// 8 it ends up holding 8. The search therefore reports "not found" even when the target was
// filled.
PostItrTest CaptureLastCuttingStepTest(AxisStateRecord* out) {
  return [out](const PostProgItr& it) {
    if (IsCuttingStep(it.CurFeat())) *out = it.CurState();
    return false;
  };
}

PostItrTest PostableMoveTest() {
  return [](const PostProgItr& it) { return IsPostableMove(it.CurFeat()); };
}

// With `held` false the test matches nowhere.
PostItrTest FlowEndParkTest(bool held) {
  return [held](const PostProgItr& it) { return held && IsAutoParkOfEvent(it.CurFeat(), FlowEnd); };
}

// The output is written whether or not the test held; only the return value tells a match from the
// place where the walk gave up.
bool SearchFromPos(const FlowPos& start, const FlowPos& limit, const PostItrTest& test, AxisStateRecord& out,
                   ReportState which) {
  PostProgItr copy = CopyOfMain();
  copy.SeekTo(start);
  const bool found = copy.FindFirst(test, limit);
  out = which == ReportState::Current ? copy.CurState() : copy.PrevState();
  return found;
}

void SearchFromCheckpoint(const PostItrTest& test, const char* message, AxisStateRecord& out, ReportState which) {
  // The checkpoint made here is kept, so later searches start from it as well. The main iterator
  // has to be started before it is made.
  if (!PostCheckpointItr()) {
    PostMainItrStarted();
    MakePostCheckpoint();
  }
  PostProgItr copy(*PostCheckpointItr());
  const bool found = copy.FindFirst(test, OpRangeEndPos());
  // Written before the error is raised, so the caller's record has changed even when this throws.
  out = which == ReportState::Current ? copy.CurState() : copy.PrevState();
  if (!found) ThrowPostException(message);
}

// Reports the step before the marked one, whereas FindCp3State reports the marked step itself.
void FindCp2State(AxisStateRecord& out) {
  SearchFromCheckpoint(&Cp2Test, "Couldn't find cp2 state", out, ReportState::Previous);
}

void FindCp3State(AxisStateRecord& out) {
  SearchFromCheckpoint(&Cp3Test, "Couldn't find cp3 state", out, ReportState::Current);
}

void FindCustomFeatState(AxisStateRecord& out, const char* marker) {
  SearchFromCheckpoint(AtCustomFeat(marker), "Couldn't find required custom feature", out, ReportState::Current);
}

namespace {

// The state at a marker of the links, searched from the checkpoint up to the range end; for
// links that write no such marker, the step before the first one of `op` in `phase` (the
// machine where that phase begins).
void FindLinkMarkState(AxisStateRecord& out, const char* marker, const OpInstID& op, int32_t phase) {
  if (!PostCheckpointItr()) {
    PostMainItrStarted();
    MakePostCheckpoint();
  }
  {
    // This copy lives only in its own block: after a failed walk it stands at the end of the
    // search, so the fallback below takes a fresh copy of the checkpoint.
    PostProgItr copy(*PostCheckpointItr());
    if (copy.FindFirst(AtCustomFeat(marker), OpRangeEndPos())) {
      out = copy.CurState();
      return;
    }
  }
  // Without a real operation there is no phase to look for, and a missing marker goes straight to
  // the error.
  if (op.op > 0) {
    PostProgItr copy(*PostCheckpointItr());
    const FlowPos& at = copy.PrevState().position;
    if (at.CurOp == op && at.FeatState == phase) {
      // The checkpoint already stands inside the phase: it began one step before.
      out = copy.PrevState();
      return;
    }
    const bool found = copy.FindFirst(
        [op, phase](const PostProgItr& it) {
          const FlowPos& p = it.CurState().position;
          return p.CurOp == op && p.FeatState == phase;
        },
        PhaseEndOf(MakeOpPos(op, phase)));
    // The walk stops on the first step inside the phase, so the step before it is the state
    // wanted: for phases 1, 1, 0 and a search for 0, it stops at the third step and reports the
    // second.
    if (found) {
      out = copy.PrevState();
      return;
    }
  }
  ThrowPostException("Couldn't find required custom feature");
}

}  // namespace

void FindOpStartState(AxisStateRecord& out) {
  FindLinkMarkState(out, "MRK.PI.InterOp Op Start", PostEnteringOp(), 0);
}
void FindOpEndState(AxisStateRecord& out) { FindLinkMarkState(out, "MRK.PI.InterOp Op End", PostLeavingOp(), 1); }

bool FindEventBetween(const FlowPos& start, const FlowPos& end, const PostItrTest& test) {
  PostProgItr copy = CopyOfMain();
  copy.SeekTo(start);
  FlowPos old;
  // FindEvent takes no limit of its own, unlike FindFirst, so the end is set as the shared post
  // limit while the walk lasts.
  SwapPostLimit(end, old);
  // The destructor puts the former limit back on return and also when the walk or the test throws.
  // The walk has finished by then, so it runs under the new limit throughout.
  struct Restore {
    FlowPos saved;
    ~Restore() { RestorePostLimit(saved); }
  } restore{old};
  return copy.FindEvent({}, test);
}

// The test accepts whichever step is tried first, so the walk goes no further than that. The
// returned reference is the caller's own record.
AxisStateRecord& GetLoopStartStep(AxisStateRecord& out) {
  const FlowPos start = CurLoopPos();
  SearchFromPos(start, PhaseEndOf(start), AnyStepTest(), out, ReportState::Current);
  return out;
}
