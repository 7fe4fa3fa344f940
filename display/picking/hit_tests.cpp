/*
 * Tests geometry against a square aperture about a pick point, in window pixels or in model space.
 * SetPickAperture has to run first, because it stores the pick point, rectangle and model half
 * size that the tests share. PickPointHit, PickSegmentHit and PickArcHit look at the view under
 * the given system and go to the model test when it is unrotated, otherwise to the screen test.
 * Arcs on the screen and stepped elements become chords clipped one by one, and wrapped elements
 * are walked step by step through the segment tests. FeatureHit chooses the test for a toolpath
 * element by its type.
 */
#include "display/picking/hit_tests.h"

#include "display/geowindow/cs_markers.h"
#include "display/geowindow/geo_hit_tests.h"
#include "display/geowindow/geo_primitives.h"
#include "display/view/display_cs_scope.h"
#include "display/view/view_matrices.h"
#include "geometry/clipping.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/steppers/recursive_stepper.h"
#include "pathdata/steppers/rotary_wrap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

Rect gPickRect{0, 0, 0, 0};
Point gPickPoint{0, 0};
double gModelHalf = 0;

// The pick box of the last entity's system: rebuilt when the system, the depth, the view or the
// aperture changes, not for every entity.
struct BoxCache {
  // The pick point and the half size are not among the keys below, so SetPickAperture has to clear
  // this flag or a box about the old point would be returned.
  bool valid = false;
  int16_t cs = 0;
  double depth = 0;
  uint64_t serial = 0;
  CBox3d box;
} gBox;

// The floor keeps the divisions by the scale finite when the view scale is zero.
double Scale() { return std::max(ViewScale(), 1e-12); }

// Positive when w lies counter-clockwise of u by less than a half turn, zero when the two are
// parallel.
double PlanCross(const TPt3d& u, const TPt3d& w) { return u.x * w.y - u.y * w.x; }

// Strictly inside the counter-clockwise wedge from u to w (less than a half turn).
bool InWedge(const TPt3d& u, const TPt3d& w, const TPt3d& q) { return PlanCross(u, q) > 0 && PlanCross(q, w) > 0; }

// Works in the display system the caller has made current. A lone point has to project inside the
// rectangle itself, while a chord is clipped, so it can hit with both ends outside.
bool ScreenChordsHit(const std::vector<TPt3d>& pts) {
  if (pts.empty()) return false;
  TPt3d a = pts[0];
  WorldToView(&a);
  if (pts.size() == 1) {
    bool clamped = false;
    TPt3d p = pts[0];
    const Point q = UnpackPoint(WorldToScreenPt(&p, &clamped));
    return !clamped && PtInRect(q, &gPickRect);
  }
  for (size_t i = 1; i < pts.size(); ++i) {
    TPt3d b = pts[i];
    WorldToView(&b);
    // The clip gets copies, so b keeps its value and can start the next chord. A chord with an end
    // that is not finite is passed over and the walk goes on.
    TPt3d p = a, q = b;
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(q.x) && std::isfinite(q.y) &&
        ClipSegmentToRect(p, q, gPickRect))
      return true;
    a = b;
  }
  return false;
}

