// The geometry around the start-entity marker: the side-choice circles, the direction arrows,
// the chain direction resolved from them and the chosen circle that follows the side code.
#include <algorithm>
#include <cmath>

#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "document/process_class.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/readers/readers_seg.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/markers/marker_chain.h"
#include "ui/markers/util_markers.h"

namespace {

// Slots 1 to 3 match the mark code of the shape record and slot 0 is not handed out. The centres
// are in the path CS that was current when BuildSideCircles last ran.
trCircle gCircles[4] = {};
bool gCircleShown[4] = {false, false, false, false};
// Null until BuildArrows first runs; the same two regions are then refilled for each new marker
// position.
RgnHandle gArrows[2] = {nullptr, nullptr};
// While set, SetStartMarker still builds the circles and arrows but skips ResolveChainDirection,
// so the next entity and side code stay as stored.
bool gSuspended = false;

constexpr double kDeg = M_PI / 180.0;

// fmod keeps the sign of its argument, so a negative remainder is lifted by one turn: -90 becomes
// 270.
double Reduce360(double a) {
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360.0;
  return a;
}
// Within 10 degrees of the reference direction, after reduction to [0, 360).
bool Within10(double a, double ref) {
  // Reducing the difference handles the jump at 0: for 355 against 2 it is -7, reduced to 353,
  // which passes.
  const double d = Reduce360(a - ref);
  return d <= 10.0 || d >= 350.0;
}
double AngleXY(const TPt3d& v) { return Reduce360(std::atan2(v.y, v.x) / kDeg); }

int16_t OpCS() { return int16_t(GetCurOpCS()); }
int16_t PathCS() { return int16_t(GetCurPathCS()); }

TPt3d ToPath(TPt3d p) {
  TransformPosCS(p, OpCS(), PathCS(), true);
  return p;
}

// The screen direction (y up) of the model direction d at p (both in the path CS).
bool ProjectedAngle(const TPt3d& p, const TPt3d& d, double* out) {
  // The projection depends on the display CS, a global setting, so it is switched to the path CS
  // for the two conversions and put back before any return.
  bool modeller = false;
  const int16_t savedCS = GetDisplayCS(&modeller);
  SetDisplayCS(PathCS(), false);
  TPt3d a = p, b = p + d;
  WorldToView(&a);
  WorldToView(&b);
  SetDisplayCS(savedCS, modeller);
  // View y grows downwards, so it is negated to give an angle measured with y up.
  const double dx = b.x - a.x, dy = -(b.y - a.y);
  // A direction along the line of sight projects to a single point. The output is then left
  // untouched, which lets MarkerDirectionAngles preset it with the model angle.
  if (std::fabs(dx) < 1e-12 && std::fabs(dy) < 1e-12) return false;
  *out = Reduce360(std::atan2(dy, dx) / kDeg);
  return true;
}

// The tangent direction of the entity at p (path CS) used for the arrows and the side code.
bool ModelDirection(const GeoRef& e, const TPt3d& p, double t, TPt3d* out) {
  // Every false return leaves the output untouched, so callers can preset a default. The result is
  // not normalised; p matters for circles and t for curves.
  const int16_t cs = PathCS();
  switch (e.type) {
    case kGeoLine: {
      TPt3d a, b;
      if (!EvalGeoPointAt(e, 0, cs, a) || !EvalGeoPointAt(e, 1, cs, b)) return false;
      *out = b - a;
      return true;
    }
    case kGeoCircle: {
      double c[3];
      if (!GetCircleCenterInCS(e, cs, c)) return false;
      // The tangent is the radius direction turned by a quarter: clockwise when the circle's
      // normal has z >= 0 in the path CS, otherwise anticlockwise. With the point to the right of
      // the centre, toPoint is 0 and the tangent is -90, straight down.
      const double toPoint = std::atan2(p.y - c[1], p.x - c[0]) / kDeg;
      TPt3d n{0, 0, 1};
      TransformVecCS(n, GetGeoCS(e), cs);
      const double a = (n.z >= 0 ? toPoint - 90 : toPoint + 90) * kDeg;
      *out = TPt3d{std::cos(a), std::sin(a), 0};
      return true;
    }
    case kGeoCurve:
      EvalGeoTangentAt(*out, e, t, cs);
      return true;
    default:
      return false;
  }
}

// Rebuilds both arrow regions around the marker, arrow 0 along screenDeg and arrow 1 opposite to
// it. The point is in the operation CS, so that CS must be the display CS until the screen point
// has been computed.
void BuildArrows(const TPt3d& opPoint, double screenDeg) {
  bool modeller = false;
  const int16_t savedCS = GetDisplayCS(&modeller);
  SetDisplayCS(OpCS(), false);
  TPt3d p = opPoint;
  // Around the marker where it is drawn: on a wrapped CS, on the wrap cylinder.
  if (IsWrapActive(OpCS())) WrapPoint(p, OpCS(), nullptr, nullptr);
  const Point at = UnpackPoint(WorldToScreenPt(&p, nullptr));
  SetDisplayCS(savedCS, modeller);
  for (int32_t which = 0; which < 2; ++which) {
    if (gArrows[which] == nullptr) gArrows[which] = NewRgn();
    ArrowRegionAt(at, screenDeg + 180.0 * which, gArrows[which]);
  }
}

// The chain is valid and closed, and the point a quarter of the way from the marker towards the
// chosen circle's centre lies outside it.
bool LatheSideFacesOut(const trShapeRec& rec, const TPt3d& marker) {
  // Mark codes outside 1 to 3 have no circle and end the test here with false, as does a chain
  // that cannot be walked.
  const trCircle* c = SideChoiceCircle(rec.markCode);
  if (c == nullptr || !IsShapeChainValid(rec, true)) return false;
  trShapeRec copy = rec;
  CPath path;
  if (!path.open(2, -1)) return false;  // a temporary path, discarded when closed
  ShapeToPath(path, copy, PathCS());
  CFeature first, last;
  // An empty path has no first or last feature to compare. Each exit from here on has to close the
  // temporary path.
  if (path.count() < 1 || !path.get(0, first) || !path.get(path.count() - 1, last)) {
    path.close();
    return false;
  }
  // The loop test needs a closed outline, so the end of the last feature must meet the start of
  // the first within kMarkerTol on each axis.
  const TPt3d a = first.start(), b = last.end();
  if (std::fabs(a.x - b.x) > kMarkerTol || std::fabs(a.y - b.y) > kMarkerTol || std::fabs(a.z - b.z) > kMarkerTol) {
    path.close();
    return false;
  }
  const TPt3d m = ToPath(marker);
  // With the marker at (0, 0) and the centre at (0, 4) the tested point is (0, 1): off the chain,
  // but still close to the marker on the chosen side.
  const TPt3d q{m.x + (c->centre[0] - m.x) * 0.25, m.y + (c->centre[1] - m.y) * 0.25, m.z};
  CPathReader reader(&path);
  CSegReader segments(reader, 5e-4, 1);
  bool onLoop = false;
  // The reader works on the open path, so the answer is taken before closing it. A point on the
  // loop itself counts as not outside.
  const bool out = PointOutsideLoop(q, segments, onLoop);
  path.close();
  return out && !onLoop;
}

}  // namespace

