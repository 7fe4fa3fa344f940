#include "post/flow/post_step_states.h"

#include <array>

#include "document/op_link_queries.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_prog_itr.h"
#include "post/output/state_hooks.h"
#include "post/run/post_exception.h"

bool StepHereOnce = false, StepBackOnce = false, StepAheadOnce = false, StepBeforeOnce = false;
bool InPointLoop = false, InMillDrillLoop = false;
int32_t StepLoopOffset = 0;
bool PostPass2 = false;

namespace {

std::array<AxisStateRecord, kStepStateCount>& Slots() {
  static std::array<AxisStateRecord, kStepStateCount> slots;
  return slots;
}
int32_t gEntered = kNoStepState;
AxisStateRecord gEnteredContext;

bool Valid(int32_t n) { return n >= 0 && n < kStepStateCount; }

AxisStateRecord& Slot(int32_t n) {
  if (!Valid(n)) ThrowPostException("Stepper post called invalid state");
  return Slots()[size_t(n)];
}

// Refilling, overwriting or resetting the entered slot makes the next entering apply it.
void Touched(int32_t n) {
  if (n == gEntered) gEntered = kNoStepState;
}

bool Same(const OpInstID& a, const PostOpInstance& b) { return a.op == b.op && a.inst == b.inst; }

OpInstID CurOp() { return {CurGlobalOp().op, CurGlobalOp().inst}; }

void CopyInto(int32_t n, int32_t from) { Slots()[size_t(n)] = GetStepState(from); }

// Fills an empty slot by its rule. The rules that search the program from the loop positions
// and the checkpoint wait for those searches (docs/pending.md): such a slot stays empty.
void Fill(int32_t n) {
  switch (n) {
    case 15:
      InitPostIterators();
      ResetFeatureStepStates();
      Slots()[15] = PostStartState();
      break;
    case 25:
      if (PostOpDone) CopyInto(n, 14);
      break;
    case 32:
      if (PostOpDone) CopyInto(n, 10);
      break;
    case 33:
      if (PostOpDone) CopyInto(n, 13);
      break;
    default:
      break;
  }
}

}  // namespace

AxisStateRecord& GetStepState(int32_t n) {
  if (PostUsesStepLoops() && n <= 14) ThrowPostException("Stepper post called invalid state");
  if (n == 0 && !PostOpActive) return GetStepState(15);
  AxisStateRecord& slot = Slot(n);
  if (HasAxisValues(slot)) return slot;
  Fill(n);
  Touched(n);
  return slot;
}

bool IsStepStateFilled(int32_t n) { return Valid(n) && HasAxisValues(Slots()[size_t(n)]); }

void SetStepState(int32_t n, const AxisStateRecord& rec) {
  Slot(n) = rec;
  Touched(n);
}

void CopyStepState(int32_t from, int32_t to) {
  const AxisStateRecord copy = GetStepState(from);
  SetStepState(to, copy);
}

void ResetStepState(int32_t n) {
  Slot(n).Reset();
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

bool SameStepState(int32_t a, int32_t b) {
  if (a == kNoStepState || b == kNoStepState) return a == b;
  const AxisStateRecord& ra = GetStepState(a);
  const AxisStateRecord& rb = GetStepState(b);
  return HasAxisValues(ra) && HasAxisValues(rb) && SameOpContext(ra, rb) && ra.axisSetName == rb.axisSetName &&
         InterpSetIDsEqual(ra.interp, rb.interp);
}

bool MarkStepStateFlagA(int32_t n) {
  if (!IsStepStateFilled(n)) return false;
  Slots()[size_t(n)].flagA = 1;
  return true;
}

bool MarkStepStateFlagB(int32_t n) {
  if (!IsStepStateFilled(n)) return false;
  Slots()[size_t(n)].flagB = 1;
  return true;
}

void SaveStepStates(std::vector<AxisStateRecord>& out) {
  out.resize(20);
  for (size_t i = 0; i < 20; ++i) out[i] = Slots()[15 + i];
}

void RestoreStepStates(const std::vector<AxisStateRecord>& in) {
  for (size_t i = 0; i < in.size() && i < 20; ++i) Slots()[15 + i] = in[i];
}

int32_t GetCurStepStateID(bool before, bool withSubLoops) {
  if (withSubLoops && InPointLoop) return before && IsStepStateFilled(19) ? 19 : 20;
  if (withSubLoops && InMillDrillLoop) return before && IsStepStateFilled(23) ? 23 : 24;
  const int32_t o = StepLoopOffset;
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
  return before || o == -1 ? 16 : 17;
}

int32_t GetCurPathStepState() {
  if (PostUsesStepLoops()) return 17 + StepLoopOffset;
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

void EnterStepStateNow(int32_t n) {
  if (n == kNoStepState || n == gEntered) return;
  const AxisStateRecord& r = GetStepState(n);
  const bool newContext = !SameOpContext(r, gEnteredContext);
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

void ForgetEnteredStepState() { gEntered = kNoStepState; }

int32_t EnteredStepState() { return gEntered; }

void ClearStepStates() {
  for (AxisStateRecord& s : Slots()) s = AxisStateRecord{};
  gEntered = kNoStepState;
  gEnteredContext = AxisStateRecord{};
  StepHereOnce = StepBackOnce = StepAheadOnce = StepBeforeOnce = false;
  InPointLoop = InMillDrillLoop = false;
  StepLoopOffset = 0;
  PostPass2 = false;
}

void InstallStepStateHooks() {
  PostFlowHooks hooks = GetPostFlowHooks();
  hooks.EnterStepState = [](int32_t state) { EnterStepStateNow(state); };
  hooks.GetCurStepStateID = [](int32_t which) { return GetCurStepStateID(which == 1, true); };
  hooks.GetOpStepCode = [](const PostOpInstance& op) { return GetStepStateForOp(OpInstID{op.op, op.inst}); };
  SetPostFlowHooks(hooks);
}
