#pragma once
// Waterline loops from crossed scan lines. The surfacing engine drops the cutter along two
// families of parallel scan lines, one at right angles to the other; each line gives the height
// profile of the cutter along it. Per depth level the places where a profile crosses the level
// are collected, and a walk over the grid of crossings links them into closed loops: the
// boundary of the area where the cutter at that level stays clear of the faces.
//
// Family 1 (the first cut set) holds lines of constant Y that run towards -X; family 2 lines of
// constant X that run towards -Y. Along each line the crossings come in pairs (k, k + 1), k
// even, with the clear stretch between them.
#include <cstdint>

#include "toolpaths/solidsupport/point_lists.h"

class CPathRgn;
class CRgnContainer;
struct VSPathSet;
struct VSPlanePath;

inline constexpr int16_t kWaterlineStopped = -5256;
inline constexpr int16_t kWaterlineNoMemory = -5262;
inline constexpr int16_t kWaterlineFewScanLines = -5271;

// Profile point classes.
inline constexpr int32_t kProfileWall = -1;
inline constexpr int32_t kProfileUndefined = 0;
inline constexpr int32_t kProfileDrive = 1;

// The height a profile takes beside the faces: far above anything cut.
double ProfileWallHeight();

// The cutter's height profile along one scan line: points (position along the line, height of
// the cutter's tip, 0, class). Types other than 2 take every element, walls where the elements
// leave gaps; type 2 takes only the drive elements (and undefined ones with extend), so that the
// part of the line off the drive faces stands as wall. A profile that is not empty starts and
// ends at wall height. 0, or kWaterlineStopped.
int16_t ScanLineProfile(const VSPlanePath& cut, TaggedPointList& profile, double cornerRadius, bool extend,
                        int32_t type);

// The crossings of one profile with every level of a batch, appended to each level's list as
// the line's run. family 1 or 2, line its index in the family, (x0, y0) and (dx, dy) the line's
// origin and direction. A segment is crossed when the level lies in the half-open range from its
// lower to its upper end, so a vertex exactly at the level is crossed once. The line's run is
// kept from its high end down whichever way the line runs.
int16_t ProfileCrossings(const TaggedPointList& profile, int32_t family, int32_t line, double x0, double y0, double dx,
                         double dy, const ZLevelList& levels, int32_t first, int32_t count,
                         TArray<LevelCrossings>& crossings);

// The next turn of the loop walk from the segment P..Q in direction 0 (up along a family-2 line),
// 1 (right along family 1), 2 (down) or 3 (left): the index of the crossing found in the level's
// list, P and Q moved onto the new segment; -1 when no line in range brackets the walk.
int32_t NextCrossing(const ScanGrid& grid, LevelCrossings& level, Crossing& p, Crossing& q, int32_t direction);

// Traces every loop of one level into the region (kind and Z set by the caller): loops of more
// than 5 points are written with WriteLoopShape, the first of them skipped with skipOuter.
// 0, or kWaterlineStopped.
int16_t TraceLevelLoops(double z, bool lifted, const ScanGrid& grid, LevelCrossings& level, CPathRgn& region,
                        int32_t type, bool skipOuter);

// One loop as one closed shape of LINEs: move class 4 on type 1 stretches off the drive faces
// (short drive runs between them count as off), 1 on every line of type 3, else 0. A lifted
// level's loop is written down by the level lift. Nothing for fewer than 3 lines.
void WriteLoopShape(bool lifted, const TaggedPointList& loop, CPathRgn& region, int32_t type);

// Moves the outermost scan lines of a family (0: lines of constant Y, 1: of constant X) inward
// by a hundredth of the pass spacing, with every line that lies on them.
void InsetEndScanLines(VSPathSet& cuts, double passSpacing, int32_t family);

// Segments from the section points of the boundary: the points of each list in pairs (0-1,
// 2-3, ...), each segment tagged with its first point's tag. A list with an odd number of
// points leaves its last point without a partner: no segment comes of it.
struct ScanSegment {
  TPt3d start, end;
  int32_t tag = 0;
};
void PairSectionPoints(const PassChainList& lists, std::vector<ScanSegment>& segments);

// The regions of every level from the two scan families (type and flags as in TraceLevelLoops;
// reverse turns every region round), levels in batches of 20. The set is cleared first; each
// level with shapes gives one region of kind 0 at its Z. 0, kWaterlineFewScanLines,
// kWaterlineStopped or kWaterlineNoMemory.
int16_t LevelRegionsFromScans(VSPathSet& family1, VSPathSet& family2, const ZLevelList& levels, double cornerRadius,
                              int32_t type, bool extend, bool reverse, CRgnContainer& regions);
