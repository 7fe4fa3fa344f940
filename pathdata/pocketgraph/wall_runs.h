#pragma once
// Runs of a pocket boundary loop by wall kind: material edges (features FeatureIsMarked calls
// marked) and part walls (plain features), and the runs of a pass that follow walls.
#include <cstdint>
#include <vector>

#include "pathdata/store/path_reader.h"

// First and last feature index of a run in a path; first > last for a run that wraps from the
// end of its loop's range to its start. A first of -1 marks a pair as used up.
struct RangePair {
  int32_t first = -1;
  int32_t last = -1;
  friend bool operator==(const RangePair& a, const RangePair& b) {
    return a.first == b.first && a.last == b.last;
  }
};

// A path reader over one range pair (a plain, non-wrapping range).
class CPathRangeReader : public CPathReader {
 public:
  CPathRangeReader(CPath& path, const RangePair& range) : CPathReader(&path, range.first, range.last) {}
  ~CPathRangeReader() override = default;
};

// The material and wall runs of the closed loop [loop.first, loop.last]: the walk starts after
// the loop's last marked feature and goes once around, so that a material run that wraps from
// the end of the range to its start is one run. False (lists empty) when no feature is marked.
// Unset marks ask the selection.
bool SplitMarkedRuns(CPath& path, const RangePair& loop, std::vector<RangePair>& material,
                     std::vector<RangePair>& walls);

// One run of a pass that follows walls: where it was copied to and where it lies in the pass.
struct WallRun {
  int32_t out_first, out_last;
  int32_t source_first, source_last;
};

// The runs of [first, last] whose features follow part walls (a valid source reference into the
// same path, a state other than 3, and an unmarked source feature), each copied into out.
void SplitWallRuns(int32_t first, int32_t last, CPath& path, CPath& out, std::vector<WallRun>& runs);
