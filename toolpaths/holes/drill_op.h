#pragma once
// Drilling operations. A drilling process becomes one operation whose toolpath is a pattern: one
// POINT per hole at the hole's position and bottom, with an RLevelCT marker (retract level at
// byte 42, end level at byte 50) before every hole whose levels change. The cycle moves are made
// from the pattern when the operation is replayed or posted.
#include <cstdint>
#include <vector>

#include "geometry/georef.h"

class CPath;

#pragma pack(push, 1)
// One hole of a drilling operation, in hole order.
struct HoleRecord {
  GeoRef ref;          // point (0), circle (2), hole feature (6); a profile hole {-1, 11}
  double x, y, z;      // the geometry's position in the current operation CS
  double top;
  double bottom;       // the depth the cycle drills to
  double radius;
  uint8_t levelChange; // an RLevelCT goes before this hole
  double rLevel;       // the level the cycle retracts to
  double endLevel;     // the level the tool is left at after the hole
};
#pragma pack(pop)
static_assert(sizeof(HoleRecord) == 73);

// The holes of the operation's record and the current selection (then the profile paths).
// someHoleFeature, clearance and retract are written only when given. Returns the count.
int32_t BuildHoleList(int16_t op, const GeoRef* firstHole, std::vector<HoleRecord>& holes,
                      bool* someHoleFeature, double* clearance, double* retract);

// Replaces the operation's pattern (and toolpath) by one POINT per hole, each after its level
// marker when its levels change. False when the pattern could not be written.
bool WriteDrillPattern(int16_t op, const std::vector<HoleRecord>& holes);
// Empties the operation's toolpath and pattern source and opens a new pattern source in pattern;
// false when the operation has no path slot or the path cannot be opened.
bool OpenNewPatternSource(int16_t op, CPath& pattern);

// The drilling operation of a process; 0 when none was made. An operation without holes stays
// with status 1 and no toolpath.
int16_t CreateDrillOp(int16_t process, const GeoRef* firstHole, double* clearance,
                      double* retract);

// Rebuilds the hole regions (path kind 4) from the operation's pattern: one region per hole
// level, lowest first, with a tiny closed circle (radius the unit tolerance) per hole.
void BuildDrillHoleRegions(int16_t op);
