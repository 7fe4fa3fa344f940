#pragma once
// Thread-milling operations: a helical thread milled at every selected hole position. The
// operation keeps the positions (pattern, path kind 14) and the cycle template (kind 3: the helix
// around the origin with its entry and exit); the toolpath is rebuilt from both.
#include <cstdint>

#include "platform/vecmat.h"

class CPath;
struct trOpInfo;

// The operation of a thread-milling process; 0 when none was made or building the cycle failed
// (the operation is then deleted). Without positions, or with a pitch not above the unit
// tolerance, the operation stays with status 1 and no toolpath.
int16_t CreateThreadMillOp(int16_t process);

// Writes the cycle (relative to the hole centre) into the template; false after the alert that
// the tool is too large for the thread.
bool BuildThreadMillPath(CPath& tmpl, const trOpInfo& info, double toolRadius);

// The entry (or exit) arc of a thread: the point on the entry circle (diameter entryDia) at a1
// (a3 for direction 1), the point on the helix circle (diameter helixDia) at a2, the point on the
// entry circle at the other outer angle, and the circle through the three (radius 0 when they lie
// on one line). Angles in degrees, counter-clockwise from +X about centre.
struct ThreadArcPoints {
  TPt3d first;
  TPt3d middle;
  TPt3d last;
  TPt3d centre;
  double radius = 0;
};
ThreadArcPoints ThreadEntryArcPoints(const TPt3d& centre, double helixDia, double entryDia,
                                     int32_t direction, double a1, double a2, double a3);

// The point turned about centre by angle degrees: counter-clockwise when direction is non-zero,
// clockwise when it is 0.
TPt3d RotatePointAbout(const TPt3d& centre, const TPt3d& point, int32_t direction, double angle);
