// Loop direction, point-in-loop, loop-in-loop and loops-meet tests: rays cast with the
// intersection collector and their hits counted. Rays are sized from the loop's box so that they
// always leave it; a ray through a vertex or along an edge is ambiguous and is turned.
#include "pathdata/loops/loop_tests.h"

#include <cmath>
#include <memory>

#include "geometry/arc_measures.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_collect.h"

namespace {

constexpr int kDirectionRays = 44;    // per element: the first ray and 43 turned by 2 degrees
constexpr int kPointRays = 180;       // per point, each turned by 92 degrees
constexpr double kPointRayAngle = 154.6;

bool Usable(const CFeature& f) { return IsLoopMotionKind(f.type) && f.u.std_feat.state != 0; }

// A ray from anywhere within (or near) box that surely leaves it.
double RayLength(const CBox3d& box, const TPt3d& from) {
  CBox3d b = box;
  b.AddPoint(from);
  if (b.IsEmpty()) return 1.0;
  const double diag = std::hypot(b.max.x - b.min.x, b.max.y - b.min.y);
  return 2.0 * diag + 1000.0 * xAccuracy + 1.0;
}

bool Ambiguous(const std::vector<LoopHit>& hits, size_t from) {
  for (size_t i = from; i < hits.size(); ++i)
    if (hits[i].place == 2 || hits[i].place == 3 || hits[i].overlap) return true;
  return false;
}

bool IsClean(const LoopHit& h) { return h.place != 2 && h.place != 3 && !h.overlap; }

void PrepareRay(FeaturePair& pair, bool commit_last) {
  pair.record_overlap_start = 1;
  pair.record_overlap_end = 1;
  pair.commit_last_vertex = commit_last ? 1 : 0;
}

// A ray test's loop read once: every ray of one test meets the same primitives without reading
// the loop again.
using Prepared = CPreparedLoop;

// The point-in-loop test of PointOutsideLoop on a loop read once.
bool PointOutsidePrepared(const TPt3d& point, const Prepared& loop, const CBox3d* box, bool& on_loop) {
  const double tol = xAccuracy;
  if (box && (point.x < box->min.x - tol || point.x > box->max.x + tol ||
              point.y < box->min.y - tol || point.y > box->max.y + tol)) {
    on_loop = false;
    return true;
  }
  on_loop = true;
  CBox3d sizing;
  if (box) sizing = *box;
  else loop.plan_box(sizing);
  const double length = RayLength(sizing, point);
  FeaturePair pair;
  PrepareRay(pair, true);
  double angle = kPointRayAngle;
  for (int ray = 0; ray < kPointRays; ++ray, angle += 92.0) {
    TPt3d end = PointOnCircleAt(point, NormAngle360(angle), length);
    end.z = point.z;
    pair.set_line_probe(point, end);
    pair.clear_carried();
    loop.collect(box, pair);
    const size_t n = pair.hits.size();
    if (pair.start_on_loop) return n % 2 == 0;  // on the loop: the raw count answers
    if (!Ambiguous(pair.hits, 0)) {
      on_loop = false;
      return n % 2 == 0;
    }
  }
  return false;
}

// A point just inside the loop beside element f at t: a ray into the side the direction names,
// the midpoint of the first two crossings that are clearly apart. False when there is none.
bool InsidePointBeside(const CFeature& f, double t, int direction, const Prepared& loop,
                       const CBox3d& box, TPt3d& out) {
  TPt3d p, tan;
  if (!LoopElementEval(f, t, &p, &tan)) return false;
  TPt3d dir = direction == 1 ? TPt3d{-tan.y, tan.x, 0} : TPt3d{tan.y, -tan.x, 0};
  if (!dir.ScaleXYToLength(RayLength(box, p), 1e-15)) return false;
  FeaturePair pair;
  PrepareRay(pair, false);
  pair.set_line_probe(p, {p.x + dir.x, p.y + dir.y, p.z});
  pair.clear_carried();
  loop.collect(nullptr, pair);
  const auto& h = pair.hits;
  for (size_t i = 0; i + 1 < h.size(); i += 2) {
    if (std::fabs(h[i + 1].distance - h[i].distance) <= xAccuracy) continue;
    if (!IsClean(h[i]) || !IsClean(h[i + 1])) return false;
    out = {(h[i].point[0] + h[i + 1].point[0]) / 2, (h[i].point[1] + h[i + 1].point[1]) / 2,
           (h[i].point[2] + h[i + 1].point[2]) / 2};
    return true;
  }
  return false;
}

// Tests points of every element of a against b until one is not on b. 1 inside, 0 outside,
// -1 when every point is on b.
int FirstDecidingPoint(CLoopReader& a, const Prepared& b, const CBox3d* b_box, bool sample_circles) {
  CFeature f;
  for (a.reset(); !a.at_end(); a.next()) {
    a.current(f);
    if (!Usable(f)) continue;
    const TPt3d start = f.start();
    bool on = false;
    bool outside = PointOutsidePrepared(start, b, b_box, on);
    if (!on) return outside ? 0 : 1;
    TPt3d mid;
    if (LoopElementEval(f, 0.5, &mid, nullptr)) {
      outside = PointOutsidePrepared(mid, b, b_box, on);
      if (!on) return outside ? 0 : 1;
    }
    if (sample_circles && IsCircleKind(f.type) && SamePoint2d(f.start(), f.end())) {
      for (int i = 1; i < 36; ++i) {
        TPt3d q;
        if (!LoopElementEval(f, i / 36.0, &q, nullptr)) break;
        outside = PointOutsidePrepared(q, b, b_box, on);
        if (!on) return outside ? 0 : 1;
      }
    }
  }
  return -1;
}

bool BoxesApart(const CBox3d& a, const CBox3d& b, double grow) {
  return a.max.x + grow < b.min.x || b.max.x + grow < a.min.x || a.max.y + grow < b.min.y ||
         b.max.y + grow < a.min.y;
}

}  // namespace

