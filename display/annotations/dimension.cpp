/*
 * Builds, draws, hit-tests and stores one dimension. Create works out the measured points M1 and
 * M2, the extension line ends A1 and A2, the dimension line D1 to D2, the centre C and the text
 * lines from up to three entity references. Draw and HitTest read these fields and never look at
 * the entities again. After an entity changes, Rebuild or OnReferenceMoved must run; both erase
 * first, while the fields still describe the old picture. ToRecord and FromRecord carry the same
 * state as 310 bytes.
 */
#include "display/annotations/dimension.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "display/annotations/annotation_drawing.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_primitives.h"
#include "display/geowindow/geo_repaint.h"
#include "display/geowindow/cs_markers.h"
#include "display/view/screen_measures.h"
#include "display/view/view_matrices.h"
#include "geometry/arc_measures.h"
#include "geometry/axis_labels.h"
#include "geometry/coord_systems.h"
#include "geometry/dimension_edits.h"
#include "geometry/entity_access.h"
#include "geometry/le_codec.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/regions/selected_shapes.h"
#include "services/alerts.h"

namespace {

// Read only by the constructor, so a change affects dimensions constructed afterwards.
bool gSixDecimals = false;

constexpr double kOrdinateZero = 0.00005;

// The point of a point or hole-feature reference in CS `cs`.
bool ReadRefPoint(const GeoRef& ref, int16_t cs, TPt3d& out) {
  if (!IsValidGeo(ref)) return false;
  if (ref.type == kGeoHole) {
    double axis[6];
    // A result other than 0 counts as failure. Of the six values the first three are used as the
    // position.
    if (GetHoleFeaturePosInCS(ref.slot, cs, axis) != 0) return false;
    out = TPt3d{axis[0], axis[1], axis[2]};
    return true;
  }
  trPoint p;
  if (!GetPointInCS(ref.slot, cs, p) || IsDeletedStatus(p.status)) return false;
  out = TPt3d{p.x, p.y, p.z};
  return true;
}

// Tells Create which references to read as points; lines and circles are fetched in their own
// cases.
bool IsPointRef(const GeoRef* r) { return r && (r->type == kGeoPoint || r->type == kGeoHole); }

trLineGeo Seg(const trLine& l) {
  return trLineGeo{{l.start[0], l.start[1], l.start[2]}, {l.end[0], l.end[1], l.end[2]}};
}

trCircleGeo Arc(const trCircle& c) {
  trCircleGeo a;
  a.start = TPt3d{c.start[0], c.start[1], c.start[2]};
  a.end = TPt3d{c.end[0], c.end[1], c.end[2]};
  a.radius = c.radius;
  a.centre = TPt3d{c.centre[0], c.centre[1], c.centre[2]};
  a.direction = int32_t(c.dir);
  return a;
}

// Where the entity was picked, when the selection list remembers it.
bool PickPoint(const GeoRef& ref, int16_t cs, TPt3d& out) {
  double t = kNoSelectParam;
  // The start value doubles as the mark for "no pick", so an entity without a remembered parameter
  // fails here and Create falls back to a midpoint.
  if (!GetGeoSelectList().GetParam(ref, &t) || t == kNoSelectParam) return false;
  return EvalGeoPointAt(ref, t, cs, out);
}

double PlanDist(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The nearer of a and b moves along its ray from x to the distance of the farther.
void EqualiseArms(const TPt3d& x, TPt3d& a, TPt3d& b) {
  const double da = PlanDist(a, x), db = PlanDist(b, x);
  TPt3d& nearer = da < db ? a : b;
  const double dn = std::min(da, db), df = std::max(da, db);
  // An arm lying on x has no direction to extend along, so both stay as they are. Otherwise, with
  // x at the origin, arms (3, 0) and (0, 10) become (10, 0) and (0, 10).
  if (dn <= 0) return;
  nearer = TPt3d{x.x + (nearer.x - x.x) * df / dn, x.y + (nearer.y - x.y) * df / dn, nearer.z};
}

std::string Local143(int16_t item) {
  char buf[256] = {};
  getlocalresstr(buf, 143, item);
  return buf;
}

std::string CountedToString(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

}  // namespace

void SetDimSixDecimals(bool on) { gSixDecimals = on; }

// With 3 decimals and no labels, 12.5 gives "12.500". The clamp matters for negative counts, since
// printf treats a negative precision as none given and writes six digits.
void FormatDimValue(char* line, const char* prefix, int32_t decimals, double value, const char* suffix) {
  // snprintf cuts at the buffer and terminates: a long value or label overruns nothing.
  std::snprintf(line, kDimTextSize, "%s%.*f%s", prefix ? prefix : "", int(std::clamp(decimals, 0, 15)), value,
                suffix ? suffix : "");
}

CDimension::CDimension() {
  for (GeoRef& r : refs) r = kNoGeoRef;
  decimals = gSixDecimals ? 6 : (PartUnitsInches() ? 4 : 3);
}

// The length is bounded because a line that fills its buffer may have no terminator.
std::string CDimension::Text(int32_t i) const {
  if (i < 0 || i > 2) return {};
  return std::string(text[i], strnlen(text[i], kDimTextSize));
}

// Builds everything in the current CS, which becomes the dimension's own. Text, status, cs, kind
// and refs are written only after the switch, so a false return leaves them alone; textPos may
// already be back at 0.5.
bool CDimension::Create(const GeoRef* ra, const GeoRef* rb, const GeoRef* rc, int32_t k) {
  const int16_t cur = GetCurCS();
  DrawingCSSaver csSaver;
  SetDisplayCS(cur, false);
  TPt3d U, V, W;
  // Points are read before the switch, so a deleted or unreadable one stops the build at once.
  if (IsPointRef(ra) && !ReadRefPoint(*ra, cur, U)) return false;
  if (IsPointRef(rb) && !ReadRefPoint(*rb, cur, V)) return false;
  if (rc && rc->type == kGeoPoint && !ReadRefPoint(*rc, cur, W)) return false;
  GeoRef A = ra ? *ra : kNoGeoRef, B = rb ? *rb : kNoGeoRef, Cr = rc ? *rc : kNoGeoRef;
  const double g = PixelsToModelLength(10);
  const TPt3d zero{0, 0, 0};
  std::string prefix, suffix;
  double value = 0;
  textPos = 0.5;
  char lines[3][kDimTextSize] = {};
  // The references change places with their points, so refs[0] keeps belonging to M1 and refs[1]
  // to M2. OnReferenceMoved relies on that pairing.
  auto swapAB = [&] {
    std::swap(U, V);
    std::swap(A, B);
  };
  switch (k) {
    case 1: {
      // With U the upper point dy is never positive, so neither is the normal's x: the line falls
      // on the left of the points, or below them when they are level. U (0, 10) and V (0, 0) give
      // the normal (-1, 0).
      if (V.y > U.y) swapAB();
      const double dx = V.x - U.x, dy = V.y - U.y, len = std::hypot(dx, dy);
      const TPt3d n = len > 0 ? TPt3d{dy / len, -dx / len, 0} : TPt3d{0, 0, 0};
      M1 = U; A1 = U + n * g;
      M2 = V; A2 = V + n * g;
      D1 = A1; D2 = A2;
      C = zero;
      value = len;
      break;
    }
    case 2: {
      // U becomes the higher point, so the line lies 10 pixels above both.
      if (V.y > U.y) swapAB();
      const double h = U.y + g;
      M1 = U; A1 = TPt3d{U.x, h, U.z};
      M2 = V; A2 = TPt3d{V.x, h, V.z};
      D1 = A1; D2 = A2;
      C = zero;
      value = std::fabs(U.x - V.x);
      break;
    }
    case 3: {
      // U becomes the left point, so the line lies 10 pixels to the left of both.
      if (V.x < U.x) swapAB();
      const double x = U.x - g;
      M1 = U; A1 = TPt3d{x, U.y, U.z};
      M2 = V; A2 = TPt3d{x, V.y, V.z};
      D1 = A1; D2 = A2;
      C = zero;
      value = std::fabs(U.y - V.y);
      break;
    }
    case 4: {
      // A point on the axis has no distance to show. Otherwise the line lies above both the point
      // and the axis: U (20, -5) with g 2 gives D1 (20, 2), D2 (0, 2) and the value 20.
      if (std::fabs(U.x) <= kOrdinateZero) return false;
      const double h = g + (U.y > 0 ? U.y : 0);
      M1 = U; M2 = zero;
      A1 = TPt3d{U.x, h, 0}; A2 = TPt3d{0, h, 0};
      D1 = A1; D2 = A2;
      C = zero;
      value = std::fabs(U.x);
      break;
    }
    case 5: {
      if (std::fabs(U.y) <= kOrdinateZero) return false;
      // The same for the y ordinate, with the line to the left of both the point and the axis.
      const double x = (U.x < 0 ? U.x : 0) - g;
      M1 = U; M2 = zero;
      A1 = TPt3d{x, U.y, 0}; A2 = TPt3d{x, 0, 0};
      D1 = A1; D2 = A2;
      C = zero;
      value = std::fabs(U.y);
      break;
    }
    case 6: {
      trLine l1, l2;
      if (!ra || !rb || !IsValidGeo(*ra) || !IsValidGeo(*rb)) return false;
      if (!GetLineInCS(ra->slot, cur, true, l1) || !GetLineInCS(rb->slot, cur, true, l2)) return false;
      trLineGeo s1 = Seg(l1), s2 = Seg(l2);
      TPt3d X;
      // Lines without an intersection, such as parallel ones, have no angle to dimension.
      if (!LineLineIntersectPt(s1, s2, 0.00005, X)) return false;
      C = M1 = M2 = X;
      TPt3d p1, p2;
      // Two crossing lines form several angles, and the picked points choose which one is
      // measured. Both picks are needed; otherwise the segment midpoints decide.
      if (PickPoint(*ra, cur, p1) && PickPoint(*rb, cur, p2)) {
        ProjectToLine2d(p1, s1);
        ProjectToLine2d(p2, s2);
      } else {
        MidPoint3d(p1, s1.start, s1.end);
        MidPoint3d(p2, s2.start, s2.end);
      }
      A1 = p1; A2 = p2;
      EqualiseArms(X, A1, A2);
      const double ccw = SweepAngle3Pt(A1, X, A2, 1), cw = SweepAngle3Pt(A1, X, A2, 0);
      value = std::min(ccw, cw) * deg_con;
      // The arc is drawn counter-clockwise from D1 to D2, so the arms are swapped when that way
      // round is the longer. Arms at 90 and 0 degrees sweep 270 one way and 90 the other, and
      // after the swap the value is 90. Segments and references go along with their arms.
      if (cw < ccw) {
        std::swap(A1, A2);
        std::swap(s1, s2);
        std::swap(A, B);
      }
      // Taken before A1 and A2 may be cleared below, since the arc needs its ends in either case.
      D1 = A1; D2 = A2;
      // An arc end off its line's segment gets an extension line from the nearer segment end.
      if (LocateOnSegment(s1, A1) != kLocInside) {
        M1 = NearestSegmentEnd(s1, A1);
      } else {
        // Equal points mean no extension line, both for drawing and for the hit test.
        A1 = M1 = zero;
      }
      if (LocateOnSegment(s2, A2) != kLocInside) {
        M2 = NearestSegmentEnd(s2, A2);
      } else {
        A2 = M2 = zero;
      }
      suffix = Local143(4);
      break;
    }
    case 7: {
      if (!rb || !rc) return false;
      const TPt3d X = U;
      // The first point is the vertex, and the extension lines run from the arc's ends to it.
      C = M1 = M2 = X;
      A1 = V; A2 = W;
      EqualiseArms(X, A1, A2);
      const double ccw = SweepAngle3Pt(A1, X, A2, 1), cw = SweepAngle3Pt(A1, X, A2, 0);
      value = std::min(ccw, cw) * deg_con;
      if (cw < ccw) {
        std::swap(A1, A2);
        // The vertex stays in refs[0]; only the two arm references trade places.
        std::swap(B, Cr);
      }
      D1 = A1; D2 = A2;
      suffix = Local143(4);
      break;
    }
    case 8:
    case 9: {
      trCircle c;
      if (!ra || !IsValidGeo(*ra) || !GetCircleInCS(ra->slot, cur, c)) return false;
      const trCircleGeo arc = Arc(c);
      TPt3d p;
      if (PickPoint(*ra, cur, p)) {
        ProjectToArc(p, arc, nullptr);
      } else {
        p = ArcMidPoint(arc, nullptr);
      }
      C = arc.centre;
      if (k == 8) {
        A1 = M1 = A2 = M2 = zero;
        D2 = p;
        // The opposite end through the centre: centre (0, 0) and p (3, 4) give (-3, -4).
        D1 = TPt3d{2 * arc.centre.x - p.x, 2 * arc.centre.y - p.y, p.z};
        value = 2 * arc.radius;
        prefix = Local143(5);
      } else {
        A2 = M2 = zero;
        M1 = p;
        // The leader starts 35 pixels inside the rim on the radius. A level shoulder of 60 pixels
        // runs on from there, away from the rim point, and textPos 0 puts the text at its far end,
        // D1.
        PointBackFromEnd(A1, arc.centre, p, PixelsToModelLength(35));
        D2 = A1;
        const double run = PixelsToModelLength(60);
        D1 = TPt3d{M1.x > A1.x ? A1.x - run : A1.x + run, A1.y, A1.z};
        textPos = 0;
        value = arc.radius;
        prefix = Local143(6);
      }
      break;
    }
    case 10: {
      M1 = A2 = M2 = U;
      // The leader ends 35 pixels from the point, and the shoulder with the text runs 60 pixels to
      // its right.
      A1 = PointOnCircleAt(U, 45, PixelsToModelLength(35));
      D2 = A1;
      D1 = TPt3d{A1.x + PixelsToModelLength(60), A1.y, A1.z};
      C = zero;
      textPos = 0;
      auto labelled = [&](char* line, int32_t axis, double v) {
        Str255 label;
        GetAxisLabel(label, cur, axis, false);
        char head[kDimTextSize];
        std::snprintf(head, sizeof head, "%s = ", CountedToString(label).c_str());
        FormatDimValue(line, head, decimals, v, "");
      };
      labelled(lines[2], 2, U.z);
      // A diameter CS shows twice the stored coordinate, so 5 reads as 10.
      labelled(lines[1], 1, IsDiameterCS(cur) ? 2 * U.y : U.y);
      labelled(lines[0], 0, U.x);
      break;
    }
    default:
      value = 0;
      break;
  }
  // Kind 10 has filled its lines already. For the others just the first line is set, and copying
  // the zeroed rest clears what an earlier build left.
  if (k != 10) FormatDimValue(lines[0], prefix.c_str(), decimals, value, suffix.c_str());
  std::memcpy(text, lines, sizeof text);
  status = 2;
  cs = cur;
  kind = k;
  refs[0] = A;
  refs[1] = B;
  refs[2] = Cr;
  return true;
}

void CDimension::Draw(int32_t mode) const {
  if (!IsDisplayBarItem14On()) return;
  DimensionDrawRec r;
  r.cs = cs;
  r.type = kind;
  r.A1 = A1; r.M1 = M1; r.A2 = A2; r.M2 = M2; r.C = C; r.D1 = D1; r.D2 = D2;
  r.textPos = textPos;
  for (int i = 0; i < 3; ++i) r.text[i] = Text(i);
  DrawDimension(r, mode);
}

// Call it before changing any geometry, because the box to repaint comes from the current fields.
// The argument does not affect the repaint: it sets the status to 0, which marks the dimension as
// free.
void CDimension::Erase(bool invalidate) {
  if (IsDisplayBarItem14On()) {
    // Erasing repaints the dimension's screen box: over a painted background nothing can be
    // drawn away exactly, and the next repaint leaves the dimension out once it is gone.
    CBox3d box;
    GetBounds(box);
    InvalGeoBox(box, cs, 2);
  }
  if (invalidate) status = 0;
}

// The widest of the three lines in pixels, measured in font 0 at size 12 over the raw text, labels
// included. The port's font is put back afterwards.
int32_t CDimension::TextWidth() const {
  GrafPtr port = GetQDPort();
  const int16_t font = port ? port->txFont : 0, size = port ? port->txSize : 0;
  if (port) {
    TextFont(0);
    TextSize(12);
  }
  int32_t w = 0;
  for (int i = 0; i < 3; ++i) {
    int32_t wi = stringwidth(Text(i).c_str());
    if (i == 0 && wi < 1) wi = 0;
    w = std::max(w, wi);
  }
  if (port) {
    TextFont(font);
    TextSize(size);
  }
  return w;
}

// textPos runs from 0 at D1 to 1 at D2 and may go beyond: D1 (0, 5), D2 (20, 5) and 1.25 give (25,
// 5).
TPt3d CDimension::TextPoint() const {
  // Angular kinds: on the arc from D1 counter-clockwise about C to D2.
  if (kind == 6 || kind == 7) return ArcPointFrom3Pt(D1, C, D2, textPos, 1);
  return D1 + (D2 - D1) * textPos;
}

// Only widens the box it is given, so the caller has to start with an empty one.
void CDimension::GetBounds(CBox3d& box) const {
  DrawingCSSaver csSaver;
  SetDisplayCS(cs, false);
  const int32_t w = TextWidth();
  auto add = [&](const TPt3d& p) {
    box.min.x = std::min(box.min.x, p.x); box.min.y = std::min(box.min.y, p.y); box.min.z = std::min(box.min.z, p.z);
    box.max.x = std::max(box.max.x, p.x); box.max.y = std::max(box.max.y, p.y); box.max.z = std::max(box.max.z, p.z);
  };
  if (kind == 6 || kind == 7) {
    const double r = Length(D2 - D1) + PixelsToModelLength(w);
    add(TPt3d{C.x - r, C.y - r, C.z});
    add(TPt3d{C.x + r, C.y + r, C.z});
  } else if (kind == 9 || kind == 10) {
    add(A1); add(M1); add(D1); add(D2);
  } else if (kind == 8) {
    add(D1); add(D2);
  } else {
    add(A1); add(M1); add(A2); add(M2);
  }
  const TPt3d T = D1 + (D2 - D1) * textPos;
  const double beyond = PixelsToModelLength(35);
  auto past = [&](const TPt3d& from, const TPt3d& through) {
    const double len = PlanDist(from, through);
    if (len <= 0) return through;
    return TPt3d{through.x + (through.x - from.x) / len * beyond, through.y + (through.y - from.y) / len * beyond,
                 through.z};
  };
  // Widens the end away from the text, where the arrow turned outward sticks out. The text corners
  // added below reach past the other end.
  if (textPos < -0.00001) add(past(D1, D2));
  if (textPos > 1.00001) add(past(D2, D1));
  TPt3d s = T;
  bool clamped = false;
  const Point tp = UnpackPoint(WorldToScreenPt(&s, &clamped));
  const int32_t half = w / 2;
  // The text's rectangle on the screen; a width of 40 gives 24 pixels to each side and 6 up and
  // down. All four corners go back to the model, because in a rotated view no two of them need be
  // the extremes.
  const int32_t hs[2] = {tp.h - half - 4, tp.h + half + 4}, vs[2] = {tp.v - 6, tp.v + 6};
  for (int32_t h : hs) {
    for (int32_t v : vs) {
      TPt3d q;
      ScreenToWorld(PackPoint(Point{int16_t(v), int16_t(h)}), T.z, &q);
      add(q);
    }
  }
}

void CDimension::GetTextRect(Rect* rect, TPt3d* point) const {
  const int32_t w = TextWidth();
  // The display CS is left changed on return, so callers hold a DrawingCSSaver around the call.
  SetDisplayCS(cs, false);
  const TPt3d T = TextPoint();
  if (point) *point = T;
  TPt3d s = T;
  bool clamped = false;
  const Point tp = UnpackPoint(WorldToScreenPt(&s, &clamped));
  const int32_t half = w / 2;
  // A second line makes the rectangle taller. With one line, width 30 and the text at h 100, v 50,
  // it covers h 81 to 119 and v 43 to 57.
  const int32_t dv = Text(1).empty() ? 7 : 19;
  if (rect) {
    rect->left = int16_t(tp.h - half - 4);
    rect->right = int16_t(tp.h + half + 4);
    rect->top = int16_t(tp.v - dv);
    rect->bottom = int16_t(tp.v + dv);
  }
}

bool CDimension::TextIntersects(const Rect& r) const {
  Rect t, out;
  DrawingCSSaver csSaver;
  GetTextRect(&t, nullptr);
  return SectRect(&t, &r, &out);
}

// The first hit wins: text, then line or arc, then the two extension lines. The rectangle is
// filled in for a text hit only and stays empty for the other parts.
bool CDimension::HitTest(uint32_t packed, int32_t* part, Rect* rect) const {
  if (part) *part = 0;
  if (rect) *rect = Rect{0, 0, 0, 0};
  if (kind > 10) return false;
  DrawingCSSaver csSaver;
  SetDisplayCS(cs, false);
  const Point pt = UnpackPoint(packed);
  TPt3d world;
  ScreenToWorld(packed, D1.z, &world);
  const double m = PixelsToModelLength(5);
  Rect tr;
  GetTextRect(&tr, nullptr);
  if (PtInRect(pt, &tr)) {
    if (part) *part = 1;
    if (rect) *rect = tr;
    return true;
  }
  // A piece of line shortened by m at both ends is hit within 6 pixels of the point's foot.
  auto lineHit = [&](TPt3d a, TPt3d b) {
    const double len = PlanDist(a, b);
    // Nothing is left of a piece of 10 pixels or less once both ends are cut. The cut keeps clicks
    // near a shared end from being claimed by one line.
    if (len <= 2 * m) return false;
    const TPt3d dir{(b.x - a.x) / len, (b.y - a.y) / len, 0};
    a = a + dir * m;
    b = b - dir * m;
    const trLineGeo seg{a, b};
    TPt3d foot = world;
    ProjectToLine2d(foot, seg);
    if (LocateOnSegment(seg, foot) != kLocInside) return false;
    // The foot is found in plan, so its depth is interpolated along the piece; from depth 0 to 8,
    // a quarter of the way along, it is 2. A rotated view needs it for a true screen distance.
    foot.z = a.z + (b.z - a.z) * (PlanDist(a, foot) / std::max(PlanDist(a, b), 1e-300));
    return ScreenDistance(foot, world, nullptr) < 6;
  };
  const bool outside = textPos < 0 || textPos > 1;
  if (kind == 6 || kind == 7) {
    trCircleGeo arc;
    arc.centre = C;
    arc.radius = PlanDist(D1, C);
    arc.start = D1;
    arc.end = D2;
    arc.direction = 1;
    if (outside) {
      // The tested arc is extended to the text, as the drawn one is.
      const TPt3d T = TextPoint();
      if (textPos < 0) arc.start = T; else arc.end = T;
    }
    bool hit;
    // Plan distance matches the screen only in an unrotated view; otherwise the arc is tested
    // against a square of the pick tolerance around the point.
    if (IsViewUnrotated()) {
      hit = ArcNearPoint(arc, true, world, m);
    } else {
      const int32_t tol = GetPickTolerance();
      const Rect sq{int16_t(pt.v - tol), int16_t(pt.h - tol), int16_t(pt.v + tol), int16_t(pt.h + tol)};
      hit = ArcCrossesRect(arc, true, cs, sq);
    }
    if (hit) {
      if (part) *part = 4;
      return true;
    }
  } else {
    TPt3d a = D1, b = D2;
    if (outside) {
      const TPt3d T = TextPoint();
      if (textPos < 0) a = T; else b = T;
    }
    if (lineHit(a, b)) {
      if (part) *part = 4;
      return true;
    }
  }
  auto degenerate = [&](const TPt3d& a, const TPt3d& b) {
    return std::fabs(a.x - b.x) < xAccuracy && std::fabs(a.y - b.y) < xAccuracy;
  };
  // Kind 8 has no extension lines, and kinds 9 and 10 have just the first, their leader.
  if (kind != 8 && !degenerate(A1, M1) && lineHit(A1, M1)) {
    if (part) *part = 5;
    return true;
  }
  if (kind != 9 && kind != 10 && !degenerate(A2, M2) && lineHit(A2, M2)) {
    if (part) *part = 6;
    return true;
  }
  return false;
}

// Answers the position from 1, as OnReferenceMoved expects it, or 0 when not found. An entity
// referred to twice gives the first place.
bool CDimension::FindReference(const GeoRef& ref, int32_t* which) const {
  for (int32_t i = 0; i < 3; ++i) {
    if (refs[i].slot == ref.slot && refs[i].type == ref.type) {
      if (which) *which = i + 1;
      return true;
    }
  }
  if (which) *which = 0;
  return false;
}

void CDimension::Rebuild() {
  Erase(false);
  // Copies, because Create writes refs itself.
  const GeoRef a = refs[0], b = refs[1], c = refs[2];
  if (Create(&a, &b, &c, kind)) {
    Draw(0);
  } else {
    status = 0;
  }
}

// For kinds 1 to 3 only the moved point is replaced, in the dimension's own CS, so the text
// position is kept; other kinds go through Create again. False means no usable change: an
// unreadable reference, an unmoved point, or a result that cannot be shown.
bool CDimension::OnReferenceMoved(const GeoRef& ref, int32_t which) {
  if (kind >= 1 && kind <= 3) {
    TPt3d p;
    if (!ReadRefPoint(ref, cs, p)) return false;
    TPt3d& feature = which == 1 ? M1 : M2;
    // An unmoved point ends here, before anything is erased or altered.
    if (std::fabs(p.x - feature.x) <= xAccuracy && std::fabs(p.y - feature.y) <= xAccuracy &&
        std::fabs(p.z - feature.z) <= xAccuracy)
      return false;
    Erase(false);
    uint8_t saved[310];
    // Saved before the reference and the point change, so that the whole old state can come back
    // if the result collapses.
    ToRecord(saved);
    if (which >= 1 && which <= 3) refs[which - 1] = ref;
    feature = p;
    DrawingCSSaver csSaver;
    SetDisplayCS(cs, false);
    double value = 0;
    switch (kind) {
      case 1: {
        // Square to the measured points again, 10 pixels off them as Create places it.
        const double g = PixelsToModelLength(10);
        const double dx = M2.x - M1.x, dy = M2.y - M1.y, len = std::hypot(dx, dy);
        const TPt3d n = len > 0 ? TPt3d{dy / len, -dx / len, 0} : TPt3d{0, 0, 0};
        A1 = M1 + n * g;
        A2 = M2 + n * g;
        value = len;
        break;
      }
      case 2:
        // Only x follows the points, and the line keeps its height: M1 moving to (12, 3) takes A1
        // from (10, 9) to (12, 9). Kind 3 does the same with y.
        A1 = TPt3d{M1.x, A1.y, A1.z};
        A2 = TPt3d{M2.x, A2.y, A2.z};
        value = std::fabs(M1.x - M2.x);
        break;
      default:
        A1 = TPt3d{A1.x, M1.y, A1.z};
        A2 = TPt3d{A2.x, M2.y, A2.z};
        value = std::fabs(M1.y - M2.y);
        break;
    }
    D1 = A1;
    D2 = A2;
    auto degenerate = [](const TPt3d& a, const TPt3d& b) {
      return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy;
    };
    // The second test catches points that differ but have no distance along the measured axis: in
    // kind 2, (5, 0) and (5, 8) put both line ends at x 5.
    if (degenerate(M1, M2) || degenerate(A1, A2)) {
      FromRecord(saved);
      return false;
    }
    FormatDimValue(text[0], "", decimals, value, "");
    Draw(0);
    return true;
  }
  Erase(false);
  if (ref.type == kGeoHole && which >= 1 && which <= 3) refs[which - 1] = ref;
  const GeoRef a = refs[0], b = refs[1], c = refs[2];
  if (Create(&a, &b, &c, kind)) {
    Draw(0);
    return true;
  }
  status = 0;
  return false;
}

// The caller provides 310 bytes: status 4, cs 2, two flag bytes, kind 4, references 24, points
// 168, textPos 8, text 96 and decimals 2.
void CDimension::ToRecord(uint8_t* out) const {
  std::memset(out, 0, 310);
  lecodec::PutI32(out + dimrec::kStatus, status);
  lecodec::PutI16(out + dimrec::kCS, cs);
  // Written as a constant; FromRecord likewise sets flagA to 1 without reading this byte.
  out[6] = 1;
  out[7] = flagB;
  lecodec::PutI32(out + dimrec::kKind, kind);
  for (int i = 0; i < 3; ++i) {
    lecodec::PutI32(out + dimrec::kRefs + 8 * i, refs[i].slot);
    lecodec::PutI32(out + dimrec::kRefs + 8 * i + 4, refs[i].type);
  }
  // The order is part of the stored form and must match the list in FromRecord. Each point takes
  // 24 bytes, so C starts 96 bytes after A1.
  const TPt3d* pts[7] = {&A1, &M1, &A2, &M2, &C, &D1, &D2};
  for (int i = 0; i < 7; ++i) {
    lecodec::PutF64(out + dimrec::kA1 + 24 * i, pts[i]->x);
    lecodec::PutF64(out + dimrec::kA1 + 24 * i + 8, pts[i]->y);
    lecodec::PutF64(out + dimrec::kA1 + 24 * i + 16, pts[i]->z);
  }
  lecodec::PutF64(out + dimrec::kTextPos, textPos);
  std::memcpy(out + dimrec::kText1, text, sizeof text);
  lecodec::PutI16(out + dimrec::kDecimals, decimals);
}

// Replaces every stored field without checking values, so the input must hold a full 310 bytes.
void CDimension::FromRecord(const uint8_t* in) {
  status = lecodec::GetI32(in + dimrec::kStatus);
  cs = lecodec::GetI16(in + dimrec::kCS);
  flagA = 1;
  flagB = in[7];
  kind = lecodec::GetI32(in + dimrec::kKind);
  for (int i = 0; i < 3; ++i) {
    refs[i].slot = lecodec::GetI32(in + dimrec::kRefs + 8 * i);
    refs[i].type = lecodec::GetI32(in + dimrec::kRefs + 8 * i + 4);
  }
  TPt3d* pts[7] = {&A1, &M1, &A2, &M2, &C, &D1, &D2};
  for (int i = 0; i < 7; ++i) {
    *pts[i] = TPt3d{lecodec::GetF64(in + dimrec::kA1 + 24 * i), lecodec::GetF64(in + dimrec::kA1 + 24 * i + 8),
                    lecodec::GetF64(in + dimrec::kA1 + 24 * i + 16)};
  }
  textPos = lecodec::GetF64(in + dimrec::kTextPos);
  // Each line is its 32 bytes exactly, terminated or not.
  std::memcpy(text, in + dimrec::kText1, sizeof text);
  decimals = lecodec::GetI16(in + dimrec::kDecimals);
}
