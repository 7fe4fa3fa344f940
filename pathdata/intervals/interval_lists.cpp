/*
 * Works on sorted boundary lists, on keys that compare coordinate systems, and on lists of boxes.
 * The interval functions rely on boundaries that rise and come in pairs. A box list can be built
 * by merging, which keeps its boxes apart in XY, or by appending and inserting, which do not check
 * for contact; these routes share one doubling reserve.
 */
#include "pathdata/intervals/interval_lists.h"

#include <algorithm>
#include <cmath>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"

bool SubtractIntervals(std::vector<double>& a, const std::vector<double>& b, int32_t op) {
  if (op != kIntervalUnion && op != kIntervalSubtract && op != kIntervalIntersect) return false;
  auto member = [op](bool inA, bool inB) {
    switch (op) {
      case kIntervalUnion: return inA || inB;
      case kIntervalIntersect: return inA && inB;
      default: return inA && !inB;
    }
  };
  if (b.empty()) {
    if (op == kIntervalIntersect) a.clear();
    return true;
  }
  if (a.empty()) {
    if (op == kIntervalUnion) a = b;
    return true;
  }
  std::vector<double> out;
  out.reserve(a.size() + b.size());
  // For [0, 10] minus [3, 5], 0 switches the result on, 3 off, 5 on and 10 off, giving [0, 3] and
  // [5, 10].
  bool inA = false, inB = false;
  size_t i = 0, j = 0;
  // Subtraction and intersection end with a's last boundary; a union takes b's rest too.
  while (i < a.size() || (op == kIntervalUnion && j < b.size())) {
    // Taking b first at a tie makes the union of [0, 2] and [2, 3] the single interval [0, 3]: b
    // is already entered when a ends.
    const bool takeB = j < b.size() && (i >= a.size() || b[j] <= a[i]);
    const bool before = member(inA, inB);
    double v;
    if (takeB) {
      v = b[j++];
      inB = !inB;
    } else {
      v = a[i++];
      inA = !inA;
    }
    if (member(inA, inB) != before) out.push_back(v);
  }
  a = std::move(out);
  return true;
}

void MapIntervalsX(std::vector<double>& list, const trMatrix& m) {
  const double s = m.m[0][0];
  const double d = m.m[0][3];
  if (!(s < 0) && !(std::fabs(d) >= UnitTolerance())) return;
  for (double& x : list) x = (s < 0 ? -x : x) + d;
  // [1, 3] with s = -1 and d = 10 becomes 9, 7 and is turned round to [7, 9].
  if (s < 0) std::reverse(list.begin(), list.end());
}

void TruncateAtGap(std::vector<double>& list, double g) {
  const size_t n = list.size();
  if (n <= 2) return;
  for (size_t k = 2; k < n; k += 2) {
    // list[k - 1] ends one interval and list[k] starts the next. For [0, 2], [3, 4], [9, 10] and g
    // = 4, the gap of 5 at k = 4 leaves the first two.
    if (list[k] - list[k - 1] >= g) {
      list.resize(k);
      return;
    }
  }
}

void CSKey::fill(int16_t n) {
  cs = n;
  by_matrix = IsTempMachineCS(n) ? 1 : 0;
  // For an ordinary CS the work piece and matrix keep whatever they held; equals ignores them
  // then.
  if (by_matrix) {
    workpiece = GetCSWorkpiece(n);
    matrix = *GetCSMatrix(n);
  }
}

bool CSKey::equals(const CSKey& other) const {
  if (by_matrix != other.by_matrix) return false;
  if (!by_matrix) return cs == other.cs;
  return workpiece == other.workpiece && EqualMatrix(matrix, other.matrix);
}

void BoxList::erase(int32_t i, int32_t n) {
  const int32_t c = count();
  if (i < 0 || i >= c || n <= 0) return;
  // Compared this way round because i + n could overflow for a huge n.
  const int32_t end = n > c - i ? c : i + n;
  boxes.erase(boxes.begin() + i, boxes.begin() + end);
}