bool PointOutsideLoop(const TPt3d& point, CLoopReader& loop, bool& on_loop) {
  CBox3d box;
  LoopPlanBox(loop, box);  // an empty loop keeps the empty box: everything is outside
  return PointOutsideLoop(point, loop, &box, on_loop);
}

bool PointOutsideLoop(const TPt3d& point, CLoopReader& loop, const CBox3d* box, bool& on_loop) {
  const double tol = xAccuracy;
  if (box && (point.x < box->min.x - tol || point.x > box->max.x + tol ||
              point.y < box->min.y - tol || point.y > box->max.y + tol)) {
    on_loop = false;
    return true;
  }
  // Read once for all the rays the test may cast.
  const Prepared prepared(loop, xAccuracy);
  return PointOutsidePrepared(point, prepared, box, on_loop);
}

bool PointOutsideLoop(const TPt3d& point, const CPreparedLoop& loop, const CBox3d* box, bool& on_loop) {
  return PointOutsidePrepared(point, loop, box, on_loop);
}

void CLoopReader::collect_intersections(FeaturePair& pair, void (*callback)(LoopCursor&, FeaturePair&)) {
  CBox3d box;
  LoopPlanBox(*this, box);
  CollectLoopIntersections(*this, &box, pair, callback);
}

bool CLoopReader::find_direction(int& direction) { return find_direction(direction, nullptr); }