// The range check lets callers pass a mark code straight from the shape record; a null result
// means no side circle belongs to it.
const trCircle* SideChoiceCircle(int32_t i) { return i >= 1 && i <= 3 ? &gCircles[i] : nullptr; }
bool SideChoiceCircleShown(int32_t i) { return i >= 1 && i <= 3 && gCircleShown[i]; }
int32_t SideChoiceCircleCount() { return 3; }
int32_t ArrowStyle() { return 2; }
RgnHandle DirectionArrowRegion(int32_t which) { return which == 0 || which == 1 ? gArrows[which] : nullptr; }
void SetMarkerDrawingSuspended(bool on) { gSuspended = on; }
bool MarkerDrawingSuspended() { return gSuspended; }

// The outline runs along +x from 8 units off the centre, leaving a gap around the marker, to the
// tip at 37, and is turned anticlockwise with y up. At 90 degrees the tip (37, 0) becomes (0, 37).
std::vector<TPt3d> ArrowPolygon(double deg) {
  static const double kShape[7][2] = {{8, 3}, {28, 3}, {28, 9}, {37, 0}, {28, -9}, {28, -3}, {8, -3}};
  const double c = std::cos(deg * kDeg), s = std::sin(deg * kDeg);
  std::vector<TPt3d> out;
  for (const auto& q : kShape) out.push_back(TPt3d{q[0] * c - q[1] * s, q[0] * s + q[1] * c, 0});
  return out;
}

