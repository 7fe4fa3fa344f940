#pragma once
// Small value types around the toolpath code: interval lists on one axis (the lathe clearances
// and the program iterator take covered stretches away from a stretch), the coordinate-system
// key by which the playback decides whether a cached tool picture still holds, and box lists.
//
// An interval list is a vector of rising boundaries read in pairs: [b0, b1], [b2, b3], ...;
// empty is the empty set. Intervals are closed: [0, 2] minus [2, 3] is still [0, 2].
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

enum IntervalOp : int32_t {
  kIntervalUnion = 0,
  kIntervalSubtract = 1,
  kIntervalIntersect = 2,
};

// a := a op b (op 1: a minus b; 0: union; 2: intersection). The boundaries of both lists are
// walked in rising order, b's first at equal values, and a boundary is kept where it changes
// membership of the result. False, with a unchanged, for another op.
bool SubtractIntervals(std::vector<double>& a, const std::vector<double>& b, int32_t op);
// Maps the list through the X part of m: with s = m[0][0] and d its X translation, when s < 0
// or |d| >= UnitTolerance(), every x becomes (s < 0 ? -x : x) + d (reversed when mirrored so
// that it keeps rising). The size of s is not applied.
void MapIntervalsX(std::vector<double>& list, const trMatrix& m);
// Cuts the list before its first gap of at least g between two intervals.
void TruncateAtGap(std::vector<double>& list, double g);

// What a cached tool picture was drawn in: the CS number, or for a temporary machine CS (whose
// number is not stable) its work piece and matrix.
struct CSKey {
  int32_t by_matrix = 0;  // 1 for a temporary machine CS
  int16_t cs = 0;
  int32_t workpiece = 0;
  trMatrix matrix;  // CS to part; identity in a new key

  // Fills the key from coordinate system cs.
  void fill(int16_t n);
  bool equals(const CSKey& other) const;
};

// Boxes with a 32-bit count.
struct BoxList {
  std::vector<CBox3d> boxes;
  int32_t count() const { return int32_t(boxes.size()); }
  // Removes boxes i to i + n - 1, the range clamped to the list (nothing for n <= 0 or an i
  // outside it).
  void erase(int32_t i, int32_t n);
};
