#pragma once
// Pieces of the free-hand coordinate-system drag (holding Ctrl and Alt moves and turns the
// selection by storing the move in coordinate systems): the gizmo offset remembered on a
// coordinate system as its "FreehandCS" attribute, the trackball turn of a ring drag, the snap
// of a turn axis to a coordinate-system axis, and the angle and axis of a turn read back from
// its matrix.
#include <cstdint>
#include <string>

#include "platform/quickdraw.h"
#include "platform/vecmat.h"

constexpr const char* kFreehandAttrName = "FreehandCS";
constexpr const char* kFreehandCSName = "FreeHand CS";

// The attribute definition "FreehandCS" (a text) made when missing: its key, -1 when the part
// has no attribute table to hold it.
int32_t EnsureFreehandAttrKey();
// The text "C:%f,%f,%f;" in the C numeric locale, whatever the user's.
std::string FormatFreehandPivot(const TPt3d& p);
// Splits at ':', ',' and ';'; when the first piece begins with 'C' the next three pieces are x,
// y and z. A missing piece, or one that is not a finite number, leaves its value as it was.
// Read in the C numeric locale.
void ParseFreehandPivot(const char* text, TPt3d* p);
// The offset as the attribute of coordinate system cs: nothing (false) when key is -1 or the
// system has no attribute list.
bool StoreFreehandPivot(int16_t cs, int32_t key, const TPt3d& p);
// False when key is -1, the system has no attribute list, or the attribute is missing or empty;
// otherwise true, and p (when given) takes what the text holds.
bool ReadFreehandPivot(int16_t cs, int32_t key, TPt3d* p);

// The rotation by angle degrees about the axis through point.
trMatrix& RotationAboutAxisThrough(const TPt3d& axis, double angleDeg, const TPt3d& point, trMatrix& out);
// The rotation by angle degrees about the axis through the origin.
trMatrix& RotationAboutAxis(const TPt3d& axis, double angleDeg, trMatrix& out);
// The angle (degrees, 0 to 180) and unit axis of the rotation part of m: the angle from the
// trace, the axis from the skew-symmetric part; with all three skew differences within 2e-5 the
// angle is 0 about (1, 0, 0), or 180 about the axis taken from the diagonal.
void MatrixToAxisAngle(const trMatrix& m, double* angleDeg, TPt3d* axis);

// One trackball step of a ring drag: P the press point, A the previous and B the current mouse
// position, in pixels. No turn (false) when A or B lies 10 pixels or less from P. Otherwise the
// axis is B's unit vector crossed with A's, and sine its length.
bool TrackballTurn(Point press, Point previous, Point current, TPt3d* axis, double* sine);
// axis replaced by plus or minus unit axis `which` (0 x, 1 y, 2 z), keeping the sign of its
// component along it (a zero component gives plus).
TPt3d SnapAxisToCSAxis(const TPt3d& axis, int which);
