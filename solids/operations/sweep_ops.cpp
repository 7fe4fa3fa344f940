/*
 * Builds a sheet or a solid by sweeping the selected section shapes along one or two rails. The
 * shapes are collected as paths, rails first, and each path becomes a spline in the current CS.
 * The sections are then turned and split alike, the rails are directed to suit them, and the
 * resulting surface definition goes to the modeller. Paths and splines share one index throughout,
 * so a step that reverses a section path also rebuilds its spline. Input checks made before the
 * undo step is pushed only alert, while later failures revert that step.
 */
#include "solids/operations/sweep_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/curves/curve_approach.h"
#include "pathdata/curves/curve_offset_fit.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/path_utils.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/store/path_reader.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "solids/bi/body_interface.h"
#include "solids/build/profile_shapes.h"
#include "solids/build/solid_history.h"
#include "solids/modeller/spline_sheets.h"
#include "solids/operations/loft_ops.h"
#include "solids/operations/sweep_driver.h"
#include "solids/operations/sweep_options.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"

namespace {

constexpr int16_t kSweepTexts = 56;

// Compares axis by axis, so two points may lie slightly further apart than xAccuracy and still
// match.
bool Same(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy &&
         std::fabs(a.z - b.z) <= xAccuracy;
}

bool Unit(TPt3d& v) { return v.normalize(1.0, 1e-15); }

double Lo(const Geom::Spline& s) { return s.k_count() > 0 ? s.knot(0).value : 0; }
double Hi(const Geom::Spline& s) { return s.k_count() > 0 ? s.knot(s.k_count() - 1).value : 1; }

TPt3d TangentAt(const Geom::Spline& s, double t) {
  TPt3d d[2];
  s.derivs(std::clamp(t, Lo(s), Hi(s)), 1, d);
  TPt3d v = d[1];
  if (!Unit(v)) v = {1, 0, 0};
  return v;
}

// The paths, their CSs and the selection as they were: restored on every way out.
struct SweepInputs {
  // The three lists run in step: index 0 is the rail, index 1 the second rail if there is one, and
  // the sections follow.
  std::vector<CPath> paths;
  std::vector<int16_t> cs;
  std::vector<bool> closed;
  ~SweepInputs() {
    for (CPath& p : paths) p.close();
  }
};
struct OwnedHandle {
  Handle h = nullptr;
  ~OwnedHandle() {
    if (h) DisposeHandle(h);
  }
};
struct SelectionKeeper {
  // Both members take their values before the constructor body sets the operation CS, so the
  // destructor puts back what the caller had.
  CSelectList saved{GetGeoSelectList()};
  uint16_t opCS = GetCurOpCS();
  SelectionKeeper() { SetCurOpCS(uint16_t(GetCurCS())); }
  ~SelectionKeeper() {
    GetGeoSelectList().Assign(saved);
    RemarkSelected(false);
    SetCurOpCS(opCS);
  }
};

// One feature can close a path by itself: for a full circle a and b are the same feature, whose
// start and end coincide. An empty path counts as open.
bool PathClosed(CPath& p) {
  const int32_t c = p.count();
  CFeature a, b;
  return c > 0 && p.get(0, a) && p.get(c - 1, b) && Same(a.start(), b.end());
}

std::vector<SweepRail> RailRecords(Handle rails) {
  std::vector<SweepRail> out;
  if (!rails) return out;
  // The record count comes from the handle's size alone; bytes short of a whole record at the end
  // are dropped.
  const size_t n = size_t(GetHandleSize(rails)) / sizeof(SweepRail);
  out.resize(n);
  if (n) std::memcpy(out.data(), *rails, n * sizeof(SweepRail));
  return out;
}

// Rails then sections as temporary paths in their own CSs; the selection and the operation CS
// are put back afterwards. False when it alerted.
bool SweepCollectAndAlign(const std::vector<SweepRail>& rails, bool twoRails, bool solid,
                          SweepInputs& in) {
  SelectionKeeper keep;
  CSelectList& sel = GetGeoSelectList();
  std::vector<GeoRef> points;
  // The points are read from the saved selection, before the live one is changed, and keep their
  // selection order for the seam search below.
  keep.saved.CollectOfKind(kGeoPoint, points);
  ShapeTraceFlags railFlags;
  railFlags.closedWanted = true;
  railFlags.openWanted = true;
  std::vector<GeoRef> railEntities;
  const size_t railCount = twoRails ? 2 : 1;
  for (size_t i = 0; i < railCount; ++i) {
    const GeoRef ref = rails[i].entity;
    if (!IsValidGeo(ref)) {
      OK_Alert(kSweepTexts, int16_t(36));
      return false;
    }
    if (!IsGeoSelected(ref, false)) sel.AddWithParam(ref, 3.4e38, false);
    OwnedHandle shape;
    trShapeRec rec;
    if (BuildShapesFromRefs({ref}, railFlags, &shape.h) < 1 || !GetShapeListRec(shape.h, 0, rec)) {
      OK_Alert(kSweepTexts, int16_t(36));
      return false;
    }
    const int16_t cs = GetShapeCS(rec);
    CPath& p = in.paths.emplace_back();
    p.open(2, -1);
    ShapeToPath(p, rec, cs);
    in.cs.push_back(cs);
    in.closed.push_back(PathClosed(p));
    if (p.count() == 0) {
      OK_Alert(kSweepTexts, int16_t(36));
      return false;
    }
    CFeature f;
    // A rail is named by one entity but may be traced as a chain of several. Each entity of the
    // chain is noted, since one left selected would be picked up as a section.
    for (int32_t k = 0; k < p.count(); ++k)
      if (p.get(k, f) && f.ref()->type != kGeoNone) railEntities.push_back(*f.ref());
    railEntities.push_back(ref);
  }
  // What remains selected, the rails' chains left out, are the sections.
  for (const GeoRef& r : railEntities) sel.Remove(r, false);
  RemarkSelected(false);
  OwnedHandle shapes;
  const int16_t n = BuildSelectedShapes(&shapes.h, true, true, false, false, true, false, false, false);
  if (n < 1) {
    OK_Alert(kSweepTexts, int16_t(37));
    return false;
  }
  // A closed rail takes one section only; with several the sweep stops here.
  if (n > 1 && in.closed[0]) {
    OK_Alert(kSweepTexts, int16_t(41));
    return false;
  }
  for (int16_t i = 0; i < n; ++i) {
    trShapeRec rec;
    if (!GetShapeListRec(shapes.h, i, rec)) continue;
    const int16_t cs = GetShapeCS(rec);
    CPath& p = in.paths.emplace_back();
    p.open(2, -1);
    ShapeToPath(p, rec, cs);
    in.cs.push_back(cs);
    bool closed = PathClosed(p);
    if (closed && !points.empty()) {
      // The seam goes to the first selected point (in selection order) a feature starts on.
      bool moved = false;
      for (const GeoRef& pt : points) {
        double at[3];
        if (!GetGeoStartInCS(pt, cs, at)) continue;
        CFeature f;
        // A path whose first feature already starts on the point (k = 0) needs no restart but
        // still counts as moved, which ends the search through the other points.
        for (int32_t k = 0; k < p.count() && !moved; ++k)
          if (p.get(k, f) && Same(f.start(), {at[0], at[1], at[2]})) moved = k == 0 || p.restart_at(k, 0);
        if (moved) break;
      }
    } else if (!closed && solid && p.count() > 0) {
      // A solid needs closed sections: the gap is closed by a straight line.
      CFeature a, b;
      p.get(0, a);
      p.get(p.count() - 1, b);
      CFeature line = MakeLineFeature(b.end(), a.start());
      *line.ref() = *b.ref();
      p.append(line);
      closed = true;
    }
    in.closed.push_back(closed);
  }
  // Shapes whose record could not be read were skipped above, so it is checked again that at least
  // one section follows the rails.
  if (in.paths.size() <= railCount) {
    OK_Alert(kSweepTexts, int16_t(37));
    return false;
  }
  return true;
}

Geom::Spline PathSpline(CPath& p, int16_t cs, int32_t first = 0, int32_t last = -1) {
  Geom::Spline s;
  CPathReader r(&p, first, last);
  ToSpline(r, cs, GetCurCS(), s);
  s.arc_params();
  return s;
}

// The sections turned the same way round: closed ones about the rail, open ones across it.
void SweepOrientSections(SweepInputs& in, std::vector<Geom::Spline>& curves, size_t first,
                         bool pointsSelected) {
  if (curves.size() < first + 2) return;
  const Geom::Spline& rail = curves[0];
  double ref = 0;
  TPt3d refN{0, 0, 0};
  for (size_t k = first; k < curves.size(); ++k) {
    Geom::Spline& s = curves[k];
    TPt3d tan;
    // The tangent is taken where this section meets the rail, so that on a bent rail each section
    // is judged against the local direction.
    SweepSectionParam(rail, s, nullptr, &tan);
    bool reverse = false;
    if (in.closed[k]) {
      // The loop's turning sense about the rail tangent (Newell's area vector of its samples).
      TPt3d area{0, 0, 0};
      const int m = 64;
      TPt3d prev = s.eval(Lo(s));
      for (int i = 1; i <= m; ++i) {
        const TPt3d q = s.eval(Lo(s) + (Hi(s) - Lo(s)) * i / m);
        // The sum is twice the loop's area vector: the unit square (0,0), (1,0), (1,1), (0,1)
        // gives 2 along +Z, and -2 when run the other way. As the loop closes, its distance from
        // the origin does not matter.
        area = area + Cross(prev, q);
        prev = q;
      }
      const double sense = Dot(area, tan) >= 0 ? 1 : -1;
      // The first section sets the sense and is never reversed itself; the others are turned to
      // match it.
      if (k == first) ref = sense;
      else reverse = sense != ref;
    } else {
      const double t = rail.param(s.sp());
      // With tangent (0,0,1), a section running from (0,0,0) to (1,0,0) gives (0,1,0). The same
      // line drawn backwards gives (0,-1,0), and the negative dot product has it reversed.
      const TPt3d n = Cross(s.sp() - s.ep(), TangentAt(rail, t));
      if (k == first) refN = n;
      else reverse = Dot(n, refN) < 0;
    }
    if (!reverse) continue;
    if (in.closed[k] && !pointsSelected) ReverseLoopKeepStart(in.paths[k]);
    else in.paths[k].reverse();
    // The spline is made again from the reversed path, because SweepMatchSections works from the
    // paths and must see the same direction. The closed flag has to be set again on the new
    // spline.
    s = PathSpline(in.paths[k], in.cs[k]);
    if (in.closed[k]) s.set_closed(true);
  }
}

// Every section in the same number of pieces: split at its corners, selected points or joints
// when all sections have one common count of them.
void SweepMatchSections(SweepInputs& in, std::vector<Geom::Spline>& curves, size_t first) {
  const size_t n = curves.size() - first;
  if (n < 2) return;
  std::vector<ProfileSplitLists> lists(n);
  for (size_t i = 0; i < n; ++i)
    FindProfileSplitPoints(in.paths[first + i], in.cs[first + i], &lists[i].joints,
                           &lists[i].points, &lists[i].corners);
  // One kind of split point is chosen for all sections together, so that piece m of one section
  // answers to piece m of the next. Without a common kind the splines stay as they are.
  const ProfileSplitKind kind = ChooseProfileSplitKind(lists);
  if (kind == ProfileSplitKind::kNone) return;
  for (size_t i = 0; i < n; ++i) {
    CPath& p = in.paths[first + i];
    const int16_t cs = in.cs[first + i];
    std::vector<int32_t> splits = SplitListOf(lists[i], kind);
    const int32_t k = int32_t(splits.size());
    Geom::Spline whole;
    for (int32_t m = 0; m < k; ++m) {
      CPath piece;
      piece.open(2, -1);
      if (in.closed[first + i]) {
        CopyProfileSpan(p, splits, m, piece);
      } else {
        // An open section keeps its ends: its pieces run from the start to the second split
        // point, then on from each split point, the last to the end.
        const int32_t from = m == 0 ? 0 : splits[size_t(m)];
        const int32_t to = m + 1 < k ? splits[size_t(m + 1)] : p.count();
        CFeature f;
        for (int32_t e = from; e < to; ++e)
          if (p.get(e, f)) piece.append(f);
      }
      if (piece.count() > 0) {
        Geom::Spline s = PathSpline(piece, cs);
        if (whole.c_count() == 0) whole = s;
        else whole.append(s);
      }
      piece.close();
    }
    // A section that gave no usable pieces keeps the spline it had.
    if (whole.c_count() > 1) {
      whole.set_closed(in.closed[first + i]);
      curves[first + i] = whole;
    }
  }
}

}  // namespace

