// Element queries and edits for the kinds whose geometry lives in the record: points, straight
// moves and arcs, plus the byte-level reversals of the other inline kinds. Kinds whose geometry
// is a spline, an arc or spiral block, a cubic or a machine-axis move are answered by their
// analytic element forms, which are not built yet: for those the queries give false and the
// edits leave the element unchanged (listed in docs/pending.md).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/arc_measures.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/axis_records.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_edit.h"
#include "pathdata/elements/geom_base.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spiral.h"
#include "pathdata/elements/geom_spline.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAxisEqualRad = 2.6e-7;


trCircleGeo CircleOf(const trFeature& f) { return FeatureCircleGeo(f); }
TPt3d CentreOf(const trFeature& f) { return FeatureCentre(f); }
void SetCentre(trFeature& f, const TPt3d& p) { SetFeatureCentre(f, p); }

double& Coord(TPt3d& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

void ToggleDirection(trFeature& f) {
  // By value: the packed record may sit at any address, so no reference into it.
  const int32_t d = f.u.std_feat.feat_type.acircle.direction;
  // Values other than 1 become 1, so the result is exactly 0 or 1.
  f.u.std_feat.feat_type.acircle.direction = d != 1 ? 1 : 0;
}

// The arc's point at t: exactly the ends at 0 and 1.
TPt3d ArcRecPoint(const trCircleGeo& arc, double t) {
  // A parameter that rounding has moved slightly off 0 or 1 still gives the stored end, so
  // adjoining elements keep meeting exactly.
  if (std::fabs(t) <= 1e-10) return arc.start;
  if (std::fabs(t - 1) <= 1e-10) return arc.end;
  return ArcPointAt(arc, t);
}

// Unit tangent of the arc at t, the helix slope included.
TPt3d ArcRecTangent(const trCircleGeo& arc, double t) {
  const TPt3d p = ArcRecPoint(arc, t);
  const double rx = p.x - arc.centre.x, ry = p.y - arc.centre.y;
  // The radius vector turned by a quarter: at (5, 0) from the centre, a nonzero direction gives
  // (0, 5) and zero gives (0, -5). Its length is the radius, which the slope below relies on.
  TPt3d dir = arc.direction != 0 ? TPt3d{-ry, rx, 0} : TPt3d{ry, -rx, 0};
  const double sweep = ArcSweepDeg(arc) * kPi / 180.0;  // plan travel per unit t is sweep * r
  // Dividing the rise by the sweep alone matches a plan length of r. With r = 5, a half turn and a
  // rise of 10, z is 10 / 3.14 = 3.18, and 3.18 / 5 equals the true slope 10 / 15.7. A zero sweep
  // gives a level tangent.
  dir.z = sweep > 0 ? (arc.end.z - arc.start.z) / sweep : 0;
  dir.normalize(1.0, 1e-15);
  return dir;
}

// Plan box of the arc: the ends and every quadrant point inside the sweep, or the whole circle.
void ArcPlanExtent(const trCircleGeo& arc, bool full, CBox3d& box) {
  // Sets x and y alone; the callers add z. They also decide what counts as a full circle, because
  // one compares the ends in plan and the other in space.
  const TPt3d& c = arc.centre;
  const double r = arc.radius;
  if (full) {
    box.max.x = c.x + r; box.max.y = c.y + r;
    box.min.x = c.x - r; box.min.y = c.y - r;
    return;
  }
  box.max.x = std::max(arc.start.x, arc.end.x); box.max.y = std::max(arc.start.y, arc.end.y);
  box.min.x = std::min(arc.start.x, arc.end.x); box.min.y = std::min(arc.start.y, arc.end.y);
  const double a0 = VecAngleDeg(arc.start - c);
  const double sweep = ArcSweepDeg(arc);
  // For a counterclockwise arc from 45 degrees sweeping 90, the quadrant at 90 lies 45 along and
  // adds the top point. The quadrant at 0 lies 315 along and is skipped.
  for (int q = 0; q < 4; ++q) {
    // Angle from the start to quadrant q in the arc's turning sense.
    double along = arc.direction != 0 ? NormAngle360(90.0 * q - a0) : NormAngle360(a0 - 90.0 * q);
    // A quadrant point exactly at either end is already in the box through that end, so both
    // comparisons exclude equality.
    if (along <= 0 || along >= sweep) continue;
    const double qx = c.x + (q == 0 ? r : q == 2 ? -r : 0), qy = c.y + (q == 1 ? r : q == 3 ? -r : 0);
    box.max.x = std::max(box.max.x, qx); box.max.y = std::max(box.max.y, qy);
    box.min.x = std::min(box.min.x, qx); box.min.y = std::min(box.min.y, qy);
  }
}


void ArcRecBoxXY(const trCircleGeo& arc, CBox3d& box) {
  const bool full = SamePoint2d(arc.start, arc.end);
  ArcPlanExtent(arc, full, box);
  // This is a plan box, so z is a single reference height and not the arc's range; ArcRecBox gives
  // the range.
  box.max.z = box.min.z = full ? arc.centre.z : arc.start.z;
}

double GetF64LE(const uint8_t* p) {
  // Assembling the value byte by byte makes the result independent of the host's byte order and of
  // the block's alignment.
  uint64_t bits = 0;
  for (int k = 0; k < 8; ++k) bits |= uint64_t(p[k]) << (8 * k);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}
void PutF64LE(uint8_t* p, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  for (int k = 0; k < 8; ++k) p[k] = uint8_t(bits >> (8 * k));
}

// Exchanges two n-byte ranges given as offsets from the start of the record. The ranges must not
// overlap, and n may be at most 32, the size of the buffer.
void Swap32At(trFeature& f, size_t a, size_t b, size_t n) {
  uint8_t* rec = reinterpret_cast<uint8_t*>(&f);
  uint8_t tmp[32];
  std::memcpy(tmp, rec + a, n);
  std::memmove(rec + a, rec + b, n);
  std::memcpy(rec + b, tmp, n);
}

// Tool axis between s and e at t, turning at constant angular speed about s x e.
TPt3d AxisBetween(const TPt3d& s, const TPt3d& e, double t) {
  if (std::fabs(t) <= 1e-10) return s;
  if (std::fabs(t - 1) <= 1e-10) return e;
  // Normalized copies give the angle. If either axis has no length the angle stays 0, and the
  // result is s everywhere short of the end.
  TPt3d sn = s, en = e;
  double angle = 0;
  if (sn.normalize(1.0, 1e-15) && en.normalize(1.0, 1e-15))
    angle = std::atan2(Cross(sn, en).length(), Dot(sn, en));
  TPt3d n = Cross(s, e);
  // Parallel axes have no cross product. Equal axes do not care, their angle being 0, but opposite
  // ones need some perpendicular to turn about: s x X is tried first, then s x Y for an s along X.
  if (!n.normalize(1.0, 1e-15)) {
    n = Cross(s, TPt3d{1, 0, 0});
    if (!n.normalize(1.0, 1e-15)) {
      n = Cross(s, TPt3d{0, 1, 0});
      if (!n.normalize(1.0, 1e-15)) n = {1, 0, 0};
    }
  }
  // Rotation of s about n, where the usual third term vanishes because n is perpendicular to s.
  // From (0, 0, 1) to (1, 0, 0) at t = 0.5, n is (0, 1, 0) and the result (0.707, 0, 0.707).
  return std::cos(angle * t) * s + std::sin(angle * t) * Cross(n, s);
}

}  // namespace