// Fills the polygon row by row under the even-odd rule and replaces whatever the region held.
// Fewer than three points give an empty region.
void FillPolygonRgn(const std::vector<Point>& pts, RgnHandle out) {
  SetEmptyRgn(out);
  if (pts.size() < 3) return;
  int16_t top = pts[0].v, bottom = pts[0].v;
  for (const Point& q : pts) {
    top = std::min(top, q.v);
    bottom = std::max(bottom, q.v);
  }
  RgnHandle row = NewRgn();
  for (int32_t v = top; v < bottom; ++v) {
    // Sampling at the middle of the row keeps the scan line off the vertices, whose coordinates
    // are whole, so a corner cannot be counted twice.
    const double y = v + 0.5;
    std::vector<double> xs;
    for (size_t i = 0; i < pts.size(); ++i) {
      const Point a = pts[i], b = pts[(i + 1) % pts.size()];
      // Edges with both ends on the same side of the scan line are skipped. That includes
      // horizontal ones, which would divide by zero below.
      if ((a.v <= y) == (b.v <= y)) continue;
      // An edge from h 0, v 0 to h 10, v 4 meets row 1 at y 1.5, so x is 3.75, later rounded to 4.
      xs.push_back(a.h + (y - a.v) * double(b.h - a.h) / double(b.v - a.v));
    }
    // Once sorted, the crossings pair up as entry and exit of each filled span.
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      const int16_t l = int16_t(std::lround(xs[i])), r = int16_t(std::lround(xs[i + 1]));
      if (r <= l) continue;
      SetRectRgn(row, l, int16_t(v), r, int16_t(v + 1));
      UnionRgn(out, row, out);
    }
  }
  DisposeRgn(row);
}

// The polygon has y up while screen v grows downwards, so y is subtracted from the marker's v and
// x is added to its h.
void ArrowRegionAt(Point at, double deg, RgnHandle out) {
  std::vector<Point> qd;
  for (const TPt3d& c : ArrowPolygon(deg))
    qd.push_back(Point{int16_t(at.v - std::lround(c.y)), int16_t(at.h + std::lround(c.x))});
  FillPolygonRgn(qd, out);
}

// Dividing by the view scale keeps the circles the same size on screen at each zoom: at resolution
// 96 the radius is 24 for scale 1 and 12 for scale 2. A scale that is not positive gives 0.
double SideCircleRadius() {
  const double scale = ViewScale();
  return scale > 0 ? GetViewScreenRes() * 0.25 / scale : 0;
}

// Places circle 1 on the marker and circles 2 and 3 one radius away on opposite sides. On a line
// heading along +x with radius 2 and the marker at the origin, circle 2 is centred at (0, 2) and
// circle 3 at (0, -2).
void BuildSideCircles(const TPt3d& opPoint, const GeoRef& entity, double t) {
  const TPt3d p = ToPath(opPoint);
  TPt3d ref{1, 0, 0};
  double off1 = 90, off2 = -90;
  if (entity.type == kGeoCircle) {
    double c[3];
    // On a circle the reference points from the marker to its centre, so circle 2 lies inwards and
    // circle 3 outwards.
    if (GetCircleCenterInCS(entity, PathCS(), c)) ref = TPt3d{c[0] - p.x, c[1] - p.y, 0};
    off1 = 0;
    off2 = 180;
  } else {
    // The result may be ignored because a failure leaves the preset +x direction in place.
    ModelDirection(entity, p, t, &ref);
  }
  const double L = AngleXY(ref);
  const double r = SideCircleRadius();
  const double offs[4] = {0, 0, off1, off2};
  for (int32_t i = 1; i <= 3; ++i) {
    trCircle& c = gCircles[i];
    c = trCircle{};
    const double a = (L + offs[i]) * kDeg;
    const double move = i == 1 ? 0 : r;
    c.centre[0] = p.x + move * std::cos(a);
    c.centre[1] = p.y + move * std::sin(a);
    c.centre[2] = p.z;
    c.radius = r;
    c.dir = 1;
    // Start and end coincide at angle 0, which makes the record a full circle.
    c.start[0] = c.end[0] = c.centre[0] + r;
    c.start[1] = c.end[1] = c.centre[1];
    c.start[2] = c.end[2] = c.centre[2];
    c.cs = PathCS();
    c.join1 = c.join2 = kNoGeoRef;
    for (GeoRef& g : c.cref) g = kNoGeoRef;
  }
  // Outside lathe types all three are shown. On a lathe the middle circle appears for process
  // class 6 alone, and class 8 hides the two side circles, leaving none.
  bool shown[4] = {false, true, true, true};
  if (CurTypeLathe()) {
    const int16_t cls = GetProcessListClass();
    shown[1] = cls == 6;
    if (cls == 8) shown[2] = shown[3] = false;
  }
  for (int32_t i = 1; i <= 3; ++i) {
    gCircleShown[i] = shown[i];
    gCircles[i].status = shown[i] ? 0 : 1;  // a deleted status keeps a hidden circle undrawn
  }
}

