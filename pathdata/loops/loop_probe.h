#pragma once
// Whether a probe's start lies inside the loop it is being cut against.
#include "pathdata/loops/loop_collect.h"

// True when the start of pair's probe lies inside the cursor's loop, combined with the running
// state in pair.callback_flag (a clear state inverts the answer). A line from the probe's start
// along the probe's chord (an arc probe that closes on itself: towards its centre) is counted
// against a clone of the loop; hits at the line's start count as leading hits.
bool ProbeStartInside(LoopCursor& cursor, FeaturePair& pair);

// Callbacks of CollectLoopIntersections that keep only the true transitions between outside and
// inside along the probe; pair.callback_flag is the running state (flipped at each kept hit) and
// pair.mode picks the side that counts as inside. A contact whose side cannot be decided is
// removed by the strict form and kept by the loose one. Where the loop runs along the probe, the
// run is followed to where the loop comes onto the probe and where it leaves it, and the run
// counts with the inside pieces. The strict form lets ProbeStartInside settle an undecided start
// that was carried over from the previous probe of a chain.
void ProbeTransitionsStrict(LoopCursor& cursor, FeaturePair& pair);
void ProbeTransitionsLoose(LoopCursor& cursor, FeaturePair& pair);
