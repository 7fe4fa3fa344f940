#pragma once
// Small shared geometry state and queries: the z given to constructed points, the grid spacing
// used for snapping, whether the running construction command snaps to the grid, and the plane
// angle and length of a segment.
#include <cstdint>

#include "geometry/plane_geom.h"

double GetConstructionZ();
void SetConstructionZ(double z);  // 0 at start
double GetGridSpacing();
void SetGridSpacing(double step);  // 0.1 at start

// The construction command in progress comes from the construction palette; until it registers
// its query the palette is resting (40) and no command snaps.
void SetConstructionCommandQuery(int (*query)());
bool IsGridSnapCommand();  // command 3 or 15: point entry

// The 64-bit body id of no body.
inline constexpr uint64_t NullBodyId() { return 0; }

// Direction of end minus start in the XY plane, [0, 360), and its plan length.
double LineAngleXY(const trLineGeo& line);
double LineLengthXY(const trLineGeo& line);