// Gives the forward direction both in the path CS and on screen. The two are equal in an unrotated
// view, and also when the projection has no direction.
bool MarkerDirectionAngles(const GeoRef& entity, const TPt3d& opPoint, double t, double* model,
                           double* screen) {
  const TPt3d p = ToPath(opPoint);
  TPt3d d;
  if (!ModelDirection(entity, p, t, &d)) return false;
  *model = AngleXY(d);
  *screen = *model;
  if (!IsViewUnrotated()) ProjectedAngle(p, d, screen);
  return true;
}

// Works on the stored shape record: it reads the angles, the forward flag and the mark code, and
// writes back the next join and the side code. SetStartMarker must therefore have stored the
// angles and built the circles first. With fresh set, an entity joined at one end may also have
// its forward flag changed.
void ResolveChainDirection(int32_t entry, const TPt3d& point, const GeoRef& e, bool fresh) {
  trShapeRec r;
  if (entry != 0 || !GetMarkerShape(r) || !IsValidGeo(e)) return;
  const bool j1 = GeoEndJoined(e, 1), j2 = GeoEndJoined(e, 2);
  const GeoRef c1 = GetGeoConnect(e, 1), c2 = GetGeoConnect(e, 2);
  const int16_t cs = OpCS();
  if (e.type == kGeoLine) {
    if (j1 && j2) {
      const double arrow = r.forward ? ShapeScreenAngle(r) : ShapeOppositeAngle(r);
      TPt3d a, b;
      EvalGeoPointAt(e, 0, cs, a);
      EvalGeoPointAt(e, 1, cs, b);
      const TPt3d d = b - a;
      // Classified along the segment's dominant axis.
      const int axis = std::fabs(d.x) >= std::fabs(d.y) ? (std::fabs(d.x) >= std::fabs(d.z) ? 0 : 2)
                                                        : (std::fabs(d.y) >= std::fabs(d.z) ? 1 : 2);
      auto co = [axis](const TPt3d& q) { return axis == 0 ? q.x : axis == 1 ? q.y : q.z; };
      // Position along the segment, 0 at end 1 and 1 at end 2: for ends at 10 and 30 a marker at
      // 25 gives 0.75. A zero extent divides by 1 instead.
      const double s = (co(point) - co(a)) / (co(b) - co(a) == 0 ? 1 : co(b) - co(a));
      const double len = std::fabs(co(b) - co(a));
      // Converts the length tolerance into the same fraction of the segment that s uses.
      const double tol = len > 0 ? kMarkerTol / len : 0;
      // The arrow is a screen angle, so in a rotated view the segment direction must be projected
      // before comparing. When there is no usable direction the lambda returns false and nextGeo
      // keeps its old value.
      auto directionTo = [&](const TPt3d& from, const TPt3d& to, double* out) {
        if (IsViewUnrotated()) {
          const TPt3d v = ToPath(to) - ToPath(from);
          if (std::fabs(v.x) < 1e-12 && std::fabs(v.y) < 1e-12) return false;
          *out = AngleXY(v);
          return true;
        }
        return ProjectedAngle(ToPath(from), ToPath(to) - ToPath(from), out);
      };
      double dir = 0;
      if (std::fabs(s) <= tol) {
        if (directionTo(point, b, &dir)) r.nextGeo = Within10(arrow, dir) ? c2 : c1;
      } else if (s > tol && s <= 1 + tol) {
        if (directionTo(a, b, &dir)) r.nextGeo = Within10(arrow, dir) ? c1 : c2;
      } else {
        // Outside the segment: end 2 between the marker and end 1 means beyond end 2.
        r.nextGeo = s > 1 ? c1 : c2;
      }
    } else if (j1 || j2) {
      // The chain can leave through the joined end alone. A fresh marker is also turned to head
      // that way, while an existing one keeps its direction.
      r.nextGeo = j1 ? c1 : c2;
      if (fresh) r.forward = j1 ? 0 : 1;
    } else {
      r.endsOnFirst = 1;
    }
  } else if (e.type == kGeoCircle) {
    r.direction = r.forward ? 0 : 1;
    if (j1 && j2) {
      trCircle c;
      GetCircleRecord(e.slot, false, c);
      // The join is picked by comparing the forward flag with the circle record's own dir: equal
      // takes end 1, different takes end 2.
      r.nextGeo = int32_t(r.forward) == int32_t(c.dir) ? c1 : c2;
    } else if (j1 || j2) {
      r.nextGeo = j1 ? c1 : c2;
      if (fresh) r.forward = j1 ? 0 : 1;
    } else {
      r.nextGeo = kNoGeoRef;
    }
  } else if (e.type == kGeoCurve) {
    r.direction = r.forward ? 0 : 1;
    TPt3d q;
    // A curve has a next join just when the chosen parameter lands on one of its join points; a
    // marker partway along the curve matches neither. End 1 is tried first and wins if both
    // coincide.
    const double t = r.forward ? r.startParam : r.endParam;
    GeoRef match = kNoGeoRef;
    if (EvalGeoPointAt(e, t, cs, q)) {
      for (const GeoRef& c : {c1, c2}) {
        double v[3];
        if (c.type == kGeoPoint && GetGeoStartInCS(c, cs, v) && std::fabs(v[0] - q.x) <= kMarkerTol &&
            std::fabs(v[1] - q.y) <= kMarkerTol && std::fabs(v[2] - q.z) <= kMarkerTol) {
          match = c;
          break;
        }
      }
    }
    r.nextGeo = match;
    if (match == kNoGeoRef && !IsClosedChain(e)) r.endsOnFirst = 1;
  }
  // The side code follows the chosen circle.
  if (r.markCode == 1) {
    r.sideCode = 2;
  } else {
    const trCircle* c = SideChoiceCircle(r.markCode);
    const TPt3d p = ToPath(point);
    if (c) {
      // The circle's bearing is measured relative to the travel direction. Heading 0 with the
      // circle at 90 gives 90, the left side, code 0; reversed, the reference is 180 and the
      // result 270, code 1.
      const double toCircle = AngleXY(TPt3d{c->centre[0] - p.x, c->centre[1] - p.y, 0});
      const double ref = r.forward ? ShapeModelAngle(r) : ShapeModelAngle(r) + 180;
      const double rel = Reduce360(toCircle - ref);
      r.sideCode = std::fabs(rel - 90) <= 10 ? 0 : 1;
    }
  }
  PutMarkerShape(r);
}

