#pragma once
// The growable lists the solid-based routines keep their points and values in: instances of the
// one array template (geometry/plane_geom.h, operations in geometry/tarray.h) with the point and
// sort operations of their own.
#include <cstdint>

#include "geometry/plane_geom.h"
#include "geometry/tarray.h"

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
};

// Chains of points (one list per chain) and untyped pointers (tessellation entries, cut pieces).
using PassChainList = TArray<TaggedPointList>;
using PointerList = TArray<void*>;
