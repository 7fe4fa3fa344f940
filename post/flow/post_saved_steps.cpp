/*
 * Keeps named snapshots of the post's walk in one map and writes them back on request. Both entry
 * points first insist on step loops; then Capture reads the state piece by piece and Apply writes
 * the same pieces back. The two must stay matched: a field added to one needs its counterpart in
 * the other, or a restore mixes saved and current state. The builtins only take the name from the
 * literal that follows and call the same functions.
 */
#include "post/flow/post_saved_steps.h"

#include <cctype>
#include <map>
#include <vector>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/repeat_data.h"
#include "post/flow/post_step_states.h"
#include "post/interp/record_loop.h"
#include "post/output/output_settings.h"
#include "post/run/event_jumps.h"
#include "post/run/post_exception.h"

namespace {

struct SavedStep {
  PostOpInstance previous{0, 1};
  PostOpInstance current{0, 1};
  bool opFinished = false;
  EventJumpFlags eventFlags;  // hole start seen (and before), repeat pop pending, canned path done
  SavedProgItrState iterators;
  std::vector<AxisStateRecord> states;  // stepper states 15 to 34
  std::string outputMode;
  PostLoopState loop;
  SavedRepeatInfo repeatData;
};

std::map<std::string, SavedStep>& SavedSteps() {
  static std::map<std::string, SavedStep> steps;
  return steps;
}

std::string Upper(const std::string& name) {
  std::string key = name;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold. "Rough1" and "ROUGH1" end up as one key.
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

void RequireStepperPost() {
  if (!PostUsesStepLoops()) ThrowPostException("Saved steps can't be used in non-stepper posts");
}

void Capture(SavedStep& e) {
  e.previous = PrevGlobalOp();
  e.current = CurGlobalOp();
  e.opFinished = PostOpDone;
  e.eventFlags = GetEventJumpFlags();
  e.iterators = SaveProgItrState();
  SaveStepStates(e.states);
  e.outputMode = GetRequestedOutputMode();
  e.loop = GetPostLoopState();
  e.repeatData = SaveRepeatInfo();
}

// The snapshot holds a single operation pair, and it is written to both the Global and the Which
// variables, so the two agree after a restore whatever they held before.
void Apply(const SavedStep& e) {
  PrevGlobalOp() = e.previous;
  PrevWhichOp() = e.previous;
  CurGlobalOp() = e.current;
  CurWhichOp() = e.current;
  PostOpDone = e.opFinished;
  SetEventJumpFlags(e.eventFlags);
  RestoreProgItrState(e.iterators);
  RestoreStepStates(e.states);
  SetOutputMode(e.outputMode);
  GetPostLoopState() = e.loop;
  RestoreRepeatInfo(e.repeatData);
}

void C_SaveStep() { SaveStep(GetRequiredLiteral()); }
void C_RestoreStep() { RestoreStep(GetRequiredLiteral()); }

}  // namespace

void SaveStep(const std::string& name) {
  RequireStepperPost();
  // Filled as a local first: if a part of the capture throws, an earlier snapshot under this name
  // is still whole.
  SavedStep snapshot;
  Capture(snapshot);
  SavedSteps()[Upper(name)] = std::move(snapshot);
}

void RestoreStep(const std::string& name) {
  RequireStepperPost();
  // Looked up with find, since indexing would add a blank entry for an unknown name.
  auto it = SavedSteps().find(Upper(name));
  if (it == SavedSteps().end()) ThrowPostException("RestoreStep: step named '" + name + "' not found");
  Apply(it->second);
}

void ClearSavedSteps() { SavedSteps().clear(); }

void RegisterSavedStepBuiltins() {
  SetCommandBuiltin(212, &C_SaveStep);
  SetCommandBuiltin(213, &C_RestoreStep);
}
