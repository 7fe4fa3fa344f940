#pragma once
// Sheets made from selected profiles. Each is one undo step recorded in the solid history; a
// selection that does not fit is refused with its alert and changes nothing.
#include <cstdint>

// The one selected profile (open or closed) turned about an axis parallel to X (axisAlongX) or
// Y through (0, offset) or (offset, 0) at the height of the profile's first entity, in the
// current CS, by angle degrees (not 0, within -360 to 360), into a sheet. The solid number, 0
// when nothing was made.
int32_t RevolveSheetProfile(bool axisAlongX, double offset, double angle);