// Chords of the arc in its plane, each a pixel or two long on the screen.
std::vector<TPt3d> ArcChords(const PickArc& arc) {
  const double a0 =
      arc.full ? 0.0 : std::atan2(arc.start.y - arc.centre.y, arc.start.x - arc.centre.x);
  double sweep = 2 * M_PI;
  if (!arc.full) {
    const double a1 = std::atan2(arc.end.y - arc.centre.y, arc.end.x - arc.centre.x);
    // The remainder is brought into (0, 2 pi]. From 90 to 0 degrees it is -90, which becomes 270:
    // direction 1 sweeps +270, the other direction -(360 - 270) = -90.
    double ccw = std::fmod(a1 - a0, 2 * M_PI);
    if (ccw <= 0) ccw += 2 * M_PI;
    sweep = arc.direction == 1 ? ccw : -(2 * M_PI - ccw);
  }
  const double pixels = std::fabs(sweep) * arc.radius * Scale();
  // A full circle of 30 pixels radius is about 188.5 pixels long and gets 126 chords. The lower
  // bound keeps tiny arcs round, the upper one limits the work on huge ones.
  const int n = int(std::clamp(std::ceil(pixels / 1.5), 8.0, 4096.0));
  std::vector<TPt3d> pts;
  pts.reserve(size_t(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + sweep * i / n;
    pts.push_back({arc.centre.x + arc.radius * std::cos(a), arc.centre.y + arc.radius * std::sin(a), arc.centre.z});
  }
  return pts;
}

bool IsStraight(int32_t type) {
  switch (type) {
    case kFeatLine:
    case kFeatRapid:
    case kFeatThread:
    case kFeatLineIJK:
    case kFeatRapidIJK:
      return true;
    default:
      return false;
  }
}

// Elements the toolpath searches also test that have no test of their own: stepped like the
// 3-D arcs.
bool IsSteppedOnly(int32_t type) {
  switch (type) {
    case kFeatLineABC:
    case kFeatRapidABC:
    case kFeatCubic:
    case kFeatCurveSpan:
      return true;
    default:
      return false;
  }
}

}  // namespace

void SetPickAperture(Point local, int32_t halfSize) {
  const int32_t h = halfSize < 0 ? std::max<int32_t>(GetPickTolerance(), 1) : halfSize;
  gPickPoint = local;
  // With h = 5 about the point v 50, h 100 this gives top 45, left 95, bottom 56, right 106. The
  // added 1 makes up for the excluded right and bottom edges.
  gPickRect = Rect{int16_t(local.v - h), int16_t(local.h - h), int16_t(local.v + h + 1), int16_t(local.h + h + 1)};
  // Taken at the view scale of this moment, so the aperture has to be set again after the scale
  // changes.
  gModelHalf = h / Scale();
  gBox.valid = false;
}

Rect GetPickRect() { return gPickRect; }
Point GetPickPoint() { return gPickPoint; }
double GetPickModelHalfSize() { return gModelHalf; }

CBox3d GetPickModelBox(int16_t cs, double depth) {
  DisplayCSScope scope(cs);
  // Read after the scope has made cs current, so that the serial compared belongs to the view of
  // that system.
  const uint64_t serial = CurrentViewMatrixSerial();
  if (gBox.valid && gBox.cs == cs && gBox.depth == depth && gBox.serial == serial) return gBox.box;
  TPt3d p{0, 0, 0};
  ScreenToWorld(PackPoint(gPickPoint), depth, &p);
  gBox.box.min = TPt3d{p.x - gModelHalf, p.y - gModelHalf, depth};
  gBox.box.max = TPt3d{p.x + gModelHalf, p.y + gModelHalf, depth};
  gBox.cs = cs;
  gBox.depth = depth;
  gBox.serial = serial;
  gBox.valid = true;
  return gBox.box;
}

bool PickPointHitScreen(const TPt3d& p, int16_t cs) {
  DisplayCSScope scope(cs);
  TPt3d s = p;
  bool clamped = false;
  const Point q = UnpackPoint(WorldToScreenPt(&s, &clamped));
  return !clamped && PtInRect(q, &gPickRect);
}

bool PickPointHitModel(const TPt3d& p, int16_t cs) {
  const CBox3d b = GetPickModelBox(cs, 0);
  return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y;
}

bool PickSegmentHitScreen(const TPt3d& a, const TPt3d& b, int16_t cs) {
  DisplayCSScope scope(cs);
  return ScreenChordsHit({a, b});
}

bool PickSegmentHitModel(const TPt3d& a, const TPt3d& b, int16_t cs) {
  const CBox3d box = GetPickModelBox(cs, 0);
  TPt3d p = a, q = b;
  return ClipSegmentToBox2d(p, q, box);
}

