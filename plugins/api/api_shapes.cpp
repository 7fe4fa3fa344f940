/*
 * Translates in both directions between the part's geometry entities, addressed by a slot and a
 * type, and the elements of a path. Towards paths, entity ends are evaluated and put into a shape
 * record, or one entity is read in its own CS as an analytic element. Towards geometry, a path
 * reader makes the entities, and the first new one is found by comparing the free slots before and
 * after. The remaining functions edit path elements in place or close a tool profile to its axis.
 * Lookups of curves and new entities work on the current workgroup, so it must be the intended one
 * before a call.
 */
#include "plugins/api/api_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "geometry/coord_systems.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_base.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/togeometry/path_to_geometry.h"

namespace {

constexpr int32_t kFeatHole = 6;

void Put3(double* v, const TPt3d& p) {
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
}

// The test is a box, not a distance: points apart by exactly tol in x, y and z still pass, though
// they lie about 1.73 tol apart.
bool Within(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// Moves p in place from CS from into the current operation CS. p is written only when a matrix
// exists, so on false it still holds its old coordinates.
bool ToOpCS(TPt3d& p, int16_t from) {
  const int16_t op = int16_t(GetCurOpCS());
  if (from == op) return true;
  const trMatrix* m = GetMatrixCSToCS(from, op, true);
  if (!m) return false;
  TransformPos(p, *m);
  return true;
}

// p stays untouched on failure. GeoToGeomElement relies on this: it ignores the result and so
// keeps the entity's recorded end.
bool JoinedPoint(const GeoRef& ref, int32_t end, int16_t cs, TPt3d& p) {
  double v[3];
  if (!GetConnectedPointInCS(ref, end, cs, v)) return false;
  p = {v[0], v[1], v[2]};
  return true;
}

// A LINE made from element f (its attributes kept) from a to b, with no source entity.
CFeature LineFrom(const CFeature& f, const TPt3d& a, const TPt3d& b) {
  CFeature l = f;
  l.set_type(kFeatLine);
  l.set_start(a);
  l.set_end(b);
  l.u.std_feat.ref = kNoGeoRef;
  return l;
}

}  // namespace

bool PointsCoincide(const TPt3d& a, const TPt3d& b) { return Within(a, b, kApiCoincidenceTol); }

ApiShapeToPathOptions& ShapeToPathOptionsOrDefault(const ApiShapeToPathOptions* options,
                                                   ApiShapeToPathOptions& copy) {
  if (options && options->version == 1) {
    copy = *options;
    return copy;
  }
  copy = ApiShapeToPathOptions{};
  copy.version = 1;
  // Negative ids make GeoShapeEndsToPathShape refuse the options, so defaults alone never describe
  // a shape.
  copy.startId = copy.endId = -1;
  return copy;
}

// With a curve range of 2 to 6, t = 0.25 gives 2 + 4 x 0.25 = 3. t is not clamped, and it comes
// back unmapped when the range cannot be read.
double NormalizedToCurveParam(double t, const GeoRef& ref) {
  if (ref.type != kGeoCurve) return t;
  double t0 = 0, t1 = 1;
  if (!GetCurveParamRange(GetCurWG(), ref.slot, &t0, &t1)) return t;
  return t0 + (t1 - t0) * t;
}

bool GeoShapeEndsToPathShape(const ApiShapeToPathOptions& options, int16_t cs, trShapeRec& descriptor) {
  if (options.startId < 0 || options.endId < 0) return false;
  const GeoRef first = UnpackGeoId(options.startId);
  const GeoRef last = UnpackGeoId(options.endId);
  const double t0 = NormalizedToCurveParam(options.startParam, first);
  const double t1 = NormalizedToCurveParam(options.endParam, last);
  TPt3d s, e;
  if (!EvalGeoPointAt(first, t0, cs, s) || !EvalGeoPointAt(last, t1, cs, e)) return false;
  if (!ToOpCS(s, cs) || !ToOpCS(e, cs)) return false;
  const bool reverse = options.reverse != 0;

  trShapeRec r = EmptyShapeRec();
  r.sideCode = 2;
  r.firstGeo = first;
  r.lastGeo = last;
  // For one entity with parameters 0.2 to 0.7, forward travel stays inside it. With reverse set
  // the same pair fails the test, so the shape leaves through the joined neighbour. On a curve the
  // 1e-7 applies to the mapped parameters, not to the 0 to 1 values.
  const bool inside = first == last && std::fabs(t0 - t1) > 1e-7 && (reverse ? t0 > t1 : t0 < t1);
  r.endsOnFirst = inside ? 1 : 0;
  // Forward travel leaves the entity at its end 2, reverse travel at its end 1.
  r.nextGeo = inside ? kNoGeoRef : GetGeoConnect(first, reverse ? 1 : 2);
  if (!inside && (r.nextGeo.slot <= 0 || !IsValidGeo(r.nextGeo))) r.nextGeo = kNoGeoRef;
  std::fill(std::begin(r.paramsValid), std::end(r.paramsValid), uint8_t{1});
  r.startParam = r.markStartParam = t0;
  r.endParam = r.markEndParam = t1;
  Put3(r.startPt, s);
  Put3(r.endPt, e);
  Put3(r.markStartPt, s);
  Put3(r.markEndPt, e);
  if (first.type == kGeoCircle) {
    trCircle c;
    if (!GetCircleRecord(first.slot, false, c)) return false;
    // Reversing flips the circle's own sense: a circle with dir 1 gives direction 1 forward and 0
    // in reverse. Any dir other than 1 counts as 0.
    const int32_t dir = c.dir == 1 ? 1 : 0;
    r.direction = reverse ? 1 - dir : dir;
  } else {
    r.direction = reverse ? 1 : 0;
  }
  r.forward = reverse ? 0 : 1;
  r.markCode = 2;
  descriptor = r;
  return true;
}

int32_t PathToGeometry(CPath& path, double tolerance, bool connect) {
  TPt3d s, e;
  int32_t first = -1;
  if (!path.first_point(&s, &first) || !path.last_point(&e, nullptr)) return 0;
  // Every line, arc and curve made also makes the points it joins through, so the entity the
  // first motion element becomes is asked first, then the lists in turn with the points last:
  // they are the first new entity only of a path of points.
  const int32_t t = path.type_at(first);
  const int32_t firstKind = t == kFeatPoint                                                   ? kGeoPoint
                            : t == kFeatLine || t == kFeatRapid || t == kFeatThread ||
                                      t == kFeatLineIJK || t == kFeatRapidIJK                  ? kGeoLine
                            : IsCircleKind(t) || t == kFeatArc3D || t == kFeatArcIJK           ? kGeoCircle
                                                                                               : kGeoCurve;
  constexpr int32_t kTypes[4] = {kGeoLine, kGeoCircle, kGeoCurve, kGeoPoint};
  int32_t before[4];
  // These slots must be read before make_geometry runs: a list whose first free slot has moved
  // afterwards received an entity at the old one. If the line list's free slot goes from 12 to 15,
  // the id is 12 x 20 + kGeoLine.
  for (int k = 0; k < 4; ++k) before[k] = GetFirstFreeGeoSlot(kTypes[k]);
  MakeGeoOptions o;
  o.closeChain = Within(s, e, tolerance) ? 1 : 0;
  o.draw = connect ? 1 : 0;
  o.select = 0;
  o.jointTol = UnitTolerance() * 2e-4;
  CPathReader reader(&path);
  reader.make_geometry(o);
  for (int k = 0; k < 4; ++k)
    if (kTypes[k] == firstKind && GetFirstFreeGeoSlot(kTypes[k]) != before[k]) return before[k] * 20 + kTypes[k];
  // Reached when the list expected for the first element did not change. The order of kTypes then
  // decides, with points last.
  for (int k = 0; k < 4; ++k)
    if (GetFirstFreeGeoSlot(kTypes[k]) != before[k]) return before[k] * 20 + kTypes[k];
  return 0;
}

std::shared_ptr<Geom::GeomBase> GeoToGeomElement(const GeoRef& ref) {
  if (ref.slot <= 0 || !IsValidGeo(ref)) return {};
  const int16_t own = GetGeoCS(ref);
  switch (ref.type) {
    case kGeoLine: {
      trLine l;
      if (!GetLineInCS(ref.slot, own, false, l)) return {};
      TPt3d a{l.start[0], l.start[1], l.start[2]}, b{l.end[0], l.end[1], l.end[2]};
      if (GeoIsConnected(ref)) {
        JoinedPoint(ref, 1, own, a);
        JoinedPoint(ref, 2, own, b);
      }
      return std::make_shared<Geom::Line>(a, b);
    }
    case kGeoCircle: {
      trCircle c;
      if (!GetCircleInCS(ref.slot, own, c)) return {};
      trCircleGeo g = CircleRecordGeo(c);
      g.direction = c.dir == 1 ? 1 : 0;
      if (!c.joined) {
        // A circle without ends: the whole turn from its 0 degree point.
        g.start = g.end = g.centre + TPt3d{c.radius, 0, 0};
      } else {
        JoinedPoint(ref, 1, own, g.start);
        JoinedPoint(ref, 2, own, g.end);
      }
      return std::make_shared<Geom::Arc2D>(g);
    }
    case kGeoCurve: {
      auto s = std::make_shared<Geom::Spline>();
      GetCurveSpline(GetCurWG(), ref.slot, *s, 0, true);
      // A spline without knots is the sign that no curve was read.
      if (s->k_count() == 0) return {};
      return s;
    }
    default:
      return {};
  }
}

bool MakeToolSectionPath(CPath& profile, CPath& out) {
  TPt3d s, e;
  int32_t si = -1, ei = -1;
  if (profile.count() == 0 || !profile.first_point(&s, &si) || !profile.last_point(&e, &ei)) return false;
  if (e.y > s.y) {
    profile.reverse();
    // Reversing changes which elements hold the ends, so both points and indices are read again.
    if (!profile.first_point(&s, &si) || !profile.last_point(&e, &ei)) return false;
  }
  CFeature f;
  if (std::fabs(s.x) <= xAccuracy && std::fabs(e.x) <= xAccuracy) {
    if (profile.get(si, f)) {
      f.set_start({0, s.y, s.z});
      profile.put(si, f);
    }
    // si and ei can be the same element. Reading it again after the first put keeps the start just
    // snapped.
    if (profile.get(ei, f)) {
      f.set_end({0, e.y, e.z});
      profile.put(ei, f);
    }
    // The exchange leaves out's former contents in profile. The route below instead appends to out
    // without clearing it and leaves profile's elements in place.
    profile.swap(out);
    return true;
  }
  // Every element is kept: a closing LINE comes beside an end off the axis, and an end beyond
  // the axis is cut back to it, so the section stays one chain from the axis to the axis.
  const double t = xAccuracy * 2e-4;
  const int32_t n = profile.count();
  for (int32_t i = 0; i < n; ++i) {
    if (!profile.get(i, f)) continue;
    // A start at (3, 10) gets a LINE from (0, 10) to (3, 10) ahead of it, and an end at (3, 0) one
    // from (3, 0) to (0, 0) after it. Both keep the end's y and z.
    if (i == si) {
      if (s.x > t) out.append(LineFrom(f, {0, s.y, s.z}, s));
      if (s.x < -t) f.set_start({0, s.y, s.z});
    }
    if (i == ei && e.x < -t) f.set_end({0, e.y, e.z});
    out.append(f);
    if (i == ei && e.x > t) out.append(LineFrom(f, e, {0, e.y, e.z}));
  }
  return true;
}

void SetCircleFeature(CFeature& feature, const TPt3d& start, const TPt3d* end, const TPt3d& centre,
                      double radius, bool counterClockwise) {
  feature.set_start(start);
  feature.set_end(end ? *end : start);
  SetArcGeometry(feature, centre, radius, counterClockwise ? 1 : 0);
}

// The id is only unpacked; whether the entity exists is not checked here.
int32_t SetHoleFeatureRef(CFeature* feature, int32_t geoId) {
  if (!feature) return -1;
  feature->set_type(kFeatHole);
  feature->u.std_feat.ref = UnpackGeoId(geoId);
  return 0;
}

void ArcLengthParamSplineFeature(CFeature& feature) {
  if (feature.type == kFeatSpline) {
    Geom::Spline s;
    if (feature.get_spline(s) && s.arc_params()) feature.set_geom(s);
  } else if (feature.type == kFeatSplineIJK) {
    Geom::SplineIJK s;
    // The tip curve takes its knot values index by index from the path curve, so both need the
    // same knot count. The work is done on a copy, and leaving here keeps the feature unchanged.
    if (!feature.get_spline_ijk(s) || s.tip().k_count() != s.k_count() || !s.arc_params()) return;
    for (int32_t i = 0; i < s.k_count(); ++i) s.tip().knot(i).value = s.knot(i).value;
    feature.set_geom(s);
  }
}
