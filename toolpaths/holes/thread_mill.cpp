/*
 * Creates a thread milling operation from two stored paths: a pattern with one point per selected
 * position, and a single cycle worked out around the origin. The cycle runs from entry through the
 * helix turns to the exit, and the writer's current position joins one stage to the next. Control
 * elements switch cutter compensation on before the helix and off after it. The pattern is closed
 * and the pitch checked before the cycle is built, and both paths are closed before the rebuild.
 */
#include "toolpaths/holes/thread_mill.h"

#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/arc_measures.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/solution_block.h"
#include "pathdata/curves/curve_lines_arcs.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "services/alerts.h"
#include "toolpaths/holes/hole_fields.h"
#include "toolpaths/holes/hole_queries.h"
#include "toolpaths/holes/hole_services.h"

namespace {

// Slightly below pi, at 3.1415926. The last partial turn uses it too, so putting in the exact
// value would shift coordinates as well as slopes.
constexpr double kPi = 6.2831852 / 2.0;  // the value the cycle's slope is worked with
constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kStraightEntry = 0.00005;
constexpr int16_t kThreadTextList = 146;
constexpr int16_t kToolTooLarge = 16;

// Appends the cycle's elements, remembering where the tool is.
class CycleWriter {
 public:
  explicit CycleWriter(CPath& path) : path_(path) {}
  TPt3d at;

  void Control(int32_t code) {
    CFeature f;
    MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
    path_.append(f);
  }
  void Straight(int32_t type, TPt3d from, TPt3d to) {
    // The position moves on even when the move is left out, so that the next element starts from
    // the right place.
    at = to;
    // A move that goes nowhere (the touching entry of an internal thread) is left out.
    if (from.x == to.x && from.y == to.y && from.z == to.z) return;
    CFeature f;
    f.set_type(type);
    f.set_start(from);
    f.set_end(to);
    path_.append(f);
  }
  void Line(TPt3d from, TPt3d to) { Straight(kFeatLine, from, to); }
  void Rapid(TPt3d from, TPt3d to) { Straight(kFeatRapid, from, to); }
  void Arc(TPt3d from, TPt3d to, TPt3d centre, double radius, int32_t dir) {
    CFeature f = MakeArcFeature(from, to, centre, radius, dir);
    path_.append(f);
    at = to;
  }

 private:
  CPath& path_;
};

TPt3d At(const TPt3d& p, double z) { return {p.x, p.y, z}; }
double DistXY(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }
TPt3d OnCircle(const TPt3d& c, double r, double deg) {
  return {c.x + r * std::cos(deg * kDeg), c.y + r * std::sin(deg * kDeg), c.z};
}

// The tangent to the circle about the origin at p, met with the circle of diameter dia about the
// origin: the two meeting points (a touching line gives its point twice). False with fewer.
bool TangentMeets(const TPt3d& p, double dia, TPt3d* first, TPt3d* second) {
  // The second point is p plus p turned by a quarter, which makes the line square to the radius.
  // For p = (0,4) it is (-4,4), giving the line y = 4.
  trLineGeo line{{p.x - p.y, p.x + p.y, p.z}, p};
  trCircleGeo circle;
  circle.radius = dia / 2.0;
  circle.centre = {0, 0, p.z};
  circle.start = circle.end = {dia / 2.0, 0, p.z};
  circle.direction = 1;
  SolutionBlock block;
  IntersectLineArc(line, circle, block);
  if (block.pointCount < 2) return false;
  *first = SolutionPoint(block, 0);
  *second = SolutionPoint(block, 1);
  return true;
}

// The sign tells on which side of h the point q lies. For h = (0,5), q = (3,5) gives -15 and q =
// (-3,5) gives 15.
double SideOf(const TPt3d& h, const TPt3d& q) { return (h.x - q.x) * h.y - h.x * (h.y - q.y); }

// Where p lies along the arc from a to b about c in the direction: 0 at a, 1 at b.
double ArcParamRatio(const TPt3d& a, const TPt3d& b, const TPt3d& c, const TPt3d& p, int32_t dir) {
  // A sweep of zero answers 0 instead of dividing by it.
  const double whole = SweepAngle3Pt(a, c, b, dir);
  return whole > 0 ? SweepAngle3Pt(a, c, p, dir) / whole : 0.0;
}

}  // namespace

