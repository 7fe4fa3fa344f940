/*
 * Turns world points into pen moves and lines on the geometry window's ports. WorldToScreenPt
 * projects a point and tells whether the result had to be clamped; lines with a clamped end go
 * through DrawClippedSegment, the rest are drawn directly by LineOnPorts or the polyline loop.
 * Solid straight lines can be kept as screen calls while a recording runs, but patterned lines,
 * labelled segments and polylines spoil it. Labels are only queued here.
 */
#include "display/geowindow/geo_markers.h"

#include <algorithm>
#include <cmath>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/geowindow/geo_screen_calls.h"
#include "display/opengl/opengl_render.h"
#include "display/view/view_matrices.h"
#include "geometry/clipping.h"
#include "pathdata/steppers/feat_stepper.h"

namespace {

bool gAnimating = false;

bool IsSelectionMode(int32_t mode) {
  return mode == 4 || mode == 5 || mode == 6 || mode == 8 || mode == 14;
}

// Rounds halves away from zero, 2.5 to 3 and -2.5 to -3, and holds the result in 16 bits: 40000
// becomes 32767 instead of wrapping.
int16_t RoundAway(double c) {
  const double r = c > 0 ? std::trunc(c + 0.5) : std::trunc(c - 0.5);
  return int16_t(std::clamp(r, -32768.0, 32767.0));
}

void DrawTarget(const Rect& r) {
  PenState saved;
  GetPenState(&saved);
  PenSize(1, 1);
  GeoFrameOval(r);
  const int16_t h = int16_t((int32_t(r.left) + r.right) / 2);
  const int16_t v = int16_t((int32_t(r.top) + r.bottom) / 2);
  GeoMoveTo(int16_t(h - 7), v);
  GeoLineTo(int16_t(h - 11), v);
  GeoMoveTo(int16_t(h + 7), v);
  GeoLineTo(int16_t(h + 11), v);
  GeoMoveTo(h, int16_t(v - 7));
  GeoLineTo(h, int16_t(v - 11));
  GeoMoveTo(h, int16_t(v + 7));
  GeoLineTo(h, int16_t(v + 11));
  SetPenState(&saved);
}

void DrawShape(int32_t shape, const Rect& r) {
  switch (shape) {
    case kMarkerSquare: GeoPaintRect(r); break;
    case kMarkerTarget: DrawTarget(r); break;
    default: GeoPaintOval(r); break;
  }
}

void LineOnPorts(Point a, Point b, bool patterned) {
  if (ScreenRecording()) {
    if (patterned) {
      SpoilScreenRecording();  // its dash follows the pen's pattern state, not kept
    } else {
      ScreenCall c;
      c.kind = ScreenCall::kLine;
      c.a = a;
      c.b = b;
      RecordScreenCall(c);
    }
  }
  OnGeoPorts([&] {
    PenState saved;
    GetPenState(&saved);
    if (patterned) SetPatternByAngle(a, b);
    GeoMoveTo(a.h, a.v);
    GeoLineTo(b.h, b.v);
    if (patterned) {
      // SetPenState also puts back the old pen position, so the line's end is read first and moved
      // to afterwards; a later line can then start there.
      const Point loc = GetQDPort()->pnLoc;
      SetPenState(&saved);
      MoveTo(loc.h, loc.v);
    }
  });
}

}  // namespace

void ReplayScreenLine(Point a, Point b) { LineOnPorts(a, b, false); }

void SetViewAnimating(bool on) { gAnimating = on; }
bool IsViewAnimating() { return gAnimating; }

// The box is 2d - 1 pixels wide and high with the point on its middle pixel: d = 3 around v 100, h
// 200 gives 98 to 103 and 198 to 203.
Rect MarkerRect(Point c, int32_t d) {
  return Rect{int16_t(c.v - d + 1), int16_t(c.h - d + 1), int16_t(c.v + d), int16_t(c.h + d)};
}

