/*
 * Draws circles and arcs with the port's oval and arc calls where it can and as a stepped polyline
 * otherwise. Both public drawing functions go through DrawArc, which asks DrawNative first; a
 * false from it means that nothing has been drawn or recorded, so the stepped route can take over.
 * The native route records its pixel calls for ReplayScreenCall to repeat, while labels and the
 * stepped route spoil that recording. The routes share gLast, which stays 0 for a circle skipped
 * as invisible.
 */
#include "display/geowindow/geo_arcs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "display/geowindow/geo_markers.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/geowindow/geo_screen_calls.h"
#include "display/opengl/opengl_render.h"
#include "display/view/view_matrices.h"
#include "geometry/arc_measures.h"
#include "geometry/clipping.h"
#include "pathdata/steppers/feat_stepper.h"

namespace {

int32_t gLast = 0;

int32_t RoundAway(double c) { return int32_t(c > 0 ? std::trunc(c + 0.5) : std::trunc(c - 0.5)); }

Point Project(const TPt3d& p, bool* clamped) {
  TPt3d q = p;
  return UnpackPoint(WorldToScreenPt(&q, clamped));
}

// Returns true when the arc was handled (drawn or known to be invisible).
bool DrawNative(const trCircleGeo& arc, bool isArc, bool patterned, bool label, int32_t number) {
  if (patterned || !IsViewUnrotated()) return false;
  bool clamped = false;
  const Point c = Project(arc.centre, &clamped);
  if (clamped) return false;
  const double zr = ViewScale() * arc.radius;
  if (std::fabs(zr) > 2000.0) return false;
  const int32_t r = RoundAway(zr);
  // QuickDraw's right and bottom edges are exclusive, hence the extra 1: a centre at h 100 with r
  // 20 gives 80 to 121, 41 pixels with the centre in the middle.
  const int32_t left = c.h - r, top = c.v - r, right = c.h + r + 1, bottom = c.v + r + 1;
  for (int32_t v : {left, top, right, bottom}) {
    if (v < -32768 || v > 32767) return false;
  }
  if (std::abs(left) + std::abs(top) + std::abs(right) + std::abs(bottom) > 16350) return false;
  Rect square{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
  const Rect port = GetGeoPortRect();
  Rect sect;
  if (!SectRect(&square, &port, &sect)) {
    gLast = 0;
    return true;
  }
  // Half the side of the square inscribed in the circle, 71 for zr 100. A port wholly within that
  // square sees only the circle's inside, so there is nothing to draw.
  const int32_t e = RoundAway(zr / std::sqrt(2.0));
  const Rect inscribed{int16_t(c.v - e), int16_t(c.h - e), int16_t(c.v + e), int16_t(c.h + e)};
  if (SectRect(&port, &inscribed, &sect) && ZMKEqualRect(&sect, &port)) {
    gLast = 0;
    return true;
  }
  bool c1 = false, c2 = false;
  const Point s = Project(arc.start, &c1);
  const Point en = Project(arc.end, &c2);
  Point labelAt{int16_t(square.bottom + 5), c.h};
  // Ends on one pixel can mean two different arcs, which the pixels alone cannot tell apart: a
  // sweep above 180 degrees is drawn as a whole oval, a smaller one as a one-pixel line.
  const bool samePixel = !c1 && !c2 && s.h == en.h && s.v == en.v;
  if (!isArc || SamePoint2d(arc.start, arc.end) || (samePixel && ArcSweepDeg(arc) > 180.0)) {
    ScreenCall call;
    call.kind = ScreenCall::kOval;
    call.r = square;
    RecordScreenCall(call);
    OnGeoPorts([&] { GeoFrameOval(square); });
    gLast = 1;
  } else {
    if (IsGLActive() || c1 || c2) return false;
    const int32_t offset = number <= 9 ? 15 : number <= 99 ? 20 : 25;
    // The square is moved onto end points that lie on its axes, so that the arc starts and
    // ends exactly on them.
    for (const Point& p : {s, en}) {
      // With the centre at v 100 and r 50 the top is 50; an end straight above that projected to v
      // 51 moves the top to 51. Bottom and right take one more because they are exclusive.
      if (p.h == c.h) {
        if (p.v <= c.v) {
          square.top = p.v;
        } else {
          square.bottom = int16_t(p.v + 1);
        }
      }
      if (p.v == c.v) {
        if (p.h <= c.h) {
          square.left = p.h;
        } else {
          square.right = int16_t(p.h + 1);
        }
      }
    }
    if (!samePixel) {
      ScreenCall call;
      call.kind = ScreenCall::kArc;
      call.r = square;
      call.a = s;
      call.b = en;
      call.ccw = ArcCounterClockwise(arc.direction) ? 1 : 0;
      RecordScreenCall(call);
      AddGeoDirtyRect(square);
      OnGeoPorts([&] { OSKDrawArc(&square, s, en, ArcCounterClockwise(arc.direction)); });
      if (label) {
        bool cm = false;
        const Point m = Project(ArcMidPoint(arc, nullptr), &cm);
        labelAt.h = m.h > c.h ? int16_t(m.h + 5) : int16_t(m.h - offset);
        labelAt.v = m.v > c.v ? int16_t(m.v + 5) : int16_t(m.v - 10);
      }
    } else {
      ScreenCall call;
      call.kind = ScreenCall::kPixelLine;
      call.a = s;
      call.b = en;
      RecordScreenCall(call);
      OnGeoPorts([&] {
        GeoMoveTo(s.h, s.v);
        GeoLineTo(en.h, en.v);
      });
    }
    gLast = 2;
  }
  // The calls replayed below carry no label, so a labelled drawing must not be replayed from the
  // recording.
  if (label) SpoilScreenRecording();
  if (label && !IsViewAnimating()) QueueGeoLabel(labelAt, 'C', number, 2);
  return true;
}

}  // namespace

int32_t LastArcDrawing() { return gLast; }

// Repeats a call from its stored pixels without projecting anything, so it fits only the view it
// was recorded in. The oval and arc kinds set gLast as DrawNative does.
void ReplayScreenCall(const ScreenCall& call) {
  switch (call.kind) {
    case ScreenCall::kLine:
      ReplayScreenLine(call.a, call.b);
      break;
    case ScreenCall::kOval:
      OnGeoPorts([&] { GeoFrameOval(call.r); });
      gLast = 1;
      break;
    case ScreenCall::kArc: {
      Rect square = call.r;
      AddGeoDirtyRect(square);
      OnGeoPorts([&] { OSKDrawArc(&square, call.a, call.b, call.ccw != 0); });
      gLast = 2;
      break;
    }
    case ScreenCall::kPixelLine:
      OnGeoPorts([&] {
        GeoMoveTo(call.a.h, call.a.v);
        GeoLineTo(call.b.h, call.b.v);
      });
      gLast = 2;
      break;
    default:
      break;
  }
}

bool CircleMissesRect(const trCircleGeo& arc, const Rect& rect) {
  if (std::fabs(arc.start.z - arc.end.z) > xAccuracy) return false;
  TPt3d c = arc.centre;
  WorldToView(&c);
  const double R = ViewScale() * arc.radius;
  const double R2 = R * R;
  // Seen at a slant, a circle keeps R along one axis and narrows along the other. The outside
  // tests can therefore use R, while the inside test takes R2 scaled by the view tilt.
  const double E = R2 * GetViewTilt();
  const int32_t code = OutCodeRect(c, rect);
  if (c.x < rect.left - R || c.x > rect.right + R || c.y < rect.top - R || c.y > rect.bottom + R) {
    return true;
  }
  const bool horizontal = (code & 5) != 0, vertical = (code & 10) != 0;
  if (horizontal && vertical) {
    // Off a corner the nearest corner decides, less one pixel for rounding: a centre 31 pixels
    // left of and 41 above the rectangle gives 30 and 40, so a radius of 50 or less misses.
    const double dx = std::max(0.0, ((code & 1) ? rect.left - c.x : c.x - rect.right) - 1.0);
    const double dy = std::max(0.0, ((code & 2) ? rect.top - c.y : c.y - rect.bottom) - 1.0);
    if (dx * dx + dy * dy >= R2) return true;
  }
  // Distances to the farthest corner, plus one pixel: if even that corner is inside, the outline
  // runs round the rectangle.
  const double fx = std::max(std::fabs(c.x - rect.left), std::fabs(c.x - rect.right)) + 1.0;
  const double fy = std::max(std::fabs(c.y - rect.top), std::fabs(c.y - rect.bottom)) + 1.0;
  return fx * fx + fy * fy <= E;
}

namespace {

void DrawArc(const trCircleGeo& arcIn, bool isArc, bool patterned, bool label, int32_t number,
             std::vector<TPt3d>* steps, double* stepsScale) {
  if (DrawNative(arcIn, isArc, patterned, label, number)) return;
  SpoilScreenRecording();  // stepped: drawn through the pen's own calls, not kept
  trCircleGeo arc = arcIn;
  // A full circle needs no ends from the caller. Both are set to one point on it, and their equal
  // z lets CircleMissesRect judge the circle.
  if (!isArc) {
    arc.start = arc.end = TPt3d{arc.centre.x, arc.centre.y + arc.radius, arc.centre.z};
  }
  gLast = 0;
  if (CircleMissesRect(arc, GetGeoPortRect())) return;
  FeatStepper::SegParams seg;
  const double scale = ViewScale();
  // A quarter of a pixel in model units: 0.005 at 50 pixels per unit.
  seg.tol = scale > 0 ? 0.25 / scale : 0.001;
  if (steps) {
    // The scale is the only key, so a caller that changes the circle must also reset stepsScale.
    // An empty result is kept too, because the scale is stored before stepping.
    if (*stepsScale != scale) {
      steps->clear();
      *stepsScale = scale;
      CircleFeatStepper stepper(arc, seg);
      if (!stepper.at_end()) {
        steps->push_back(stepper.start_pos());
        for (; !stepper.at_end(); stepper.next()) steps->push_back(stepper.end_pos());
      }
      steps->shrink_to_fit();
    }
    DrawKeptPolyline(*steps, patterned);
    gLast = 3;
    return;
  }
  CircleFeatStepper stepper(arc, seg);
  DrawStepperPolyline(stepper, patterned, nullptr, label, 2, number);
  gLast = 3;
}

}  // namespace

void DrawArcRec(const trCircleGeo& arc, bool isArc, bool patterned, bool label, int32_t number) {
  DrawArc(arc, isArc, patterned, label, number, nullptr, nullptr);
}

void DrawArcRecKept(const trCircleGeo& arc, bool isArc, bool patterned, std::vector<TPt3d>& steps,
                    double& stepsScale) {
  DrawArc(arc, isArc, patterned, false, 0, &steps, &stepsScale);
}
