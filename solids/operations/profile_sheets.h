#pragma once
// Sheets made from selected profiles. Each is one undo step recorded in the solid history; a
// selection that does not fit is refused with its alert and changes nothing.
#include <cstdint>

#include "platform/vecmat.h"

// The one selected profile (open or closed) turned about an axis parallel to X (axisAlongX) or
// Y through (0, offset) or (offset, 0) at the height of the profile's first entity, in the
// current CS, by angle degrees (not 0, within -360 to 360), into a sheet. The solid number, 0
// when nothing was made.
int32_t RevolveSheetProfile(bool axisAlongX, double offset, double angle);

// The stock box of a work piece in CS 0, from the machine layer (filled at start-up); without
// it there is no stock to lay a plane over.
struct ProfileSheetHooks {
  bool (*stockBox)(int32_t workpiece, CBox3d& box) = nullptr;
};
void SetProfileSheetHooks(const ProfileSheetHooks& hooks);

// A flat sheet bounded by each selected closed profile, in the profile's CS; with none selected
// one plane over the stock of the current CS's work piece, at Z 0 clamped into the stock's Z
// range. One undo step; a profile the modeller cannot trim to is skipped.
void MakePlanarSheets();
