#pragma once
// Making coordinate systems from typed values: the commands behind the CS creation dialogs and
// the CS list's new entry. Each makes new CSs (never edits the current one in place): with the
// repeat flag `count` of them, else one. Every new CS is a copy of the one current before it
// (NewCS through NewCSCopyOfCurrent), then carries the change once, and becomes current; so a
// repeated creation leaves a chain of CSs each changed once more than its predecessor. One undo
// state of kind 11 is pushed per command. Points and directions are in the current CS.
#include "platform/vecmat.h"

#include <cstdint>

// How many CSs a creation with these arguments makes: count (at least 1) with repeat, else 1.
int32_t CreationCount(bool repeat, int32_t count);

// New CSs whose origin lies at `point` of the CS current before each.
void CreateCSAtOrigin(const TPt3d& point, bool repeat, int32_t count);

// New CSs whose X axis (variant 0) or Y axis (variant 1) runs from points[0] to points[1] seen
// in the XY plane; an angle-mode caller passes the origin and the direction. With `option` the
// line through both points also carries the origin (its point nearest the old origin).
void CreateCSFromAxis(const TPt3d points[2], int32_t variant, bool option, bool repeat,
                      int32_t count);

// mode 3: the plane of the three points; mode 2: Z along points[1] - points[0]. With `option`
// the origin is brought to the level of points[0] along the new Z.
void CreateCSFrom3Points(int32_t mode, const TPt3d points[3], bool option, bool repeat,
                         int32_t count);

// New CSs turned by `degrees` about the line through `point` along `normal`.
void CreateCSFromPlane(const TPt3d& point, const TPt3d& normal, double degrees, bool repeat,
                       int32_t count);

// Re-orients CS n so that its Z points towards the viewer of the geometry window and its X
// follows the view's X; false (n unchanged) without a geometry window view.
bool OrientCSToView(int16_t n);
