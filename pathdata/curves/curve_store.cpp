/*
 * Converts curve entities between their stored form and working splines, and edits or replaces
 * them in the geometry database. Reads go through LoadCurveSpline, on which GetCurveSpline adds
 * the trim to the joined points and then the change of coordinate system, in that order. Edits are
 * made on a local copy that is written back once it is complete. Point lookups take no workgroup,
 * so functions that are given one switch to it for the lookup and restore the previous one.
 * Lengths and boxes come from stepped points on the trimmed curve, not from exact integration.
 */
#include "pathdata/curves/curve_store.h"

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/plane_geom.h"
#include "geometry/clipping.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_conics.h"
#include "pathdata/curves/curve_trim.h"
#include "pathdata/steppers/feat_stepper.h"

#include <algorithm>
#include <cmath>
#include "geometry/joins.h"

// Both hooks unpack the stored curve into a local spline and work on that. A failed re-seat
// returns before the write back, so the stored curve keeps its old form. Stepped points are
// appended to the caller's vector, which is not cleared first.
void InstallCurveStoreHooks() {
  CurveSplineHooks hooks;
  hooks.reseat = [](StoredSpline& s, double t, double tol) {
    Geom::Spline w;
    FromStoredSpline(s, w);
    if (!SplineSetSeam(w, t, tol)) return false;
    s = ToStoredSpline(w);
    return true;
  };
  hooks.stepPoints = [](int16_t wg, int32_t slot, int16_t cs, double tol,
                        std::vector<TPt3d>* out) {
    trCurve rec;
    if (!out || !ReadCurveRec(wg, slot, rec)) return false;
    Geom::Spline spline;
    GetCurveSpline(wg, slot, spline, cs, true);
    if (!spline.evaluable()) return false;
    for (const SplineFeatStepper::Sample& s : SplineSamplesWithinTol(spline, tol)) out->push_back(s.pt);
    return true;
  };
  SetCurveSplineHooks(hooks);
}

StoredSpline ToStoredSpline(const Geom::Spline& s) {
  StoredSpline out;
  out.degree = int16_t(s.degree());
  out.flags = int32_t(s.spline_flags());
  if (s.knots() && s.k_count() > 0) out.knots.assign(s.knots(), s.knots() + s.k_count());
  if (s.ctrls() && s.c_count() > 0) out.ctrl.assign(s.ctrls(), s.ctrls() + s.c_count());
  return out;
}

void FromStoredSpline(const StoredSpline& in, Geom::Spline& out) {
  out.reset();
  out.set_degree(in.degree);
  out.set_spline_flags(uint32_t(in.flags));
  // The arrays need their full size before the copies below write into them, and the box can only
  // be computed once the control points are in place.
  out.resize_knots(int32_t(in.knots.size()));
  out.resize_ctrl(int32_t(in.ctrl.size()));
  std::copy(in.knots.begin(), in.knots.end(), out.knots());
  std::copy(in.ctrl.begin(), in.ctrl.end(), out.ctrls());
  out.calc_bbox();
}

bool LoadCurveSpline(int16_t wg, int32_t slot, Geom::Spline& out) {
  StoredSpline s;
  out.reset();
  if (!LoadCurveData(wg, slot, s)) return false;
  FromStoredSpline(s, out);
  return true;
}

Geom::Spline& GetCurveSpline(int16_t wg, int32_t slot, Geom::Spline& out, int16_t cs, bool trimmed) {
  trCurve rec;
  if (!ReadCurveRec(wg, slot, rec) || !LoadCurveSpline(wg, slot, out)) {
    out.reset();
    return out;
  }
  if (trimmed && rec.joined) {
    // The joined points are looked up in the current workgroup, hence the temporary switch, and in
    // the curve's own CS, because the spline has not been transformed yet. When either point
    // cannot be read, both end pointers are null and the cut goes by the parameters alone.
    TempWGRec temp{GetCurWG(), 0};
    SwitchTempWG(temp, wg);
    double s[3], e[3];
    const bool ends = GetGeoStartInCS(rec.join1, rec.cs, s) && GetGeoStartInCS(rec.join2, rec.cs, e);
    RestoreTempWG(temp);
    const TPt3d ps{s[0], s[1], s[2]}, pe{e[0], e[1], e[2]};
    out.trim_ends(rec.t0, rec.t1, ends ? &ps : nullptr, ends ? &pe : nullptr, xAccuracy);
  }
  if (cs != 0 && cs != rec.cs) {
    if (const trMatrix* m = GetMatrixCSToCS(rec.cs, cs, true)) out.transform(*m);
  }
  return out;
}