// The reverse of the last step of ResolveChainDirection: here the side code is given and the mark
// code follows.
void UpdateSideChoice(int32_t entry) {
  trShapeRec r;
  UtilMarkerEntry* e = UtilMarkerEntry0();
  if (entry != 0 || e == nullptr || !GetMarkerShape(r)) return;
  if (r.sideCode == 2) {
    r.markCode = 1;
  } else {
    const TPt3d p = ToPath(e->slot[kStartEntityMarker].position);
    const trCircle& c2 = gCircles[2];
    const double toCircle = AngleXY(TPt3d{c2.centre[0] - p.x, c2.centre[1] - p.y, 0});
    const double ref = r.forward ? ShapeModelAngle(r) : ShapeModelAngle(r) + 180;
    // Testing circle 2 is enough because circle 3 lies opposite. If circle 2 is on the left, side
    // 0 picks it and side 1 picks circle 3; if not, the two swap.
    const bool leftIsTwo = std::fabs(Reduce360(toCircle - ref) - 90) <= 10;
    r.markCode = (r.sideCode == 0) == leftIsTwo ? 2 : 3;
  }
  PutMarkerShape(r);
}

// Moves the start marker and brings everything derived from it up to date. Point entities and
// entries other than 0 are ignored.
void SetStartMarker(int32_t entry, const TPt3d& point, double t, const GeoRef& entity, bool fresh) {
  UtilMarkerEntry* e = UtilMarkerEntry0();
  trShapeRec r;
  if (entry != 0 || e == nullptr || entity.type == kGeoPoint || !GetMarkerShape(r)) return;
  BuildSideCircles(point, entity, t);
  double model = 0, screen = 0;
  if (MarkerDirectionAngles(entity, point, t, &model, &screen)) {
    SetShapeAngles(r, model, screen, Reduce360(screen + 180));
    // Stored now because ResolveChainDirection fetches its own copy of the record and compares
    // against these angles.
    PutMarkerShape(r);
    BuildArrows(point, screen);
  }
  if (!gSuspended) {
    const int32_t side = r.sideCode;
    ResolveChainDirection(0, point, entity, fresh);
    GetMarkerShape(r);
    // For a marker that already existed, the side it had wins over its direction: if the new place
    // swapped the side code, travel is reversed and resolved again from the stored record.
    if (!fresh && r.sideCode != side) {
      r.forward = r.forward ? 0 : 1;
      PutMarkerShape(r);
      ResolveChainDirection(0, point, entity, fresh);
    }
  }
  // UpdateSideChoice reads the position from this slot, so it has to be stored before that call.
  e->slot[kStartEntityMarker].position = point;
  e->slot[kStartEntityMarker].entity = entity;
  UpdateSideChoice(0);
  GetMarkerShape(r);
  // Applies to fresh markers with a real side; code 2 has none to swap. Changing the side code
  // requires a new UpdateSideChoice so that the mark code agrees.
  if (fresh && r.sideCode != 2 && ShapeLatheMode() && LatheSideFacesOut(r, point)) {
    // On a lathe the side circle chosen must lie inside a closed chain.
    r.sideCode = r.sideCode == 0 ? 1 : 0;
    PutMarkerShape(r);
    UpdateSideChoice(0);
    GetMarkerShape(r);
  }
  if (const trCircle* c = SideChoiceCircle(r.markCode))
    e->circleCentre = TPt3d{c->centre[0], c->centre[1], c->centre[2]};
}