CBox3d ArcRecBox(const trCircleGeo& arc) {
  CBox3d box;
  ArcPlanExtent(arc, SamePoint3d(arc.start, arc.end), box);
  // An arc's height changes evenly from start to end, so the two ends bound z.
  box.max.z = std::max(arc.start.z, arc.end.z);
  box.min.z = std::min(arc.start.z, arc.end.z);
  return box;
}

// ---- queries ----

bool CFeature::abc_is_straight() const {
  if (type != kFeatLineABC && type != kFeatRapidABC) return false;
  if (custom_ptr == nullptr || custom_len < kXYZABCBlockSize) return false;
  // A nonzero byte here settles the answer without comparing the rotary values.
  if (custom_ptr[62] != 0) return true;
  // Without the machine set-up only unchanged rotary values prove that no rotary axis moves.
  double abc[6];
  for (int i = 0; i < 6; ++i) abc[i] = GetF64LE(custom_ptr + 8 * i);
  // About 0.000015 degrees, since the block's rotary values are compared in degrees.
  const double tolDeg = kAxisEqualRad * 180.0 / kPi;
  // Values 0 to 2 belong to the start and 3 to 5 to the end. The negated comparison makes a value
  // that is not a number count as movement.
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(abc[i + 3] - abc[i]) <= tolDeg)) return false;
  return true;
}

