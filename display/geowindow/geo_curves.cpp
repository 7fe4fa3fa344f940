/*
 * Flattens splines into pixel lines, either to draw them or to test whether they cross a
 * rectangle. DrawCurveByIndex loads a curve and sets its display coordinate system;
 * DrawOrHitSpline then rejects what lies outside the clip, carries the control points to the
 * screen and picks one of three flatteners by degree and range. They end in StepMoveTo and
 * StepLineTo, which move the pen or test the piece. The state of a run sits in the single global
 * g, so runs cannot nest, and the clip and label tracker must be set before points arrive.
 */
#include "display/geowindow/geo_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/view/view_matrices.h"
#include "geometry/bezier.h"
#include "geometry/clipping.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/geom_spline.h"
#include "services/res_access.h"
#include "solids/table/modeller_startup.h"

namespace {

constexpr double kFixedOne = 8192.0;  // 13 fractional bits
constexpr double kWeightOne = 1048576.0;  // rational weights in fixed point: 2^20
// The floating-point routine doubles its steps until the chord error is below half a pixel; a
// curve far outside the screen would ask for ever more, so the doubling stops here.
constexpr int32_t kMaxFloatSteps = 1 << 16;

// The state of one drawing or hit test.
struct Flattening {
  bool draw = true;
  Rect clip{};
  bool hit = false;  // a hit test found the curve: every loop stops
  TPt3d last;        // the point a hit test's line-to starts from
  // The label tracker.
  bool tracking = false;
  bool found = false;
  Point best{};
  int32_t bestInset = -1;
  // The floating-point routines: the last point and whether it was out of the 16-bit range.
  TPt3d prev;
  bool prevClamped = false;
};

Flattening g;
CurveDrawStats gStats;
bool gLastLabel = false;
Point gLastLabelPoint{};

// Keeps the point deepest inside the clip as the label position. In a clip of 100 by 80 the point
// 30, 50 has inset 30 and loses to 50, 40 with inset 40. On a tie the earlier point stays, and
// points on the border do not count.
void Offer(int32_t h, int32_t v) {
  if (!g.tracking) return;
  if (h <= g.clip.left || h >= g.clip.right || v <= g.clip.top || v >= g.clip.bottom) return;
  const int32_t inset = std::min({h - g.clip.left, g.clip.right - h, v - g.clip.top, g.clip.bottom - v});
  if (inset > g.bestInset) {
    g.bestInset = inset;
    g.best = Point{int16_t(v), int16_t(h)};
    g.found = true;
  }
}

void StepMoveTo(int32_t h, int32_t v) {
  ++gStats.moves;
  if (g.draw) {
    OnGeoPorts([&] { GeoMoveTo(int16_t(h), int16_t(v)); });
    Offer(h, v);
  }
  g.last = TPt3d{double(h), double(v), 0};
}

void StepLineTo(int32_t h, int32_t v) {
  ++gStats.lines;
  if (g.draw) {
    OnGeoPorts([&] { GeoLineTo(int16_t(h), int16_t(v)); });
    Offer(h, v);
    g.last = TPt3d{double(h), double(v), 0};
    return;
  }
  TPt3d a = g.last, b{double(h), double(v), 0};
  // The unclipped end is stored before the clip call shortens its arguments; otherwise the next
  // piece would start at the rectangle's edge.
  g.last = b;
  if (ClipSegmentToRect(a, b, g.clip)) g.hit = true;
}

// ---- Fixed point ----

// Pixel of a fixed-point value (halves up), or of a homogeneous one.
void FixedLineTo(const int64_t* c, bool rational) {
  if (rational) {
    // Weights carry 20 fractional bits and coordinates 13, so 7 are dropped and the quotient is in
    // pixels: x 100 with weight 1 is 819200 / 8192. A weight that shrinks to 0 drops the point,
    // and the next line spans the gap.
    const int64_t w = c[2] >> 7;
    if (w == 0) return;
    StepLineTo(int32_t(c[0] / w), int32_t(c[1] / w));
    return;
  }
  StepLineTo(int32_t((c[0] + 4096) >> 13), int32_t((c[1] + 4096) >> 13));
}

// The size estimate F of the second differences d (x, y), in single precision: the step
// counts were tuned for it.
uint32_t EstimateF(const int64_t* d, double factor, bool rational, int64_t w0) {
  const float fx = float(d[0]), fy = float(d[1]);
  float f = fx * fx + fy * fy;
  if (rational) {
    const float w = float(w0 >> 7);
    f = w != 0 ? f * float(factor) / 8.0f / (w * w) : 0.0f;
  } else {
    // The 13 fractional bits square to 2^26, so this leaves an eighth of the squared difference in
    // pixels, as the rational branch does: 40 pixels give 1600 / 8 = 200.
    f = f * float(factor) * 1.862645149230957e-09f;  // 2^-29
  }
  // Negated so that NaN and infinity also give the largest estimate; converting them to an integer
  // would be undefined.
  if (!(f < 4294967295.0f)) return 0xFFFFFFFFu;
  return f > 0 ? uint32_t(f) : 0u;
}

// A quadratic segment by forward differences in fixed point: p holds three points of k
// components (x, y and, when rational, w).
void FixedQuad(const int64_t p[3][3], int k, bool rational) {
  int64_t d[3];
  for (int i = 0; i < k; ++i) d[i] = p[0][i] - 2 * p[1][i] + p[2][i];
  uint32_t f = EstimateF(d, 1.0, rational, p[0][2]);
  // Here the second difference is under 4 pixels, and a plain parabola strays from its chord by at
  // most a quarter of that, so one line will do.
  if (f <= 1) {
    FixedLineTo(p[2], rational);
    return;
  }
  int64_t d1[3], d2[3], pt[3];
  // These are the differences of a single step across the whole segment; the loop below halves the
  // step. d2 is renewed first because the new d1 needs it: d1 400 and d2 80 become 190 and 20.
  for (int i = 0; i < k; ++i) {
    d1[i] = p[2][i] - p[0][i];
    d2[i] = 2 * d[i];
    pt[i] = p[0][i];
  }
  int32_t n = 1;
  do {
    for (int i = 0; i < k; ++i) {
      d2[i] = (d2[i] + 2) >> 2;
      d1[i] = (d1[i] - d2[i] + 1) >> 1;
    }
    n *= 2;
    if (f <= 31) break;
    // Half the step means a quarter of the second difference, so its square falls by 16. An f of
    // 200 becomes 12, and the loop ends with 4 steps.
    f >>= 4;
  } while (n < 512);
  for (int i = 0; i < k; ++i) pt[i] += d1[i];
  FixedLineTo(pt, rational);
  for (int32_t s = 0; s < n - 2 && !g.hit; ++s) {
    for (int i = 0; i < k; ++i) {
      d1[i] += d2[i];
      pt[i] += d1[i];
    }
    FixedLineTo(pt, rational);
  }
  // The end comes from the control point and not from the sums, so accumulated rounding cannot
  // shift the joint with the next segment.
  if (!g.hit) FixedLineTo(p[2], rational);
}

// Works as FixedQuad does, with one more difference. A cubic's second derivative is 6 times a
// control-point difference, against 2 times for a quadratic, hence the factor 9 on the squares. It
// runs linearly from a to b, so the larger one sets the step count.
void FixedCubic(const int64_t p[4][3], int k, bool rational) {
  int64_t a[3], b[3];
  for (int i = 0; i < k; ++i) {
    a[i] = p[0][i] - 2 * p[1][i] + p[2][i];
    b[i] = p[1][i] - 2 * p[2][i] + p[3][i];
  }
  uint32_t f = std::max(EstimateF(a, 9.0, rational, p[0][2]), EstimateF(b, 9.0, rational, p[0][2]));
  if (f <= 1) {
    FixedLineTo(p[3], rational);
    return;
  }
  int64_t d1[3], d2[3], d3[3], pt[3];
  for (int i = 0; i < k; ++i) {
    const int64_t c = 3 * a[i];                                      // t^2 coefficient
    const int64_t dd = p[3][i] - 3 * p[2][i] + 3 * p[1][i] - p[0][i];  // t^3 coefficient
    d1[i] = p[3][i] - p[0][i];
    d2[i] = 2 * c + 6 * dd;
    d3[i] = 6 * dd;
    pt[i] = p[0][i];
  }
  int32_t n = 1;
  do {
    for (int i = 0; i < k; ++i) {
      // The order matters: d2 needs the new d3, and d1 needs the new d2.
      d3[i] = (d3[i] + 4) >> 3;
      d2[i] = ((d2[i] + 2) >> 2) - d3[i];
      d1[i] = (d1[i] - d2[i] + 1) >> 1;
    }
    n *= 2;
    if (f <= 31) break;
    f >>= 4;
  } while (n < 64);
  for (int i = 0; i < k; ++i) pt[i] += d1[i];
  FixedLineTo(pt, rational);
  for (int32_t s = 0; s < n - 2 && !g.hit; ++s) {
    for (int i = 0; i < k; ++i) {
      d1[i] += d2[i];
      d2[i] += d3[i];
      pt[i] += d1[i];
    }
    FixedLineTo(pt, rational);
  }
  if (!g.hit) FixedLineTo(p[3], rational);
}

void FlattenFixed(const Geom::Spline& s) {
  const int n = s.degree();
  const bool rational = s.rational();
  const int k = rational ? 3 : 2;
  // The view matrix has already scaled x and y by 2^13, so rounding gives fixed point. Rational
  // points are multiplied by their weight, which lets the same differences run on all three
  // components.
  auto fixedOf = [&](int i, int64_t* out) {
    const Ctrl& c = s.ctrl(i);
    const int64_t x = int64_t(std::llround(c.x)), y = int64_t(std::llround(c.y));
    if (rational) {
      out[0] = int64_t(std::llround(double(x) * c.w));
      out[1] = int64_t(std::llround(double(y) * c.w));
      out[2] = int64_t(std::llround(c.w * kWeightOne));
    } else {
      out[0] = x;
      out[1] = y;
      out[2] = 0;
    }
  };
  {
    const Ctrl& c0 = s.ctrl(0);
    StepMoveTo(int32_t((int64_t(std::llround(c0.x)) + 4096) >> 13), int32_t((int64_t(std::llround(c0.y)) + 4096) >> 13));
  }
  const int segments = (s.c_count() - 1) / n;
  for (int seg = 0; seg < segments && !g.hit; ++seg) {
    int64_t p[4][3] = {};
    for (int j = 0; j <= n; ++j) fixedOf(seg * n + j, p[j]);
    if (n == 2) FixedQuad(p, k, rational);
    else FixedCubic(p, k, rational);
  }
}

// ---- Floating point ----

void ClipPiece(TPt3d a, TPt3d b) {
  if (!ClipSegmentToRect(a, b, g.clip)) return;
  if (!g.draw) {
    g.hit = true;
    return;
  }
  Point pa, pb;
  Pt3dToQDPoint(&a, &pa);
  Pt3dToQDPoint(&b, &pb);
  StepMoveTo(pa.h, pa.v);
  StepLineTo(pb.h, pb.v);
}

// A point of the floating-point routines: a line-to while both it and the previous point fit
// the 16-bit range, else the piece clipped in double precision.
void EmitFloat(const TPt3d& p) {
  Point q;
  const bool clamped = Pt3dToQDPoint(&p, &q);
  if (clamped || g.prevClamped) {
    ClipPiece(g.prev, p);
    // The pen may be at a clipped end or not have moved at all, so it is put on the point itself,
    // ready for a direct line-to.
    if (!clamped && !g.hit) StepMoveTo(q.h, q.v);
  } else {
    StepLineTo(q.h, q.v);
  }
  g.prev = p;
  g.prevClamped = clamped;
}

// A start outside the 16-bit range leaves the pen alone; prevClamped then sends the first
// EmitFloat through ClipPiece.
void StartFloat(const TPt3d& p) {
  Point q;
  g.prevClamped = Pt3dToQDPoint(&p, &q);
  g.prev = p;
  if (!g.prevClamped) StepMoveTo(q.h, q.v);
}

// One Bezier segment of degree 1 to 3 in pixels by forward differences; homogeneous when
// rational (x and y times the weight).
void FloatSegment(const Ctrl* c, int n, bool rational) {
  double P[4][3];
  for (int i = 0; i <= n; ++i) {
    const double w = rational ? c[i].w : 1.0;
    P[i][0] = c[i].x * w;
    P[i][1] = c[i].y * w;
    P[i][2] = w;
  }
  double m2 = 0;
  for (int i = 0; i + 2 <= n; ++i) {
    const double dx = P[i][0] - 2 * P[i + 1][0] + P[i + 2][0];
    const double dy = P[i][1] - 2 * P[i + 1][1] + P[i + 2][1];
    m2 = std::max(m2, dx * dx + dy * dy);
  }
  if (rational && P[0][2] != 0) m2 /= P[0][2];
  double M = double(n * (n - 1)) * double(n * (n - 1)) * m2 * 0.15625;
  const TPt3d end{c[n].x, c[n].y, 0};
  // A quadratic with a second difference of 10 pixels has M 62.5, then 3.9 at 4 steps and 0.24 at
  // 8, where the doubling stops. Degree 1 has M 0 and goes straight to its end.
  if (M > 0.5) {
    int32_t steps = n;
    do {
      steps *= 2;
      M /= 16;
    } while (M > 0.5 && steps < kMaxFloatSteps);
    // Power-basis coefficients of each component, then the forward differences of one step.
    const double h = 1.0 / steps;
    double d[3][4] = {};
    for (int comp = 0; comp < 3; ++comp) {
      double a0 = P[0][comp], a1 = 0, a2 = 0, a3 = 0;
      if (n == 1) {
        a1 = P[1][comp] - P[0][comp];
      } else if (n == 2) {
        a1 = 2 * (P[1][comp] - P[0][comp]);
        a2 = P[0][comp] - 2 * P[1][comp] + P[2][comp];
      } else {
        a1 = 3 * (P[1][comp] - P[0][comp]);
        a2 = 3 * (P[0][comp] - 2 * P[1][comp] + P[2][comp]);
        a3 = P[3][comp] - 3 * P[2][comp] + 3 * P[1][comp] - P[0][comp];
      }
      d[comp][0] = a0;
      d[comp][1] = a1 * h + a2 * h * h + a3 * h * h * h;
      d[comp][2] = 2 * a2 * h * h + 6 * a3 * h * h * h;
      d[comp][3] = 6 * a3 * h * h * h;
    }
    for (int32_t s = 1; s < steps && !g.hit; ++s) {
      for (int comp = 0; comp < 3; ++comp) {
        d[comp][0] += d[comp][1];
        d[comp][1] += d[comp][2];
        d[comp][2] += d[comp][3];
      }
      const double w = rational ? d[2][0] : 1.0;
      // The point is skipped, but the differences have already advanced, so later points keep
      // their places.
      if (w == 0) continue;
      EmitFloat(TPt3d{d[0][0] / w, d[1][0] / w, 0});
    }
  }
  if (!g.hit) EmitFloat(end);
}

void FlattenFloat(const Geom::Spline& s) {
  const int n = s.degree();
  const bool rational = s.rational();
  StartFloat(TPt3d{s.ctrl(0).x, s.ctrl(0).y, 0});
  const int segments = n > 0 ? (s.c_count() - 1) / n : 0;
  for (int seg = 0; seg < segments && !g.hit; ++seg) FloatSegment(&s.ctrl(seg * n), n, rational);
}

// Evaluates one Bezier segment at local, from 0 to 1. The knot span number picks the control
// points, so s must be in Bezier form with one span per segment.
TPt3d SpanPoint(const Geom::Spline& s, int span, double local, bool rational) {
  const int n = s.degree();
  BezierResult r;
  BezierEval(r, 3, n, &s.ctrl(span * n), n + 1, local, rational, true);
  return TPt3d{r.x, r.y, 0};
}

// ---- Shared set-up ----

bool IsPointBox(const CBox3d& b) {
  return b.max.x - b.min.x <= 1e-10 && b.max.y - b.min.y <= 1e-10 && b.max.z - b.min.z <= 1e-10;
}

// The spline in the display CS carried into screen space by m (control points; weights kept).
Geom::Spline ToScreen(const Geom::Spline& s, const trMatrix& m) {
  Geom::Spline out = s;
  for (int i = 0; i < out.c_count(); ++i) {
    Ctrl& c = out.ctrl(i);
    TPt3d p{c.x, c.y, c.z};
    TransformPos(p, m);
    c.x = p.x;
    c.y = p.y;
    c.z = p.z;
  }
  out.calc_bbox();
  return out;
}

// The screen rectangle of the box's eight corners in the current view (doubles: left, top,
// right, bottom).
void ProjectBox(const CBox3d& b, double r[4]) {
  // Starts inverted so that the first corner sets all four sides. The bits of i pick the corner: 5
  // is max x, min y, max z.
  r[0] = r[1] = 1e300;
  r[2] = r[3] = -1e300;
  for (int i = 0; i < 8; ++i) {
    TPt3d p{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z};
    WorldToView(&p);
    r[0] = std::min(r[0], p.x);
    r[1] = std::min(r[1], p.y);
    r[2] = std::max(r[2], p.x);
    r[3] = std::max(r[3], p.y);
  }
}

// A copy in Bezier form, or false when the spline cannot be drawn.
bool Drawable(const Geom::Spline& in, Geom::Spline& out) {
  out = in;
  if (out.degree() < 1 || out.c_count() < 2) return false;
  if (!out.is_bezier() && !out.ToBezier()) return false;
  return out.evaluable();
}

void QueueLabel(int32_t number) {
  if (!g.found) return;
  int digits = 1;
  for (int32_t v = std::abs(number); v >= 10; v /= 10) ++digits;
  gLastLabel = true;
  gLastLabelPoint = g.best;
  if (WindowPtr w = GetGeoWindow()) SetPort(w);
  // The text moves 7 pixels up and 7 left per digit, so label 250 at h 100 goes to h 79.
  QueueGeoLabel(Point{int16_t(g.best.v - 7), int16_t(g.best.h - 7 * digits)}, 'B', number, 3);
}

}  // namespace

