#pragma once
// Stock edge marks and the edge tests of the walk and the pass builders. Attribute nibble 1 of a
// motion feature carries the pocket marks: 1 lead feature (in material for the trimmer), 2 along
// the stock (in air), 3 not to be started on.
#include <cstdint>
#include <memory>
#include <set>

#include "platform/vecmat.h"

class CFeature;
class CPath;
class CPathRgn;
class CTrimmer;
class CleanupRegionSet;
class trPockShapes;
struct CleanupRef;
struct trLevShapes;
struct trOpInfo;

// A motion feature (the motion kinds, axis moves and node positions) whose nibble 1 is value.
bool IsMotionWithMark(const CFeature& f, int value);

// Out receives the whole run of features without the material mark that holds feature a, in the
// first shape of the region that holds a: from the feature after the nearest marked one before a
// up to the next marked one (wrapping inside the shape). A marked a, or a shape without any marked
// feature, copies nothing.
void CopyUnmarkedRun(int32_t a, CPathRgn& region, CPath& out);

// Extends the along-the-stock marks of the regions of range over the runs between them that lie
// on the stock as well (MarkStockRun on each run closed by a marked feature).
void MarkStockEdges(trPockShapes& set, const trLevShapes& range, const std::shared_ptr<CTrimmer>& trimmer);
// Marks features b..d of region a along the stock when they run between two hits on the same
// flagged half circle of the stock trimmer, or when the single feature b is a flagged circle
// round a boss made of two features; the ends are registered as stock hits of a.
void MarkStockRun(trPockShapes& set, int32_t a, int32_t b, int32_t d, const std::shared_ptr<CTrimmer>& trimmer);

// A closed first-ring pass needs its exit written at its start: the chosen parent transition lies
// at the start of a lead feature (nibble 1 = 1) and the feature before it is not one.
bool NeedsExitAtStart(int32_t region, trPockShapes& set);

// Whether feature v (geometry F) of region i holds a transition point of i, or a corner entry of
// the cleanup set other than skip that CornerWithinReach accepts for F.
bool TouchesCorner(int32_t v, const CFeature& F, int32_t i, trPockShapes& set, CleanupRegionSet* corners,
                   const CleanupRef* skip);
// The point of F nearest to the corner entry's reference point, in out; true when it lies within
// the set's step length (plus the tolerance) of that point.
bool CornerWithinReach(const CleanupRef& entry, CleanupRegionSet& corners, const CFeature& F, TPt3d& out);

// A closed region whose start must leave room for an exit over the wall allowance: mode a is 1
// (the first ring), its chosen parent is not material only, the record has a wall allowance and,
// with check_exit, the exit is not written at its start anyway.
bool NeedsAllowanceExit(int32_t i, trPockShapes& set, int32_t a, const trOpInfo& info, bool check_exit);

// For the regions in order and their child transitions in order: the first child that is done
// and belongs to a pass record other than its region's gives that record. False (out -1) when
// none does.
bool FindForeignPassRecord(trPockShapes& set, const std::set<int32_t>& regions, int32_t& out);

// The ring series has gone round in circles: on every fifth level, the box grown by margin lies
// inside a closed non-island region of the last level (regions not to be started on skipped).
bool InsideRegionBox(trPockShapes& set, const CBox3d& box, double margin);