// Either output may be null. The point can be valid even when the result is false, for instance on
// a zero-length line asked for its tangent.
bool CFeature::eval(double t, TPt3d* point, TPt3d* tangent) const {
  if (type == kFeatPoint) {
    if (point) *point = start();
    if (tangent) *tangent = {0, 0, 0};
    // A point has no direction, so the call succeeds only if no tangent was asked for.
    return tangent == nullptr;
  }
  // A rotary move whose rotary axes stand still is an ordinary straight line and is evaluated as
  // one.
  if (IsPlainStraight(type) || abc_is_straight()) {
    const TPt3d s = start(), e = end();
    if (point) *point = s + t * (e - s);
    if (!tangent) return true;
    *tangent = e - s;
    return tangent->normalize(1.0, 1e-15);
  }
  if (IsCircleKind(type)) {
    const trCircleGeo arc = CircleOf(*this);
    if (point) *point = ArcRecPoint(arc, t);
    if (tangent) *tangent = ArcRecTangent(arc, t);
    return true;
  }
  if (type == kFeatSpline || type == kFeatCubic || (type >= kFeatArc3D && type <= kFeatSpiralIJK)) {
    // Through the element form (a cubic through its spline); a damaged block answers false.
    std::shared_ptr<Geom::GeomBase> g;
    // make_geom has no form for cubics, so their spline is built instead.
    if (type == kFeatCubic) {
      auto s = std::make_shared<Geom::Spline>();
      if (to_spline(*s, false)) g = s;
    } else {
      g = make_geom();
    }
    if (!g) return false;
    if (point) *point = g->eval(t);
    return !tangent || g->eval_tan(t, *tangent);
  }
  return false;  // rotating moves: with the machine set-up
}

TPt3d CFeature::point_at(double t) const {
  TPt3d p;
  // The status is dropped here; callers that must detect an element without a point should use
  // eval.
  eval(t, &p, nullptr);
  return p;
}

bool CFeature::tangent_at(double t, TPt3d& tangent) const {
  if (type == kFeatPoint) {
    tangent = {0, 0, 0};
    return false;
  }
  if (IsCircleKind(type)) {
    tangent = ArcRecTangent(CircleOf(*this), t);
    return true;
  }
  return eval(t, nullptr, &tangent);
}

// The unit direction in plan. Height is removed before scaling, so a steep move still gives length
// 1 in XY, while a purely vertical one has no plan direction and returns false.
bool CFeature::deriv_at(double t, TPt3d& out) const {
  TPt3d v;
  if (IsPlainStraight(type)) {
    v = end() - start();
    v.z = 0;
  } else if (IsCircleKind(type)) {
    const trCircleGeo arc = CircleOf(*this);
    // Uses the radius vector directly, without the helix slope that ArcRecTangent includes.
    const TPt3d r = ArcRecPoint(arc, t) - arc.centre;
    v = arc.direction != 0 ? TPt3d{-r.y, r.x, 0} : TPt3d{r.y, -r.x, -0.0};
  } else {
    if (!tangent_at(t, v)) return false;
    v.z = 0;
  }
  out = v;
  return out.ScaleXYToLength(1.0, 1e-15);
}

