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

// The construction palette's current command item (40, resting, at start). Setting it moves the
// palette's current-command mark from the old item to the new one: both items are invalidated
// through the palette's hook once the palette window registers it. Returns the item before.
int16_t GetConstructionPaletteItem();
int16_t SetConstructionPaletteItem(int16_t item);
void SetConstructionPaletteInvalidator(void (*invalidateItem)(int16_t item));

// The construction command in progress: the palette's current item unless another query is
// installed (the palette registers its own when it lands).
void SetConstructionCommandQuery(int (*query)());
bool IsGridSnapCommand();  // command 3 or 15: point entry

// The 64-bit body id of no body.
inline constexpr uint64_t NullBodyId() { return 0; }

// Direction of end minus start in the XY plane, [0, 360), and its plan length.
double LineAngleXY(const trLineGeo& line);
double LineLengthXY(const trLineGeo& line);
