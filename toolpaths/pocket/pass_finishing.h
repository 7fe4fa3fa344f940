#pragma once
// The steps that finish the pass records of one level after the passes were built: reversed
// stock approaches, re-generated trim passes, grouping with the process geometry, ordering and
// the links between overlapping records. n is the number of records the list held before the
// level.
#include <cstdint>
#include <memory>

#include "pathdata/pockets/pocket_shapes.h"
#include "toolpaths/pocket/pass_records.h"

class CPath;
class CProcGeo;
class trPockShapes;
struct trOpInfo;

// Each record from n on whose end lies in a stock region of its group is turned round: a line from
// the nearest point of that region's offset ring to the end (unless it crosses a wall of the group),
// then the pass backwards with its retract blocks rebuilt; its start and region follow.
void ReverseStockApproachPasses(trPockShapes& set, const trShapeList& regions, CPath& boundary, int32_t n,
                                trPassList& list, double s, int16_t process, const trOpInfo& info, int32_t setting);
// When level 1 of S holds a Trim region of plain walls: the level is generated again from the
// untouched boundary and the caller's regions with the tool's distance table, its passes are built
// as plain walls, and they join the records from n on group by group (each survivor taking its
// group's outer region as its cut region).
void RegenerateTrimPasses(int32_t n, trPassList& list, trPockShapes& S, const trShapeList& regions, CPath& boundary,
                          double r, double s, const trOpInfo& info, int16_t process, int32_t setting, int32_t f1);
// The passes of every level of set with mixed and material-only shapes taken as plain walls, the
// cleanup set built for the level; the records' start-clip bytes are cleared.
void BuildPassesAsPlainWalls(trPockShapes& set, double a, double b, int16_t process, const trOpInfo& info,
                             int32_t setting, trPassList& passes);
// Per record from n on: the island footprint (while the footprint switch is on), the current
// retract and clearance heights, the process geometry id of its group and the depth-cut count.
void StampPassRecords(int32_t n, trPassList& list, int16_t process, const trOpInfo& info,
                      const std::shared_ptr<CProcGeo>& geometry, trPockShapes& set);
// Reorders the records from first on: those that start on one stock trimmer shape stay together
// in hit order, the others (and each such group as one) in nearest-start order from the box
// corner named by corner (0 top-left, 1 bottom-right, other values the origin).
void OrderPassRecordsWithStockGroups(trPassList& list, int32_t first, int32_t corner, trPockShapes& set);
// Relates the records first..start-1 (the previous batch) with the records from start on: each
// earlier record's top rises to its highest predecessor, and records whose footprints overlap
// (not only in full circles) become predecessor and successor.
void LinkOverlappingPassRecords(trPassList& list, int32_t first, int32_t start);
