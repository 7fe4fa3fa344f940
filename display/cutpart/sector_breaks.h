#pragma once
// Where a move's revolved sweep turns from facing the view to facing away: the two angles about
// the spindle at which the swept side of a move with unit direction (a, e) in the lathe plane
// stands edge-on to the view direction v (in slot space), taken to sector boundaries (32 per turn,
// 11.25 degrees each), and the sorted sector break lists that cut a revolved body into chunks.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

class CFeature;

// The two angles (degrees, ascending) at which (a, 0, -e), (a, e) a unit vector, turned about z
// is square to v; false
// when the direction runs almost radially or v looks almost along the axis, or no angle exists.
bool SweepSilhouetteAngles(double a, double e, const TPt3d& v, double angles[2]);
// Whether (a, 0, -e) turned by the angle faces v (positive dot product).
bool FacesViewerAt(double a, double e, const TPt3d& v, double angleDeg);
// Whether the facing differs half a sector either side of boundary b.
bool FacingFlipsAt(double a, double e, const TPt3d& v, int32_t b);
// The sector boundaries (1..32) of the move's two silhouette angles; false for a move shorter
// than 1e-15 in x, y or when no angle exists.
bool MoveSilhouetteSectors(const CFeature& move, const TPt3d& v, int32_t& sa, int32_t& sb);
// Inserts boundary s (0 taken as 32) into the ascending list unless it is there.
void InsertSectorBreak(std::vector<int32_t>& list, int32_t s);