bool PickPointHit(const TPt3d& p, int16_t cs) {
  // The inner block ends its scope before the chosen test opens one of its own.
  bool unrotated;
  {
    DisplayCSScope scope(cs);
    unrotated = IsViewUnrotated();
  }
  return unrotated ? PickPointHitModel(p, cs) : PickPointHitScreen(p, cs);
}

bool PickSegmentHit(const TPt3d& a, const TPt3d& b, int16_t cs) {
  bool unrotated;
  {
    DisplayCSScope scope(cs);
    unrotated = IsViewUnrotated();
  }
  return unrotated ? PickSegmentHitModel(a, b, cs) : PickSegmentHitScreen(a, b, cs);
}

bool ArcSweepContains(const TPt3d& a, const TPt3d& b, const TPt3d& q, int32_t direction) {
  // A positive cross product means a sweep below a half turn, tested directly. For a = (1,0), b =
  // (0,1) the point (1,1) gives 1 and 1 and lies inside; with a and b exchanged the same wedge is
  // the complement, so the point lies outside.
  if (direction == 1) return PlanCross(a, b) > 0 ? InWedge(a, b, q) : !InWedge(b, a, q);
  return PlanCross(b, a) > 0 ? InWedge(b, a, q) : !InWedge(a, b, q);
}

