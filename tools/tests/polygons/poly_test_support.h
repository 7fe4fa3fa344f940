#pragma once
// Building and reading polygon sets in the polygon library's tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tools/polygons/poly_set.h"

namespace polytest {

using Ring = std::vector<std::pair<int, int>>;

inline PolyContour* MakeContour(const Ring& pts) {
  PolyContour* c = nullptr;
  for (auto [x, y] : pts) AppendVertex(&c, PolyGridPoint{x, y});
  return c;
}

inline Ring RingOf(const PolyContour* c) {
  Ring out;
  const PolyVertex* v = c->head;
  do {
    out.emplace_back(v->point.g.x, v->point.g.y);
    v = v->next;
  } while (v != c->head);
  return out;
}

// The ring turned to start at its smallest point (by x, then y): the same ring whatever its head.
inline Ring Canonical(Ring r) {
  std::rotate(r.begin(), std::min_element(r.begin(), r.end()), r.end());
  return r;
}

// A set of areas, each an outer ring (any orientation) and its holes; rings are prepared and
// turned to their role.
inline PolySet MakeSet(const std::vector<std::vector<Ring>>& areas) {
  PolySet set = nullptr;
  for (const auto& area : areas) {
    for (size_t k = 0; k < area.size(); ++k) {
      PolyContour* c = MakeContour(area[k]);
      EXPECT_TRUE(PrepareContour(c));
      if (IsOuterContour(c) != (k == 0)) ReverseContour(c);
      AddContour(&set, c);
    }
  }
  return set;
}

inline std::vector<PolyArea*> AreasOf(PolySet set) {
  std::vector<PolyArea*> out;
  if (!set) return out;
  PolyArea* a = set;
  do {
    out.push_back(a);
    a = a->next;
  } while (a != set);
  return out;
}

// Twice the signed area of a ring (positive counter-clockwise).
inline long long TwiceArea(const PolyContour* c) {
  long long s = 0;
  const PolyVertex* v = c->head;
  do {
    const PolyGridPoint a = v->point.g, b = v->next->point.g;
    s += (long long)a.x * b.y - (long long)b.x * a.y;
    v = v->next;
  } while (v != c->head);
  return s;
}

// Twice the area of a set: outer rings count positive, holes negative.
inline long long TwiceArea(PolySet set) {
  long long s = 0;
  for (PolyArea* a : AreasOf(set))
    for (PolyContour* c = a->contours; c; c = c->next) s += TwiceArea(c);
  return s;
}

// The invariants of a prepared set: every contour prepared (at least 3 vertices, no repeated or
// collinear neighbours, count and box exact, bit 8 matching the orientation), the first contour
// of every area outer and the others holes inside it.
inline void ExpectPreparedSet(PolySet set) {
  for (PolyArea* a : AreasOf(set)) {
    ASSERT_NE(a->contours, nullptr);
    EXPECT_TRUE(IsOuterContour(a->contours));
    for (PolyContour* c = a->contours; c; c = c->next) {
      const Ring r = RingOf(c);
      ASSERT_GE(r.size(), 3u);
      EXPECT_EQ(c->count, r.size());
      PolyGridPoint lo{r[0].first, r[0].second}, hi = lo;
      for (size_t i = 0; i < r.size(); ++i) {
        const auto& p = r[(i + r.size() - 1) % r.size()];
        const auto& q = r[i];
        const auto& n = r[(i + 1) % r.size()];
        EXPECT_NE(p, q);
        EXPECT_FALSE(PolyPointsCollinear({p.first, p.second}, {q.first, q.second}, {n.first, n.second}))
            << q.first << "," << q.second;
        WidenPolyBox(&lo, &hi, {q.first, q.second});
      }
      EXPECT_TRUE(PolyPointsEqual(lo, c->boxMin.g) && PolyPointsEqual(hi, c->boxMax.g));
      EXPECT_EQ(TwiceArea(c) > 0, IsOuterContour(c));
      if (c != a->contours) {
        EXPECT_FALSE(IsOuterContour(c));
        EXPECT_TRUE(PolyBoxInBox(c, a->contours));
      }
    }
  }
}

}  // namespace polytest
