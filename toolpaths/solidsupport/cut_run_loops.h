#pragma once
// Taking the small loops out of the runs of cutting moves of a toolpath: a run (the cutting moves
// between two rapids) that crosses itself is flattened to its first height, rebuilt through the
// loop cutter, and its surviving moves get their heights back from the moves they came from. The
// same walk answers, without touching the path, whether any run holds such a loop.
#include <cstdint>

class CFeature;
class CPath;

// Check only: true as soon as a run would change, the path untouched; false when none would.
// Otherwise the path is replaced by its cleaned copy and the answer is whether the last run
// changed. A path without elements: false.
bool CleanPathLoops(CPath& path, bool checkOnly);

// Cleans one run and appends the result to output; whether the run changed. The run is cleared.
bool CleanCutRun(CPath& run, CPath& output);

// The flat run through the loop cutter at the first rotation (the run started at element r) that
// keeps more than half its elements or none, into output (cleared first). Each output element's
// source slot holds its index in the rotated run. Whether the element count changed.
bool RemoveLoopsByOffset(CPath& flat, CPath& output, int32_t& rotation);

// The start and end heights of a cleaned element from the slope of the element it came from,
// at their distance in XY from that element's start.
void LiftByProfile(CFeature& cleaned, const CFeature& source);

// Closes the gap between the output's last point and the element's start: below half the cut
// tolerance both move to the midpoint, otherwise a joining element is appended.
void JoinToPrevious(CFeature& f, CPath& output);
