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
  bool inA = false, inB = false;
  size_t i = 0, j = 0;
  // Subtraction and intersection end with a's last boundary; a union takes b's rest too.
  while (i < a.size() || (op == kIntervalUnion && j < b.size())) {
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
  if (s < 0) std::reverse(list.begin(), list.end());
}

void TruncateAtGap(std::vector<double>& list, double g) {
  const size_t n = list.size();
  if (n <= 2) return;
  for (size_t k = 2; k < n; k += 2) {
    if (list[k] - list[k - 1] >= g) {
      list.resize(k);
      return;
    }
  }
}

void CSKey::fill(int16_t n) {
  cs = n;
  by_matrix = IsTempMachineCS(n) ? 1 : 0;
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
  const int32_t end = n > c - i ? c : i + n;
  boxes.erase(boxes.begin() + i, boxes.begin() + end);
}
