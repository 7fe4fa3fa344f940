#pragma once
// Region kinds and offset methods. A region whose walls are all part walls is a Pocket (outer,
// parity 0) or a Boss (island, parity 1); one whose walls all lie on material is a Fill or a
// Void. Each kind takes the record's method for it: Offset, Trim (passes cut at the wall), or
// Fewest Offsets (stored as Offset with the fewest-offsets flag). Mixed regions always offset.
#include <cstdint>
#include <vector>

#include "pathdata/pockets/pocket_shapes.h"
#include "toolpaths/pocket/offset_tables.h"

class CLoopReader;
struct trOpInfo;

// "Offset", "Trim", "Fewest Offsets"; empty for any other value.
const char* OffsetMethodName(int32_t method);

inline bool UsesTrim(const trShape& s) { return s.region_method == 1; }
inline bool UsesFewestOffsets(const trShape& s) { return s.region_method == 0 && s.fewest_offsets; }
inline bool IsPlainRegion(const trShape& s) { return s.region_method == 0 && !s.fewest_offsets; }
inline bool IsVoidKind(const trShape& s) { return s.wall_class == 1 && s.nesting_parity == 1; }
inline bool IsFillKind(const trShape& s) { return s.wall_class == 1 && s.nesting_parity == 0; }
inline bool IsIslandRegion(const trShape& s) { return s.nesting_parity == 1; }

// Sets the method and fewest-offsets flag of every region from the record's kind settings;
// trim_material makes every material region Trim. Roots keep Trim or Fewest Offsets only while
// one of their islands is plain, and Fewest Offsets never stays in a family with a trimmed region.
void AssignRegionMethods(const trOpInfo& info, trShapeList& regions, bool trim_material);
// No region falls into a kind whose setting is other than Offset.
bool AllRegionsOffset(const trShapeList& regions, const trOpInfo& info);
// One bit per region: 0 for a region mostly on material (class 1, marked share above 0.9),
// which is walked backwards, 1 otherwise.
void ForwardRegionBits(const trShapeList& regions, std::vector<uint8_t>& out);
// Class 1 with more than 0.9 of its length on marked features.
bool IsMostlyMaterial(const trShape& s);
// The same test, as the pass drivers name a stock region read backwards.
inline bool IsReversedStockRegion(const trShape& s) { return IsMostlyMaterial(s); }
// Plain walls only, island (Boss) or outer (Pocket).
bool IsBossRegion(const trShape& s);
bool IsPocketRegion(const trShape& s);
// For regions first..last, a reach state of 0 (reachable) becomes 2 (undecided).
void ResetReachStates(int32_t first, int32_t last, trPockShapes& set);

// The wall class of the loop the reader reads (from its first element) is cls.
bool ReaderWallClassIs(CLoopReader& r, int32_t cls);

// The distance category 0..4 of a region at offset count n (first: the first flag; keep_trim:
// trimmed regions keep their category).
int32_t RegionDistanceCategory(const trShape& g, bool first, bool keep_trim, int32_t n);
// Exactly one of: the no-nibble-4 mark is set; the region is an island.
bool RegionSideBit(const trShape& g);
// The material-wall distance of the first offset exceeds the same with the first flag, on the
// region's side of the table.
bool IsCategoryOneDistanceLarger(const trShape& g, const OffsetDistanceTable& t);
double RegionOffsetDistance(const trShape& g, bool first, bool keep_trim, int32_t n, const OffsetDistanceTable& t);

// The pass records of the set keep their cut regions: the current process does not machine
// solids, the set has a region and at least two levels, the record is a mill contour or pocket,
// and its rotary positioning does not apply to the current coordinate system.
bool KeepsCutRegions(const trOpInfo& info, trPockShapes& set);
