#pragma once
// The Duz3 engine's output: the loop groups of all Z levels become region sets, one region per
// level and one shape per loop, which is the form in which the rest of the program reads
// toolpaths. Each shape holds exactly its loop's features in loop order (the writer adds no
// closing segment and no link); afterwards every written move is either SELECTED (0) or NOT
// SELECTED (4): a MIXED stretch takes the class of the runs around it.
#include <cstdint>
#include <vector>

#include "pathdata/store/path_reader.h"
#include "toolpaths/nckernel/nc_loop_group.h"

class CPathRgn;
class CPathShapeReader;
struct CRgnContainer;

// Writes the groups into a temporary set and moves it into *target: swapped in when the target
// is empty, otherwise merged level by level at the unit tolerance. The temporary set is closed
// on every way out.
void AppendLoopGroups(const NC_LoopGroups& groups, int32_t direction, CRgnContainer** target);
// One region per group (the given direction, the group's Z), its shapes oriented; true when the
// set holds something afterwards. False for an empty list.
bool WriteLoopGroups(const NC_LoopGroups& groups, int32_t direction, CRgnContainer* set);
// One shape of the loop's features; false for a removed loop or one that leaves the shape empty.
bool NC_Loop_WriteShape(NC_Loop* loop, CPathRgn& region);

// Runs: maximal stretches of one move class of a written shape.
void NC_Shape_MarkRuns(CPathShapeReader& shape);
std::vector<CPathReader> NC_Shape_SplitRuns(CPathShapeReader& shape);
// The run that starts at the reader's position; the reader is left on the next run's start.
bool NC_Shape_NextRun(CPathShapeReader& shape, std::vector<CPathReader>& runs);
// The move class (nibble 0) of the run's first element, read from the path.
int32_t NC_Shape_RunClass(CPathReader& run);
void NC_Shape_RemarkRuns(std::vector<CPathReader>& runs);
// The class a MIXED run k takes from its neighbours: 0 between two SELECTED runs, else 4.
int32_t NC_Shape_NeighbourClass(int32_t k, std::vector<CPathReader>& runs);
