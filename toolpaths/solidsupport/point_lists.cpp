/*
 * Fills and orders the growable lists that passes and scan lines are kept in. Points are appended
 * with a tag and an optional test against the last point, while values are sorted, reversed and
 * bisected in place. The searches need an array already in the matching order, which the sorts or
 * AssignOrdered can provide. LevelCrossings::Init prepares empty per-line tables before crossings
 * are recorded.
 */
#include "toolpaths/solidsupport/point_lists.h"

#include <algorithm>
#include <cmath>
#include <functional>

void PassChainList::AddRung(const TPt3d& left, const TPt3d& right) {
  const int32_t at = AppendOne();
  if (at < 0) return;
  TaggedPointList& rung = data[at];
  // The repeat test is off, so a rung of zero width still has two points.
  rung.AddPoint(left, 1, false);
  rung.AddPoint(right, -1, false);
}

bool TaggedPointList::AddPoint(const TPt3d& p, int32_t tag, bool skipRepeat) {
  if (skipRepeat && count > 0) {
    const ChainPoint& l = last();
    if (std::fabs(l.x - p.x) <= 1e-10 && std::fabs(l.y - p.y) <= 1e-10) return false;
  }
  const ChainPoint c{p.x, p.y, p.z, tag};
  return TArrayAppend(*this, 1, &c) >= 0;
}

void ValueArray::Reverse() {
  if (count > 1) std::reverse(data, data + count);
}

void ValueArray::SortAscending() {
  if (count < 2) return;
  std::make_heap(data, data + count);
  std::sort_heap(data, data + count);
}

void ValueArray::SortDescending() {
  if (count < 2) return;
  // With greater the heap keeps its smallest value at the front, and sort_heap moves that to the
  // back, which leaves descending order.
  std::make_heap(data, data + count, std::greater<double>());
  std::sort_heap(data, data + count, std::greater<double>());
}

// Equality is exact, and among duplicates the index is whichever one the bisection hits first.
// Looking for 4 in {1, 3, 5} probes 3, then 5, and ends with index 2 and false.
bool ValueArray::FindAscending(double v, int32_t* index) const {
  int32_t lo = 0, hi = count;  // the answer lies in [lo, hi]
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (data[mid] == v) {
      *index = mid;
      return true;
    }
    if (data[mid] < v) lo = mid + 1;
    else hi = mid;
  }
  *index = lo;
  return false;
}

bool ValueArray::FindDescending(double v, int32_t* index) const {
  int32_t lo = 0, hi = count;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (data[mid] == v) {
      *index = mid;
      return true;
    }
    if (data[mid] > v) lo = mid + 1;
    else hi = mid;
  }
  *index = lo;
  return false;
}

bool ValueArray::IsNonIncreasing() const { return std::is_sorted(data, data + count, std::greater<double>()); }

bool ValueArray::IsNonDecreasing() const { return std::is_sorted(data, data + count); }

void ValueArray::AssignOrdered(const ValueArray& other, bool falling) {
  // The cast selects the base array's assignment, which copies the values before they are ordered.
  static_cast<TArray<double>&>(*this) = other;
  if (falling) {
    if (!std::is_sorted(data, data + count, std::greater<double>())) {
      SortAscending();
      Reverse();
    }
  } else if (!std::is_sorted(data, data + count)) {
    SortDescending();
    Reverse();
  }
}

void LevelCrossings::Init(int32_t u, int32_t v) {
  for (TArray<int32_t>* a : {&start1, &count1}) TArrayResize(*a, u, true);
  for (TArray<int32_t>* a : {&start2, &count2}) TArrayResize(*a, v, true);
  // Resizing leaves new slots unset, so the zeros have to be written here.
  for (TArray<int32_t>* a : {&start1, &count1, &start2, &count2})
    for (int32_t i = 0; i < a->count; ++i) a->data[i] = 0;
  TArrayResize(crossings, 0, false);
  // 10 and 20 lines reserve 4 * 30 + 100 = 220 crossings.
  TArrayReserve(crossings, 4 * (u + v) + 100);
}

BoxList BoxListOf(const CBox3d& box) {
  BoxList l;
  l.MergeBox(box);
  return l;
}
