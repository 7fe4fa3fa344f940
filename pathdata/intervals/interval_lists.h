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

// Boxes with a 32-bit count (each box maximum corner first). Two boxes touch in XY when each
// one's minimum X and Y are not above the other's maxima (touching edges count). A list built
// only by MergeBox holds boxes that touch no other.
struct BoxList {
  std::vector<CBox3d> boxes;
  int32_t growth = 1;  // the storage grows to this base doubled until it holds what is needed

  int32_t count() const { return int32_t(boxes.size()); }
  int32_t capacity() const { return int32_t(boxes.capacity()); }
  bool IsEmpty() const { return boxes.empty(); }
  // Removes boxes i to i + n - 1, the range clamped to the list (nothing for n <= 0 or an i
  // outside it).
  void erase(int32_t i, int32_t n);
  void RemoveBoxes(int32_t i, int32_t n) { erase(i, n); }

  // Grows the first box that touches b in XY to span it and then every other box that touches
  // the grown one, removing those; a box that touches nothing is appended with Z extent 0.
  void MergeBox(const CBox3d& b);
  // MergeBox for every box of the other list in order; nothing for the list itself.
  void MergeList(const BoxList& other);
  // The box(es) at the end without merging; the old count.
  int32_t AppendBox(const CBox3d& b);
  int32_t AppendBoxes(int32_t n, const CBox3d* b);
  // n boxes inserted at index i (clamped to the list), copied from b or empty when b is null.
  void InsertBoxes(int32_t i, int32_t n, const CBox3d* b);
  // The box spanning every box in all six values; false for an empty list.
  bool GetBounds(CBox3d& out) const;
  bool ContainsPointXY(double x, double y) const;
  // Scanning in order: true at the first box that holds b in XY, false at the first that
  // touches it without holding it, false when none does either.
  bool BoxInsideXY(const CBox3d& b) const;
  bool TouchesBoxXY(const CBox3d& b) const;
  // For the list itself: true when it is not empty.
  bool TouchesListXY(const BoxList& other) const;
  // Every box grows by d in X and Y.
  void InflateXY(double d);

 private:
  void reserveFor(size_t needed);
};

// Two boxes touch in XY (shared edges and corners count).
bool BoxesTouchXY(const CBox3d& a, const CBox3d& b);
