#pragma once
// A surface process of kind 1 made into an operation: the faces between pairs of drive curves the
// user selected (two closed or open curves, or one curve and a point). Each curve is flattened to
// the floor Z, brought to the sense of the first one, split at the selected split points into
// feature ranges matched range by range, and the band between the two chains of each pair is
// filled with passes along or across them, which the projection step drops onto the faces.
#include <cstdint>
#include <vector>

#include "geometry/georef.h"
#include "toolpaths/solidsupport/curve_ranges.h"
#include "toolpaths/solidsupport/surface_model.h"

struct trOpInfo;
struct SurfaceParams;
class CPath;

inline constexpr int16_t kNoDriveShape = -5257;    // nothing was built from the selection
inline constexpr int16_t kNoTargetPoint = -5258;   // one shape and no selected point of kind 0
inline constexpr int16_t kOddDriveShapes = -5259;  // an odd number of shapes other than one

// info: a copy of the process's record. op: 0 first, then the new operation's number. 0 the path
// is stored; otherwise the error code (the operation stays for the caller to delete): -5251
// process 0, -5253 no mill tool, -5257, -5258, -5259 as above, -5262 no memory, or the
// projection step's codes.
int16_t RunSurfaceKind1(const trOpInfo& info, int16_t process, int16_t& op);

// The engine record of a kind 1 run: 0, or -5253 for a tool that is no mill tool.
int16_t FillCurveSurfaceParams(int32_t tool, const trOpInfo& info, SurfaceParams& params);

// The drive chains of the selected shapes at z: C allocations (the array and each chain's
// points), two per pair (first curve, second curve), freed by FreeDriveChains. 0, -5257, -5258,
// -5259 or -5262 (the chains made so far are handed out). A pair with an unusable curve (it failed
// the shape check or its path came out empty) makes no chain; it is logged and the others go on.
int16_t CollectDriveCurves(int32_t& count, BoundaryChain*& chains, double z);
void FreeDriveChains(int32_t count, BoundaryChain* chains);
// The chains of the curves taken in pairs (0, 1), (2, 3) ...: range by range when both curves of a
// pair have as many ranges, else the whole curves; a pair with a zeroed curve (no features or no
// range) is logged and makes none. The status of the last chain made (0, or -5262).
int16_t MakeDriveChains(std::vector<DriveCurve>& curves, int32_t& count, BoundaryChain*& chains, double z);

// The feature ranges of a drive curve of n features between the split points (the selected
// points of point kind 1) its features start on; closed curves start their first range at the
// first such feature and may wrap. No split point on a closed curve: no range. False when the
// memory for a range cannot be had.
bool SplitCurveAtPoints(DriveCurve& curve, CPath& path, int32_t n, bool closed, const std::vector<GeoRef>& entries);

// The box of every chain point (maxima from -3.4e38, minima from 3.4e38).
CBox3d BoundaryChainsBox(int32_t count, const BoundaryChain* chains);

// A closed path reversed with its first element kept first: element 0 reversed, then the others
// in reverse order and direction. Nothing for a path without motion.
void ReverseClosedPath(CPath& path);

// The point kind of a point entity (the 32-bit field after its coordinates): 1 marks the split
// points of drive curves, 0 the target point of a curve and a point. -1 for no point.
int32_t DrivePointKind(const GeoRef& ref);
