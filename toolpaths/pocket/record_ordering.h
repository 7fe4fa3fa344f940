#pragma once
// The order of a level's pass records and of the operations made from them: records that start
// on one stock trimmer shape stay together and the rest go in nearest-start order; records of
// consecutive batches whose island footprints overlap are linked, so that an upper record is cut
// before the records under it; the overlaps of a group's records with candidate regions are
// collected for the trim merge; and the operations of a run are renumbered by shape stack.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "document/op_setters.h"
#include "toolpaths/pocket/pass_records.h"

class CFeature;
class CPath;
class CPathRgn;
class CProcGeo;
class trPockShapes;
struct CutDepth;
struct trOpInfo;

// The operation whose data slot is slot; 0 when none (or slot is all ones).
int16_t OpNumberOfSlot(uint16_t slot);

// The records from first on in nearest-start order, from the corner of their starts' box named by
// corner (0 top-left, 1 bottom-right, other values the origin).
void OrderRecordsByNearest(trPassList& list, int32_t first, int32_t corner);

// The selection id of the process geometry for region i of set: empty unless the holder has
// items, i is a region of set and that region comes from a selected shape.
CProcGeoID GetProcGeoID(const std::shared_ptr<CProcGeo>& holder, int32_t i, trPockShapes& set);

// For every record from first on whose group is group: each walked region (its level-region
// set) made into a region, grown by the tool radius and intersected with each candidate region;
// the record's index is filed (once) under every candidate it meets.
void CollectPassOverlaps(CPath& path, int32_t first, trPassList& list, int32_t group,
                         const std::vector<int32_t>& candidates,
                         const std::vector<std::shared_ptr<CPathRgn>>& regions, int16_t process, trPockShapes& set,
                         std::map<int32_t, std::vector<int32_t>>& overlaps);

// Renumbers the operations of the records so that those of one shape stack (records whose
// footprints overlap from batch to batch share a group key) follow each other; the set of
// operation numbers stays the same.
void SequenceOpsByShapeStack(trPassList& list);

// The repeat index of a feature: the first byte of the record's head, which the path layer stores
// with the record and never reads.
uint8_t FeatureRepeatIndex(const CFeature& f);
// Every feature i of path gets the repeat index i mod period and is written back. False, with
// nothing changed, when the feature count is not a multiple of period (or period is not positive).
bool StampRepeatIndex(CPath& path, int32_t period);

// The used depths v with lower - tolerance < v < upper, in list order.
void SelectDepthsBetween(const std::vector<CutDepth>& depths, std::vector<double>& out, double upper, double lower);

