/*
 * Cuts arcs by collecting sorted parameter stops from 0 to 1 and trimming a fresh copy of the
 * source between each neighbouring pair. The reader keeps two indexes into that list, the start
 * and the end of the present piece, and is finished when the start reaches the stop at 1. The
 * append functions run it over single elements, readers and whole paths.
 */
#include "pathdata/xform/quad_stop.h"

#include <algorithm>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"

QuadStopReader::QuadStopReader(const CFeature& source) : source_(&source) { reset(); }

void QuadStopReader::collect_stops() {
  const CFeature& f = *source_;
  stops_.clear();
  stops_.push_back({0.0, f.start()});
  stops_.push_back({1.0, f.end()});
  if (!IsCircleKind(f.type)) return;
  // A stop closer than a tenth of the tolerance (along the arc) to either end would leave a
  // piece of next to no length.
  const double eps = f.param_accy(0.1 * xAccuracy);
  const TPt3d c = FeatureCentre(f);
  const double r = f.u.std_feat.feat_type.acircle.radius;
  const TPt3d quadrants[4] = {{c.x - r, c.y, c.z}, {c.x + r, c.y, c.z}, {c.x, c.y - r, c.z},
                              {c.x, c.y + r, c.z}};
  for (const TPt3d& q : quadrants) {
    const double t = f.param(q);
    if (eps < t && t < 1.0 - eps) stops_.push_back({t, q});
  }
  // The ends went in first and the quadrants in a fixed order, but neighbouring stops must bound a
  // piece. Stops pushed as 0, 1, 0.75, 0.25 become 0, 0.25, 0.75, 1: three pieces.
  std::stable_sort(stops_.begin(), stops_.end(),
                   [](const QuadStop& a, const QuadStop& b) { return a.t < b.t; });
}

void QuadStopReader::reset() {
  collect_stops();
  cur_ = 0;
  next_ = 1;
}

// The exact comparison works because the end stop is stored as the literal 1.0 and the quadrant
// stops lie below it.
bool QuadStopReader::at_end() { return stops_[cur_].t == 1.0; }

void QuadStopReader::next() {
  cur_ = next_;
  // At the end next_ stays on the last stop, so further calls change nothing and no index leaves
  // the list.
  if (!at_end()) ++next_;
}

CFeature& QuadStopReader::current(CFeature& f) {
  f = *source_;
  if (at_end()) return f;
  const QuadStop& a = stops_[cur_];
  const QuadStop& b = stops_[next_];
  f.trim_to(a.t, b.t, &a.p, &b.p);
  return f;
}

void AppendQuadSplit(CPath& path, const CFeature& f) {
  if (!IsCircleKind(f.type)) {
    path.append(f);
    return;
  }
  QuadStopReader r(f);
  CFeature piece;
  for (; !r.at_end(); r.next()) path.append(r.current(piece));
}

void AppendQuadSplit(CPath& path, CLoopReader& reader) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) AppendQuadSplit(path, reader.current(f));
}

void SplitPathAtQuadrants(CPath& path) {
  CPath tmp;
  if (!path.is_open() || !tmp.open(2, -1)) return;
  CFeature f;
  const int32_t n = path.count();
  for (int32_t i = 0; i < n; ++i) {
    if (path.get(i, f)) AppendQuadSplit(tmp, f);
  }
  // The path is replaced only after the whole copy is built; tmp then holds the old elements and
  // closes them.
  path.swap(tmp);
  tmp.close();
}
