/*
 * Marks stretches of a pocket ring as lead features, and lengthens the ends of runs with straight
 * lines. For the marks, a shape is walked as a closed loop over its index range first..last;
 * points met on the way, plus corners projected from the stock edge, are tried in walk order until
 * one fits both loops, and the features up to it are changed in the set's own path. For the
 * extensions, a ray beside the end of a run is cut at its first crossing and moved back onto the
 * run. Starts of runs go through the same code on reversed copies, with the side swapped.
 */
#include "toolpaths/pocket/stock_runs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/readers/reader_positions.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/region_copies.h"
#include "toolpaths/pocket/stock_edges.h"

namespace {

// Marks feature i in place (nibble 1 = 1, the other fields kept).
void MarkLead(CPath& path, int32_t i) {
  CFeature f;
  if (!path.get(i, f)) return;
  f.set_nibble(1, 1, true);
  path.put(i, f);
}

// Length of the part of feature a between parameters t0 and t1.
double PartLength(const CFeature& f, double t0, double t1) { return f.length() * std::fabs(t1 - t0); }

// Both walk directions share this body. Shape must be a valid index and s and a must both lie in
// its range, otherwise nothing is marked. Parameter t is always the feature's own, 0 at its start
// and 1 at its end, whichever way the walk goes.
void MarkRun(trPockShapes& set, int32_t shape, int32_t s, int32_t a, double t, bool first_only, bool forward) {
  if (!set.valid_shape(shape)) return;
  const trShape& r = set.shape(shape);
  if (!RegionContainsFeature(s, r) || !RegionContainsFeature(a, r)) return;
  const double tol = xAccuracy;
  const double full = forward ? 1.0 : 0.0;
  // Here the run has no length. Without this return the walk would leave a at once and mark the
  // whole ring before meeting it again, which is what happens when s is a and t lies elsewhere.
  if (s == a && std::fabs(t - full) <= 1e-5 * tol) return;
  auto step = [&](int32_t i) {
    if (forward) return i >= r.last ? r.first : i + 1;
    return i <= r.first ? r.last : i - 1;
  };
  const int32_t n = r.last - r.first + 1;
  int32_t i = s;
  for (int32_t k = 0; k < n; ++k) {
    MarkLead(set.path, i);
    if (first_only) return;
    const int32_t next = step(i);
    if (next == a) {
      CFeature f;
      // The part is measured from the end where the walk enters a. On a feature 10 long with t =
      // 0.25 that is 2.5 going forwards and 7.5 going backwards.
      if (set.path.get(a, f) && PartLength(f, forward ? 0.0 : 1.0, t) >= tol) MarkLead(set.path, a);
      return;
    }
    i = next;
  }
}

// A point of the ring where the run may end. Parameter is the feature's own, already converted for
// the walk direction; order is the walk step at which the feature was reached (1 for the starting
// one) and decides which point is tried first.
struct Candidate {
  int32_t feature;
  double parameter;
  int32_t order;
};

// Works in three steps: collect points from a up to the first feature with a stock hit, add the
// stock corners between b and the stock feature of that hit, then mark up to the first point that
// NearBothWays accepts. When no point is accepted, nothing is marked.
void MarkStockRun(trPockShapes& set, int32_t shape, int32_t a, int32_t b, StockTrimSet& stock, StockTrimSet& second,
                  bool forward) {
  if (stock.shapes.levels.size() < 2 || second.shapes.levels.size() < 2) return;
  if (!set.valid_shape(shape)) return;
  trShape& r = set.shape(shape);
  if (!RegionContainsFeature(a, r)) return;
  auto step = [&](int32_t i) {
    if (forward) return i >= r.last ? r.first : i + 1;
    return i <= r.first ? r.last : i - 1;
  };
  std::vector<Candidate> candidates;
  const trHitInfo* hit = nullptr;
  const int32_t n = r.last - r.first + 1;
  CFeature f;
  int32_t i = a;
  // At most one turn is made, and a itself is searched for a hit first. A feature that cannot be
  // read ends the whole call with nothing marked.
  for (int32_t c = 1; c <= n; ++c, i = step(i)) {
    if (!set.path.get(i, f)) return;
    // Parameters run along the walk: backwards they are measured from the feature's end.
    auto at = [&](double p) { return forward ? p : 1.0 - p; };
    if (c == 1 && f.type == kFeatLine) {
      // A line at the start is sampled finely, because the ring may rejoin the edge on the very
      // feature it left: 45 points from 0.10 to 0.98 along the walk, which backwards are the
      // parameters 0.90 down to 0.02.
      for (int k = 0; k < 45; ++k) candidates.push_back({i, at(0.10 + 0.02 * k), c});
    } else if (c > 1) {
      candidates.push_back({i, at(0.01), c});
    }
    candidates.push_back({i, at(1.0), c});
    const auto it = r.stock_hits.find(i);
    if (it != r.stock_hits.end()) {
      hit = &it->second;
      break;
    }
  }
  // The hit names a shape (a) and a feature (b) of the stock set, not of the ring, so both index
  // stock.shapes from here on.
  if (!hit || !stock.shapes.valid_shape(hit->a)) return;
  trShape& stock_shape = stock.shapes.shape(hit->a);
  CPockShapeReader walked(set, shape);
  CPockShapeReader edge(stock_shape, stock.shapes.path);
  const int32_t d = hit->b;
  // The stock loop is followed from b down to d by falling index, in both walk directions, and the
  // end of each feature is projected onto the ring. When b is d there is no corner between them to
  // add.
  if (b != d && RegionContainsFeature(b, stock_shape) && RegionContainsFeature(d, stock_shape)) {
    const int32_t m = stock_shape.last - stock_shape.first + 1;
    int32_t j = b;
    for (int32_t k = 0; k < m; ++k) {
      CFeature g;
      if (!stock.shapes.path.get(j, g)) break;
      int32_t index = 0;
      double parameter = 0;
      if (NearestReaderPos(walked, g.end(), index, parameter)) {
        // A ring feature already in the list passes its order on, so the corner is tried along
        // with that feature's points. Otherwise it goes last: each walk step added at least one
        // candidate, so size + 1 is above every order so far. With 48 candidates it becomes 49.
        int32_t order = int32_t(candidates.size()) + 1;
        for (const Candidate& c : candidates)
          if (c.feature == index) {
            order = c.order;
            break;
          }
        candidates.push_back({index, parameter, order});
      }
      if (j == d) break;
      j = j <= stock_shape.first ? stock_shape.last : j - 1;
    }
  }
  // The sort must be stable: within one feature the points sampled on the walk stay ahead of the
  // projected corners.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& x, const Candidate& y) { return x.order < y.order; });
  // Marking begins one feature behind a, so that feature is marked too. On a ring 10..14, a = 10
  // gives 14 forwards, and a = 14 gives 10 backwards.
  const int32_t before = forward ? (a <= r.first ? r.last : a - 1) : (a >= r.last ? r.first : a + 1);
  for (const Candidate& c : candidates) {
    if (!set.path.get(c.feature, f)) continue;
    const TPt3d p = f.point_at(c.parameter);
    int32_t index = 0;
    double parameter = 0;
    if (!NearBothWays(walked, edge, p, index, parameter)) continue;
    // The first accepted point ends the search even if its feature already carries the mark; later
    // candidates are then not tried.
    if (f.nibble(1) != 1) {
      if (forward) MarkRunForward(set, shape, before, c.feature, c.parameter, false);
      else MarkRunBackward(set, shape, before, c.feature, c.parameter, false);
    }
    return;
  }
}

}  // namespace