TPt3d RotatePointAbout(const TPt3d& centre, const TPt3d& point, int32_t direction, double angle) {
  // Any direction other than 0 turns counterclockwise: (1,0) about the origin by 90 goes to (0,1),
  // and with direction 0 to (0,-1).
  const double a = (direction != 0 ? angle : -angle) * kDeg;
  const double dx = point.x - centre.x, dy = point.y - centre.y;
  return {centre.x + dx * std::cos(a) - dy * std::sin(a),
          centre.y + dx * std::sin(a) + dy * std::cos(a), point.z};
}

ThreadArcPoints ThreadEntryArcPoints(const TPt3d& centre, double helixDia, double entryDia,
                                     int32_t direction, double a1, double a2, double a3) {
  ThreadArcPoints out;
  // Direction 1 runs the angles backwards, from a3 to a1. With 135, 90, 45 it goes
  // counterclockwise from 45 to 135; otherwise the arc goes clockwise from 135 to 45.
  out.first = OnCircle(centre, entryDia / 2.0, direction == 1 ? a3 : a1);
  out.middle = OnCircle(centre, helixDia / 2.0, a2);
  out.last = OnCircle(centre, entryDia / 2.0, direction == 1 ? a1 : a3);
  trCircleGeo arc;
  TPt3d normal;
  // Three points on a line give no circle; centre and radius then keep their initial values, which
  // is why the entry tests the radius before using the arc.
  if (CircleThrough3Points(out.first, out.middle, out.last, arc, normal)) {
    out.centre = arc.centre;
    out.radius = arc.radius;
  }
  return out;
}

