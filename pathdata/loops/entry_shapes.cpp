/*
 * Builds clearance loops for a pocket and answers distance, direction and entry point questions
 * against them. BuildEntryShapes has to run first, because the wall queries read the shared
 * rEntryShapes and give a fixed answer while it has fewer than two levels. They pick their loops
 * through ForRelevant, then measure by nearest distance, by probe hits or by an inside test.
 * FindClearEntryPoint chains these steps: nearest loop element, check against the caller's own
 * shape, then CentreEntryPoint. The reader and box helpers at the end don't use the shared set.
 */
#include "pathdata/loops/entry_shapes.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/readers/readers_trim.h"

trPockShapes rEntryShapes;

namespace {

double DistXY(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool HasWalls() { return rEntryShapes.levels.size() >= 2; }

// Calls visit(i) for every shape of level 1 that shares a group with shape.
template <class F>
void ForRelevant(const trShape& shape, F visit) {
  // Level 1 is indexed without a check, so callers must test HasWalls first.
  const trLevShapes& l = rEntryShapes.levels[1];
  for (int32_t i = std::max(0, l.first); i <= l.last && i < rEntryShapes.count(); ++i) {
    if (!rEntryShapes.valid_shape(i) || !ShapesShareGroup(i, shape)) continue;
    // A visitor that returns false ends the whole walk, not just its own turn.
    if (!visit(i)) return;
  }
}

// The smallest first-hit distance of a probe from p to p + d over the relevant loops.
double FirstHit(const TPt3d& p, const TPt3d& d, const trShape& shape) {
  double best = kNoWallDistance;
  ForRelevant(shape, [&](int32_t i) {
    CPockShapeReader r(rEntryShapes, i);
    CBox3d box;
    r.bbox_2d(box);
    FeaturePair pair;
    pair.set_line_probe(p, {p.x + d.x, p.y + d.y, p.z});
    CollectLoopIntersections(r, &box, pair);
    // Only the front hit is read, which relies on the hits being ordered along the probe. A loop
    // without hits leaves best as it was.
    if (!pair.hits.empty()) best = std::min(best, pair.hits.front().distance);
    return true;
  });
  return best;
}

// Gives the unit tangent in XY. It fails for a feature with no XY direction at t, such as a
// straight plunge, and then leaves out untouched.
bool TangentAt(const CFeature& f, double t, TPt3d& out) {
  TPt3d tan;
  if (!f.eval(t, nullptr, &tan)) return false;
  const double len = std::hypot(tan.x, tan.y);
  if (len <= 0) return false;
  out = {tan.x / len, tan.y / len, 0};
  return true;
}

}  // namespace

void ClearEntryShapes() { rEntryShapes.clear(); }

void BuildEntryShapes(const trOpInfo& info, int32_t i, const trShapeList& shapes, CPath& path, double extra,
                      double step, int32_t flags) {
  // Cleared before any early return, so a call that gives up can't leave the loops of an earlier
  // pocket behind.
  ClearEntryShapes();
  if (i <= 0 || i > int32_t(shapes.size())) return;
  CopyShapeRange(0, i - 1, shapes, rEntryShapes.shapes);
  if (!rEntryShapes.open_path()) return;
  const trShape* last = shapes[size_t(i - 1)].get();
  // The copy starts at feature 0 and not at the shape's first, so the feature indices held by the
  // copied shapes keep their meaning.
  if (last && last->last >= 0) path.copy_to(rEntryShapes.path, 0, last->last);
  const PocketEngineHooks& hooks = PocketEngineHooks::Get();
  if (!hooks.offsetLevels) return;
  // Without an entryClearance hook the loops are offset by extra alone.
  const double clearance = hooks.entryClearance ? hooks.entryClearance(info) : 0;
  // The clearance loops are a helper computation: no stop polls or cursor spins inside it, and
  // the caller's switch comes back however the call ends.
  struct PollOff {
    int saved = gPollAbort;
    PollOff() { gPollAbort = 0; }
    ~PollOff() { gPollAbort = saved; }
  } pollOff;
  hooks.offsetLevels(rEntryShapes, clearance + extra, step, flags, &info, CIndexStamper());
}

bool ShapesShareGroup(int32_t i, const trShape& shape) {
  return ShapeAppliesTo(rEntryShapes.shapes, i, shape);
}

double DistanceToFeature(const TPt3d& point, const CFeature& f) {
  switch (f.type) {
    case kFeatLine:
    case kFeatRapid:
    case kFeatLineIJK:
    case kFeatRapidIJK: {
      const TPt3d s = f.start(), e = f.end();
      const double dx = e.x - s.x, dy = e.y - s.y, dd = dx * dx + dy * dy;
      if (dd > 0) {
        // t is the foot of the perpendicular as a fraction of the line. For a line from (0, 0) to
        // (10, 0), point (4, 3) gives t = 0.4 and distance 3; point (13, 4) gives t = 1.3 and
        // falls through to the nearer end, at distance 5.
        const double t = ((point.x - s.x) * dx + (point.y - s.y) * dy) / dd;
        if (t >= 0 && t <= 1) return DistXY(point, {s.x + t * dx, s.y + t * dy, 0});
      }
      // Also serves lines with no XY length, where dd is 0 and t can't be computed.
      return std::min(DistXY(point, s), DistXY(point, e));
    }
    case kFeatCircle: {
      const TPt3d c = FeatureCentre(f);
      const double r = f.u.std_feat.feat_type.acircle.radius;
      // At the centre each point of the arc is r away, and the division by d below would break
      // down.
      if (std::fabs(point.x - c.x) <= xAccuracy && std::fabs(point.y - c.y) <= xAccuracy) return r;
      const double d = DistXY(point, c);
      // q is the point moved radially onto the circle: with centre (0, 0) and r = 5, point (6, 8)
      // gives d = 10 and q = (3, 4). If q is not on the arc itself, the nearer arc end decides.
      const TPt3d q{c.x + (point.x - c.x) * r / d, c.y + (point.y - c.y) * r / d, c.z};
      if (LocateOnFeature(f, q, true) != 1) return std::fabs(d - r);
      return std::min(DistXY(point, f.start()), DistXY(point, f.end()));
    }
    default:
      // Other feature types count as no wall, so they never lower a caller's minimum.
      return kNoWallDistance;
  }
}

double DistanceToLoop(const TPt3d& point, CLoopReader& loop) {
  double best = kNoWallDistance;
  CFeature f;
  for (loop.reset(); !loop.at_end(); loop.next()) best = std::min(best, DistanceToFeature(point, loop.current(f)));
  return best;
}

double DistanceToWalls(const TPt3d& point, const trShape& shape) {
  // 0 means that there is no wall set at all; a set without a relevant loop gives kNoWallDistance
  // instead.
  if (!HasWalls()) return 0;
  double best = kNoWallDistance;
  ForRelevant(shape, [&](int32_t i) {
    CPockShapeReader r(rEntryShapes, i);
    best = std::min(best, DistanceToLoop(point, r));
    return true;
  });
  return best;
}

double RayDistanceToWalls(const TPt3d& point, const TPt3d& direction, const trShape& shape) {
  if (!HasWalls()) return 0;
  // The direction is scaled up to the probe's full reach, so a vector shorter than 1 would shorten
  // how far walls are seen.
  return FirstHit(point, {direction.x * kNoWallDistance, direction.y * kNoWallDistance, 0}, shape);
}

void OrientRampDirection(const TPt3d& point, TPt3d& direction, const trShape& shape) {
  if (!HasWalls()) return;
  TPt3d d{direction.x * kNoWallDistance, direction.y * kNoWallDistance, 0};
  if (std::hypot(direction.x, direction.y) < 1e-15) d = {kNoWallDistance, 0, 0};
  const double ahead = FirstHit(point, d, shape);
  const double behind = FirstHit(point, {-d.x, -d.y, 0}, shape);
  // A tie keeps the given direction, for instance when neither ray meets a wall. With 12 ahead and
  // 30 behind it is turned round.
  if (behind > ahead) direction = {-direction.x, -direction.y, -direction.z};
}

bool IsEntryPointClear(const TPt3d& point, const trShape& shape, int32_t boundary_type) {
  if (boundary_type == 3) return true;
  if (!HasWalls()) return false;
  bool result = false;
  bool blocked = false;
  ForRelevant(shape, [&](int32_t i) {
    const trShape& s = rEntryShapes.shape(i);
    CPockShapeReader r(rEntryShapes, i);
    bool on = false;
    if (s.nesting_parity == 1) {
      const bool outside = PointOutsideLoop(point, r, on);
      // A loop with nesting_parity 1 is a keep-out area: a point inside it or on it is rejected
      // whatever the other loops say.
      if (!outside || on) {
        blocked = true;
        return false;
      }
      return true;
    }
    // One enclosing loop is enough, but the walk goes on because a later parity 1 loop can still
    // block the point.
    if (result) return true;
    const bool outside = PointOutsideLoop(point, r, on);
    if (!on) {
      if (!outside) result = true;
      return true;
    }
    // On the loop: clear only for a loop that has all but collapsed to a line.
    CBox3d box;
    r.bbox_2d(box);
    const double t2 = 2 * xAccuracy;
    // True when the box is less than 4 * xAccuracy wide or high, as each side is moved in by 2 *
    // xAccuracy.
    const bool degenerate = box.min.x + t2 > box.max.x - t2 || box.min.y + t2 > box.max.y - t2;
    if (PointInBoxXY(point, box) && degenerate) result = true;
    return true;
  });
  return blocked ? false : result;
}

// Sends a probe from point along the loop's normal and returns the middle between point and a hit.
// Bad indices, a missing normal, no hit or a shift within xAccuracy on both axes give point back
// unchanged.
TPt3d CentreEntryPoint(trPockShapes& set, int32_t shape, int32_t level, int32_t side, const TPt3d& point,
                       int32_t element) {
  if (!set.valid_shape(shape) || level < 0 || level >= int32_t(set.levels.size())) return point;
  trShape& own = set.shape(shape);
  CFeature f;
  if (!set.path.get(element, f)) return point;
  const double t = std::clamp(f.param(point), 0.0, 1.0);
  TPt3d tan{0, 0, 0};
  if (!TangentAt(f, t, tan)) return point;
  const double tol = xAccuracy;
  CFeature g;
  // At a corner the tangents of both elements are added, so the normal bisects the corner:
  // arriving along (1, 0) and leaving along (0, 1) gives (1, 1).
  if (DistXY(point, f.start()) <= tol && set.path.get(PrevFeatureInShape(element, own), g)) {
    TPt3d u;
    if (TangentAt(g, 1, u)) tan = {tan.x + u.x, tan.y + u.y, 0};
  } else if (DistXY(point, f.end()) <= tol && set.path.get(NextFeatureInRegion(element, own), g)) {
    TPt3d u;
    if (TangentAt(g, 0, u)) tan = {tan.x + u.x, tan.y + u.y, 0};
  }
  // Opposite tangents cancel out where the loop doubles back, which leaves no usable normal.
  if (std::fabs(tan.x) < 5e-5 && std::fabs(tan.y) < 5e-5) return point;
  const double len = std::hypot(tan.x, tan.y);
  const double sgn = side == 1 ? 1.0 : -1.0;
  // Side 1 turns the tangent a quarter turn left: (1, 0) sends the probe along (0, 1).
  const TPt3d end{point.x - sgn * tan.y / len * kNoWallDistance, point.y + sgn * tan.x / len * kNoWallDistance,
                  point.z};
  const int32_t root = GetRegionGroup(shape, set.shapes);
  bool found = false;
  TPt3d result = point;
  const trLevShapes& l = set.levels[size_t(level)];
  for (int32_t i = std::max(0, l.first); i <= l.last && i < set.count(); ++i) {
    if (!set.valid_shape(i)) continue;
    const trShape& s = set.shape(i);
    const bool self = i == shape;
    // Walls are the loop itself, across from the point, and the parity 1 loops of the same region
    // group.
    if (!self && !(s.nesting_parity == 1 && GetRegionGroup(i, set.shapes) == root)) continue;
    CPockShapeReader r(set, i);
    CBox3d box;
    r.bbox_2d(box);
    FeaturePair pair;
    pair.set_line_probe(point, end);
    CollectLoopIntersections(r, &box, pair);
    for (const LoopHit& h : pair.hits) {
      // The point lies on its own loop, so the hit at the probe's start is the point itself and no
      // wall.
      if (self && h.probe_place == 2) continue;
      result = {(point.x + h.point[0]) / 2, (point.y + h.point[1]) / 2, point.z};
      found = true;
      break;
    }
  }
  if (!found || (std::fabs(result.x - point.x) <= tol && std::fabs(result.y - point.y) <= tol)) return point;
  return result;
}

bool FindClearEntryPoint(trPockShapes& set, int32_t i, int32_t side, const TPt3d& point, TPt3d& loop_point,
                         TPt3d& entry_point) {
  if (!HasWalls() || !set.valid_shape(i)) return false;
  const trShape& target = set.shape(i);
  bool done = false;
  ForRelevant(target, [&](int32_t k) {
    // Parity 1 loops are keep-out areas, so they offer no entry point.
    if (rEntryShapes.shape(k).nesting_parity == 1) return true;
    CPockShapeReader r(rEntryShapes, k);
    const int32_t e = ArgMinDistance(r, point);
    CFeature f;
    if (e < 0 || !rEntryShapes.path.get(e, f)) return true;
    const TPt3d q = f.point_at(std::clamp(f.param(point), 0.0, 1.0));
    CPockShapeReader own(set, i);
    bool on = false;
    // The candidate must be strictly inside the caller's shape; one on its outline is passed over
    // and the next loop is tried.
    if (PointOutsideLoop(q, own, on) || on) return true;
    loop_point = q;
    // k and e are indices into rEntryShapes and its path, so that set is passed here and not the
    // caller's. The first loop that gets this far wins, and the two outputs are written only then.
    entry_point = CentreEntryPoint(rEntryShapes, k, 1, side, q, e);
    done = true;
    return false;
  });
  return done;
}

std::shared_ptr<CRandomReader> MakeReaderSpanAtPoint(CPathReader& reader, int32_t i, const TPt3d& point) {
  CFeature f;
  double t = 0;
  // If the feature can't be read, t stays 0 and the span begins at the start of element i.
  if (reader.path() && reader.path()->get(i, f)) t = std::clamp(f.param(point), 0.0, 1.0);
  return MakeReaderSpanAtParam(reader, i, t);
}

int32_t ClampIndexToReader(int32_t i, CPath* path, CPathReader& reader) {
  if (reader.path() == path && i >= reader.first() && i <= reader.last()) return i;
  return reader.first();
}

bool PointInBoxXY(const TPt3d& p, const CBox3d& box) {
  // Limits are inclusive, so a box collapsed to a line still contains its points;
  // IsEntryPointClear needs this for degenerate loops.
  return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y;
}

// Each side moves by d, so a width of 10 with d = 1 becomes 12. A negative d shrinks the box and
// can push min past max: 0 to 4 with d = -3 gives 3 to 1.
CBox3d GrowBox(const CBox3d& box, double d) {
  CBox3d b = box;
  b.max = {b.max.x + d, b.max.y + d, b.max.z + d};
  b.min = {b.min.x - d, b.min.y - d, b.min.z - d};
  return b;
}
