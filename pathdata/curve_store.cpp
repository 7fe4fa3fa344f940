/*
 * Converts curves between stored knot and control arrays and Geom::Spline, and builds loading,
 * creating, replacing and transforming on that pair of conversions. A read goes from the curve
 * record and its data to a spline, is trimmed in the curve's own CS and only then moved to the
 * asked CS. Lines and circles can be turned into splines too, so a caller can treat the three
 * kinds alike.
 */
#include "pathdata/curve_store.h"

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/plane_geom.h"
#include "geometry/clipping.h"
#include "geometry/workgroups.h"
#include "pathdata/curve_conics.h"
#include "pathdata/curve_trim.h"

#include <algorithm>

void InstallCurveStoreHooks() {
  CurveSplineHooks hooks;
  hooks.reseat = [](StoredSpline& s, double t, double tol) {
    Geom::Spline w;
    FromStoredSpline(s, w);
    // The seam moves on a working copy, so s keeps its old data when this fails.
    if (!SplineSetSeam(w, t, tol)) return false;
    s = ToStoredSpline(w);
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
  // The copies below write through raw pointers, so both arrays need their final size first.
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
    // GetGeoStartInCS takes no workgroup, so wg is made current while the two joined entities are
    // read.
    TempWGRec temp{GetCurWG(), 0};
    SwitchTempWG(temp, wg);
    double s[3], e[3];
    const bool ends = GetGeoStartInCS(rec.join1, rec.cs, s) && GetGeoStartInCS(rec.join2, rec.cs, e);
    RestoreTempWG(temp);
    const TPt3d ps{s[0], s[1], s[2]}, pe{e[0], e[1], e[2]};
    // The parameters and end points belong to rec.cs, so trimming comes before the transform. The
    // points are passed only when both could be read.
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
        if (LineBoxPlaneCrossings(box, seg, pts) >= 2) {
          const TPt3d d = seg.end - seg.start;
          // Sorting along d keeps the line's direction. The middle two crossings are then the
          // innermost pair: entries 0 and 1 of 2, or 1 and 2 of 4.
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
      // This read only finds the circle's own CS; the arc is built there and the finished spline
      // is transformed.
      if (!GetCircleRecord(ref.slot, false, c)) return out;
      const int16_t own = c.cs;
      if (!GetCircleInCS(ref.slot, own, c)) return out;
      trCircleGeo arc;
      arc.start = {c.start[0], c.start[1], c.start[2]};
      arc.end = {c.end[0], c.end[1], c.end[2]};
      arc.radius = c.radius;
      arc.centre = {c.centre[0], c.centre[1], c.centre[2]};
      arc.direction = int32_t(c.dir);
      if (full || !c.joined) {
        // A whole circle starts and ends at one point: centre (10, 5) with radius 3 gives (13, 5)
        // for both.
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
  // m is expressed in cs but the points are stored in rec.cs, so each point goes into cs, through
  // m and back. With cs 0 or equal to rec.cs, m applies directly.
  const bool conjugate = cs != 0 && cs != rec.cs;
  trMatrix into{}, back{};
  if (conjugate) {
    const trMatrix* a = GetMatrixCSToCS(rec.cs, cs, true);
    if (!a) return false;
    into = *a;
    const trMatrix* b = GetMatrixCSToCS(cs, rec.cs, true);
    if (!b) return false;
    back = *b;
  }
  // Only the local copy changes here, so an early return above leaves the stored curve untouched.
  // Weights are kept.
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
