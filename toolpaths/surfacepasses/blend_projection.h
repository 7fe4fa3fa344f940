#pragma once
// Pieces of the projection of blend-face passes onto the part: the reader that splits a pass
// path into the groups of one surface each, the retract link that joins two moves over the
// clearance height, and the test of a projected bridge for a continuous run of cutting moves.
#include <cstdint>

#include "platform/vecmat.h"

class CPath;
struct trOpInfo;

// Reads a pass path group by group: a group starts with a OneSurfsStartCT marker and runs up to
// the feature before the next one; a path without markers is one group. The path is not owned.
class CPassGroupReader {
 public:
  explicit CPassGroupReader(CPath& path) : path_(path) {}
  // Appends the next group to out (the caller clears out after use); false when none is left.
  bool Next(CPath& out);
  int32_t Position() const { return pos_; }

 private:
  int32_t MarkerFrom(int32_t from);
  CPath& path_;
  int32_t pos_ = 0;
};

// Appends a lift from from to the clearance height, a traverse there and a plunge to to,
// bracketed by RetractStartCT and RetractEndCT: the plunge rapids down to the approach
// distance above to (the rapid-in distance when the record rapids in with one) and feeds the
// rest inside StartEntryCT and EndEntryCT.
void AppendRetractLink(const TPt3d& from, const TPt3d& to, const trOpInfo& info, CPath& path);

// A bridge is whole when its motion features run from from to to (XY within tol / 100 at both
// ends), each starting where the one before ended (XY within 1e-10), every one a cutting move
// (move kind 1 in attribute field 3). True (broken) otherwise, also for a bridge of no moves.
bool IsBridgeBroken(CPath& bridge, const TPt3d& from, const TPt3d& to, double tol);