void DrawPointMarker(const TPt3d& position, bool filled, bool target, int32_t mode, bool label,
                     int32_t number) {
  GrafPtr port = GetQDPort();
  const bool wide = port && port->pnSize.h > 1;
  int32_t d = 3;
  if (IsSelectionMode(mode)) {
    d = wide ? 5 : 3;
  } else if (mode == 25) {
    d = GetOpenGLRender()->PreSelectLineWidth() / 2 + (wide ? 5 : 3);
  }
  TPt3d p = position;
  bool clamped = false;
  const Point c = UnpackPoint(WorldToScreenPt(&p, &clamped));
  if (clamped) return;
  int32_t shape;
  if (IsSelectionMode(mode) || mode == 25) {
    shape = target ? kMarkerTarget : kMarkerOval;
  } else {
    shape = filled ? kMarkerSquare : kMarkerOval;
  }
  const Rect r = MarkerRect(c, d);
  // The pre-selection highlight never reaches the image.
  OnGeoPorts([&] { DrawShape(shape, r); }, mode != 25);
  if (label && !IsSelectionMode(mode)) AddEntityLabel(0, number, c);
}

void DrawScreenSegment(const TPt3d& start, const TPt3d& end, bool patterned, bool label,
                       int32_t number) {
  TPt3d a = start, b = end;
  bool ca = false, cb = false;
  const Point pa = UnpackPoint(WorldToScreenPt(&a, &ca));
  const Point pb = UnpackPoint(WorldToScreenPt(&b, &cb));
  if (ca || cb) {
    // The projection has overwritten a and b, so the clipping starts again from the world points.
    // A segment drawn this way gets no label.
    DrawClippedSegment(start, end, patterned, true);
    return;
  }
  LineOnPorts(pa, pb, patterned);
  if (label) {
    SpoilScreenRecording();
    const Point mid{int16_t(pb.v + (pa.v - pb.v) / 2), int16_t(pb.h + (pa.h - pb.h) / 2)};
    AddEntityLabel(1, number, mid);
  }
}

// With project false the ends must already be view coordinates. Clipping comes before rounding, so
// an end far outside the port is cut in doubles and the slope of the visible part is kept.
void DrawClippedSegment(const TPt3d& start, const TPt3d& end, bool patterned, bool project) {
  TPt3d a = start, b = end;
  if (project) {
    WorldToView(&a);
    WorldToView(&b);
  }
  const Rect port = GetGeoPortRect();
  if (!ClipSegmentToRect(a, b, port)) return;
  const Point pa{RoundAway(a.y), RoundAway(a.x)};
  const Point pb{RoundAway(b.y), RoundAway(b.x)};
  LineOnPorts(pa, pb, patterned);
}

