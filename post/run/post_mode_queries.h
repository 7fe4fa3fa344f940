#pragma once
// The questions the posting engine asks about the loaded definition's modes: the stepping
// style (the definition's own or forced by the run while a repeat jump runs), stepped repeats
// and drills, event support, the legacy styles and a few machine capabilities. Every part of
// the engine asks here rather than reading the flags, so that the forced stepping style is seen
// everywhere at once. All answer false (0) without a loaded definition.
#include <cstdint>

#include "post/definition/post_tables.h"

// The run's override of the stepping style (post/flow/post_prog_itr.h).
extern bool forceUseStepLoops;
// The definition walks toolpaths element by element, or the run forces it to. Asked about
// twenty times a feature: read inline.
inline bool StepLoopsInForce() {
  if (forceUseStepLoops) return true;
  const Korvanex::PostEngine::PostProcessor* def = Korvanex::PostEngine::PostFormPtr().get();
  return def && def->formInfo.useStepLoops;
}
// Repeats are stepped: the stepping style or the definition's stepped repeats.
inline bool SteppingRepeatsInForce() {
  const Korvanex::PostEngine::PostProcessor* def = Korvanex::PostEngine::PostFormPtr().get();
  return StepLoopsInForce() || (def && def->formInfo.useStepperStyleRepeats);
}
// Events (markers, custom features) reach the post, or repeats are stepped. Asked at every step
// of the posting iterator: read inline.
inline bool EventsOrSteppingInForce() {
  const Korvanex::PostEngine::PostProcessor* def = Korvanex::PostEngine::PostFormPtr().get();
  return (def && def->formInfo.allowCustomFeats) || SteppingRepeatsInForce();
}
// Drill cycles are stepped: the stepping style or the definition's stepped drills.
bool SteppingDrillsInForce();
// The legacy styles apply only outside the stepping style.
bool UseOldMillXZPlane();
bool UseLegacyModeCommands();
bool IsLegacyLooperPost();
bool SupportsArcThreading();
bool SupportsWrappedArcs();
double MaxABCAngle();
// Asked at every boolean and logic command: read inline.
inline bool PrefixLogicalOperators() {
  const Korvanex::PostEngine::PostProcessor* def = Korvanex::PostEngine::PostFormPtr().get();
  return def && def->CompiledOptions.prefixLogicalOperators;
}
// Turning arcs need A/B/C output: always for a toolpath without tool-axis elements, else only a
// postable lathe operation of a definition that supports them.
bool NeedsTurningABCArcs();
// The operation's pattern path can be opened.
bool OpHasPatternPath(int16_t op);

// The run's override of the stepping style (forceUseStepLoops), set only for the time of a
// jump that must step whatever the definition says.
void ForceStepLoops();
void ReleaseStepLoops();
bool ForcedStepLoops();
// Sets the override for its lifetime and clears it on every way out, errors included.
class ScopedForcedStepLoops {
 public:
  ScopedForcedStepLoops() { ForceStepLoops(); }
  ~ScopedForcedStepLoops() { ReleaseStepLoops(); }
  ScopedForcedStepLoops(const ScopedForcedStepLoops&) = delete;
  ScopedForcedStepLoops& operator=(const ScopedForcedStepLoops&) = delete;
};

// Fills the program iterator's posting set-up hook (PostResetCallback) with the definition's
// answers: a definition with events or stepping, or a legacy looper, leaves the machine as
// it is.
void InstallPostResetModeHooks();