bool CFeature::bbox_3d(CBox3d& box) const {
  if (type == kFeatPoint) {
    box = CBox3d::FromPoint(start());
    return true;
  }
  if (IsEndsBoxKind(type)) {
    box = CBox3d::FromPoint(start());
    box.AddPoint(end());
    return true;
  }
  if (IsCircleKind(type)) {
    box = ArcRecBox(CircleOf(*this));
    return true;
  }
  if (type == kFeatSpline || type == kFeatSplineIJK) {
    // Reads the stored box from the header without decoding the curve, so edits must refresh it
    // before storing.
    Geom::SplineHeader h;
    if (!spline_header(h)) return false;
    box = h.box;
    return true;
  }
  if (type == kFeatCubic) {
    // The control polygon holds the curve.
    Ctrl b[4];
    // The box may be larger than the curve, because the inner control points usually lie off it.
    to_bezier(b);
    box = CBox3d::FromPoint({b[0].x, b[0].y, b[0].z});
    for (int i = 1; i < 4; ++i) box.AddPoint({b[i].x, b[i].y, b[i].z});
    return true;
  }
  if (type >= kFeatArc3D && type <= kFeatSpiralIJK) {
    auto g = make_geom();
    if (!g) return false;
    g->bbox(box);
    return true;
  }
  return false;  // rotating moves: with the machine set-up
}

bool CFeature::bbox(CBox3d& box) const {
  if (IsEndsBoxKind(type)) {
    // Writes x and y alone for straight kinds; the z range in box stays as the caller left it.
    const TPt3d s = start(), e = end();
    box.max.x = std::max(s.x, e.x); box.max.y = std::max(s.y, e.y);
    box.min.x = std::min(s.x, e.x); box.min.y = std::min(s.y, e.y);
    return true;
  }
  if (IsCircleKind(type)) {
    ArcRecBoxXY(CircleOf(*this), box);
    return true;
  }
  if (type == kFeatCubic) {
    Ctrl b[4];
    to_bezier(b);
    box.max.x = box.min.x = b[0].x;
    box.max.y = box.min.y = b[0].y;
    for (int i = 1; i < 4; ++i) {
      box.max.x = std::max(box.max.x, b[i].x); box.max.y = std::max(box.max.y, b[i].y);
      box.min.x = std::min(box.min.x, b[i].x); box.min.y = std::min(box.min.y, b[i].y);
    }
    // As for arcs, z is one reference height, here that of the start.
    box.max.z = box.min.z = b[0].z;
    return true;
  }
  return bbox_3d(box);
}

TPt3d CFeature::start_ijk() const {
  if (type == kFeatLineIJK || type == kFeatRapidIJK) return UnpackUnitVec(u.std_feat.feat_type.anormline.start_axis);
  if (type == kFeatArcIJK) {
    Geom::ArcIJK a;
    if (get_arc_ijk(a)) return a.start_ijk();
  } else if (type == kFeatSpiralIJK) {
    Geom::SpiralIJK s;
    if (get_spiral_ijk(s)) return s.start_ijk();
  } else if (type == kFeatSplineIJK) {
    // No endless recursion results: tool_axis_at comes back to the end axes for straight kinds
    // alone, and splines take theirs from the element form.
    return tool_axis_at(0);
  }
  // Kinds without tool axes, and blocks that cannot be read, answer with the vertical axis.
  return {0, 0, 1};
}
TPt3d CFeature::end_ijk() const {
  if (type == kFeatLineIJK || type == kFeatRapidIJK) return UnpackUnitVec(u.std_feat.feat_type.anormline.end_axis);
  if (type == kFeatArcIJK) {
    Geom::ArcIJK a;
    if (get_arc_ijk(a)) return a.end_ijk();
  } else if (type == kFeatSpiralIJK) {
    Geom::SpiralIJK s;
    if (get_spiral_ijk(s)) return s.end_ijk();
  } else if (type == kFeatSplineIJK) {
    return tool_axis_at(1);
  }
  return {0, 0, 1};
}
TPt3d CFeature::tool_axis_at(double t) const {
  if (type == kFeatLineIJK || type == kFeatRapidIJK) return AxisBetween(start_ijk(), end_ijk(), t);
  if (type == kFeatArcIJK || type == kFeatSplineIJK || type == kFeatSpiralIJK) {
    auto g = make_geom();
    if (g) return g->tl_norm(t);
  }
  return {0, 0, 1};
}