bool BoxesTouchXY(const CBox3d& a, const CBox3d& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

namespace {
void SpanXY(CBox3d& c, const CBox3d& b) {
  c.min.x = std::min(c.min.x, b.min.x);
  c.min.y = std::min(c.min.y, b.min.y);
  c.max.x = std::max(c.max.x, b.max.x);
  c.max.y = std::max(c.max.y, b.max.y);
}
}  // namespace

void BoxList::reserveFor(size_t needed) {
  if (needed <= boxes.capacity()) return;
  // A growth of 3 with 10 needed gives 3, 6, 12. A growth below 1 counts as 1, since doubling 0
  // would never end.
  size_t cap = size_t(std::max(growth, int32_t(1)));
  while (cap < needed) cap *= 2;
  boxes.reserve(cap);
}

void BoxList::MergeBox(const CBox3d& b) {
  size_t c = 0;
  while (c < boxes.size() && !BoxesTouchXY(boxes[c], b)) ++c;
  if (c == boxes.size()) {
    reserveFor(boxes.size() + 1);
    boxes.push_back(b);
    boxes.back().max.z = boxes.back().min.z = 0;
    return;
  }
  SpanXY(boxes[c], b);
  for (;;) {
    // The scan starts again from the first box after an absorption, because the larger box may now
    // touch one already passed.
    size_t o = 0;
    while (o < boxes.size() && (o == c || !BoxesTouchXY(boxes[o], boxes[c]))) ++o;
    if (o == boxes.size()) return;
    SpanXY(boxes[c], boxes[o]);
    boxes.erase(boxes.begin() + std::ptrdiff_t(o));
    // Erasing an earlier box shifts the grown one down by one place.
    if (o < c) --c;
  }
}

void BoxList::MergeList(const BoxList& other) {
  // Merging a list into itself would change the vector being walked.
  if (&other == this) return;
  for (const CBox3d& b : other.boxes) MergeBox(b);
}

int32_t BoxList::AppendBox(const CBox3d& b) { return AppendBoxes(1, &b); }

int32_t BoxList::AppendBoxes(int32_t n, const CBox3d* b) {
  const int32_t old = count();
  if (n > 0 && b) {
    // The storage may move here, so b must not point into this list.
    reserveFor(boxes.size() + size_t(n));
    boxes.insert(boxes.end(), b, b + n);
  }
  return old;
}

void BoxList::InsertBoxes(int32_t i, int32_t n, const CBox3d* b) {
  if (n <= 0) return;
  i = std::clamp(i, int32_t(0), count());
  reserveFor(boxes.size() + size_t(n));
  if (b) boxes.insert(boxes.begin() + i, b, b + n);
  else boxes.insert(boxes.begin() + i, size_t(n), CBox3d{});
}

bool BoxList::GetBounds(CBox3d& out) const {
  if (boxes.empty()) return false;
  out = boxes[0];
  for (const CBox3d& b : boxes) {
    out.min.x = std::min(out.min.x, b.min.x), out.min.y = std::min(out.min.y, b.min.y);
    out.min.z = std::min(out.min.z, b.min.z), out.max.x = std::max(out.max.x, b.max.x);
    out.max.y = std::max(out.max.y, b.max.y), out.max.z = std::max(out.max.z, b.max.z);
  }
  return true;
}

bool BoxList::ContainsPointXY(double x, double y) const {
  for (const CBox3d& b : boxes)
    if (x >= b.min.x && x <= b.max.x && y >= b.min.y && y <= b.max.y) return true;
  return false;
}

bool BoxList::BoxInsideXY(const CBox3d& in) const {
  for (const CBox3d& b : boxes) {
    if (in.min.x >= b.min.x && in.max.x <= b.max.x && in.min.y >= b.min.y && in.max.y <= b.max.y) return true;
    // Order decides: a box that merely touches, met first, gives false even if a later one would
    // hold the whole of in.
    if (BoxesTouchXY(b, in)) return false;
  }
  return false;
}

bool BoxList::TouchesBoxXY(const CBox3d& in) const {
  for (const CBox3d& b : boxes)
    if (BoxesTouchXY(b, in)) return true;
  return false;
}

bool BoxList::TouchesListXY(const BoxList& other) const {
  if (&other == this) return !boxes.empty();
  for (const CBox3d& b : other.boxes)
    if (TouchesBoxXY(b)) return true;
  return false;
}

void BoxList::InflateXY(double d) {
  // The boxes are not merged again, so ones that MergeBox kept apart may touch afterwards.
  for (CBox3d& b : boxes) {
    b.max.x += d, b.max.y += d;
    b.min.x -= d, b.min.y -= d;
  }
}