// The section's start is projected on the rail, or its end when the section is open and its end
// lies nearer. If that point is off the rail by more than xAccuracy, the place where the rail
// crosses the section's plane is used, or for a section without a plane the closest approach of
// the two curves. When neither search finds anything, the projected parameter stands.
double SweepSectionParam(const Geom::Spline& rail, const Geom::Spline& section, TPt3d* point,
                         TPt3d* tangent) {
  const TPt3d a = section.sp();
  double t = rail.param(a);
  double d = (rail.eval(t) - a).length();
  if (!section.closed()) {
    const double te = rail.param(section.ep());
    const double de = (rail.eval(te) - section.ep()).length();
    if (de < d) t = te, d = de;
  }
  if (d > xAccuracy) {
    TPt3d n{0, 0, 0};
    bool planar = false;
    if (section.is_straight(xAccuracy)) {
      TPt3d dir = section.ep() - section.sp();
      planar = Unit(dir);
      // A straight section lies in many planes; the one chosen also holds the Z axis. Direction
      // (1,0,0) gives the normal (0,-1,0), the XZ plane. A section along Z leaves no normal here
      // and goes on to the closest approach.
      n = {dir.y, -dir.x, 0};
      planar = planar && Unit(n);
    } else {
      planar = section.is_planar(xAccuracy, &n) && Unit(n);
    }
    if (planar) {
      std::vector<ParamPoint> hits;
      if (rail.plane_crossings(a, n, hits) > 0) {
        // The rail may cross the plane several times; the crossing nearest the section's start
        // wins.
        double best = HUGE_VAL;
        for (const ParamPoint& h : hits) {
          const double l = (h.pt - a).length();
          if (l < best) best = l, t = h.t;
        }
      }
    } else {
      std::vector<CurveApproach> near;
      // The approach gives its parameter as a fraction of the rail: 0.25 on a range from 0 to 40
      // becomes 10.
      if (ClosestApproach(rail, section, near, 1e-9) > 0)
        t = Lo(rail) + (Hi(rail) - Lo(rail)) * near[0].t;
    }
  }
  if (point) *point = rail.eval(t);
  if (tangent) *tangent = TangentAt(rail, t);
  return t;
}