Geom::Spline& GetGeoAsSpline(const GeoRef& ref, int16_t cs, bool full, Geom::Spline& out) {
  out.reset();
  switch (ref.type) {
    case kGeoLine: {
      trLine l;
      if (!GetLineInCS(ref.slot, cs, true, l)) return out;
      trLineGeo seg{{l.start[0], l.start[1], l.start[2]}, {l.end[0], l.end[1], l.end[2]}};
      if (full) {
        CBox3d box;
        box.min = {-100000, -100000, -100000};
        box.max = {100000, 100000, 100000};
        std::vector<TPt3d> pts;
        // The crossings are sorted by their projection on the line's direction and the middle pair
        // is kept: six points give indexes 2 and 3. A line through the box passes the planes it
        // enters by before those it leaves by, so the middle pair bounds the part inside. With
        // fewer than two crossings the segment keeps its own ends.
        if (LineBoxPlaneCrossings(box, seg, pts) >= 2) {
          const TPt3d d = seg.end - seg.start;
          std::stable_sort(pts.begin(), pts.end(),
                           [&](const TPt3d& a, const TPt3d& b) { return Dot(a, d) < Dot(b, d); });
          seg.start = pts[pts.size() / 2 - 1];
          seg.end = pts[pts.size() / 2];
        }
      }
      return LineSpline(seg.start, seg.end, out);
    }
    case kGeoCircle: {
      trCircle c;
      if (!GetCircleRecord(ref.slot, false, c)) return out;
      // The first read serves to learn the circle's own CS. The arc is built in that CS and only
      // the finished control points are carried into cs.
      const int16_t own = c.cs;
      if (!GetCircleInCS(ref.slot, own, c)) return out;
      trCircleGeo arc = CircleRecordGeo(c);
      // Equal start and end stand for a full turn: centre (10, 5) with radius 3 starts and ends at
      // (13, 5).
      if (full || !c.joined) {
        arc.start = {arc.centre.x + arc.radius, arc.centre.y, arc.centre.z};
        arc.end = arc.start;
      }
      ArcToCubicSpline(arc, out, false);
      if (cs != 0 && cs != own) {
        if (const trMatrix* m = GetMatrixCSToCS(own, cs, true)) out.transform(*m);
      }
      return out;
    }
    case kGeoCurve:
      return GetCurveSpline(GetCurWG(), ref.slot, out, cs, !full);
    default:
      return out;
  }
}

int32_t CreateCurve(int16_t wg, const Geom::Spline& spline) {
  // The converted argument selects the overload that takes a StoredSpline, so this does not call
  // itself.
  return CreateCurve(wg, ToStoredSpline(spline));
}

bool StoreCurveSpline(int16_t wg, int32_t slot, const Geom::Spline& spline) {
  return StoreCurveData(wg, slot, ToStoredSpline(spline));
}

bool ReplaceCurveSpline(int16_t wg, int32_t slot, const Geom::Spline& spline) {
  return ReplaceCurveData(wg, slot, ToStoredSpline(spline));
}

bool TransformStoredCurve(int16_t wg, int32_t slot, int16_t cs, const trMatrix& m) {
  trCurve rec;
  StoredSpline s;
  if (!ReadCurveRec(wg, slot, rec) || !LoadCurveData(wg, slot, s)) return false;
  const bool conjugate = cs != 0 && cs != rec.cs;
  trMatrix into{}, back{};
  if (conjugate) {
    const trMatrix* a = GetMatrixCSToCS(rec.cs, cs, true);
    if (!a) return false;
    // The matrix is copied before the next lookup, so nothing here depends on the first pointer
    // staying valid or unchanged after the second call.
    into = *a;
    const trMatrix* b = GetMatrixCSToCS(cs, rec.cs, true);
    if (!b) return false;
    back = *b;
  }
  // The order matters: into the CS of the matrix, through the matrix, then back to the curve's CS.
  // Only x, y and z change; the knots and the rest of each control point are written back as they
  // were read.
  for (Ctrl& c : s.ctrl) {
    TPt3d p{c.x, c.y, c.z};
    if (conjugate) TransformPos(p, into);
    TransformPos(p, m);
    if (conjugate) TransformPos(p, back);
    c.x = p.x;
    c.y = p.y;
    c.z = p.z;
  }
  return OverwriteCurveData(wg, slot, s);
}

