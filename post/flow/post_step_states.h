#pragma once
// The stepper states: 35 numbered machine situations of the posting run (start of the program,
// first cut of the operation, previous, current and next feature, ...), each an AxisStateRecord
// filled on first request or written by the loops, and the state the axis output model was last
// set to.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pathdata/steppers/stepper_events.h"
#include "post/flow/entered_state.h"
#include "post/flow/post_flow_state.h"
#include "post/run/post_mode_queries.h"

constexpr int32_t kStepStateCount = 35;
constexpr int32_t kNoStepState = 35;

// The loop context the state choice reads (the built-ins set the one-shot flags for the rest
// of a command; the offset stands one feature ahead of or behind the current one).
namespace post_step_states_detail {
// The flags side by side in eight bytes, each name below one of them: the state choice, asked at
// nearly every word, tests the six that would choose otherwise than the plain step in one read.
enum LoopFlag { kPointLoop, kMillDrillLoop, kPass2, kHereOnce, kBackOnce, kAheadOnce, kBeforeOnce, kLoopFlagCount };
extern bool loopFlags[8];
}  // namespace post_step_states_detail
inline bool& InPointLoop = post_step_states_detail::loopFlags[post_step_states_detail::kPointLoop];
inline bool& InMillDrillLoop = post_step_states_detail::loopFlags[post_step_states_detail::kMillDrillLoop];
inline bool& PostPass2 = post_step_states_detail::loopFlags[post_step_states_detail::kPass2];
inline bool& StepHereOnce = post_step_states_detail::loopFlags[post_step_states_detail::kHereOnce];
inline bool& StepBackOnce = post_step_states_detail::loopFlags[post_step_states_detail::kBackOnce];
inline bool& StepAheadOnce = post_step_states_detail::loopFlags[post_step_states_detail::kAheadOnce];
inline bool& StepBeforeOnce = post_step_states_detail::loopFlags[post_step_states_detail::kBeforeOnce];
extern int32_t StepOffset;
// A turning canned path is walked instead of the toolpath (set by the toolpath iterators).
extern bool PostCannedPathMode;

// The slot of a state, filled first when empty; a step-loop post asking for a state of 14 or
// less raises "Stepper post called invalid state". State 0 outside an operation answers with
// state 15.
namespace post_step_states_detail {
// The record of each state, made with the first request of any state (null before it). A state
// owns no record of its own: the feature step hands the records of 16, 17 and 18 on by pointer.
extern AxisStateRecord* slots[kStepStateCount];
AxisStateRecord& GetStepStateSlow(int32_t state);
bool IsStepStateFilledSlow(int32_t state);
}  // namespace post_step_states_detail
// A state above 14 that is filled already is answered inline: the writers of a block ask for
// the feature states at nearly every word, and those are filled once a feature.
inline AxisStateRecord& GetStepState(int32_t state) {
  if (state > 14 && state < kStepStateCount) {
    AxisStateRecord* const r = post_step_states_detail::slots[state];
    if (r && HasAxisValues(*r)) return *r;
  }
  return post_step_states_detail::GetStepStateSlow(state);
}
// The same for the flow's own moves of states: without the stepper post's limit, because a
// feature loop of a stepper post still starts from the step before it (state 0).
AxisStateRecord& FlowStepState(int32_t state);
// Inline for a slot that holds a filled record: asked a few times a feature. An empty one (or
// one that waits for its copy) takes the full way.
inline bool IsStepStateFilled(int32_t state) {
  if (state >= 0 && state < kStepStateCount) {
    const AxisStateRecord* const r = post_step_states_detail::slots[state];
    if (r && HasAxisValues(*r)) return true;
  }
  return post_step_states_detail::IsStepStateFilledSlow(state);
}
void SetStepState(int32_t state, const AxisStateRecord& rec);
// The record of a state to change in place: what reading the state, changing a copy and writing
// the copy back (SetStepState) would leave, without the two copies.
AxisStateRecord& ChangeStepState(int32_t state);
void CopyStepState(int32_t from, int32_t to);
// One feature on (18 filled): 12 := 16, 16 := 17 and 17 := 18, each record handed on whole, and
// 18 keeps what it holds. Readers see what three copies would give them, and 12, 16 and 17 count
// as written (entering any of them again applies it).
void ShiftFeatureStepStates();
void ResetStepState(int32_t state);
void ResetAllStepStates();
void ResetLoopStepStates();
void ResetFeatureStepStates();
bool SameStepState(int32_t a, int32_t b);
// InterpSetIDsEqual, answered at once when both hold the same IDs in the same places (a state
// and the interpolation set it was entered with mostly do).
bool SameInterpIDs(const InterpSetInfo& a, const InterpSetInfo& b);
// SameInterpIDs(MakeInterpSetIDs(set), ids), read off the set where the IDs stand alike, without
// making the set's identifier form first (a state entered again asks it of the set in use).
bool InterpSetMatchesIDs(const InterpSet& set, const InterpSetInfo& ids);
// to := MakeInterpSetIDs(set), written over what to holds (a step's record takes its flow's set
// at every step, mostly the set it held).
void AssignInterpSetIDs(InterpSetInfo& to, const InterpSet& set);
bool MarkStepStateFlagA(int32_t state);
bool MarkStepStateFlagB(int32_t state);
// Exactly 20 records: copies of states 15 to 34; and back, from state 15 on.
void SaveStepStates(std::vector<AxisStateRecord>& out);
void RestoreStepStates(const std::vector<AxisStateRecord>& in);