void SweepOrientRail(std::vector<Geom::Spline>& c, bool twoRails) {
  const size_t first = twoRails ? 2 : 1;
  if (c.size() <= first) return;
  Geom::Spline& rail = c[0];
  const Geom::Spline& s0 = c[first];
  if (!rail.closed()) {
    const double e = SweepSectionParam(rail, s0, nullptr, nullptr);
    // A lone section is compared with the middle of the rail: on a range from 0 to 10 a section at
    // 8 lies beyond 5, so the rail is reversed and starts on the section's side. With several
    // sections the first must come before the last.
    const double g = c.size() == first + 1 ? Lo(rail) + 0.5 * (Hi(rail) - Lo(rail))
                                           : SweepSectionParam(rail, c.back(), nullptr, nullptr);
    if (e > g) rail.reverse();
  } else {
    // A closed rail has no end of its own, so its seam is moved to the first section's start.
    rail.set_seam(rail.param(s0.sp()), 1e-9);
    TPt3d r0[2], r1[2], s[2];
    rail.derivs(Lo(rail), 1, r0);
    rail.derivs(Hi(rail), 1, r1);
    s0.derivs(Lo(s0), 1, s);
    // The rail should leave the section across it and not along it. When its tangent at the start
    // runs more along the section than the one at the end, the direction is changed.
    if (std::fabs(Dot(r0[1], s[1])) > std::fabs(Dot(s[1], r1[1]))) rail.reverse();
  }
  if (!twoRails) return;
  Geom::Spline& r2 = c[1];
  if (!r2.closed()) {
    // The second rail is reversed when its ends lie closer to the opposite ends of the first. This
    // comes after the first rail has got its final direction.
    const double crossed = (r2.ep() - rail.sp()).length() + (r2.sp() - rail.ep()).length();
    const double straight = (r2.sp() - rail.sp()).length() + (r2.ep() - rail.ep()).length();
    if (crossed < straight) r2.reverse();
  } else {
    double best = HUGE_VAL, at = Lo(r2);
    // Three points are projected on the closed second rail, and the projection nearest the first
    // rail's start becomes its seam.
    for (const TPt3d& q : {rail.sp(), s0.sp(), s0.ep()}) {
      const double t = r2.param(q);
      const double l = (r2.eval(t) - rail.sp()).length();
      if (l < best) best = l, at = t;
    }
    r2.set_seam(at, 1e-9);
    if (Dot(TangentAt(r2, Lo(r2)), TangentAt(rail, Lo(rail))) < 0) r2.reverse();
  }
}