void DrawStepperPolyline(BasicStepper& stepper, bool patterned, const trMatrix* matrix, bool label,
                         int32_t labelKind, int32_t number) {
  SpoilScreenRecording();  // drawn through the pen's own calls, not kept
  if (stepper.at_end()) return;
  GeoPenStateRec saved;
  SavePenState(&saved);
  auto project = [&](TPt3d p, TPt3d* view, bool* clamped) {
    if (matrix) TransformPos(p, *matrix);
    *view = p;
    return UnpackPoint(WorldToScreenPt(view, clamped));
  };
  // The pen stands at the last point between pieces, because each unclipped piece is only a
  // GeoLineTo from there.
  auto moveBoth = [&](Point pt) { OnGeoPorts([&] { GeoMoveTo(pt.h, pt.v); }); };
  const Rect port = GetGeoPortRect();
  auto labelPiece = [&](TPt3d a, TPt3d b) {
    if (!ClipSegmentToRect(a, b, port)) return false;
    const Point mid{int16_t(std::floor((a.y + b.y) / 2 + 0.5)), int16_t(std::floor((a.x + b.x) / 2 + 0.5))};
    AddEntityLabel(labelKind, number, mid);
    return true;
  };
  TPt3d prevView;
  bool prevClamped = false;
  Point prev = project(stepper.start_pos(), &prevView, &prevClamped);
  if (!prevClamped) moveBoth(prev);
  bool labelled = !label;
  while (!stepper.at_end()) {
    TPt3d view;
    bool clamped = false;
    const Point pt = project(stepper.end_pos(), &view, &clamped);
    if (clamped || prevClamped) {
      DrawClippedSegment(prevView, view, patterned, false);
      // The clipped line left the pen at its cut end, or did not move it at all, so it is set on
      // the new point for the next piece.
      if (!clamped) moveBoth(pt);
    } else {
      OnGeoPorts([&] {
        if (patterned) {
          PenState pen;
          GetPenState(&pen);
          SetPatternByAngle(prev, pt);
          GeoLineTo(pt.h, pt.v);
          // Only the pattern is restored; a full SetPenState would take the pen back to the
          // piece's start.
          PenPat(&pen.pnPat);
        } else {
          GeoLineTo(pt.h, pt.v);
        }
      });
    }
    // The label goes to the first visible piece that ends in the second half: with four equal
    // pieces the end values are 0.25, 0.5, 0.75 and 1, so the second is tried first.
    if (!labelled && stepper.end_value() >= 0.5) labelled = labelPiece(prevView, view);
    prev = pt;
    prevView = view;
    prevClamped = clamped;
    stepper.next();
  }
  if (!labelled) {
    // The second half is off screen: the first visible piece of the first half gets it.
    stepper.reset();
    while (!labelled && !stepper.at_end() && stepper.start_value() < 0.5) {
      TPt3d a, b;
      bool c1, c2;
      project(stepper.start_pos(), &a, &c1);
      project(stepper.end_pos(), &b, &c2);
      labelled = labelPiece(a, b);
      stepper.next();
    }
  }
  RestoreGeoPenState(&saved);
}

namespace {

// Steps through kept points as the stepper that gave them did.
class KeptPointsStepper final : public BasicStepper {
 public:
  // Only a reference is held, so the vector must outlive the stepper and its clones. n points make
  // n - 1 pieces.
  explicit KeptPointsStepper(const std::vector<TPt3d>& pts) : pts_(pts) {}
  void reset() override { i_ = 0; }
  bool at_end() const override { return i_ + 1 >= pts_.size(); }
  BasicStepper* next() override {
    if (!at_end()) ++i_;
    return this;
  }
  BasicStepper* clone() const override { return new KeptPointsStepper(*this); }
  double start_value() const override { return Value(i_); }
  double end_value() const override { return Value(i_ + 1); }
  TPt3d start_pos() const override { return pts_[i_]; }
  TPt3d end_pos() const override { return pts_[std::min(i_ + 1, pts_.size() - 1)]; }
  TPt3d start_axis() const override { return TPt3d{0, 0, 1}; }
  TPt3d end_axis() const override { return TPt3d{0, 0, 1}; }
  const trMatrix* start_frame() const override { return nullptr; }
  const trMatrix* end_frame() const override { return nullptr; }

 private:
  // Point i of n has the value i / (n - 1): of five points, the second piece runs from 0.25 to
  // 0.5. A lone point gives 1 and avoids dividing by zero.
  double Value(size_t i) const { return pts_.size() > 1 ? double(i) / double(pts_.size() - 1) : 1.0; }
  const std::vector<TPt3d>& pts_;
  size_t i_ = 0;
};

}  // namespace

void DrawKeptPolyline(const std::vector<TPt3d>& points, bool patterned) {
  SpoilScreenRecording();  // drawn through the pen's own calls, not kept
  if (points.size() < 2) return;
  KeptPointsStepper s(points);
  DrawStepperPolyline(s, patterned, nullptr, false, 0, 0);
}

void AddEntityLabel(int32_t kind, int32_t number, Point where) {
  if (gAnimating) return;
  // kind only picks the letter; the queue always gets kind 1, which selects the first label font.
  QueueGeoLabel(where, EntityTypeLetter(kind), number, 1);
}