bool CLoopReader::find_direction(int& direction, const CPreparedLoop* given) {
  // Read once for every ray: a ray then costs about the elements near it, and a loop whose first
  // rays are ambiguous is not read again for each further one.
  std::unique_ptr<CPreparedLoop> own;
  if (!given) {
    std::unique_ptr<CLoopReader> clone_reader(clone());
    own = std::make_unique<CPreparedLoop>(*clone_reader, xAccuracy);
  }
  const CPreparedLoop& prepared = given ? *given : *own;
  CBox3d box;
  prepared.plan_box(box);
  FeaturePair pair;
  PrepareRay(pair, true);
  CFeature f;
  for (reset(); !at_end(); next()) {
    current(f);
    if (!Usable(f)) continue;
    TPt3d mid, tan;
    if (!LoopElementEval(f, 0.5, &mid, &tan)) continue;
    const double length = RayLength(box, mid);
    // The tangent turned left, normalised: the ray's length comes from the box alone.
    TPt3d dir{-tan.y, tan.x, 0};
    dir.ScaleXYToLength(length, 1e-15);  // no plan tangent: along +x
    TPt3d end{mid.x + dir.x, mid.y + dir.y, mid.z};
    double angle = -1;
    for (int ray = 0; ray < kDirectionRays; ++ray) {
      if (ray > 0) {
        if (angle < 0) angle = VecAngleDeg(end - mid);
        angle = NormAngle360(angle + 2.0);
        end = PointOnCircleAt(mid, angle, length);
        end.z = mid.z;
      }
      pair.set_line_probe(mid, end);
      pair.clear_carried();
      prepared.collect(nullptr, pair);
      const auto& hits = pair.hits;
      if (hits.empty()) break;  // this element gives no ray: try the next one
      if (hits.size() > 1 && hits[1].probe_place == 2) break;  // the midpoint touches twice
      if (Ambiguous(hits, 1)) continue;
      // Even: the ray leaves through an odd number of further crossings, so it started inward.
      direction = hits.size() % 2 == 0 ? 1 : 0;
      return true;
    }
  }
  return false;
}

bool CLoopReader::is_inside(CLoopReader& other, int direction, bool* undecided) {
  // Both loops are read once here: their boxes come from the same primitives the rays meet.
  std::unique_ptr<CLoopReader> mine_reader(clone()), other_reader(other.clone());
  const Prepared mine(*mine_reader, xAccuracy), theirs(*other_reader, xAccuracy);
  CBox3d box, other_box;
  const bool has = mine.plan_box(box);
  const bool other_has = theirs.plan_box(other_box);
  return is_inside(other, has ? &box : nullptr, other_has ? &other_box : nullptr, direction,
                   undecided, &mine, &theirs);
}

bool CLoopReader::is_inside(CLoopReader& other, const CBox3d* box, const CBox3d* other_box,
                            int direction, bool* undecided) {
  return is_inside(other, box, other_box, direction, undecided, nullptr, nullptr);
}

bool CLoopReader::is_inside(CLoopReader& other, const CBox3d* box, const CBox3d* other_box, int direction,
                            bool* undecided, const CPreparedLoop* mine, const CPreparedLoop* theirs) {
  const auto given = [](void* d) { return *static_cast<int*>(d); };
  return is_inside(other, box, other_box, given, &direction, undecided, mine, theirs);
}

bool CLoopReader::is_inside(CLoopReader& other, const CBox3d* box, const CBox3d* other_box,
                            int (*direction_of)(void*), void* context, bool* undecided,
                            const CPreparedLoop* mine, const CPreparedLoop* theirs) {
  if (undecided) *undecided = false;
  if (box && other_box && BoxesApart(*box, *other_box, 0.0)) return false;
  // Each loop is read at most once more, and only when a test needs it.
  std::unique_ptr<CPreparedLoop> own_mine, own_theirs;
  const auto prepared = [](CLoopReader& r, const CPreparedLoop* given, std::unique_ptr<CPreparedLoop>& own)
      -> const CPreparedLoop& {
    if (given) return *given;
    if (!own) {
      std::unique_ptr<CLoopReader> c(r.clone());
      own = std::make_unique<CPreparedLoop>(*c, xAccuracy);
    }
    return *own;
  };
  const int first = FirstDecidingPoint(*this, prepared(other, theirs, own_theirs), other_box, true);
  if (first >= 0) return first == 1;
  const int second = FirstDecidingPoint(other, prepared(*this, mine, own_mine), box, false);
  if (second == 1) return false;  // part of the other lies inside this one
  if (second == 0) {
    const int direction = direction_of(context);
    if (direction != 0 && direction != 1) {
      if (undecided) *undecided = true;
      return false;
    }
    const CPreparedLoop& self = prepared(*this, mine, own_mine);
    const CPreparedLoop& outer = prepared(other, theirs, own_theirs);
    CBox3d sizing;
    if (box) sizing = *box;
    else self.plan_box(sizing);
    CFeature f;
    for (reset(); !at_end(); next()) {
      current(f);
      if (!Usable(f)) continue;
      for (double t : {0.5, 0.75}) {
        TPt3d p;
        if (!InsidePointBeside(f, t, direction, self, sizing, p)) continue;
        bool on = false;
        const bool outside = PointOutsidePrepared(p, outer, other_box, on);
        if (!on) return !outside;
      }
    }
  }
  if (undecided) *undecided = true;
  return false;
}

