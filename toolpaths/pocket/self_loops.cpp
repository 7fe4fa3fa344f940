/*
 * Reads the whole path into a list, then walks its motion elements from front to back. Each
 * element is tested against the later ones; at its earliest crossing the walk keeps the part
 * before it, jumps to the crossed element and carries on with what remains of that one. Other
 * elements are copied through in their place unless they lie inside a skipped loop. Crossings and
 * end points are compared in plan, z being ignored.
 */
#include "toolpaths/pocket/self_loops.h"

#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/store/stored_path.h"
#include "platform/util.h"

namespace {

constexpr double kParamEps = 1e-9;

// Cheap rejection before the exact intersection; the tolerance lets boxes that merely touch still
// count as meeting.
bool BoxesMeet(const CBox3d& a, const CBox3d& b, double tol) {
  return a.max.x + tol >= b.min.x && b.max.x + tol >= a.min.x && a.max.y + tol >= b.min.y &&
         b.max.y + tol >= a.min.y;
}

CBox3d PlanBox(const CFeature& f) {
  CBox3d box;
  f.bbox(box);
  return box;
}

bool Near(const TPt3d& a, const TPt3d& b, double tol) {
  return std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol;
}

}  // namespace

void RemovePathSelfLoops(CPath& path, CPath& out) {
  std::vector<CFeature> elems;
  const int32_t n = path.count();
  elems.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    CFeature f;
    if (path.get(i, f)) elems.push_back(f);
  }
  std::vector<int32_t> motion;
  for (int32_t i = 0; i < int32_t(elems.size()); ++i)
    if (HasGeomKind(elems[size_t(i)].type)) motion.push_back(i);
  std::vector<CBox3d> boxes(elems.size());
  for (int32_t i : motion) boxes[size_t(i)] = PlanBox(elems[size_t(i)]);
  const double tol = xAccuracy;
  // The first and last motion elements meet at the loop's seam: they are neighbours too.
  const bool closed = motion.size() > 2 && Near(elems[size_t(motion.back())].end(),
                                                elems[size_t(motion.front())].start(), tol);

  CPath result;
  result.open(2, -1);
  size_t m = 0;  // position in motion
  // Index in elems of the first element not yet passed over, so that a non-move is either copied
  // once or dropped with its loop.
  int32_t next_plain = 0;
  CFeature current;
  bool have_current = false;
  std::vector<FeatHit> hits;
  while (m < motion.size()) {
    const int32_t i = motion[m];
    // Elements that are not moves go through as they come.
    for (; next_plain < i; ++next_plain)
      if (!HasGeomKind(elems[size_t(next_plain)].type)) result.append(elems[size_t(next_plain)]);
    next_plain = i + 1;
    if (!have_current) current = elems[size_t(i)];
    have_current = false;
    // Taken afresh because after a cut current is only the tail of its element, while the cached
    // boxes of the later elements still fit them whole.
    const CBox3d box = PlanBox(current);
    // The first crossing along the element with a later element that is not its neighbour.
    double best_t = 2;
    double best_u = 0;
    size_t best_m = 0;
    TPt3d best_p;
    // Starting two positions on leaves out the next element, which normally shares an end point
    // with this one.
    for (size_t k = m + 2; k < motion.size(); ++k) {
      if (closed && m == 0 && k == motion.size() - 1) continue;
      const CFeature& g = elems[size_t(motion[k])];
      if (!BoxesMeet(box, boxes[size_t(motion[k])], tol)) continue;
      if (!current.intersections(g, tol, hits)) continue;
      for (const FeatHit& h : hits) {
        // A crossing at the start of current or at the end of g does not count; one at the end of
        // current or at the start of g does.
        if (h.t1 <= kParamEps || h.t1 > 1 + kParamEps || h.t2 < -kParamEps || h.t2 >= 1 - kParamEps) continue;
        if (Near(h.pt, current.start(), tol) || Near(h.pt, g.end(), tol)) continue;
        // On equal parameters the hit found first stays, so the element nearer in path order wins.
        if (h.t1 < best_t) {
          best_t = h.t1;
          best_u = h.t2;
          best_m = k;
          best_p = h.pt;
        }
      }
    }
    if (best_t > 1 + kParamEps) {
      result.append(current);
      ++m;
      continue;
    }
    // If motion element 1 is crossed at 0.4 by element 4 at its 0.7, element 1 is written up to
    // 0.4, elements 2 and 3 are skipped, and the walk goes on with element 4 from 0.7, tested next
    // against element 6 onward.
    CFeature head = current, tail;
    if (head.split_at(std::min(best_t, 1.0), &best_p, tail)) result.append(head);
    CFeature later = elems[size_t(motion[best_m])], rest;
    if (later.split_at(std::max(best_u, 0.0), &best_p, rest)) {
      current = rest;
    } else {
      current = later;
      if (IsStraightKind(current)) current.set_start(best_p);
    }
    have_current = true;
    // Non-moves inside the cut-out loop go with it.
    next_plain = motion[best_m] + 1;
    m = best_m;
  }
  for (; next_plain < int32_t(elems.size()); ++next_plain)
    if (!HasGeomKind(elems[size_t(next_plain)].type)) result.append(elems[size_t(next_plain)]);

  if (result.has_no_moves(false)) {
    path.swap(out);
  } else {
    result.copy_to(out);
  }
  result.close();
}
