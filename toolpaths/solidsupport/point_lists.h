#pragma once
// The growable lists the solid-based routines keep their points and values in: instances of the
// one array template (geometry/plane_geom.h, operations in geometry/tarray.h) with the point and
// sort operations of their own.
#include <cstdint>
#include <vector>

#include "geometry/plane_geom.h"
#include "geometry/tarray.h"
#include "geometry/z_levels.h"
#include "pathdata/intervals/interval_lists.h"

#pragma pack(push, 1)
struct ChainPoint {
  double x = 0, y = 0, z = 0;
  int32_t tag = 0;  // the index of the source element where the caller keeps one
};
#pragma pack(pop)
static_assert(sizeof(ChainPoint) == 28);

struct TaggedPointList : TArray<ChainPoint> {
  TaggedPointList() = default;
  explicit TaggedPointList(int32_t growthStep) : TArray<ChainPoint>(growthStep) {}
  // Appends (x, y, z) with the tag, unless skipRepeat is set and the last point lies within
  // 1e-10 of it in both X and Y (Z is not compared); whether it was added.
  bool AddPoint(const TPt3d& p, int32_t tag, bool skipRepeat);
  // n slots opened at pos, copied from src when given.
  bool InsertAt(int32_t pos, int32_t n, const ChainPoint* src) { return TArrayInsert(*this, pos, n, src); }
  int32_t Append(int32_t n, const ChainPoint* src) { return TArrayAppend(*this, n, src); }  // old count
  int32_t AppendOne() { return TArrayAppend(*this, 1, nullptr); }  // the new slot's index
};

struct ValueArray : TArray<double> {
  ValueArray() = default;
  explicit ValueArray(int32_t growthStep) : TArray<double>(growthStep) {}
  void Reverse();
  // In place heap sorts; fewer than two values are left alone.
  void SortAscending();
  void SortDescending();
  // A copy of other, then ordered: non-increasing when `falling`, else non-decreasing (sorted
  // and reversed unless already in that order).
  void AssignOrdered(const ValueArray& other, bool falling);
  // Bisection in an array sorted ascending (descending): true with the index of a value equal
  // to v, else false with the index v would be inserted at.
  bool FindAscending(double v, int32_t* index) const;
  bool FindDescending(double v, int32_t* index) const;
  // True for fewer than two values or values in that order.
  bool IsNonIncreasing() const;
  bool IsNonDecreasing() const;
  // count becomes n (new values not set). Exact: the room becomes n (0 frees the array);
  // otherwise the room only grows, by the growth rule, when it is below n.
  bool Resize(int32_t n, bool exact) { return TArrayResize(*this, n, exact); }
};

// The two families of scan lines of a grid: their counts and coordinate lists (growth bases u
// and v), empty at first.
struct ScanGrid {
  int32_t u = 0, v = 0;
  ValueArray us, vs;
  ScanGrid(int32_t nu, int32_t nv) : u(nu), v(nv), us(nu), vs(nv) {}
};


// Where a scan line crosses a level's profile.
struct Crossing {
  double x = 0, y = 0;
  int32_t cls = 0;   // the class of the profile point that ends the crossed segment
  int32_t mark = 0;  // 0 open, 1 visited, 2 start of the loop being traced
};
using CrossingList = TArray<Crossing>;

// The crossings of one level of a batch: per line of each family the start and count of its
// crossings in the list.
struct LevelCrossings {
  TArray<int32_t> start1, count1, start2, count2;
  CrossingList crossings;
  // u and v lines of the two families, all counts 0; room for 4 (u + v) + 100 crossings.
  void Init(int32_t u, int32_t v);
};
using LevelCrossingsList = TArray<LevelCrossings>;

// Chains of points, one list per chain.
struct PassChainList : TArray<TaggedPointList> {
  PassChainList() = default;
  explicit PassChainList(int32_t growthStep) : TArray<TaggedPointList>(growthStep) {}
  // n empty lists; the growth step is growthStep (16 when 0 or less) and the room the step
  // doubled until it holds n. With n 0 nothing is allocated.
  PassChainList(int32_t n, int32_t growthStep) : TArray<TaggedPointList>(n, TaggedPointList(), growthStep) {}
  // k empty lists opened at pos (those from pos on move k places up), list i of src copied into
  // slot pos + i when src is given.
  bool InsertAt(int32_t pos, int32_t k, const TaggedPointList* src) { return TArrayInsert(*this, pos, k, src); }
  int32_t Append(int32_t k, const TaggedPointList* src) { return TArrayAppend(*this, k, src); }  // old count
  int32_t AppendOne() { return TArrayAppend(*this, 1, nullptr); }  // the new list's index
  // A new list of the two ends of a rung: left tagged 1, right tagged -1.
  void AddRung(const TPt3d& left, const TPt3d& right);
};

// Points along a chain with a one-byte tag of the caller's.
#pragma pack(push, 1)
struct TaggedChainPoint {
  double x = 0, y = 0, z = 0;
  uint8_t tag = 0;
};
#pragma pack(pop)
static_assert(sizeof(TaggedChainPoint) == 25);
struct ChainPointList : TArray<TaggedChainPoint> {
  bool InsertAt(int32_t pos, int32_t k, const TaggedChainPoint* src) { return TArrayInsert(*this, pos, k, src); }
  int32_t Append(int32_t k, const TaggedChainPoint* src) { return TArrayAppend(*this, k, src); }
  int32_t Add(const TaggedChainPoint& p) { return TArrayAppend(*this, 1, &p); }
  void Free() { TArrayResize(*this, 0, true); }
};

// A point of a band pass: the side and step it belongs to.
#pragma pack(push, 1)
struct BandStepPoint {
  int32_t side = 0;
  int32_t step = 0;
  double x = 0, y = 0, z = 0;
};
#pragma pack(pop)
static_assert(sizeof(BandStepPoint) == 32);
struct StepPointList : TArray<BandStepPoint> {
  bool InsertAt(int32_t pos, int32_t k, const BandStepPoint* src) { return TArrayInsert(*this, pos, k, src); }
  int32_t Append(int32_t k, const BandStepPoint* src) { return TArrayAppend(*this, k, src); }
  int32_t Add(const BandStepPoint& p) { return TArrayAppend(*this, 1, &p); }
  void Free() { TArrayResize(*this, 0, true); }
};

// Untyped pointers (tessellation entries, cut pieces).
using PointerList = TArray<void*>;

// A box list of one box (its Z extent made 0, as every merged box).
BoxList BoxListOf(const CBox3d& box);
