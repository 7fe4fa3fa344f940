#pragma once
// Contour geometry moved between toolpaths and region sets: an operation's toolpath read back
// into closed cut shapes, region sets replicated, offset and compared, and the slice computation
// run again for one existing operation.
#include <cstdint>
#include <vector>

#include "toolpaths/nckernel/nc_loop_group.h"

class CPath;
struct ContourRegionSets;
struct CRgnContainer;

// Empties set, then fills it with one region per Z holding the closed shapes of op's chains.
void OpPathToRegionSet(int16_t op, CRgnContainer* set);
// Closes an open chain into a strip one thousandth of an inch wide on op's tool side, the added
// features marked as gaps. Whether the chain was open.
bool CloseOpenChainAsStrip(CPath& chain, int16_t op);
// The set's first region copied to every Z of levels; the copies replace the set's content.
void ReplicateRegionAtLevels(const std::vector<double>& levels, CRgnContainer*& set);
// Appends the Z of every region of set, from the top down.
void ListRegionZs(std::vector<double>& levels, CRgnContainer* set);
// out receives every region of set offset by distance, each feature stamped with its index.
void OffsetRegionSet(CRgnContainer* set, double distance, CRgnContainer* out);
// The set's regions replaced by their offset and cleaned loops (nothing when none survive).
void OffsetAndCleanRegionSet(CRgnContainer*& set, double distance, bool cornerOption);
// Equal: the same number of regions, pairwise at one Z with the same number of shapes, and every
// shape of the first matched by a shape of the second with the same features.
bool RegionSetsEqual(CRgnContainer* a, CRgnContainer* b);
// The slice computation for an existing operation; its toolpath is rewritten from the regions.
// 0, -5256 on a user stop, or the engine's status. groups (when given) receives the Duz3
// engine's loop groups, one per level.
int16_t ComputeContourSlicesForOp(int16_t op, int16_t process, ContourRegionSets& sets, CRgnContainer*& out,
                                  int32_t engineMode, bool passFlag, std::vector<double>& levels,
                                  NC_LoopGroups* groups = nullptr);