bool BuildThreadMillPath(CPath& tmpl, const trOpInfo& info, double R) {
  const bool internal = info.get(OpInfoThread::kInternal) != 0;
  const int32_t dir = info.get(OpInfoThread::kDirection) == 1 ? 1 : 0;
  const double z0 = info.get(OpInfoThread::kStartZ);
  const double z1 = info.get(OpInfoThread::kEndZ);
  const double D = info.get(OpInfoThread::kDiameter);
  const double E = info.get(OpInfoThread::kEntryDiameter);
  // The tool centre runs inside an internal thread and outside an external one. With D = 20 and R
  // = 6, rh is 4 internally and 16 externally, and dc is 8 or 32.
  const double sign = internal ? -1.0 : 1.0;
  const double rh = D / 2.0 + sign * R;
  const double travel = z1 - z0;
  // The pitch takes the sign of the travel, so the number of turns is not negative: a travel of
  // -10 at pitch 2 gives p = -2 and 5 turns.
  const double p = travel < 0 ? -std::fabs(info.get(OpInfoThread::kPitch))
                              : std::fabs(info.get(OpInfoThread::kPitch));
  const double dc = D + sign * 2.0 * R;
  const double de = E + sign * 2.0 * R;
  // Height gained per unit of XY length along the helix. Entry and exit use it too, so that they
  // meet the helix at its own slope.
  const double k = p / (kPi * dc);
  const double tol = UnitTolerance();
  const TPt3d origin{0, 0, z0};
  const TPt3d hs{0, rh, z0};

  CycleWriter w(tmpl);
  w.at = hs;
  const bool entry = std::fabs(E) > tol;
  // An internal entry diameter of 10 with R = 5 gives de = 0: the tool centre starts on the axis,
  // and a plain line replaces the arc.
  const bool straight = std::fabs(de) <= kStraightEntry;
  enum { kNone, kArc, kTangentLine } entryKind = kNone;

  if (entry) {
    if (dc < tol) {
      OK_Alert(kThreadTextList, kToolTooLarge);
      return false;
    }
    if (straight) {
      w.Control(CRCOnCT);
      w.Line({0, E / 2.0 + sign * R, z0}, hs);
    } else {
      const ThreadArcPoints a = ThreadEntryArcPoints(origin, dc, de, dir, 135, 90, 45);
      const TPt3d pe = a.first;
      const TPt3d p5 = RotatePointAbout(a.centre, pe, dir, 5);
      // The arc serves only if it exists, does not start above hs in Y, and its first 5 degrees
      // take up no more than 80 percent of the way to hs. Otherwise a tangent line is tried.
      if (a.radius > 0 && pe.y <= hs.y && ArcParamRatio(pe, hs, a.centre, p5, dir) <= 0.8) {
        entryKind = kArc;
        // Starting off by the arc's climb brings the tool to exactly z0 at hs: an arc length of 6
        // at slope 0.1 starts 0.6 lower.
        const double ze = z0 - k * (a.radius * SweepAngle3Pt(p5, a.centre, hs, dir));
        if (internal) w.Rapid({0, 0, ze}, At(pe, ze));
        w.Control(CRCOnCT);
        // Compensation comes on along this short straight move, before the arc begins.
        w.Line(At(pe, ze), At(p5, ze));
        w.Arc(At(p5, ze), hs, At(a.centre, z0), a.radius, dir);
      } else {
        entryKind = kTangentLine;
        TPt3d q1, q2;
        // For an internal thread the circle is the helix's own, so the tangent touches it at hs
        // and the entry shrinks to nothing.
        if (!TangentMeets(hs, internal ? dc : de, &q1, &q2)) {
          OK_Alert(kThreadTextList, kToolTooLarge);
          return false;
        }
        const double s = SideOf(hs, q1);
        // Takes the point behind hs in the cutting direction, so the line runs on into the helix.
        // Direction 0 goes clockwise, towards +X at the top, and so comes from the -X side.
        const TPt3d ph = ((dir == 0 && s > 0) || (dir == 1 && !(s > 0))) ? q1 : q2;
        if (internal) w.Rapid(origin, At(ph, z0));
        w.Control(CRCOnCT);
        // The first fifth is level, for compensation to come on; the other four fifths climb at
        // the helix slope.
        const TPt3d pm{ph.x + (hs.x - ph.x) / 5.0, ph.y + (hs.y - ph.y) / 5.0, 0};
        const double zl = z0 - k * DistXY(hs, pm);
        w.Line(At(ph, zl), At(pm, zl));
        w.Line(At(pm, zl), hs);
      }
    }
  } else {
    w.Control(CRCOnCT);
  }

  // The turns of the helix.
  const double turns = travel / p;
  const int64_t n = int64_t(std::floor(turns));
  const TPt3d axis{0, 0, z0};
  for (int64_t i = 0; i < n; ++i) {
    const TPt3d from = w.at;
    w.Arc(from, At(from, from.z + p), axis, rh, dir);
  }
  const double frac = turns - double(n);
  const double rest = frac * p;
  if (std::fabs(rest) > tol) {
    const double a = frac * 2.0 * kPi;
    const TPt3d from = w.at;
    // Angles count from +Y, where the helix starts. With rh = 4, a quarter turn ends near (-4,0)
    // for direction 1 and (4,0) for direction 0.
    const double x = std::sin(a) * rh;
    w.Arc(from, {dir == 1 ? -x : x, std::cos(a) * rh, from.z + rest}, axis, rh, dir);
  }

  if (!entry) {
    w.Control(CRCOffCT);
    return true;
  }
  const TPt3d he = w.at;
  const double zEnd = he.z;
  if (straight) {
    w.Control(CRCOffCT);
  } else {
    // The angle at which the helix ended, in degrees from +X. The exit points are the entry's 135,
    // 90 and 45 turned to suit: after whole turns g is about 90 and they are the same again.
    const double g = SweepAngle3Pt({E, 0, 0}, {0, 0, 0}, At(he, 0), 1) / kDeg;
    const ThreadArcPoints a = ThreadEntryArcPoints({0, 0, zEnd}, dc, de, dir,
                                                   NormAngle360(g + 45), g, NormAngle360(g - 45));
    if (entryKind == kArc) {
      const TPt3d px = a.last;
      // Steps 5 degrees back from the exit point against the cutting direction, leaving a short
      // straight move on which compensation goes off.
      const TPt3d p5 = RotatePointAbout(a.centre, px, dir == 0 ? 1 : 0, 5);
      const double zx = zEnd + k * (a.radius * SweepAngle3Pt(he, a.centre, p5, dir));
      w.Arc(he, At(p5, zx), At(a.centre, zEnd), a.radius, dir);
      w.Control(CRCOffCT);
      w.Line(At(p5, zx), At(px, zx));
    } else {
      TPt3d q1, q2;
      // Unlike at the entry, missing points do not fail the cycle: the helix is already complete,
      // so compensation just ends there.
      if (!TangentMeets(he, internal ? dc : de, &q1, &q2)) {
        w.Control(CRCOffCT);
      } else {
        const double s = SideOf(he, q1);
        // The reverse of the entry's choice: the point ahead of the helix end, so the tool leaves
        // in its cutting direction.
        const TPt3d px = ((dir == 0 && s < 0) || (dir == 1 && !(s < 0))) ? q1 : q2;
        const TPt3d pm{px.x + (he.x - px.x) / 5.0, px.y + (he.y - px.y) / 5.0, 0};
        const double zx = zEnd + k * DistXY(he, pm);
        w.Line(he, At(pm, zx));
        w.Control(CRCOffCT);
        w.Line(At(pm, zx), At(px, zx));
      }
    }
  }
  // Returns to the axis at the height reached, which is open space only inside an internal thread.
  if (internal) w.Rapid(w.at, {0, 0, w.at.z});
  return true;
}

