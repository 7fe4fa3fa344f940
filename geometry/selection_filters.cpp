#include "geometry/selection_filters.h"

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"

#include <algorithm>
#include <cmath>

namespace {

SelectionFilterHooks gHooks;

void RefreshButtons() {
  if (gHooks.refreshPaletteButtons) gHooks.refreshPaletteButtons();
}

// Z in CS `to` of a point given in CS `from`; false when the conversion fails.
bool ZIn(const double p[3], int16_t from, int16_t to, double* z) {
  double q[3] = {p[0], p[1], p[2]};
  if (!TransformPosCS(q, from, to)) return false;
  *z = q[2];
  return true;
}

// Polar angle of p about the centre, in [0, 2 pi).
double AngleAbout(const double c[3], const double p[3]) {
  double a = std::atan2(p[1] - c[1], p[0] - c[0]);
  if (a < 0) a += TWO_PI;
  return a;
}

// Whether angle a lies on the arc that runs from start in the arc's direction to end.
bool OnArc(double a, double start, double end, bool ccw) {
  auto norm = [](double x) {
    x = std::fmod(x, TWO_PI);
    return x < 0 ? x + TWO_PI : x;
  };
  const double sweep = ccw ? norm(end - start) : norm(start - end);
  const double along = ccw ? norm(a - start) : norm(start - a);
  return along <= sweep;
}

// A circle lies in the XY plane of its own CS: its Z in another CS along the circle is
// z0 + b cos t + c sin t, whose extremes sit at atan2(c, b) and half a turn on. An arc keeps
// only the extremes its sweep reaches, and its ends.
bool CircleDepth(const trCircle& c, int16_t cs, double* lo, double* hi) {
  double z0 = 0, zx = 0, zy = 0;
  const double* o = c.centre;
  const double px[3] = {o[0] + c.radius, o[1], o[2]};
  const double py[3] = {o[0], o[1] + c.radius, o[2]};
  if (!ZIn(o, c.cs, cs, &z0) || !ZIn(px, c.cs, cs, &zx) || !ZIn(py, c.cs, cs, &zy)) return false;
  const double b = zx - z0, s = zy - z0;
  const double amp = std::hypot(b, s);
  if (c.joined == 0) {
    *lo = z0 - amp;
    *hi = z0 + amp;
    return true;
  }
  const double a0 = AngleAbout(o, c.start), a1 = AngleAbout(o, c.end);
  auto zAt = [&](double t) { return z0 + b * std::cos(t) + s * std::sin(t); };
  *lo = std::min(zAt(a0), zAt(a1));
  *hi = std::max(zAt(a0), zAt(a1));
  if (amp > 0) {
    const double top = std::atan2(s, b);
    for (double t : {top, top + PI}) {
      const double tt = t < 0 ? t + TWO_PI : std::fmod(t, TWO_PI);
      if (OnArc(tt, a0, a1, c.dir == 1)) {
        *lo = std::min(*lo, zAt(tt));
        *hi = std::max(*hi, zAt(tt));
      }
    }
  }
  return true;
}

void ByDepth(double d1, double d2, bool select) {
  const double lo = std::min(d1, d2), hi = std::max(d1, d2);
  // Depths typed as the values the fields show, against positions that went through a CS
  // conversion: the unit tolerance absorbs the rounding of both.
  const double tol = UnitTolerance();
  const int16_t wg = GetCurWG();
  const int16_t cs = GetCurCS();
  CSelectList& sel = GetGeoSelectList();
  for (int32_t type : {int32_t(kGeoPoint), int32_t(kGeoLine), int32_t(kGeoCircle), int32_t(kGeoCurve)}) {
    const int32_t n = GetGeoSlotCount(type);
    for (int32_t slot = 1; slot <= n; ++slot) {
      const GeoRef ref = MakeGeoRef(slot, type);
      if (!IsGeoNotDeleted(wg, ref)) continue;
      double zMin = 0, zMax = 0;
      if (!GeoDepthExtent(type, slot, cs, &zMin, &zMax)) continue;
      if (zMin < lo - tol || zMax > hi + tol) continue;
      if (select)
        sel.Add(ref, true);
      else
        sel.Remove(ref, true);
    }
  }
  if (gHooks.solidsByDepth) gHooks.solidsByDepth(lo, hi, select);
  RefreshButtons();
}

template <class Apply>
void ForCirclesInRange(double r1, double r2, Apply apply) {
  const double tol = UnitTolerance();
  const int16_t wg = GetCurWG();
  const int32_t n = GetCircleCount(false);
  for (int32_t slot = 1; slot <= n; ++slot) {
    trCircle c;
    const GeoRef ref = MakeGeoRef(slot, kGeoCircle);
    if (!GetCircleRecord(slot, false, c) || !IsGeoNotDeleted(wg, ref)) continue;
    // Byte 84, the joined flag: an arc between joined points is left alone.
    if (c.joined != 0) continue;
    if (c.radius < r1 - tol || c.radius > r2 + tol) continue;
    apply(ref);
  }
}

}  // namespace

void SetSelectionFilterHooks(const SelectionFilterHooks& hooks) { gHooks = hooks; }
const SelectionFilterHooks& GetSelectionFilterHooks() { return gHooks; }

bool GeoDepthExtent(int32_t type, int32_t slot, int16_t cs, double* zMin, double* zMax) {
  switch (type) {
    case kGeoPoint: {
      trPoint p;
      if (!GetPointInCS(slot, cs, p)) return false;
      *zMin = *zMax = p.z;
      return true;
    }
    case kGeoLine: {
      trLine l;
      if (!GetLineInCS(slot, cs, true, l)) return false;
      *zMin = std::min(l.start[2], l.end[2]);
      *zMax = std::max(l.start[2], l.end[2]);
      return true;
    }
    case kGeoCircle: {
      trCircle c;
      if (!GetCircleRecord(slot, false, c)) return false;
      return CircleDepth(c, cs, zMin, zMax);
    }
    case kGeoCurve: {
      trCurve c;
      if (!GetCurveRecord(slot, c)) return false;
      // box: max x, y, z then min x, y, z of the control points, in the curve's CS.
      double lo = 0, hi = 0;
      bool first = true;
      for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {c.box[(corner & 1) ? 0 : 3], c.box[(corner & 2) ? 1 : 4],
                             c.box[(corner & 4) ? 2 : 5]};
        double z = 0;
        if (!ZIn(p, c.cs, cs, &z)) return false;
        lo = first ? z : std::min(lo, z);
        hi = first ? z : std::max(hi, z);
        first = false;
      }
      *zMin = lo;
      *zMax = hi;
      return true;
    }
    default: return false;
  }
}

void SelectByDepth(double depth1, double depth2) { ByDepth(depth1, depth2, true); }
void DeselectByDepth(double depth1, double depth2) { ByDepth(depth1, depth2, false); }

void SelectCirclesByRadius(double r1, double r2) {
  CSelectList& sel = GetGeoSelectList();
  ForCirclesInRange(r1, r2, [&](const GeoRef& ref) { sel.Add(ref, true); });
  RefreshButtons();
}

void DeselectCirclesByRadius(double r1, double r2) {
  CSelectList& sel = GetGeoSelectList();
  ForCirclesInRange(r1, r2, [&](const GeoRef& ref) {
    if (sel.Contains(ref)) sel.Remove(ref, true);
  });
  RefreshButtons();
}
