#pragma once
// Removing the loops an inward offset leaves behind. The offsetter closes an inside corner it
// could not trim with a generated bridge LINE; from each bridge the path after it is searched for
// the first place where it crosses the path before it, and the loop between is cut out. A closed
// offset is cut by winding instead, which knows no start: its pieces between its self-crossings
// are kept where they bound the region the offset winds round once.
#include <cstdint>
#include <stdexcept>

#include "pathdata/elements/feature.h"

class CPath;
class CRandomReader;

// Crossings that run backwards: the path cannot be cut into one chain.
class TrimException : public std::runtime_error {
 public:
  explicit TrimException(const char* what) : std::runtime_error(what) {}
};

// One crossing: the point, the element after the bridge and the one before it that meet there.
struct BridgeCrossing {
  TPt3d point;
  int32_t after = -1;
  int32_t before = -1;
  int32_t kind = 0;  // 2: a contact at the end of the element next to the bridge
};

// A LINE with the generated flag set.
bool HasBridgeLine(CPath& path);
// after: forward over the elements after the bridge; before: backwards over those before it.
bool FindBridgeCrossing(CRandomReader& after, CRandomReader& before, BridgeCrossing& out);
// Cuts the loop at every bridge; on success out's contents are replaced by the result. dropMarkers
// 0 keeps the non-motion elements of each cut-out loop. strict: a bridge without a crossing fails.
// Throws TrimException ("invalid hits") when crossings run backwards.
bool TrimLoopsAtBridges(CPath& path, bool dropMarkers, bool strict, CPath& out);
// The loops of a closed offset cut out wherever it starts: the offset is split where it crosses
// itself, and the pieces kept that bound the region it winds round once the way its source runs
// (direction: the source's, 1 counter-clockwise, 0 clockwise); the result starts at the path's
// start when that is kept, else where the first kept piece starts. False, out untouched, when no
// clean winding is found or the kept pieces do not make one closed chain (also when they make
// several: the true offset falls apart into loops of its own).
bool CutClosedOffsetLoops(CPath& path, int32_t direction, bool dropMarkers, CPath& out);
// The same loops of a closed offset cut at its bridges, from a start on the true offset, in time
// that grows with the path's length (the cut by winding lists every place the offset crosses
// itself, and the loops of neighbouring corners cross each other many times over): taken only
// where it shows itself right (every bridge cut, each loop cut out lying and running as an
// offset's corner loop does, the result one loop the source's way round crossing itself
// nowhere), and then written as CutClosedOffsetLoops writes the same loop. False, out untouched,
// where that cannot be shown: the winding must settle it.
bool CutClosedOffsetAtBridges(CPath& path, int32_t direction, bool dropMarkers, CPath& out);
// Cuts the loops of an offset: a closed one with bridges by CutClosedOffsetAtBridges, else by
// CutClosedOffsetLoops (direction: the source's; any other value: the path's own, as a ray finds
// it), any other at its bridges; rotateBack: a closed result then starts at the motion element
// with the lowest source index. False for a closed offset whose true offset is several loops.
// TrimException passes through.
bool RemoveOffsetLoops(CPath& path, bool dropMarkers, bool rotateBack, CPath& out, int32_t direction = 2);
// Rotates a closed path to start at the motion element with the smallest source index.
void RotateToLowestSource(CPath& path);
// Tries self-intersection cleanups from successive start elements until one keeps more than 35 %
// of the elements: the pocket loop cleaner when usePocketCleaner is set, else loop removal.
void CleanPathRotating(CPath& path, CPath& out, bool usePocketCleaner, int32_t direction, int32_t option);