namespace {

// The new curve takes the old entity's joins; its points are re-pointed before the old entity
// goes, so deleting it breaks nothing.
bool ReplaceByCurve(GeoRef& ref, const Geom::Spline& spline, double t1, uint8_t joined,
                    uint8_t selected, int16_t cs, const GeoRef& j1, const GeoRef& j2) {
  const int16_t wg = GetCurWG();
  trCurve rec{};
  rec.joined = joined;
  rec.selected = selected;
  rec.cs = cs;
  rec.join1 = j1;
  rec.join2 = j2;
  rec.status = kGeoLive;
  rec.dataOffset = 0;
  rec.attr = kAttrCut;
  rec.colour = 0;
  rec.attrSet = -1;
  rec.t0 = 0;
  rec.t1 = t1;
  const int32_t slot = AddCurveToWG(wg, rec);
  if (slot == 0) return false;
  if (!StoreCurveSpline(wg, slot, spline)) {
    // The record already exists when the store fails, so it is read again and marked free. Nothing
    // has been re-pointed yet, and ref still names the old entity, which stays in use.
    ReadCurveRec(wg, slot, rec);
    rec.status = kGeoFree;
    WriteCurveRec(wg, slot, rec);
    NextFreeCurveSlot(wg, 1);
    return false;
  }
  const GeoRef curve = MakeGeoRef(slot, kGeoCurve);
  // A point has two connection ends, and only an end that names the old entity is changed, so
  // links to other entities survive. If both joins are the same point, the second pass finds
  // nothing left to change.
  for (const GeoRef& p : {j1, j2}) {
    if (p.type != kGeoPoint || !IsValidGeo(p)) continue;
    for (int32_t end = 1; end <= 2; ++end)
      if (GetGeoConnect(p, end) == ref) SetGeoConnect(p, curve, end);
  }
  MarkGeoDeleted(ref);
  ref = curve;
  return true;
}

}  // namespace

bool CircleToCurve(GeoRef& ref) {
  trCircle c;
  if (ref.type != kGeoCircle || !IsValidGeo(ref) || !GetCircleRecord(ref.slot, false, c)) return false;
  const int16_t own = c.cs;
  // The joins and flags are taken before GetCircleInCS fills c again, since the new curve must
  // inherit those of the record itself.
  const uint8_t joined = c.joined, selected = c.selected;
  const GeoRef j1 = c.join1, j2 = c.join2;
  if (!GetCircleInCS(ref.slot, own, c)) return false;
  trCircleGeo arc = CircleRecordGeo(c);
  double t1 = 1;
  if (!joined) {
    arc.start = {arc.centre.x + arc.radius, arc.centre.y, arc.centre.z};
    arc.end = arc.start;
  } else if (std::fabs(arc.start.z - arc.end.z) <= xAccuracy) {
    // The sweep is brought into (0, 2 pi]. A counter-clockwise arc from 90 to -90 degrees gives
    // -180, becomes 180 after one added turn, and so t1 = 0.5. Coincident ends give 0, which
    // becomes a full turn and t1 = 1. An arc whose ends differ in z skips this and keeps its own
    // ends with the range [0, 1].
    const double a0 = std::atan2(arc.start.y - arc.centre.y, arc.start.x - arc.centre.x);
    const double a1 = std::atan2(arc.end.y - arc.centre.y, arc.end.x - arc.centre.x);
    double sweep = ArcCounterClockwise(arc) ? a1 - a0 : a0 - a1;
    while (sweep <= 0) sweep += 2 * M_PI;
    while (sweep > 2 * M_PI) sweep -= 2 * M_PI;
    t1 = sweep / (2 * M_PI);
    arc.end = arc.start;  // the whole circle from the arc's start
  }
  Geom::Spline spline;
  ArcToCubicSpline(arc, spline, false);
  if (spline.c_count() < 2) return false;
  // The exact comparison is enough, because a whole circle had its end assigned from its start
  // above.
  if (arc.start == arc.end) spline.set_closed(true);
  return ReplaceByCurve(ref, spline, t1, joined, selected, own, j1, j2);
}

bool LineToCurve(GeoRef& ref) {
  trLine l;
  if (ref.type != kGeoLine || !IsValidGeo(ref) || !GetLineRecord(ref.slot, false, l)) return false;
  const int16_t own = l.cs;
  const uint8_t joined = l.joined, selected = l.selected;
  const GeoRef j1 = l.join1, j2 = l.join2;
  if (!GetLineInCS(ref.slot, own, true, l)) return false;
  Geom::Spline spline;
  LineSpline({l.start[0], l.start[1], l.start[2]}, {l.end[0], l.end[1], l.end[2]}, spline);
  return ReplaceByCurve(ref, spline, 1, joined, selected, own, j1, j2);
}

