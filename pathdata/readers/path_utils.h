#pragma once
// Small operations on elements and paths that generators, readers and post built-ins share:
// geometric equality of elements, locating a point on a path, partial copies by length,
// reversals, continuity checks and repairs, flat-arc removal, a monotony test, rotated
// directions and box outlines. Tolerance: xAccuracy unless said.
#include <cstdint>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"

class CPath;
struct CPathPos;

// B parallel to A within a relative sine of 5e-5 (3-D) and, unless eitherWay, the same way.
bool SameLineDirection(const trLineGeo& a, const trLineGeo& b, bool eitherWay);
// Same direction field; radius and centre within xAccuracy.
bool SameArc(const trCircleGeo& a, const trCircleGeo& b);
// Same type and carrier: lines and rapids by direction (rapids either way), arcs by circle.
bool SameGeometry(const CFeature& a, const CFeature& b);
// Same type and the same defining points (lines, arcs), control code (CTOOL), or start (POINT).
bool SameElement(const CFeature& a, const CFeature& b);
bool ArcEndsOnCircle(const trCircleGeo& arc, double tolerance);
// Onto the line of 1 and 32, the circle of 2 and 44; the point itself for other kinds.
TPt3d ProjectOnElement(const TPt3d& p, const CFeature& f);
// The first element the point lies on: its location code (0 inside, 2 start, 3 end) with the
// index and parameter; 1 when no element holds the point.
int FindElementAtPoint(const TPt3d& p, CPath& path, int32_t& index, double& parameter);
// The motion point nearest a position going on along the path: the point at the position when its
// element moves, else the start of the next motion element; when none follows, the end of the
// last motion element before it (its start as read backwards). False when the path has none.
bool MotionPointNear(CPath& path, const CPathPos& position, TPt3d& out);
// A reference whose entity's position in the current CS differs from point by more than the
// tolerance in any coordinate becomes none. A reference that is none or names no entity is left.
void DropConnectionIfApart(GeoRef& ref, const TPt3d& point, double tolerance);
// Appends every element of the reader to out with coordinate axis (0 x, 1 y, 2 z) of both ends
// set to value; elements without points are appended unchanged.
void WritePathWithCoord(CLoopReader& reader, CPath& out, int axis, double value);
// The start of the first of a, b, c that is not NOTHING.
bool FirstValidStart(const CFeature& a, const CFeature& b, const CFeature& c, TPt3d& out);

// Appends the leading part of the reader's range of the given length to out, starting the range
// again while length remains; the element where it runs out is trimmed. Nothing for a length of
// xAccuracy or less. A range without length (no motion, or only zero-length elements) is
// appended once and the copy stops there. Returns out.
CPath& TakeLength(CLoopReader& reader, double length, CPath& out);
// Elements first..last replaced by their reversal; keepFirst reverses first alone in place and
// first+1..last after it. Nothing when last < first.
void ReverseSubrange(CPath& path, int32_t first, int32_t last, bool keepFirst);
// [element 0 reversed, then n-1 .. 1 reversed]: the loop reversed about its start.
void ReverseLoopKeepStart(CPath& path);
// Arcs whose ends differ by more than xAccuracy and whose sagitta is below 2 xAccuracy become
// LINEs, written back in place.
void FlattenFlatArcs(CPathReader& reader);
// Every element of the path, in order (none for a path that is not open).
std::vector<CFeature> ReadElements(CPath& path);
// The coordinates never turn back on an axis they have moved along (segments within 100 eps).
bool IsMonotonePath(CPath& path);
// A CIRCLE of radius up to 5e-5, or another element whose ends coincide in x, y and z.
bool HasDegenerateElement(CLoopReader& reader);
// Rotated in XY by degrees (z kept). snap: a vector near an axis comes back unrotated, and a
// component that changes sign becomes 0 with the other one set to +-1.
TPt3d RotateDirection(const TPt3d& v, double degrees, bool snap);
// The outline of the box from (margin, margin) to (-margin, -margin).
void AppendBoxOutlineAround(CPath& path, const BoxOutlineSpec& spec, double margin);

// Walks the motion elements: arcs must hold their ends on their circle and (unless skipJoints)
// each element start where the last ended. With out, every break is repaired in the copy: arc
// centres recomputed, small gaps closed by moving the start, larger ones bridged by a LINE.
// close: the path's last motion point is the first element's predecessor. True when continuous.
bool CheckPathContinuity(CPath& path, bool close, bool skipJoints, CPath* out);