int32_t CurveStepCount() { return GetSplineSegments(); }

const CurveDrawStats& LastCurveDrawStats() { return gStats; }

bool LastCurveLabelPoint(Point* where) {
  if (gLastLabel && where) *where = gLastLabelPoint;
  return gLastLabel;
}

// Walks from t0 to t1 with about `steps` points per unit of parameter, rounded up within each
// span. It draws or tests according to g as it stands, and s must be in Bezier form.
void DrawBSplineRange(const Geom::Spline& s, int32_t steps, double t0, double t1) {
  const int n = s.degree();
  if (n < 1 || s.k_count() < 2 || steps < 1) return;
  int span0 = 0, span1 = 0;
  double l0 = 0, l1 = 1;
  if (!SplineFindSpan(s.k_count(), s.knots(), t0, 1e-7, span0, l0)) return;
  if (!SplineFindSpan(s.k_count(), s.knots(), t1, 1e-7, span1, l1)) return;
  const int lastSpan = s.k_count() - 2;
  // A t0 on a knot may be found at the end of the earlier span; starting in the next one avoids an
  // empty first piece.
  if (span0 < lastSpan && l0 > 1 - 5e-5) {
    ++span0;
    l0 = 0;
  }
  const bool rational = CtrlIsRational(s.c_count(), s.ctrls());
  StartFloat(SpanPoint(s, span0, l0, rational));
  for (int span = span0; span <= span1 && !g.hit; ++span) {
    const double length = s.knot(span + 1).value - s.knot(span).value;
    const double exact = length * steps;
    // A span of length 0.25 at 10 steps gives 2.5 and so 3 pieces, while 2.00001 stays at 2, the
    // excess being within the tolerance.
    int32_t j = int32_t(std::floor(exact));
    if (exact - j > 5e-5) ++j;
    j = std::max<int32_t>(j, 1);
    for (int32_t k = 1; k <= j && !g.hit; ++k) {
      const double local = double(k) / j;
      if (span == span0 && local <= l0) continue;
      // The range ends at l1 itself and not at the next step: with 4 steps and l1 0.6 the points
      // are 0.25, 0.5 and 0.6.
      if (span == span1 && local >= l1) {
        EmitFloat(SpanPoint(s, span, l1, rational));
        break;
      }
      EmitFloat(SpanPoint(s, span, local, rational));
    }
  }
}

