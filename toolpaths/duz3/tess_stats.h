#pragma once
// A developer's report of how well a finished Z cut reproduced the part's vertical analytic
// surfaces: the loops and features of the cut's groups counted into the record's 24 statistics
// counters, the features of vertical surfaces sorted by source surface, and a text report with a
// ratio scorecard appended to "<PART>_Duz3Stat.txt" in the program's folder.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "toolpaths/nckernel/nc_loop_group.h"

struct NC_Feature;
struct NC_Tess;

// One row per source surface: kind, source A, source B, exact lines, approximate lines, exact
// arcs, approximate arcs, tails.
using NC_SurfaceTable = std::vector<std::array<int32_t, 8>>;

// The row of the feature's source pair (appended when new), its fit counted; -1 for a feature
// of a kind that is not vertical.
int32_t NC_Tess_CountSurface(const NC_Feature* f, NC_SurfaceTable& table);
// Counts the groups (their loops compacted on the way) and appends the report. No result: a
// file that cannot be opened loses the report.
void NC_Tess_WriteStats(NC_Tess* t, const NC_LoopGroups& groups);
// The report's file: the program folder, the open part's name upper-cased and cut at its first
// ".ekvx" (in any case), and "_Duz3Stat.txt".
std::string NC_Tess_StatsFileName();
