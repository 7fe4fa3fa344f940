#pragma once
// Cutting the current pass feature of a walk where it reaches a transition into another region:
// the feature ends at the transition point and the frame records the crossing.
#include <cstdint>
#include <vector>

#include "toolpaths/pocket/work_records.h"

// Where a pass feature was cut for a crossing.
enum : int32_t { kCrossInside = 0, kCrossNone = 1, kCrossAtStart = 2, kCrossAtEnd = 3 };

// The crossing kind after a new position b: a crossing at the start stays, one inside stays
// against a position at the end.
inline int32_t UpdateCrossingKind(int32_t kind, int32_t b) {
  if (kind == kCrossAtStart) return kind;
  if (kind == kCrossInside && b == kCrossAtEnd) return kind;
  return b;
}

class CShapeChecker;
class CleanupRegionSet;
struct CleanupRef;
struct trTransition;

// For every transition of list the checker accepts that lies on the frame's current feature, the
// feature is cut back to the transition point and the frame's crossing set (the nearest wins as
// later ones must lie on what is left). join: an arc cut to coincident ends becomes a line (once);
// degenerate: the feature has no length left; t the coincidence tolerance.
void CutPassAtTransition(const std::vector<trTransition>& list, CShapeChecker& checker, WalkFrame& frame, bool& join,
                         bool& degenerate, double t);
// The same for the leftover loops met on the current feature (the set's entries under its index
// whose loops are not used yet, each loop by its first entry): the feature ends at its point
// nearest the start of the entry's feature, when that lies within the cleanup distance of it; the
// frame names the entry (cleanup_ref: its position in the table + 1) and no target region.
void CutPassAtCleanupRef(CleanupRegionSet& set, WalkFrame& frame, bool& join, bool& degenerate, double t);
// p: the point of f nearest the start of the entry's feature; false when the entry names none or
// p lies further than reach from that start.
bool CleanupRefPoint(const CleanupRef& ref, const CFeature& f, double reach, TPt3d& p);
// The entry a frame's crossing names, or null.
const CleanupRef* FrameCleanupRef(CleanupRegionSet* set, const WalkFrame& frame);
// Moves a feature's end to p: arcs keep their radius side and get their centre recomputed.
void MoveFeatureEnd(CFeature& f, const TPt3d& p);
