#pragma once
// New block and sphere solids from their dimensions, each one undo step: the solid is placed in
// the current coordinate system, named, recorded in the solid history (block kind 1, sphere
// kind 0) and the solid selection is emptied. During a solid-history edit the new body takes
// the edited solid's place instead of adding a solid. False, with nothing added and no undo
// step, when the modeller cannot make the body.
#include "solids/bi/body_interface.h"

// Corners in part units, in the current coordinate system.
bool CreateBlockSolid(const CBiPoint& corner1, const CBiPoint& corner2);
// Centre and radius in part units, in the current coordinate system.
bool CreateSphereSolid(const CBiPoint& centre, double radius);
