#include "pathdata/curve_store.h"

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"

#include <algorithm>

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
  if (ref.type == kGeoCurve) return GetCurveSpline(GetCurWG(), ref.slot, out, cs, !full);
  return out;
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