TPt3d CFeature::abc_at(double t) const {
  if ((type != kFeatLineABC && type != kFeatRapidABC) || custom_ptr == nullptr || custom_len < kXYZABCBlockSize)
    return {0, 0, 0};
  double v[6];
  for (int i = 0; i < 6; ++i) v[i] = GetF64LE(custom_ptr + 8 * i);
  // A rotary value going from 10 to 30 reads 15 at t = 0.25. Values are not wrapped at 360, so a
  // move of several turns is interpolated over its whole travel.
  return {v[0] + t * (v[3] - v[0]), v[1] + t * (v[4] - v[1]), v[2] + t * (v[5] - v[2])};
}

// ---- edits ----

bool CFeature::trim_at(double t, const TPt3d* p, bool at_end) {
  // Trimming at the element's own end changes nothing, unless p is given, in which case that end
  // must still move to p.
  if (p == nullptr && ((!at_end && t == 0) || (at_end && t == 1))) return true;
  if (IsEndsBoxKind(type)) {
    TPt3d q;
    // Found before anything is written: for a rotary move eval checks the rotary values, which are
    // changed below. A move that really rotates therefore cannot be trimmed without p.
    if (p) q = *p;
    else if (!eval(t, &q, nullptr)) return false;
    if (type == kFeatLineIJK || type == kFeatRapidIJK) {
      const TPt3d axis = tool_axis_at(t);
      PackUnitVec(at_end ? u.std_feat.feat_type.anormline.end_axis : u.std_feat.feat_type.anormline.start_axis, axis);
    }
    if ((type == kFeatLineABC || type == kFeatRapidABC) && custom_ptr && custom_len >= kXYZABCBlockSize) {
      // Rotary values at t, linear between the ends.
      for (int i = 0; i < 3; ++i) {
        // Start values begin at byte 0 and end values at byte 24. An end trim at 0.25 of a travel
        // from 10 to 30 writes 15 into the end slot.
        const double s = GetF64LE(custom_ptr + 8 * i), e = GetF64LE(custom_ptr + 24 + 8 * i);
        PutF64LE(custom_ptr + (at_end ? 24 : 0) + 8 * i, s + t * (e - s));
      }
    }
    if (at_end) set_end(q);
    else set_start(q);
    return true;
  }
  if (IsCircleKind(type)) {
    // Recorded before the ends change, because the same meeting ends can later mean either a whole
    // turn or nothing left.
    const bool closedBefore = SamePoint2d(start(), end());
    TPt3d q;
    if (p) q = *p;
    else if (!eval(t, &q, nullptr)) return false;
    if (at_end) set_end(q);
    else set_start(q);
    if (SamePoint2d(start(), end())) {
      // A closed circle trimmed at its end with t = 0.9999 is still nearly whole and stays a
      // circle, while t = 0.0001 leaves almost nothing and becomes a line. An open arc counts as a
      // whole turn only if the cut lies at or beyond its own end.
      const bool wholeTurnLeft = closedBefore ? (at_end ? t >= 0.5 : t <= 0.5) : (at_end ? t >= 1 : t <= 0);
      if (!wholeTurnLeft) {
        type = type == kFeatArcThread ? kFeatThread : kFeatLine;  // the rest of the record is kept
        return true;
      }
    }
    // A given p may lie slightly off the circle, so centre and radius are fitted again. A computed
    // point already lies on the arc.
    if (p) {
      trCircleGeo arc = CircleOf(*this);
      ArcRecalcCenter(arc);
      SetCentre(*this, arc.centre);
      u.std_feat.feat_type.acircle.radius = arc.radius;
    }
    return true;
  }
  if (type == kFeatDwell) {
    // Shares the amount between the parts: 10 cut at 0.3 leaves 3 when the end is trimmed and 7
    // when the start is, so split_at preserves the total.
    u.std_feat.feat_type.adwell.amount *= at_end ? t : 1 - t;
    return true;
  }
  if (type == kFeatMarker) {
    CustomFeat& m = u.custom_feat;
    // Maps t into the marker's own range: from 2 to 6, t = 0.25 gives 3.
    const double v = m.t0 + (m.t1 - m.t0) * t;
    if (at_end) m.t1 = v;
    else m.t0 = v;
    return true;
  }
  if (type == kFeatPartMove || type == kFeatAxisMove) return true;
  return TrimBlockKind(*this, t, p, at_end);
}

