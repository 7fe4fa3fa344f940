#pragma once
// The two simplest solids from 2-D geometry: the selected closed profiles swept along a
// direction, or the selected profiles turned about an axis parallel to X or Y. Each makes one
// undo step, stores the body as a solid of the part (or into the solid being edited), records
// the operation for rebuilds and clears both selections. A refused operation says why and
// leaves the part as it was.
#include <cstdint>

#include "platform/vecmat.h"

// Extrusions no longer than this (part units, whatever the unit) are refused.
inline constexpr double kMinExtrudeLength = 5e-05;

// The profiles moved by from along the unit direction (current CS) and swept by (to - from)
// along it; draft in degrees (the flag is only recorded), option handed to the modeller. With
// undo set an undo state is pushed once the modeller has made the body. The solid number, or 0.
int32_t ExtrudeProfiles(const TPt3d& direction, double from, double to, uint8_t draftFlag,
                        double draftDegrees, uint8_t option, uint8_t undo);
// Axis flag set: the axis runs along x through (0, offset, z); clear: along y through
// (offset, 0, z), z the height of the first profile's reference entity, in the current CS.
// Angle in degrees, not 0, within -360 to 360. The solid number, or 0.
int32_t RevolveProfiles(uint8_t axisFlag, double offset, double angleDegrees);