// The state the post is in: before asks for the start of the current move, withSubLoops lets
// the point and mill-drill loops answer.
namespace post_step_states_detail {
// The same choice made in full, without the quick answer for the plain feature-loop step.
int32_t CurStepStateIDInFull(bool before, bool withSubLoops);
}  // namespace post_step_states_detail
// Asked at nearly every word, mostly for the end of the move inside a feature loop with none of
// the loop's one-shot choices: that answer, 17, is told inline by one test of every flag that
// would choose otherwise, before the choice in full. The flags are read as one word: a false flag
// is a zero byte and a true one is not, so the word masked to the bytes of the flags that take
// part is zero exactly when none of them is set.
inline int32_t GetCurStepStateID(bool before, bool withSubLoops) {
  using namespace post_step_states_detail;
  static_assert(sizeof(bool) == 1 && std::bit_cast<uint8_t>(false) == 0 && std::bit_cast<uint8_t>(true) != 0);
  static_assert(kLoopFlagCount <= 8);
  constexpr auto maskOf = [](bool subLoops) {
    std::array<uint8_t, 8> bytes{};
    for (int f : {kPass2, kHereOnce, kBackOnce, kAheadOnce}) bytes[size_t(f)] = 0xFF;
    if (subLoops) bytes[kPointLoop] = bytes[kMillDrillLoop] = 0xFF;
    return std::bit_cast<uint64_t>(bytes);
  };
  uint64_t word;
  std::memcpy(&word, loopFlags, sizeof word);
  const bool other = before || (word & (withSubLoops ? maskOf(true) : maskOf(false))) != 0;
  if (!other && StepOffset != -1 && PostLoopKind != 0 && PostLoopKind != 2 && !StepLoopsInForce()) return 17;
  return CurStepStateIDInFull(before, withSubLoops);
}
int32_t GetCurPathStepState();
int32_t GetCurFeatureStepState();
int32_t GetPrevStepState(int32_t state, bool withSubLoops);
// The state that stands for an operation in the current context; "Can't get state for
// requested op" for an operation that is neither the current nor the previous one.
int32_t GetOpContextStep(const OpInstID& op);
int32_t GetStepStateForOp(const OpInstID& op);

// The cutter-compensation side at the current feature state: 0 none, 1 left, 2 right; post
// error "State operation not equal to current op" when that state belongs to another operation.
int32_t GetStepStateCRCSide();

// Readers of one field of a state (the state is filled first when empty).
int32_t StepStateFeatureType(int32_t state);
int32_t StepStatePhase(int32_t state);
const FlowPos& StepStatePosition(int32_t state);
double StepStateStepNumber(int32_t state);
// The time of state a less that of state b.
double StepStateTimeDifference(int32_t a, int32_t b);
// The part spindle speed, at most the run's maximum spindle speed.
double StepStateLimitedPartSpindleSpeed(int32_t state);

// Whether the post stands at the first or the last step of its current loop.
bool AtFirstLoopStep();
bool AtLastLoopStep();

// Sets the axis output model to a state; entering the entered state again does nothing.
void EnterStepStateNow(int32_t state);
// The next state entered is processed in full, even the one entered last.
void ForgetEnteredStepState();
// State 9, where the output last restarted: the current feature inside a path or mill-drill
// loop, else state 2, in the operation context last entered and with the machine's axis values
// as the output left them (pending outputs applied first).
void SaveRestartState();

// The first or last motion point of an operation's stored canned path, its second coordinate
// negated when the operation cuts in its tool's direction (the origin for a path without
// motion); false when the operation has no stored canned path.
bool StoredCannedPathPoint(int16_t op, bool last, struct TPt3d& out);

// Places a feature state's machine at the centre of its arc (the state of the arc's centre);
// `from` is the number of the state rec was copied from, entered for a wrapped element.
void FillCurFeatureState(AxisStateRecord& rec, int32_t from);

// Empties every slot and forgets the entered state and context (a run's start and end).
void ClearStepStates();
// Fills the flow hooks' stepper-state entries and the stepper-event services' state lookups.
void InstallStepStateHooks();