// Expects the spline in the current display coordinate system. True comes only from a hit test
// that found the curve; drawing returns false. rect counts only in a hit test, where null means
// the whole port.
bool DrawOrHitSpline(const Geom::Spline& spline, bool draw, const Rect* rect, bool label, int32_t number) {
  const bool tracking = g.tracking;  // a caller's label tracker stays on across the call
  gStats = CurveDrawStats{};
  g.draw = draw;
  g.hit = false;
  g.clip = draw || !rect ? GetGeoPortRect() : *rect;
  if (label) {
    g.tracking = true;
    g.found = false;
    g.bestInset = -1;
  }
  // Each return below goes through here, so the tracker is switched off or handed back as the
  // caller had it even when the spline is rejected.
  auto finish = [&](bool result) {
    if (label) {
      QueueLabel(number);
      g.tracking = false;
    } else {
      g.tracking = tracking;
    }
    return result;
  };
  Geom::Spline s;
  if (!Drawable(spline, s)) return finish(false);
  CBox3d box = s.get_bbox();
  if (box.IsEmpty()) {
    s.calc_bbox();
    box = s.get_bbox();
  }
  if (IsPointBox(box)) return finish(false);
  double r[4];
  ProjectBox(box, r);
  if (r[2] < g.clip.left || r[0] > g.clip.right || r[3] < g.clip.top || r[1] > g.clip.bottom) return finish(false);
  const bool inside = r[0] >= g.clip.left && r[2] <= g.clip.right && r[1] >= g.clip.top && r[3] <= g.clip.bottom;
  // Beyond this range the fixed-point routines' pixels would not fit int16_t; such curves go to
  // the other routines, which clip the pieces in double precision.
  const bool in16 = inside || (r[0] >= -32768.5 && r[2] <= 32767.5 && r[1] >= -32768.5 && r[3] <= 32767.5);
  const int n = s.degree();
  const bool fixed = (n == 2 || n == 3) && in16;
  // A copy, so scaling its first two rows makes ToScreen deliver fixed-point x and y without
  // touching the shared view matrix.
  trMatrix m = *CurrentViewMatrix();
  if (fixed) {
    for (int c = 0; c < 4; ++c) {
      m.m[0][c] *= kFixedOne;
      m.m[1][c] *= kFixedOne;
    }
  }
  const Geom::Spline screen = ToScreen(s, m);
  gStats.path = fixed ? 1 : n < 4 ? 2 : 3;
  if (fixed) FlattenFixed(screen);
  else if (n < 4) FlattenFloat(screen);
  else DrawBSplineRange(screen, CurveStepCount() + 1, 0, 1);
  return finish(!draw && g.hit);
}