bool CFeature::split_at(double t, const TPt3d* p, CFeature& out) {
  // The copy has to be taken before this element is shortened, so out must be a different element.
  // Both trims run even if the first fails.
  out.assign(*this);
  const bool a = trim_at(t, p, true);
  const bool b = out.trim_at(t, p, false);
  return a && b;
}

void CFeature::reverse_abc() {
  if ((type != kFeatLineABC && type != kFeatRapidABC) || custom_ptr == nullptr || custom_len < kXYZABCBlockSize)
    return;
  // Exchanges the three start values with the three end values, then the 4-byte fields at 48 and
  // 52. The rest of the block does not depend on direction and stays.
  uint8_t tmp[24];
  std::memcpy(tmp, custom_ptr, 24);
  std::memmove(custom_ptr, custom_ptr + 24, 24);
  std::memcpy(custom_ptr + 24, tmp, 24);
  std::memcpy(tmp, custom_ptr + 48, 4);
  std::memmove(custom_ptr + 48, custom_ptr + 52, 4);
  std::memcpy(custom_ptr + 52, tmp, 4);
}

void CFeature::reverse() {
  // The first switch swaps the ends of the kinds that store them in the record; the second
  // reverses what else depends on direction. Block kinds are missing here because ReverseBlockKind
  // rewrites their ends, and a second swap would undo that.
  switch (type) {
    case 1: case 2: case 3: case 5: case 12: case 17: case 18: case 19: case 32: case 33: case 44: {
      const TPt3d s = start();
      set_start(end());
      set_end(s);
      break;
    }
    default: break;
  }
  switch (type) {
    // With its ends exchanged, an arc covers the same path only if it also turns the other way;
    // otherwise it would trace the complementary arc.
    case kFeatCircle: case kFeatArcThread: ToggleDirection(*this); break;
    case kFeatCurveSpan: Swap32At(*this, 56, 60, 4); break;
    // The offsets are relative to their own ends, so they change places without a change of sign.
    case kFeatCubic: Swap32At(*this, 56, 68, 12); break;
    case kFeatLineABC: case kFeatRapidABC: reverse_abc(); break;
    case kFeatLineIJK: case kFeatRapidIJK: Swap32At(*this, 56, 74, kPackedUnitVecSize); break;
    case kFeatMarker: std::swap(u.custom_feat.t0, u.custom_feat.t1); break;
    case kFeatAxisMove: {
      AxisMoveValueList list;
      if (unpack_custom(list) && list.Negate()) list.Write(custom_ptr);  // same size: only values change
      break;
    }
    default:
      if (IsBlockEditKind(type)) ReverseBlockKind(*this);
      break;
  }
}