void MarkRunForward(trPockShapes& set, int32_t shape, int32_t s, int32_t a, double t, bool first_only) {
  MarkRun(set, shape, s, a, t, first_only, true);
}

void MarkRunBackward(trPockShapes& set, int32_t shape, int32_t s, int32_t a, double t, bool first_only) {
  MarkRun(set, shape, s, a, t, first_only, false);
}

// The gap between the loops is not tested, only the way back. For (5, 0) on a ring edge along y =
// 0 and a stock edge along y = 3, P is (5, 3) and leads back to (5, 0), so the point passes. Both
// readers are left standing on the features found, and the outputs refer to other, not self.
bool NearBothWays(CRandomReader& self, CRandomReader& other, const TPt3d& point, int32_t& feature,
                  double& parameter) {
  if (!NearestReaderPos(other, point, feature, parameter)) return false;
  CFeature f;
  other.seek(feature);
  other.current(f);
  const TPt3d p = f.point_at(parameter);
  int32_t index = 0;
  double t = 0;
  if (!NearestReaderPos(self, p, index, t)) return false;
  self.seek(index);
  self.current(f);
  const TPt3d q = f.point_at(t);
  const double tol = 10 * xAccuracy;
  return std::fabs(q.x - point.x) <= tol && std::fabs(q.y - point.y) <= tol;
}

