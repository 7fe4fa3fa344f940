#pragma once
// The utility tools' place in the program: the table of sets made at start-up, the operation
// table's hooks, the part's open, save and close, and the cache of compensated paths with its
// listeners. Run once before start-up (from WirePartDocument).
void WireUtilityTools();

#include <cstdint>
#include <vector>

#include "machine/progitr/prog_itr.h"

// The operation's utility tools that the effective toolpath takes (AddUTool with every kind),
// as elements at their places on the stored toolpath, sorted by place: what a flow of the
// program iterator inserts into the operation's path before it replays or posts it.
std::vector<PathEvent> UToolFeaturesOnPath(int16_t op);
