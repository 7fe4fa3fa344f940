#pragma once
// Saved steps of a stepper post: the post remembers where it stands in its walk under a name
// (case-insensitive), walks on, and comes back to exactly that place as often as it likes. A
// snapshot holds the operation pair, the finished flag, the four flags of the event jumps, copies of the main and checkpoint
// iterators, the stepper states 15 to 34, the output mode, the repeat-loop position and the
// repeat data. The table is emptied when a run is set up and when it ends, so a saved step never
// outlives its run.
#include <string>

// Both raise "Saved steps can't be used in non-stepper posts" outside a stepper post; nothing
// changes then. Saving under an existing name replaces its snapshot.
void SaveStep(const std::string& name);
// "RestoreStep: step named '<name as given>' not found" for a name not saved since the last
// clear; the entry stays and can be restored again.
void RestoreStep(const std::string& name);
void ClearSavedSteps();
// Commands 212 (save under the literal that follows) and 213 (restore it).
void RegisterSavedStepBuiltins();
