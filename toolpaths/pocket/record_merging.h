#pragma once
// Fewer, longer pass records: records whose passes repeat one level down are paired, the
// records of one region (or of the region its pieces were split from) are merged, records of
// consecutive levels that lie one below the other are chained into the chain's head with the
// retracts inside the chain rebuilt at the chain's own clearance, and the records of a later
// level are appended to the operations of an earlier one.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "toolpaths/pocket/pass_records.h"

class CPath;
class CPathRgn;
class trPockShapes;
struct trOpInfo;

// A group key (or region index) and the records or regions filed under it.
using RecordGroupMap = std::map<int32_t, std::vector<int32_t>>;

// Same feature count and, feature by feature, the same type; motion features also agree in
// their start and end XY within the geometric tolerance (Z is not compared).
bool IdenticalPassPaths(trPassList& list, int32_t j, int32_t k);
// A record whose passes repeat exactly on one of its successors is chained to that successor
// alone, one to one.
void PairIdenticalLevelRecords(trPassList& list);

// Appends the passes of the new records (from c on) to the operations of the earlier ones
// [s, c): with merge to the first earlier record with a path, otherwise to the first with the
// same group key. A new record no earlier record takes keeps its own path and an unset slot,
// and its index goes to `unplaced` so that the caller can give it an operation of its own.
void AppendLevelRecordsToOps(bool merge, int32_t kind, int32_t s, int32_t c, trPassList& list,
                             std::vector<int32_t>& unplaced);

// Every record from first on filed under its group key, in list order.
void GroupRecordsByKey(int32_t first, const trPassList& list, RecordGroupMap& map);
// Every region of the array with a shape filed under the region group of the set's region that
// its first feature comes from.
void GroupRegionsByRegionGroup(const std::vector<std::shared_ptr<CPathRgn>>& regions, trPockShapes& set,
                               RecordGroupMap& map);

// The records of one region (a piece counts as the region it was split from) merged into the
// first of them, whose region index becomes that key; the survivor takes over the merged
// records' links to other levels, and every record marked done is removed. Records already
// marked done take no part in the merge.
void MergeRecordsPerRegion(trPockShapes& set, const trOpInfo& info, trPassList& list);
// The records of list a from first on joined, group by group, with the records b built on the
// re-generated trim regions; each survivor takes its group's region as its cut region. groups
// is emptied. The records of a walked the regions of level, those of b the regions of trim.
void MergeTrimPassRecords(int32_t first, trPassList& a, trPassList& b, trPockShapes& level, trPockShapes& trim,
                          const std::vector<std::shared_ptr<CPathRgn>>& regions, RecordGroupMap& groups,
                          const RecordGroupMap& a_map, const RecordGroupMap& b_map, int16_t process,
                          const trOpInfo& info);
// Records that lie one below the other with identical passes are joined into the chain's head;
// the chained ones are marked done (their moves now sit in the head) but stay in the list.
void ChainLevelRecords(trPassList& list);

// Removes the records from first on whose done mark is set, keeping the order of the others;
// the links between records follow them to their new places, links to removed records go.
void RemoveMergedRecords(trPassList& list, int32_t first);
