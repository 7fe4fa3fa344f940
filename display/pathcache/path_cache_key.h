#pragma once
// The key of a stretch of the toolpath replay (machine/progitr/pos_key.h) with the order of the
// display cache's maps and its two equalities, the selection test of the display and the
// "SHOWALL" switch.
#include <cstdint>

#include "machine/progitr/pos_key.h"

// The maps' order: two links compare op, nextOp, then the indices; any other pair op, kind,
// then the indices. All signed. op first keeps all entries of one operation together.
bool operator<(const PathCacheKey& a, const PathCacheKey& b);
// Exact equality (every store lookup): all six fields.
bool operator==(const PathCacheKey& a, const PathCacheKey& b);
// Position equality (a change of stretch during a replay): op, kind and the indices, and
// nextOp only for a link from the start of the flow.
bool SamePosition(const PathCacheKey& a, const PathCacheKey& b);

// A selected operation: above 0 with its selection bit set.
bool IsOpSelected(int16_t op);

// True when a file named "SHOWALL" can be read in the program's folder, or when the run was
// asked for every operation (SetShowAllToolpathsAsked): the display then walks every operation
// of each flow. The file is looked for once per run.
bool ShowAllToolpaths();
// The command line's "-showall": every operation as with the file, without one in the program's
// folder. Forgetting the file's answer keeps this.
void SetShowAllToolpathsAsked(bool on);
// Forgets the answer so that the next call looks again, as a new run would.
void ForgetShowAllToolpaths();

