#pragma once
// Wall profiles of pocket and contour walls that are not vertical: a path in the XY plane whose
// x is the sideways offset of the wall and whose y is the height above the reference level.
// A tapered wall is a level line, a fillet, the wall, a second fillet and the level line at the
// wall's far height; the far ends sit at x = -100000 and +100000.
#include <cstdint>

#include "platform/vecmat.h"

class CPath;

// r1, r2: fillet radii; a: taper angle in degrees (0 vertical); z0, z1: the wall's two levels;
// zr: reference level; s: allowance. False, with nothing written, for a wall of no height.
bool BuildTaperProfile(double r1, double a, double r2, double z0, double z1, double zr, double s,
                       CPath& out);
// The profile offset by distance to one side (0 left of its direction of travel, other values
// right), its self-crossing loops cut out, appended to out.
void OffsetWallProfile(CPath& profile, double distance, CPath& out, int32_t side);
// Height of the last motion point over the first; true when it is positive.
bool ProfileRise(CPath& profile, double& rise);
// The point at distance d from `to` towards `from`.
void PointToward(const TPt3d& from, const TPt3d& to, double d, TPt3d& out);
// Where the line through p along u meets the line through q and r.
void CrossLines(TPt3d& out, const TPt3d& p, const TPt3d& u, const TPt3d& q, const TPt3d& r);
// The next point along the profile, about step apart; the state is kept between calls (restart
// begins again). With corner, the start of an element that differs from the one before is
// returned first unless its tangent there runs along an axis. False at the end. With wallOnly
// the level lines that run out to the far ends are left out of the walk, so only the wall and
// its fillets give points.
bool StepWallProfile(CPath& profile, double step, bool restart, bool backwards, TPt3d& out,
                     bool corner, bool wallOnly = false);
// The point of the profile at height y: the last crossing of the level line with the profile;
// without one, a first element starting at y, or the ends at y walked back from the last
// element; (0, 0) when none.
TPt3d ProfilePointAt(CPath& profile, double y);