void MarkStockRunForward(trPockShapes& set, int32_t shape, int32_t a, int32_t b, StockTrimSet& stock,
                         StockTrimSet& second) {
  MarkStockRun(set, shape, a, b, stock, second, true);
}

void MarkStockRunBackward(trPockShapes& set, int32_t shape, int32_t a, int32_t b, StockTrimSet& stock,
                          StockTrimSet& second) {
  MarkStockRun(set, shape, a, b, stock, second, false);
}

namespace {

constexpr double kExtensionReach = 100000;
constexpr double kShortestExtension = 0.005;
// The angle tolerance of 2.6e-7 radians in degrees, about 1.5e-5.
constexpr double kEpsDeg = 2.6e-7 * 57.29577951308232;

bool LastMotion(CPath& p, CFeature& f) {
  TPt3d q;
  int32_t i = 0;
  return p.last_point(&q, &i) && p.get(i, f);
}

bool FirstMotion(CPath& p, CFeature& f) {
  TPt3d q;
  int32_t i = 0;
  return p.first_point(&q, &i) && p.get(i, f);
}

// Drops Z before scaling. A vector without length in X and Y comes back as zero instead of
// dividing by zero.
TPt3d Unit(TPt3d v) {
  const double l = std::hypot(v.x, v.y);
  return l > 0 ? TPt3d{v.x / l, v.y / l, 0} : TPt3d{0, 0, 0};
}

// The first crossing of the line with path, nearest its start; false when there is none.
bool FirstCrossing(const TPt3d& from, const TPt3d& to, CPath& path, TPt3d& hit) {
  CPathReader reader(&path);
  FeaturePair pair;
  pair.set_line_probe(from, to);
  pair.callback_flag = 0;
  reader.collect_intersections(pair);
  bool found = false;
  double best = 0;
  for (const LoopHit& h : pair.hits) {
    // The line may start on the path itself; a hit within the tolerance of the start is not a
    // crossing ahead.
    if (h.distance <= xAccuracy) continue;
    if (!found || h.distance < best) {
      best = h.distance;
      hit = h.pt();
      found = true;
    }
  }
  return found;
}

void MoveToStart(CFeature& f, const TPt3d& p) {
  // The shift is taken before set_start changes the start it is measured from. Only the two end
  // points move, which is enough for the lines passed here.
  const TPt3d d{p.x - f.start().x, p.y - f.start().y, p.z - f.start().z};
  f.set_start(p);
  f.set_end({f.end().x + d.x, f.end().y + d.y, f.end().z + d.z});
}

}  // namespace

CFeature RunEndExtension(CPath& a, CPath& b, CPathRgn& region, CPath& path, double radius, int32_t side,
                         bool second_try) {
  CFeature none;
  none.clear();
  CPath run;
  if (!run.open(2, -1)) return none;
  a.copy_to(run);
  CFeature f;
  if (region.shape_count() > 0 && LastMotion(a, f)) {
    // The source index stored in a's last motion is used as a feature index of region. The run
    // found there replaces the working copy only if it has moves, and is put at the Z where a
    // ends; a itself is not changed.
    const int32_t source = f.u.std_feat.ref.slot;
    CPath unmarked;
    if (source >= 0 && unmarked.open(2, -1)) {
      CopyUnmarkedRun(source, region, unmarked);
      if (!unmarked.has_no_moves(false)) {
        unmarked.set_coord(2, f.end().z);
        run.clear();
        unmarked.copy_to(run);
      }
      unmarked.close();
    }
  }
  CFeature a_last, b_first;
  const bool ok = LastMotion(run, a_last) && FirstMotion(b, b_first);
  run.close();
  if (!ok) return none;
  TPt3d t1{0, 0, 0}, t0{0, 0, 0};
  a_last.tangent_at(1.0, t1);
  b_first.tangent_at(0.0, t0);
  t1 = Unit(t1);
  t0 = Unit(t0);
  TPt3d u = t1, v = t0;
  const double e = VecAngleBetweenDeg(u, v);
  // Sideways from a's end: left of travel without side, right with it.
  const TPt3d normal = side != 0 ? TPt3d{t1.y, -t1.x, 0} : TPt3d{-t1.y, t1.x, 0};
  const TPt3d end = a_last.end();
  const TPt3d start{end.x + radius * normal.x, end.y + radius * normal.y, end.z};
  TPt3d direction;
  // A circle leaving in line with a's end, or straight back, has an angle whose sign says nothing,
  // so it skips the sign test and takes a's direction on both tries.
  const bool tangent = std::fabs(e) <= kEpsDeg || std::fabs(std::fabs(e) - 180) <= kEpsDeg;
  if (b_first.type == kFeatCircle && tangent) {
    direction = t1;
  } else if ((side != 0 && e < 0) || (side == 0 && e > 0)) {
    direction = second_try ? (side != 0 ? TPt3d{t0.y, -t0.x, 0} : TPt3d{-t0.y, t0.x, 0}) : t1;
  } else {
    return none;
  }
  const TPt3d far{start.x + kExtensionReach * direction.x, start.y + kExtensionReach * direction.y, start.z};
  TPt3d hit;
  if (!FirstCrossing(start, far, path, hit)) return none;
  if (std::hypot(hit.x - start.x, hit.y - start.y) <= kShortestExtension) return none;
  CFeature line;
  line.set_type(kFeatLine);
  line.init_attributes();
  line.set_start(start);
  line.set_end(hit);
  line.set_nibble(1, 4, true);
  return line;
}