bool DrawCurveByIndex(int16_t wg, int32_t index, bool draw, bool label, const Rect* rect) {
  trCurve rec;
  if (!GetCurveRecord(index, rec)) return false;
  Geom::Spline s;
  GetCurveSpline(wg, index, s, 0, true);
  if (s.c_count() < 2) return false;
  s.calc_bbox();
  if (IsPointBox(s.get_bbox())) return false;
  SetDisplayCS(rec.cs, false);
  // Offer reads the clip and the tracker, so both are set here for the midpoint, before
  // DrawOrHitSpline sets the clip again.
  g.clip = draw || !rect ? GetGeoPortRect() : *rect;
  g.tracking = false;
  g.found = false;
  g.bestInset = -1;
  gLastLabel = false;
  if (label) {
    Geom::Spline b;
    TPt3d mid;
    if (Drawable(s, b) && b.try_eval(0.5, mid)) {
      WorldToView(&mid);
      if (mid.x >= -32768.5 && mid.x <= 32767.5 && mid.y >= -32768.5 && mid.y <= 32767.5) {
        g.tracking = true;
        const int32_t h = int32_t(std::lround(mid.x)), v = int32_t(std::lround(mid.y));
        Offer(h, v);
        // A midpoint in the window is the label point; otherwise every drawn point competes.
        if (g.found) g.tracking = false;
      }
    }
  }
  // Called without a label so that it leaves the tracker set up above in force; the label is
  // queued afterwards from the best point.
  const bool hit = DrawOrHitSpline(s, draw, rect, false, 0);
  if (label) {
    QueueLabel(index);
    g.tracking = false;
  }
  return hit;
}

void DrawSplineOnPort(const Geom::Spline& spline, bool, int32_t) { DrawOrHitSpline(spline, true, nullptr, false, 0); }