bool PickArcHitModel(const PickArc& arc, int16_t cs) {
  const CBox3d box = GetPickModelBox(cs, arc.centre.z);
  // The middle of the box is the pick point carried back into cs.
  const TPt3d p{(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, arc.centre.z};
  const TPt3d q{p.x - arc.centre.x, p.y - arc.centre.y, 0};
  const double d = gModelHalf, r = arc.radius;
  const double dist2 = q.x * q.x + q.y * q.y;
  // With r = 10 and d = 0.5 the squared distance has to lie between 90.25 and 110.25, which saves
  // the square root.
  if (dist2 < (r - d) * (r - d) || dist2 > (r + d) * (r + d)) return false;
  if (arc.full) return true;
  const TPt3d a{arc.start.x - arc.centre.x, arc.start.y - arc.centre.y, 0};
  const TPt3d b{arc.end.x - arc.centre.x, arc.end.y - arc.centre.y, 0};
  return ArcSweepContains(a, b, q, arc.direction);
}

bool PickArcHitScreen(const PickArc& arcIn, int16_t cs) {
  PickArc arc = arcIn;
  // Start and end are ignored for a full circle and may hold anything, so the record for the box
  // test gets the point on the +x side for both.
  if (arc.full) arc.start = arc.end = TPt3d{arc.centre.x + arc.radius, arc.centre.y, arc.centre.z};
  trCircle rec{};
  const TPt3d* pts[3] = {&arc.start, &arc.end, &arc.centre};
  double* dst[3] = {rec.start, rec.end, rec.centre};
  for (int i = 0; i < 3; ++i) {
    dst[i][0] = pts[i]->x;
    dst[i][1] = pts[i]->y;
    dst[i][2] = pts[i]->z;
  }
  rec.radius = arc.radius;
  rec.dir = uint32_t(arc.direction);
  // Rejects most distant arcs before the costly walk along up to 4096 chords.
  if (ArcBoxMissesRect(rec, cs, gPickRect)) return false;
  DisplayCSScope scope(cs);
  return ScreenChordsHit(ArcChords(arc));
}

bool PickArcHit(const PickArc& arc, int16_t cs) {
  bool unrotated;
  {
    DisplayCSScope scope(cs);
    unrotated = IsViewUnrotated();
  }
  return unrotated ? PickArcHitModel(arc, cs) : PickArcHitScreen(arc, cs);
}

bool PickSplineHit(const Geom::Spline& spline, int16_t cs) {
  // The box is computed on a copy, as the caller's spline is const.
  Geom::Spline s = spline;
  s.calc_bbox();
  const CBox3d b = s.get_bbox();
  if (b.max.x - b.min.x <= 1e-10 && b.max.y - b.min.y <= 1e-10 && b.max.z - b.min.z <= 1e-10) return false;
  return DrawSplineHitTest(s, cs, gPickRect);
}

bool PickCurveHit(int16_t wg, int32_t slot) { return DrawCurveHitTest(wg, slot, gPickRect); }

bool PickWrappedHit(const CFeature& element, int16_t cs, double* param, bool rectOnly) {
  if (!IsWrappableFeature(element)) return false;
  if (element.type == kFeatPoint) {
    TPt3d p = element.start();
    // A point is tested where it shows on the cylinder, not where it was drawn flat.
    WrapPoint(p, cs, nullptr, nullptr);
    if (param) *param = 0;
    return rectOnly ? PickPointHitScreen(p, cs) : PickPointHit(p, cs);
  }
  FeatStepper::Params params;
  params.cs = cs;
  auto stepper = MakeWrapStepper(element, cs, 0.0, params);
  if (!stepper) return false;
  // Each step starts where the one before ended, and the first step hit ends the walk, so later
  // passes of the element under the aperture are not reported.
  TPt3d prev = stepper->start_pos();
  while (!stepper->at_end()) {
    const TPt3d cur = stepper->end_pos();
    const bool hit = rectOnly ? PickSegmentHitScreen(prev, cur, cs) : PickSegmentHit(prev, cur, cs);
    if (hit) {
      if (param) {
        // Where along the step the pick point lies, on the screen.
        DisplayCSScope scope(cs);
        TPt3d a = prev, b = cur;
        WorldToView(&a);
        WorldToView(&b);
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        double t = 0;
        // A step seen end-on projects to a single point; t then stays 0 and the step's start value
        // is reported instead of a division by zero.
        if (std::sqrt(len2) >= 1e-15)
          t = std::clamp(((gPickPoint.h - a.x) * dx + (gPickPoint.v - a.y) * dy) / len2, 0.0, 1.0);
        // The place on the screen chord is carried over linearly: a step from 2 to 4 hit at t =
        // 0.25 gives 2.5.
        const double e = stepper->start_value(), f = stepper->end_value();
        *param = e + (f - e) * t;
      }
      return true;
    }
    prev = cur;
    stepper->next();
  }
  return false;
}

bool FeatureHit(const CFeature& f, int16_t cs) {
  if (f.type == kFeatPoint) return PickPointHit(f.start(), cs);
  if (IsStraight(f.type)) return PickSegmentHit(f.start(), f.end(), cs);
  switch (f.type) {
    case kFeatCircle:
    case kFeatArcThread: {
      const auto& c = f.u.std_feat.feat_type.acircle;
      PickArc arc;
      arc.centre = TPt3d{c.centre[0], c.centre[1], c.centre[2]};
      arc.start = f.start();
      arc.end = f.end();
      arc.radius = c.radius;
      arc.direction = c.direction;
      const TPt3d s = f.start(), e = f.end();
      // Ends that agree within xAccuracy on all three axes mean a full circle; otherwise the sweep
      // from start to end counts.
      arc.full = !(std::fabs(s.x - e.x) > xAccuracy || std::fabs(s.y - e.y) > xAccuracy ||
                   std::fabs(s.z - e.z) > xAccuracy);
      return PickArcHit(arc, cs);
    }
    case kFeatSpline:
    case kFeatSplineIJK: {
      Geom::Spline s;
      if (!f.get_spline(s)) return false;
      return PickSplineHit(s, cs);
    }
    default:
      break;
  }
  const bool stepped = f.type == kFeatArc3D || f.type == kFeatArcIJK || f.type == kFeatSpiral ||
                       f.type == kFeatSpiralIJK || IsSteppedOnly(f.type);
  if (!stepped) return false;
  // Steps of about a pixel, each projected and clipped against the pick rectangle.
  std::vector<TPt3d> pts;
  // A quarter of a pixel as a model length, 0.005 at 50 pixels per unit, so the steps become finer
  // as the view is enlarged.
  if (!f.step_points(0.25 / Scale(), pts)) return false;
  DisplayCSScope scope(cs);
  return ScreenChordsHit(pts);
}