bool SweepBuildSurface(std::vector<Geom::Spline>& c, bool twoRails, const SweepOptions& o,
                       const TPt3d& pull, SplineSurfDef& def) {
  const size_t first = twoRails ? 2 : 1;
  if (c.size() <= first || c.size() - first > size_t(kSweepMaxSections)) return false;
  ResetOffsetFitState();
  Geom::Spline rail = c[0];
  if (!SweepPrepareRail(rail, o)) return false;
  Geom::Spline rail2;
  if (twoRails) {
    rail2 = c[1];
    rail2.make_own();
    if (!rail2.ToBezier()) return false;
  }
  const int32_t n = int32_t(c.size() - first);
  // The first half holds the parameters on the rail, the second half, from kSweepMaxSections on,
  // those on the second rail. SweepDriver reads the same layout.
  double params[2 * kSweepMaxSections] = {};
  for (int32_t k = 0; k < n; ++k) {
    // The parameters are measured on the prepared rail, since the rounding of corners may have
    // changed its shape.
    params[k] = SweepSectionParam(rail, c[first + size_t(k)], nullptr, nullptr);
    if (twoRails)
      params[kSweepMaxSections + k] = SweepSectionParam(rail2, c[first + size_t(k)], nullptr, nullptr);
    // Sections must follow each other strictly along the rail; two at the same parameter make the
    // sweep fail.
    if (k > 0 && !(params[k] > params[k - 1])) return false;
  }
  // Each section between the first and the last gets a knot on the rail: with 4 sections these are
  // numbers 1 and 2. The rail is then brought back to Bezier form.
  for (int32_t k = 1; k + 1 < n; ++k) rail.insert_knot(params[k], rail.param_accy(xAccuracy));
  if (!rail.ToBezier()) return false;
  const std::vector<Geom::Spline> sections(c.begin() + long(first), c.end());
  std::vector<Geom::Spline> net;
  if (!SweepDriver(o, rail, twoRails ? &rail2 : nullptr, sections, params, pull, net)) return false;
  // The rows were traced one by one and may differ in degree or knots. Once they are compatible,
  // net[0] can speak for all of them in the U direction, as sections[0] does in V.
  if (!MakeSplinesCompatible(net) || net.empty()) return false;
  const Geom::Spline& u = net[0];
  const Geom::Spline& v = sections[0];
  def = SplineSurfDef{};
  def.degreeU = int16_t(u.degree());
  def.degreeV = int16_t(v.degree());
  bool rational = v.rational();
  for (const Geom::Spline& s : net) rational = rational || s.rational();
  def.flags = (rational ? kSurfRational : 0) | (u.closed() ? kSurfClosedU : 0) |
              (v.closed() ? kSurfClosedV : 0);
  def.knotCountU = uint32_t(u.k_count());
  def.knotCountV = uint32_t(v.k_count());
  def.ctrlU = uint32_t(u.c_count());
  def.ctrlV = uint32_t(net.size());
  // All U knots come first, then the V knots; knotCountU marks the border.
  for (int i = 0; i < u.k_count(); ++i) def.knots.push_back(u.knot(i));
  for (int i = 0; i < v.k_count(); ++i) def.knots.push_back(v.knot(i));
  // Control points are stored row by row with the rail direction running fastest: with ctrlU = 7,
  // point i = 3 of row j = 2 is at index 17.
  for (size_t j = 0; j < net.size(); ++j)
    for (int i = 0; i < net[j].c_count(); ++i) {
      Ctrl p = net[j].ctrl(i);
      // A row that is not rational counts as weight 1. The weight from the first section is
      // multiplied in, so a row weight of 1 and a section weight of 0.5 give 0.5.
      if (!net[j].rational()) p.w = 1;
      if (rational && v.rational()) p.w *= v.ctrl(int(j)).w;
      def.ctrl.push_back(p);
    }
  return def.Consistent();
}

