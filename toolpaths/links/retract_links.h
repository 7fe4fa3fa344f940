#pragma once
// The standard moves that join separate pieces of a mill toolpath: the retract link over the
// clearance plane, entry moves into the material (bracketed by StartEntryCT / EndEntryCT),
// straight approaches of a few fixed shapes and the jump from one path to the next. Every move
// is a LINE or RAPID in the path's own coordinates unless coordinate systems are named.
#include <cstdint>

#include "platform/vecmat.h"

class CPath;
struct trOpInfo;

// The retract link from `from` to `to`, between RetractStartCT and RetractEndCT: up to the
// clearance plane, across, down to the retract height above `to` (process-wide retract
// settings; with the retract mode off, the record's rapid-in distance) and an entry move to
// `to`. Points are in CS b; the heights are taken in CS a (no conversion when b is 0). Returns 0.
int MakeRetractRapid(CPath& path, const TPt3d& from, const TPt3d& to, int16_t a, int16_t b,
                     bool draw, const trOpInfo* info);

// A LINE from -> to with default attributes.
void AppendLine(const TPt3d& from, const TPt3d& to, CPath& path, bool draw);
// AppendLine between StartEntryCT and EndEntryCT.
void EntryMove(const TPt3d& from, const TPt3d& to, CPath& path, bool draw);
// An entry move from the point raised by height down to the point.
void EntryFromAbove(double height, const TPt3d& point, CPath& path, bool draw);

// Approach shapes:
//   0 the retract link in the current operation and path coordinate systems;
//   1 across at from's height, then an entry move down to `to`;
//   2 an entry move to to's height at from's XY, then a line to `to`;
//   3 a line to to's height at from's XY, then (unless XY agree) a line to `to`;
//   4 one RAPID; 5 one line unless XY agree; any other kind writes nothing.
void ApproachMove(int kind, CPath& path, const TPt3d& from, const TPt3d& to, bool draw);

// Joins next onto out: when both have motion, an approach from out's last point to next's first
// inside a jump bracket (NextShapeJmpStart when shapeFlag is set and kind is neither 1 nor 2,
// else NextLevJmpStart; EndJump), then every element of next. When out has no motion yet, next
// is copied without a jump; when next has none, nothing is added.
void JumpToPath(CPath& out, CPath& next, int kind, bool shapeFlag);

// The rapid-in distance of a record that rapids in and has one: true when it is not 0. False
// with out = 0 otherwise.
bool GetRapidDist(const trOpInfo& info, double* out);
// EntryFromAbove with the record's rapid-in distance when GetRapidDist is true.
bool AddEntryFromAbove(const trOpInfo& info, const TPt3d& point, CPath& path, bool draw);
// The record rapids in and its rapid-in distance is not 0 (distance out; 0 otherwise).
bool GetOpInfoRapidInDist(const trOpInfo& info, double* distance);
// With such a distance d: StartEntryCT, a LINE from the target raised by d down to it, EndEntryCT.
// Otherwise false and nothing appended.
bool AppendRapidInEntry(const trOpInfo& info, const TPt3d& target, CPath& path, bool draw);
// source into out with an entry from above (height) before its first motion element.
void PrependEntryFromAbove(double height, CPath& source, CPath& out);
