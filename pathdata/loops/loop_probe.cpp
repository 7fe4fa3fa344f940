#include "pathdata/loops/loop_probe.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_intersect.h"
#include "pathdata/store/path_reader.h"

bool ProbeStartInside(LoopCursor& cursor, FeaturePair& pair) {
  const TPt3d start = pair.probe.start();
  TPt3d dir = pair.probe.end() - start;
  if (IsCircleKind(pair.probe.type) && SamePoint3d(pair.probe.start(), pair.probe.end())) {
    const FeatCircle& c = pair.probe.u.std_feat.feat_type.acircle;
    dir = TPt3d{c.centre[0], c.centre[1], c.centre[2]} - start;
  }
  std::unique_ptr<CLoopReader> clone(cursor.loop->clone());
  CBox3d box;
  LoopPlanBox(*clone, box);
  box.AddPoint(start);
  // Long enough to leave the loop's box from anywhere in it.
  const double length =
      box.IsEmpty() ? 1.0 : 2.0 * std::hypot(box.max.x - box.min.x, box.max.y - box.min.y) + 1.0;
  dir.z = 0;
  dir.normalize(length, 1e-15);  // no direction: along +x
  FeaturePair ray;
  ray.record_overlap_start = ray.record_overlap_end = 1;
  ray.set_line_probe(start, {start.x + dir.x, start.y + dir.y, start.z});
  CollectLoopIntersections(*clone, nullptr, ray);
  const size_t n = ray.hits.size();
  size_t leading = 0;
  while (leading < n && ray.hits[leading].probe_place == 2) ++leading;
  return ((n % 2) == 1) ^ (pair.callback_flag == 0) ^ ((leading % 2) == 1);
}

