#pragma once
// The zig-zag pocket: each region group of a pocket level (a boundary of the first offset level
// with the islands linked to it) is filled with zig-zag passes, its connections made cuttable
// by entry and link moves, and its walls cleaned by periphery passes or ramps. Each group comes
// back as pass records, one per point where the tool enters the material.
//
// The node vector is the level's shape list: kind = trShape::nesting_parity (0 a boundary),
// first / last = trShape::first / last, links = the shapes named by trShape::parents.
#include <cstdint>
#include <vector>

#include "pathdata/pockets/pocket_shapes.h"
#include "platform/vecmat.h"
#include "toolpaths/pocket/pass_records.h"
#include "toolpaths/solidsupport/zigzag_fill.h"

class CLoopReader;
class CPath;
class CPathRgn;
struct trOpInfo;

struct EntryPoint {
  uint8_t flag = 0;  // 1: reached by a link and entered; 0: the pass starts outside the material
  double x = 0, y = 0, z = 0;
};

// Byte offsets of the record that the zig-zag strategy reads.
namespace ZigZagInfo {
constexpr OpInfoField<double> kRampReference{410};
constexpr OpInfoField<uint8_t> kPeripheryBefore{3212};
constexpr OpInfoField<double> kStepover{3326};
constexpr OpInfoField<int32_t> kEntryKind{3346};
constexpr OpInfoField<double> kEntryClearance{3366};
constexpr OpInfoField<double> kCutAngle{3376};
constexpr OpInfoField<uint8_t> kDescendingLines{3388};
constexpr OpInfoField<uint8_t> kStayDown{3389};
constexpr OpInfoField<uint8_t> kFlatEdgeLines{3390};
constexpr OpInfoField<uint8_t> kFollowBoundary{3391};
constexpr OpInfoField<uint8_t> kBoundaryExcursions{3393};
constexpr OpInfoField<uint8_t> kSameLineLinks{3394};
constexpr OpInfoField<uint8_t> kPeripheryPasses{3399};
constexpr OpInfoField<double> kFlatMergeWindow{3424};
constexpr OpInfoField<int32_t> kEntrySubKind{3708};  // entry kind 2
constexpr OpInfoField<double> kRampHeight{3708};     // entry kind 4
constexpr OpInfoField<double> kRampSlope{3716};
constexpr OpInfoField<double> kEntryRampCheck{3720};
constexpr OpInfoField<double> kRampLength{3736};
constexpr OpInfoField<double> kEntryAngle{3744};
}  // namespace ZigZagInfo

// first: the index of the first region of level 1 (the top count); regions: the node vector;
// shapePath: the path of every shape. Appends the groups' records to out. Nothing for an empty
// node vector, a shape path that is not open or a negative tool number.
void ZigZagPocketFill(int32_t first, trShapeList& regions, CPath& shapePath, trOpInfo& info, trPassList& out,
                      int32_t tool);
// The level fill of the plain pocket: ZigZagPocketFill over the set's path.
void ZigZagLevelFill(int32_t first, trShapeList& regions, trPockShapes& set, trOpInfo& info, trPassList& list,
                     int32_t tool);

// With entry kind 2 the record is given entry sub-kind 3 and the cut angle as entry direction.
void FillParamsFromInfo(trOpInfo& info, ScanFillParams& params, double z);
// i is g, or one of the shapes i links to is (recursively) in g's group.
bool IsNodeInGroup(const trShapeList& nodes, int32_t i, int32_t g);
void AddEntryPoint(const TPt3d& p, uint8_t flag, std::vector<EntryPoint>& entries);
// 0, or -5265 when the fill wrote nothing.
int32_t FillRegionGroup(std::vector<CPath>& loops, CPath& q, const ScanFillParams& params, trOpInfo& info,
                        const std::vector<int32_t>& kinds, int32_t tool, int32_t groupNode, trShapeList& nodes,
                        std::vector<EntryPoint>& entries);

// ---- Entries and links ----
// The record's extra entry clearance: for a mill tool of status 2 and type 0 on a mill record
// of kind 1 or 2, the factor at 3366 times the tool diameter (the factor itself for radius 0).
double GetEntryClearance(int32_t tool, const trOpInfo& info);
TPt3d EntryStartPoint(const CFeature& f, const trOpInfo& info);
TPt3d EntryEndPoint(const CFeature& f, const trOpInfo& info);
// The entry move of the record's kind (1 to 3) arriving at the pair's first point.
void BuildPocketEntry(const trOpInfo& info, const TPt3d& rampStart, const TPt3d& rampEnd, const trShape& node,
                      int32_t tool, CPath& path);
void LineToFeatureStart(const TPt3d& p, const CFeature& f, CPath& path);
void PlaceEntriesAndLinks(CPath& q, const ScanFillParams& params, const trOpInfo& info, std::vector<CPath>& loops,
                          const std::vector<int32_t>& kinds, int32_t tool, int32_t groupNode, trShapeList& nodes,
                          std::vector<EntryPoint>& entries);
namespace ZigZag {
// The connection routed the shorter way round every loop it crosses in and out; a connection
// whose crossings do not pair up on one loop becomes a link move with a new entry point. Reads
// the loops of the running fill.
void RouteAroundIslands(const CFeature& c, CPath& out, std::vector<EntryPoint>& entries, double z);
}  // namespace ZigZag

// ---- Periphery passes and ramps ----
// The first element holding p (within the unit tolerance in XY) and p's parameter on it:
// 0 between its ends, 2 at its start, 3 at its end; 1 (nothing written) when none.
int32_t LocateOnLoop(const TPt3d& p, CPath& loop, int32_t* element, double* param);
bool RestartLoopAtPoint(const TPt3d& p, CPath& loop);
void AddPeripheryPasses(std::vector<CPath>& loops, const TPt3d* start, const std::vector<int32_t>* kinds, CPath& p);
int32_t AddPeripheryRamps(std::vector<CPath>& loops, const trOpInfo& info, const std::vector<int32_t>& kinds,
                          const TPt3d* start, CPath& p);
// One ramp, walked back from the loop's start rising by slope per unit of length until the top.
// A full turn that raises nothing gives no ramp: false, t left empty.
bool RampAlongLoop(double top, CPath& loop, CPath& t, double slope);

// Writes the reader's elements into the region's open shape at height z.
void WriteShapeToRegion(CLoopReader& reader, double z, int32_t flag, CPathRgn& region);