bool CLoopReader::meets_loop(CLoopReader& other) {
  CBox3d box, other_box;
  if (!LoopPlanBox(*this, box) || !LoopPlanBox(other, other_box)) return false;
  return meets_loop(other, &box, &other_box);
}

bool CLoopReader::meets_loop(CLoopReader& other, const CBox3d* box, const CBox3d* other_box) {
  if (box && other_box && BoxesApart(*box, *other_box, 4 * xAccuracy)) return false;
  FeaturePair pair;
  pair.commit_last_vertex = 1;
  CFeature f;
  for (reset(); !at_end(); next()) {
    current(f);
    if (!Usable(f)) continue;
    pair.probe = f;
    CollectLoopIntersections(other, other_box, pair);
    if (!pair.hits.empty()) return true;
  }
  if (!pair.carried.valid) return false;
  // The last element ended on the other loop: its first element picks that hit up.
  for (reset(); !at_end(); next()) {
    current(f);
    if (!Usable(f)) continue;
    pair.probe = f;
    CollectLoopIntersections(other, other_box, pair);
    return !pair.hits.empty();
  }
  return false;
}

// Whether some point of the first loop lies strictly inside the second and some strictly
// outside it: a closed loop that reaches both sides of another crosses it, even where it only
// passes through a vertex or along a stretch of it.
static bool ReachesBothSides(CLoopReader& a, CLoopReader& b) {
  std::unique_ptr<CLoopReader> ra(a.clone()), rb(b.clone());
  const Prepared theirs(*rb, xAccuracy);
  CBox3d box;
  const bool hasBox = theirs.plan_box(box);
  bool in = false, out = false;
  CFeature f;
  for (ra->reset(); !ra->at_end() && !(in && out); ra->next()) {
    ra->current(f);
    if (!Usable(f)) continue;
    for (double t : {0.25, 0.5, 0.75}) {
      bool on = false;
      const bool outside = PointOutsidePrepared(f.point_at(t), theirs, hasBox ? &box : nullptr, on);
      if (on) continue;
      (outside ? out : in) = true;
    }
  }
  return in && out;
}

bool CLoopReader::intersects_loop(CLoopReader& other, const CBox3d* box, const CBox3d* other_box, int direction,
                                  bool* touch) {
  (void)direction;
  if (touch) *touch = false;
  if (box && other_box && BoxesApart(*box, *other_box, 4 * xAccuracy)) return false;
  FeaturePair pair;
  pair.commit_last_vertex = 1;
  bool met = false, clean = false;
  const auto take = [&] {
    for (const LoopHit& h : pair.hits) {
      met = true;
      if (!h.tangent && !h.overlap) clean = true;
    }
    pair.hits.clear();
  };
  CFeature f;
  for (reset(); !at_end(); next()) {
    current(f);
    if (!Usable(f)) continue;
    pair.probe = f;
    CollectLoopIntersections(other, other_box, pair);
    take();
  }
  if (pair.carried.valid) {
    // The last element ended on the other loop: its first element picks that hit up.
    for (reset(); !at_end(); next()) {
      current(f);
      if (!Usable(f)) continue;
      pair.probe = f;
      CollectLoopIntersections(other, other_box, pair);
      take();
      break;
    }
  }
  if (!met) return false;
  // A contact that is neither tangent nor along a shared stretch may still be a touch at a
  // vertex: the loops cross only when one of them reaches both sides of the other.
  const bool crossed = clean && (ReachesBothSides(*this, other) || ReachesBothSides(other, *this));
  if (touch) *touch = !crossed;
  return true;
}