namespace {

// Where p lies on the probe in plan (a line, an arc, any other kind by its chord): -1 off it,
// 0 inside, 2 at its start, 3 at its end.
int PlaceOnProbe(const CFeature& probe, const TPt3d& p) {
  const double tol = xAccuracy;
  auto near = [&](const TPt3d& q) {
    return std::fabs(q.x - p.x) <= tol && std::fabs(q.y - p.y) <= tol;
  };
  if (near(probe.start())) return 2;
  if (near(probe.end())) return 3;
  if (IsCircleKind(probe.type)) {
    const FeatCircle& c = probe.u.std_feat.feat_type.acircle;
    if (std::fabs(std::hypot(p.x - c.centre[0], p.y - c.centre[1]) - c.radius) > tol) return -1;
    const double s = std::atan2(probe.start().y - c.centre[1], probe.start().x - c.centre[0]);
    const double e = std::atan2(probe.end().y - c.centre[1], probe.end().x - c.centre[0]);
    const double a = std::atan2(p.y - c.centre[1], p.x - c.centre[0]);
    double sw = std::fmod(ArcCounterClockwise(c.direction) ? e - s : s - e, TWO_PI);
    if (sw <= 0) sw += TWO_PI;
    double at = std::fmod(ArcCounterClockwise(c.direction) ? a - s : s - a, TWO_PI);
    if (at < 0) at += TWO_PI;
    return at <= sw ? 0 : -1;
  }
  const TPt3d a = probe.start(), d = probe.end() - a;
  const double dd = d.x * d.x + d.y * d.y;
  if (!(dd > 0)) return -1;
  const double u = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / dd;
  if (u < 0 || u > 1) return -1;
  return std::hypot(a.x + u * d.x - p.x, a.y + u * d.y - p.y) <= tol ? 0 : -1;
}

// A probe passing through a vertex of the loop. The loop may run along the probe on one side of
// the vertex: the collector reports such a run once, at its end further along the probe. The run
// is followed to where the loop came onto the probe and to where it leaves it; the sides there
// decide whether the loop crosses (equal classes) or only touches. A run counts with the inside
// pieces: an entry is moved to the run's end nearer the probe's start (the departure point), an
// exit stays at the far end, and a touch seen from outside keeps both ends. Returns whether the
// hit stays; *inserted is set when a copy at the departure point was put before it.
bool VertexOnProbe(LoopCursor& cursor, FeaturePair& pair, size_t at, bool strict, bool s,
                   bool mode0, int32_t last_kept_index, int32_t last_kept_place, bool* inserted) {
  std::vector<LoopHit>& hits = pair.hits;
  const LoopHit h = hits[at];
  const TPt3d p = h.pt();
  int leave = 2, arrive = 2;
  uint8_t opposed = 0;
  bool stepped = false;  // features running along the probe were stepped over
  TPt3d depart = p;      // the other end of the run
  int32_t depart_index = h.index;
  const bool own = cursor.side_at(h.index, leave, &p, pair.probe, &opposed);
  // Arriving class: back over the features that run along the probe into the vertex (all of
  // them when the hit's own feature runs along it too).
  int32_t i = h.index;
  bool found = false;
  for (;;) {
    const int32_t pv = cursor.prev_index_or(i, h.index);
    if (pv == h.index) break;  // round to the hit's feature, or an open loop's start
    i = pv;
    if (cursor.side_at(i, arrive, nullptr, pair.probe)) {
      found = true;
      break;
    }
    if (own) {
      stepped = true;
      CFeature f;
      if (cursor.read_feature(i, f)) {
        depart = f.start();
        depart_index = i;
      }
    }
  }
  if (!found) {
    if (own && cursor.prev_index_or(h.index, h.index) == h.index) arrive = leave;  // open start
    else return !strict;
  }
  if (!own) {
    // The hit's feature runs along the probe: on over the run to where the loop leaves it.
    int32_t j = h.index;
    bool left = false;
    for (;;) {
      CFeature f;
      if (!cursor.read_feature(j, f)) break;
      depart = f.end();
      depart_index = cursor.next_index_or(j, j);
      const int32_t nx = cursor.next_index_or(j, h.index);
      if (nx == h.index) break;
      j = nx;
      CFeature g;
      if (!cursor.read_feature(j, g)) break;
      const TPt3d gs = g.start();
      if (cursor.side_at(j, leave, &gs, pair.probe)) {
        left = true;
        break;
      }
    }
    if (!left) return !strict;
    stepped = true;
  }
  if (opposed) std::swap(leave, arrive);

  const bool k = (leave == 1) != mode0;
  // The run reaches back to the probe's start or past it: the start was settled there, so only
  // the side where the loop leaves the probe counts.
  if (stepped && PlaceOnProbe(pair.probe, depart) != 0) return s ? !k : k;
  auto at_departure = [&](LoopHit x) {
    x.point[0] = depart.x;
    x.point[1] = depart.y;
    x.index = depart_index;
    x.place = 2;  // the run's ends are vertices of the loop
    const TPt3d d = depart - pair.probe.start();
    x.distance = std::hypot(d.x, d.y);
    if (IsCircleKind(pair.probe.type)) {
      const FeatCircle& c = pair.probe.u.std_feat.feat_type.acircle;
      const double chord = std::hypot(d.x, d.y);
      x.distance = 2.0 * c.radius * std::asin(std::min(1.0, chord / (2.0 * c.radius)));
    }
    return x;
  };

  if (s && !k) {
    if (leave == arrive) {
      if (stepped) hits[at] = at_departure(h);
      return true;
    }
    return !stepped && last_kept_index == cursor.prev_index_or(h.index, h.index) &&
           last_kept_place == 0;
  }
  if (s && k) {
    if (!stepped) return false;
    hits.insert(hits.begin() + static_cast<std::ptrdiff_t>(at), at_departure(h));
    *inserted = true;
    return true;
  }
  return k && leave == arrive;
}

void ProbeTransitions(LoopCursor& cursor, FeaturePair& pair, bool strict) {
  bool s = pair.callback_flag != 0;
  const bool mode0 = pair.mode == 0;
  std::vector<LoopHit>& hits = pair.hits;
  int32_t last_kept_index = -1;
  int32_t last_kept_place = -1;
  for (size_t i = 0; i < hits.size();) {
    const LoopHit h = hits[i];
    const TPt3d p = h.pt();
    bool keep = true;
    bool inserted = false;
    if (h.place == 3 || (h.place == 0 && h.probe_place != 2) ||
        (h.place == 2 && h.probe_place == 3)) {
      keep = true;
    } else if (h.place == 2 && h.probe_place == 0) {
      keep = VertexOnProbe(cursor, pair, i, strict, s, mode0, last_kept_index, last_kept_place,
                           &inserted);
    } else {
      // The loop touches or crosses the probe's start.
      int side = 2;
      if (cursor.side_at(h.index, side, &p, pair.probe)) {
        keep = (mode0 != !s) == (side == 1);
      } else if (strict) {
        // Chained from the previous probe: whether the start lies inside decides.
        keep = pair.start_carried && ProbeStartInside(cursor, pair);
      } else {
        keep = !s;
      }
    }
    if (keep) {
      const size_t n = inserted ? 2 : 1;
      for (size_t j = 0; j < n; ++j) {
        s = !s;
        last_kept_index = hits[i].index;
        last_kept_place = hits[i].place;
        ++i;
      }
    } else {
      hits.erase(hits.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  pair.callback_flag = s ? 1 : 0;
}

}  // namespace

void ProbeTransitionsStrict(LoopCursor& cursor, FeaturePair& pair) {
  ProbeTransitions(cursor, pair, true);
}
void ProbeTransitionsLoose(LoopCursor& cursor, FeaturePair& pair) {
  ProbeTransitions(cursor, pair, false);
}
