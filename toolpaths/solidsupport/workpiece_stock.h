#pragma once
// The stock of the current process as a solid for a surfacing run: whether the process has a
// stock solid, and a solid built from the work piece's stock box when it has none.
#include <cstdint>

#include "toolpaths/duz3/body_collection.h"

// The selection names stock solids, or the work piece of the current operation CS has one.
bool HasProcessStockSolid(int16_t process);
// The work piece's stock solid; without one, the solid of its stored stock profile, or else a
// block over its stock box in the current operation CS, held as a temporary solid for as long as
// the reference lives. Empty when the work piece has no stock box or the modeller cannot make
// the block.
SolidBodyRef MakeWorkpieceStockSolid(int32_t wp);
// The extra stock of a surfacing run limited to the stock box: the work piece's stock as above,
// its block's bottom a quarter of the drive tolerance below the box so that cuts at the stock's
// floor meet it; the stock box is the same afterwards.
SolidBodyRef MakeLimitRunStockSolid(int32_t wp, double driveTolerance);