// Returns the forward flag as it should be read on the wrapped view, without changing the record.
// Whenever the comparison cannot be made, the plain flag is returned.
bool WrappedChainDirection(int32_t entry) {
  trShapeRec r;
  if (entry != 0 || !GetMarkerShape(r)) return false;
  const bool flag = r.forward != 0;
  const int16_t cs = OpCS();
  const UtilMarkerEntry* e = UtilMarkerEntry0();
  if (e == nullptr || !IsWrapActive(cs)) return flag;
  const GeoRef& entity = e->slot[kStartEntityMarker].entity;
  if (!IsValidGeo(entity)) return flag;
  // Arrow 1's model direction at the marker, stepped a little both ways and seen on the
  // cylinder: its screen direction there against arrow 1's flat screen direction.
  const TPt3d p = ToPath(e->slot[kStartEntityMarker].position);
  TPt3d d;
  if (!ModelDirection(entity, p, r.markStartParam, &d)) return flag;
  const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (len < 1e-12) return flag;
  constexpr double kStep = 1e-3;
  // Dividing by the length makes the step the same for long and short direction vectors, 1e-3 to
  // each side of the marker.
  TPt3d a = p - d * (kStep / len), b = p + d * (kStep / len);
  // Wrapping is done in the operation CS, so both points leave the path CS first.
  TransformPosCS(a, PathCS(), cs, true);
  TransformPosCS(b, PathCS(), cs, true);
  WrapPoint(a, cs, nullptr, nullptr);
  WrapPoint(b, cs, nullptr, nullptr);
  bool modeller = false;
  const int16_t savedCS = GetDisplayCS(&modeller);
  SetDisplayCS(cs, false);
  WorldToView(&a);
  WorldToView(&b);
  SetDisplayCS(savedCS, modeller);
  const double arrow = ShapeScreenAngle(r) * kDeg;
  // Dot product of the step seen on the cylinder with the flat arrow, y negated because view y
  // grows downwards. For an arrow at 0 and a step of -0.002 in x it is negative, so the flag is
  // inverted.
  const double along = (b.x - a.x) * std::cos(arrow) - (b.y - a.y) * std::sin(arrow);
  // A step seen end-on or square to the arrow tells nothing about the direction, so the flag
  // stands.
  if (std::fabs(along) < 1e-12) return flag;
  return along < 0 ? !flag : flag;
}