void SweepSections(Handle rails, SweepOptions* options, bool solid) {
  const std::vector<SweepRail> records = RailRecords(rails);
  const bool twoRails = records.size() > 1;
  if (records.empty() || options == nullptr) {
    OK_Alert(kSweepTexts, int16_t(35));
    return;
  }
  SweepInputs in;
  if (!SweepCollectAndAlign(records, twoRails, solid, in)) return;
  const size_t first = twoRails ? 2 : 1;
  std::vector<Geom::Spline> curves;
  for (size_t i = 0; i < in.paths.size(); ++i) {
    Geom::Spline& s = curves.emplace_back(PathSpline(in.paths[i], in.cs[i]));
    if (in.closed[i] || (i == 0 && Same(s.sp(), s.ep()))) s.set_closed(true);
  }
  // Collecting has put the selection back by now, so the count covers the points the user
  // selected.
  bool pointsSelected = GetGeoSelectList().CountOfKind(kGeoPoint) > 0;
  SweepOrientSections(in, curves, first, pointsSelected);
  SweepMatchSections(in, curves, first);
  SweepOrientRail(curves, twoRails);

  PushUndoState(10);
  CBiId body;
  {
    ProgressScope progress = ProgressScope::ByKey(46, 0);
    const TPt3d pull{0, 0, 1};
    if (twoRails) {
      std::vector<Geom::Spline> both{curves[0], curves[1]};
      // Compatible rails share one knot range, so that equal parameters can be set against each
      // other on both.
      if (!MakeSplinesCompatible(both)) {
        RevertLastUndo();
        return;
      }
      curves[0] = both[0];
      curves[1] = both[1];
    } else {
      options->railsMode = 0;
    }
    bool ok = true;
    if (curves.size() - first >= 2) {
      std::vector<Geom::Spline> sections(curves.begin() + long(first), curves.end());
      // SweepDriver needs equal control counts, and SweepBuildSurface takes the V knots and
      // weights from the first section alone, so the sections must agree before the surface is
      // built.
      ok = MakeSplinesCompatible(sections);
      if (ok) std::copy(sections.begin(), sections.end(), curves.begin() + long(first));
    }
    SplineSurfDef def;
    ok = ok && SweepBuildSurface(curves, twoRails, *options, pull, def);
    const CBiId sheet = ok ? MakeSplineSheet(def, 0, nullptr, 0) : CBiId{};
    body = sheet;
    if (sheet != 0 && solid) {
      body = BiSolidifyCap(sheet);
      // The sheet was only the input for capping and is destroyed whether or not a body came of
      // it. A capping that gives none leaves body at 0 and ends in the revert below.
      BiBodyDestroy(sheet);
    }
  }
  int32_t solidNo = 0;
  if (body != 0) {
    SolidRec r;
    r.bodyId = uint64_t(body);
    r.cs = GetCurCS();
    // A result that is not taken up by an existing solid is added as a new one under a name from
    // the resources.
    if (!CommitSolidResult(r, &solidNo, -1, -1, -1, nullptr) || solidNo <= 0) {
      char name[256];
      getlocalresstr(name, 41, 14);
      solidNo = AddSolidToList(r, name);
    }
    // A body that found no place in the solid table has no owner and is destroyed here.
    if (solidNo <= 0) BiBodyDestroy(body);
  }
  if (solidNo <= 0) {
    // Nothing was made: the part, the selection and the undo history stay as they were.
    RevertLastUndo();
    OK_Alert(kSweepTexts, int16_t(40));
    return;
  }
  OwnedHandle refs;
  GetGeoSelectList().ToHandle(&refs.h);
  // The options are changed in the caller's copy: with one rail railsMode is 0 while the surface
  // is built, and 3 goes into the history record and back to the caller.
  if (!twoRails) options->railsMode = 3;
  const SweepOptionsRecord record = SweepOptionsToRecord(*options);
  if (solid) RecordSweep(solidNo, record, refs.h, rails);
  else RecordSweptSheet(solidNo, record, refs.h, rails);
  InvalSolidBox(solidNo);
}