void CFeature::translate(const TPt3d& v) {
  switch (type) {
    case kFeatPoint:
      set_start(start() + v);
      // start() is read after the move, so both stored positions of a point stay equal.
      set_end(start());
      return;
    case kFeatCTool:
      for (int i = 0; i < 3; ++i) u.ctool.operand[i] += i == 0 ? v.x : i == 1 ? v.y : v.z;
      return;
    case 1: case 2: case 3: case 5: case 12: case 17: case 18: case 19: case 32: case 33: case 44:
      // A cubic's handles are offsets from its ends and follow without being touched; a circle's
      // centre is a position and is moved separately.
      set_start(start() + v);
      set_end(end() + v);
      if (IsCircleKind(type)) SetCentre(*this, CentreOf(*this) + v);
      return;
    default:
      // Tool axes are directions: only the points and the block's curve move.
      if (IsBlockEditKind(type)) TranslateBlockKind(*this, v);
      return;
  }
}

void CFeature::mirror(int axis, double x) {
  // Coord treats unknown axes as z, so an axis out of range is refused before it could mirror the
  // wrong coordinate.
  if (axis < 0 || axis > 2) return;
  const double w = 2 * x;
  auto flip = [&](TPt3d p) { Coord(p, axis) = w - Coord(p, axis); return p; };
  switch (type) {
    case kFeatPoint:
      set_start(flip(start()));
      set_end(start());
      return;
    case kFeatCTool:
      u.ctool.operand[axis] = w - u.ctool.operand[axis];
      return;
    case 1: case 2: case 3: case 12: case 17: case 32: case 33: case 44:
      set_start(flip(start()));
      set_end(flip(end()));
      break;
    default:
      if (IsBlockEditKind(type)) MirrorBlockKind(*this, axis, x);
      return;
  }
  if (IsCircleKind(type)) {
    SetCentre(*this, flip(CentreOf(*this)));
    // Mirroring in x or y reverses the turn seen in plan; mirroring in z just changes heights.
    if (axis != 2) ToggleDirection(*this);
  } else if (type == kFeatCubic) {
    // Offsets are directions, so they change sign without the 2 * x term used for the ends.
    u.std_feat.feat_type.acubic.d1[axis] = -u.std_feat.feat_type.acubic.d1[axis];
    u.std_feat.feat_type.acubic.d2[axis] = -u.std_feat.feat_type.acubic.d2[axis];
  } else if (type == kFeatLineIJK || type == kFeatRapidIJK) {
    for (uint8_t* packed : {u.std_feat.feat_type.anormline.start_axis, u.std_feat.feat_type.anormline.end_axis}) {
      // The packed form cannot be negated in one coordinate directly, so the axis is unpacked,
      // flipped and packed again.
      TPt3d a = UnpackUnitVec(packed);
      Coord(a, axis) = -Coord(a, axis);
      PackUnitVec(packed, a);
    }
  }
}

// Copies the values without checking the kind; for other kinds the same bytes hold different data,
// so callers test IsCircleKind or its equivalent first.
trCircleGeo FeatureCircleGeo(const trFeature& f) {
  const FeatCircle& c = f.u.std_feat.feat_type.acircle;
  trCircleGeo g;
  g.start = f.start();
  g.end = f.end();
  g.radius = c.radius;
  g.centre = {c.centre[0], c.centre[1], c.centre[2]};
  g.direction = c.direction;
  return g;
}

TPt3d FeatureCentre(const trFeature& f) {
  const FeatCircle& c = f.u.std_feat.feat_type.acircle;
  return {c.centre[0], c.centre[1], c.centre[2]};
}
// Changes the centre alone. A caller that fits a new radius has to store it separately, as trim_at
// does.
void SetFeatureCentre(trFeature& f, const TPt3d& p) {
  FeatCircle& c = f.u.std_feat.feat_type.acircle;
  c.centre[0] = p.x;
  c.centre[1] = p.y;
  c.centre[2] = p.z;
}