int16_t CreateThreadMillOp(int16_t process) {
  // A result of 0 means no operation remains. The failures further down that set status 1 still
  // return its number, so a nonzero result alone does not mean a usable toolpath.
  const int16_t op = NewOpFromProcess(process, CProcGeoID{});
  if (op == 0) return 0;
  RefreshOpDisplay(op);
  trOpInfo info{};
  GetOpInfo(&info, op);

  const int16_t slot = GetOpDataIndex(op);
  for (int32_t kind : {kOpPathToolpath, kOpPathSecond, kOpPathPatternSource})
    DeleteStoredPath(int16_t(kind), slot);
  CPath pattern;
  if (!pattern.open_ex(kOpPathPatternSource, slot, false, 1, 0)) {
    SetOpStatus(op, 1);
    return op;
  }
  auto addPoint = [&](double x, double y, const GeoRef& ref) {
    CFeature f;
    f.set_type(kFeatPoint);
    f.set_start({x, y, 0});
    f.set_end({x, y, 0});
    f.u.std_feat.ref = ref;
    pattern.append(f);
  };

  std::vector<GeoRef> entries;
  GetGeoSelectList().CollectAll(entries);
  const int16_t opCS = int16_t(GetCurOpCS());
  for (const GeoRef& r : entries) {
    double p[3] = {0, 0, 0};
    if (r.type == kGeoPoint || r.type == kGeoCircle) {
      if (GeoIsConnected(r)) continue;
      const bool ok = r.type == kGeoPoint ? GetGeoStartInCS(r, opCS, p)
                                          : GetCircleCenterInCS(r, opCS, p);
      if (!ok) continue;
    } else if (r.type == kGeoHole) {
      if (HoleQueryInfoD(r.slot, 17, p) != 0) continue;
      // The hole's point comes in the hole's own system, while points and circles were already
      // read in the operation's.
      TransformPosCS(p, int16_t(HoleQueryWPCS(r.slot)), opCS);
    } else {
      continue;
    }
    addPoint(p[0], p[1], r);
  }
  for (int32_t i = 0; i < ProfilerPathCount(); ++i) {
    CFeature f;
    if (!ProfilerPathFirstFeature(i, f)) continue;
    const TPt3d c = FeatureCentre(f);
    // Profiler paths have no entity behind them, so their points carry no reference.
    addPoint(c.x, c.y, kNoGeoRef);
  }

  if (pattern.count() == 0) {
    pattern.set_discard(true);
    pattern.close();
    SetOpStatus(op, 1);
    return op;
  }
  pattern.set_discard(false);
  pattern.close();

  // A pitch of nothing would never finish the turns of the helix.
  if (std::fabs(info.get(OpInfoThread::kPitch)) <= UnitTolerance()) {
    SetOpStatus(op, 1);
    return op;
  }

  const double R = GetMTlRad(GetOpTool(op));
  CPath tmpl;
  if (!tmpl.open_ex(kOpPathSecond, slot, false, 1, 0)) {
    SetOpStatus(op, 1);
    return op;
  }
  CFeature start;
  MakeCToolFeature(EndEntryCT, TPt3d{0, 0, 0}, start);
  tmpl.append(start);
  // The build has already alerted the user when it fails, so the operation is removed altogether,
  // not left with status 1, and its finished pattern goes too.
  if (!BuildThreadMillPath(tmpl, info, R)) {
    tmpl.clear();
    tmpl.set_discard(true);
    tmpl.close();
    DeleteStoredPath(int16_t(kOpPathPatternSource), slot);
    KillOp(op);
    return 0;
  }
  tmpl.set_discard(false);
  tmpl.close();
  RebuildOpPath(op);
  return op;
}