void ExtendRunEnds(CPath& a, CPath& b, CPath& c, CPathRgn& region, CPath& path, double radius, int32_t side) {
  CPath rb, rc;
  if (!rb.open(2, -1) || !rc.open(2, -1)) return;
  b.copy_reversed_to(rb);
  c.copy_reversed_to(rc);
  // Reversing turns the start of c into the end of a run, so RunEndExtension serves both. Left and
  // right change places with the travel, hence the other side.
  CPathRgn reversed = region.reversed_copy(false);
  const int32_t other = side != 0 ? 0 : 1;
  CFeature e1 = RunEndExtension(a, b, region, path, radius, side, false);
  CFeature e2 = RunEndExtension(rc, rb, reversed, path, radius, other, false);
  if (e1.type != kFeatNothing && e2.type != kFeatNothing) {
    TPt3d d1 = Unit({e1.end().x - e1.start().x, e1.end().y - e1.start().y, 0});
    TPt3d d2 = Unit({e2.end().x - e2.start().x, e2.end().y - e2.start().y, 0});
    // Two extensions that run the same way, cross on either line or end at nearly the same point
    // would get in each other's way, so both are built again with the second try. Either may then
    // come back as NOTHING, and that end stays as it was.
    bool again = std::fabs(VecAngleBetweenDeg(d1, d2)) < 1e-5;
    TPt3d x;
    const trLineGeo l1{e1.start(), e1.end()}, l2{e2.start(), e2.end()};
    if (!again && LineLineIntersectPt(l1, l2, xAccuracy, x)) {
      const bool on1 = LocateOnSegment(l1, x) != kLocOutside, on2 = LocateOnSegment(l2, x) != kLocOutside;
      const double dx = e1.end().x - e2.end().x, dy = e1.end().y - e2.end().y;
      again = on1 || on2 || dx * dx + dy * dy < xAccuracy;
    }
    if (again) {
      e1 = RunEndExtension(a, b, region, path, radius, side, true);
      e2 = RunEndExtension(rc, rb, reversed, path, radius, other, true);
    }
  }
  TPt3d p;
  int32_t i = 0;
  if (e1.type != kFeatNothing && a.last_point(&p, &i)) {
    // The extension was built beside the run, a radius away; it has to be moved onto the last
    // point before it joins the run.
    MoveToStart(e1, p);
    a.append(e1);
  }
  if (e2.type != kFeatNothing && rc.last_point(&p, &i)) {
    MoveToStart(e2, p);
    rc.append(e2);
    // The line was added at the end of the reversed copy, so copying that back reversed puts it in
    // front of c's first motion.
    c.clear();
    rc.copy_reversed_to(c);
  }
  rb.close();
  rc.close();
}

void ExtendRunList(std::vector<CPath>& runs, CPathRgn& region, CPath& level_path, double radius, int32_t side) {
  const size_t n = runs.size();
  if (n < 2 || n % 2 != 0) return;
  // The index moves by one, so the runs take each role in turn; with four runs, k = 3 joins runs
  // 3, 0 and 1. Runs are changed in place, and later steps see the extensions made by earlier
  // ones.
  for (size_t k = 0; k < n; ++k) {
    CPath& a = runs[k];
    CPath& b = runs[(k + 1) % n];
    CPath& c = runs[(k + 2) % n];
    CPath scratch;
    if (!scratch.open(2, -1)) return;
    PickPathBySource(b, {&level_path}, scratch);
    if (!scratch.has_no_moves(false)) ExtendRunEnds(a, b, c, region, scratch, radius, side);
    scratch.close();
  }
}