namespace {

// The trimmed curve's stepped points at 10 × the unit tolerance; empty when it cannot be read.
std::vector<SplineFeatStepper::Sample> StepTrimmedCurve(int16_t wg, int32_t slot, int16_t cs,
                                                        Geom::Spline& spline) {
  GetCurveSpline(wg, slot, spline, cs, true);
  if (!spline.evaluable()) return {};
  return SplineSamplesWithinTol(spline, 10 * UnitTolerance());
}

}  // namespace

bool CurveMidPoint(int16_t wg, int32_t slot, int16_t cs, TPt3d& point) {
  Geom::Spline spline;
  const std::vector<SplineFeatStepper::Sample> steps = StepTrimmedCurve(wg, slot, cs, spline);
  if (!spline.evaluable()) return false;
  // Rows of (parameter, cumulative length).
  std::vector<std::pair<double, double>> rows;
  rows.reserve(steps.size());
  double length = 0;
  // The first row has length 0, so the search below starts with a row that is not beyond the half
  // length.
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) length += Length(steps[i].pt - steps[i - 1].pt);
    rows.emplace_back(steps[i].t, length);
  }
  double t = 1;
  if (!rows.empty()) {
    const double half = rows.back().second / 2;
    size_t lo = 0, hi = rows.size() - 1;
    // This holds only when the total length is 0, for a single step or coincident points; no row
    // then lies beyond the half and the last parameter is used.
    if (half >= rows.back().second) {
      t = rows.back().first;
    } else {
      while (hi - lo > 1) {  // rows[lo].length <= half < rows[hi].length
        const size_t mid = (lo + hi) / 2;
        (rows[mid].second <= half ? lo : hi) = mid;
      }
      // With cumulative lengths 0, 4 and 10 the half is 5, the search ends on rows 1 and 2, and f
      // = 1/6 of the parameter step between them.
      const double span = rows[hi].second - rows[lo].second;
      const double f = span > 0 ? (half - rows[lo].second) / span : 0;
      t = rows[lo].first + f * (rows[hi].first - rows[lo].first);
    }
  }
  TPt3d p;
  // The evaluation goes into a local point, so a failure leaves the caller's value alone.
  if (!spline.try_eval(t, p)) return false;
  point = p;
  return true;
}

int16_t CurveStepBox(int16_t wg, int32_t slot, CBox3d& box) {
  box.SetEmpty();
  Geom::Spline spline;
  for (const SplineFeatStepper::Sample& s : StepTrimmedCurve(wg, slot, 0, spline)) box.AddPoint(s.pt);
  return 1;
}

int16_t GetCurveBox(int16_t wg, int32_t curve, CBox3d* box) {
  if (box == nullptr) return 0;
  CurveStepBox(wg, curve, *box);
  return box->IsEmpty() ? 0 : 1;
}

bool SnapCurveEndsToPoints(int16_t wg, int32_t slot) {
  trCurve rec;
  Geom::Spline s;
  if (!ReadCurveRec(wg, slot, rec) || IsDeletedStatus(rec.status) || !rec.joined || !LoadCurveSpline(wg, slot, s))
    return false;
  TempWGRec temp{GetCurWG(), 0};
  SwitchTempWG(temp, wg);
  double a[3], b[3];
  const bool ends = GetGeoStartInCS(rec.join1, rec.cs, a) && GetGeoStartInCS(rec.join2, rec.cs, b);
  RestoreTempWG(temp);
  if (!ends) return false;
  double t0 = rec.t0, t1 = rec.t1;
  if (t0 > t1) {
    // The range runs over the seam of a closed curve: the seam moves to its start first, which
    // shifts every parameter down by t0.
    if (!s.closed() || !s.set_seam(t0, 1e-9)) return false;
    // The end lies one turn further on, past the old seam: a range from 0.8 to 0.3 becomes 0 to
    // 0.5.
    t1 = t1 + 1 - t0;
    t0 = 0;
  }
  const TPt3d ps{a[0], a[1], a[2]}, pe{b[0], b[1], b[2]};
  if (s.trim_ends(t0, t1, &ps, &pe, xAccuracy) < 0) return false;
  if (!ReplaceCurveSpline(wg, slot, s)) return false;
  // The stored spline is now the cut piece, so the old range would cut it a second time.
  SetCurveParamRange(wg, slot, 0, 1);
  return true;
}

bool UpdateCurveEnds(int16_t wg, int32_t slot) {
  trCurve rec;
  if (!ReadCurveRec(wg, slot, rec) || IsDeletedStatus(rec.status)) return false;
  UpdateCurveParamRange(wg, slot);
  return true;
}
