#pragma once
// Loops of a pocket region set copied into path regions at the cutting height: the cut regions a
// pass record keeps, as open shapes (whole, opened with a small gap at the start, or in pieces
// between the stock marks) or as closed outer shapes with their direct islands. Every motion
// feature copied is made valid and put at the region's z; the copies "with ids" also take as
// source reference their index in the set's path.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CPath;
class CPathReader;
class CPathRgn;
class trPockShapes;
struct trOpInfo;

// A selector picks every region when its bit 0x8000 is set, else the regions whose pass record
// (read as a signed 16-bit value) equals it.
bool SelectorPicks(int32_t selector, int32_t pass_record);

// The z of the pocket's first cut: the z of path's first motion point, lowered to the first of
// several depth cuts (bottom - top + bottom stock + actual depth step + that z).
double PocketStartZ(const trOpInfo& info, CPath& path);
// Empties region with the pocket's direction (1 when the record's direction setting for tool is
// 0) and PocketStartZ.
void ResetRegionForPocket(const trOpInfo& info, int32_t tool, CPath& path, CPathRgn& region);

// The loop as one open shape starting 60 tolerances (at most half its first feature) after the
// start of its first feature longer than the tolerance; shorter features before it are dropped.
void OutputOpenedLoop(CPathReader& loop, CPathRgn& region);
// The loop as open shapes: opened whole without stock marks, else one piece from each feature in
// material up to the next one in air.
void OutputLoopPieces(CPathReader& loop, CPathRgn& region);
// As OutputLoopPieces, but with closed a closed loop without marks goes whole as a closed shape.
void OutputLoop(CPathReader& loop, CPathRgn& region, bool closed);
// Every shape of source into target as open shapes, at target's z, each feature taking its index
// in source's path as its source reference.
void CopyRegionShapesWithIds(CPathRgn& source, CPathRgn& target);
// One region of the set as a closed shape (outer or island) with z and ids; what end_shape says.
bool OutputClosedShapeWithIds(int32_t i, trPockShapes& set, bool outer, CPathRgn& region);
// The same keeping the features' own source references.
bool OutputClosedShape(int32_t i, trPockShapes& set, bool outer, CPathRgn& region);
// Region i as one open shape: a Trim region up to its first feature in air; any other opened 60
// tolerances (at most half its first feature) after its start, only that first feature with its id.
void OutputShapeOpen(trPockShapes& set, int32_t i, CPathRgn& region);
// One region per outer region of level 1 (at the pocket's first cut) holding it and its direct
// islands, closed.
void BuildOuterShapeRegions(trPockShapes& set, const trOpInfo& info, int32_t tool,
                            std::vector<std::shared_ptr<CPathRgn>>& regions);

// Containment of one level: every selected region a key; each outer key lists the islands inside
// it and each island key the outer regions holding it.
using ContainmentMap = std::map<int32_t, std::vector<int32_t>>;
void SelectLevelShapes(trPockShapes& set, int32_t level, int32_t selector, ContainmentMap& map);
void BuildContainmentMap(trPockShapes& set, int32_t level, int32_t selector, int32_t mode, ContainmentMap& map);
// Keeps (in order) the islands of list held by the fewest outer regions.
void KeepDirectIslands(std::vector<int32_t>& list, const ContainmentMap& map);

// Every level from the last down to 0, each selected region in pieces.
void OutputAllLevelShapes(trPockShapes& set, int32_t selector, CPathRgn& region);
// The level-1 regions (not material-only unless fewest-offsets) opened or in pieces.
void OutputLevel1Shapes(trPockShapes& set, int32_t selector, CPathRgn& region);
// The level-2 outer regions, closed, each followed by its direct islands.
void OutputNestedShapes(trPockShapes& set, int32_t selector, CPathRgn& region);
// The selected regions of the whole set: every level when the last level has a Trim region (and
// there are more than two levels), else the nested level-2 regions and then level 1.
void OutputSelectedShapes(trPockShapes& set, int32_t selector, CPathRgn& region);
