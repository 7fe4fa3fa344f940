/*
 * Converts B-spline data between the plug-in interface's flat arrays and the program's splines,
 * and moves or scales neutral geometry and regions between part, modeller and surface-parameter
 * units. A curve query checks the id and the CS, fetches the spline from the current workgroup and
 * flattens it with SplineToCurveData. Array sizes are not passed, so a plug-in must first call the
 * count query with the same choice of end tangents. In the other direction SplineFromCurveData
 * lets CurveDataFits vet the arrays before it indexes them.
 */
#include "plugins/api/api_curve_data.h"

#include <cmath>

#include "geometry/bezier.h"
#include "geometry/coord_systems.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/curves/neutral_bcurve.h"
#include "pathdata/regions/path_region.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/neutral.h"
#include "solids/build/profile_shapes.h"
#include "solids/selection/edge_extract.h"

namespace {

// The interface's end multiplicity brought to the program's: at most the degree.
int32_t InnerEnd(int32_t mult, int32_t degree) { return mult > degree ? degree : mult; }

// The CS a query's argument names: -1 the current CS; 0 is the entity's own.
bool QueryCS(int32_t cs, int16_t& out) {
  if (cs == -1) {
    out = GetCurCS();
    return true;
  }
  if (cs == 0) {
    out = 0;
    return true;
  }
  // The range is tested before the cast, since 65537 would otherwise wrap to CS 1. Negative
  // numbers other than -1 are refused.
  if (cs < 1 || cs > INT16_MAX || !IsValidCS(int16_t(cs))) return false;
  out = int16_t(cs);
  return true;
}

// A negative id is turned away before it is unpacked. ref is written for any other id, even when
// the answer is false, so use it only on true.
bool LiveCurve(int32_t id, GeoRef& ref) {
  if (id < 0) return false;
  ref = UnpackGeoId(id);
  return ref.type == kGeoCurve && IsValidGeo(ref);
}

int32_t CurveData(int32_t id, int32_t cs, bool withTangents, int32_t* multiplicities, double* knotValues,
                  double* controlPoints) {
  GeoRef ref;
  int16_t into = 0;
  // The id and CS are judged before the arrays, so a bad id with null arrays gives -1, not -2.
  if (!LiveCurve(id, ref) || !QueryCS(cs, into)) return -1;
  if (!multiplicities || !knotValues || !controlPoints) return -2;
  Geom::Spline s;
  GetCurveSpline(GetCurWG(), ref.slot, s, into, withTangents);
  SplineToCurveData(s, multiplicities, knotValues, controlPoints);
  return 0;
}

// The degree and the knot and control-point counts of the spline CurveData would write, so that
// a plug-in sizes its arrays by them. Each output may be null.
int32_t CurveCounts(int32_t id, bool withTangents, int32_t* degree, int32_t* knotCount, int32_t* pointCount) {
  GeoRef ref;
  if (!LiveCurve(id, ref)) return -1;
  Geom::Spline s;
  // Read in the curve's own CS, as a change of frame does not alter the degree or the counts.
  // withTangents does matter and must match the later data call.
  GetCurveSpline(GetCurWG(), ref.slot, s, 0, withTangents);
  if (degree) *degree = s.degree();
  if (knotCount) *knotCount = s.k_count();
  if (pointCount) *pointCount = s.c_count();
  return 0;
}

}  // namespace

// Example: a cubic with 5 control points and multiplicities 4, 1, 4 is summed as 3 + 1 + 3 = 7,
// which equals 5 + 3 - 1, so it fits. An inner multiplicity of 4 would be refused, because only
// the ends are lowered.
bool CurveDataFits(int32_t degree, int32_t knotCount, int32_t pointCount, const int32_t* multiplicities,
                   const double* knotValues, const double* controlPoints) {
  if (!multiplicities || !knotValues || !controlPoints) return false;
  if (degree < 1 || degree > kBezierMaxDegree || knotCount < 2 || pointCount < degree + 1) return false;
  // 64 bits, so large counts from the caller cannot overflow the sum or the comparison at the end.
  int64_t sum = 0;
  for (int32_t i = 0; i < knotCount; ++i) {
    const bool end = i == 0 || i == knotCount - 1;
    const int32_t m = end ? InnerEnd(multiplicities[i], degree) : multiplicities[i];
    if (m < 1 || m > degree || !std::isfinite(knotValues[i])) return false;
    // Equal neighbours fail too: a repeated knot has to be given once, with a higher multiplicity.
    if (i > 0 && !(knotValues[i] > knotValues[i - 1])) return false;
    sum += m;
  }
  return sum == int64_t(pointCount) + degree - 1;
}

Geom::Spline& SplineFromCurveData(int32_t degree, int32_t knotCount, int32_t pointCount,
                                  const int32_t* multiplicities, const double* knotValues,
                                  const double* controlPoints, bool recomputeBox, Geom::Spline& spline) {
  // Emptied before the check, so refused arrays cannot leave the spline's earlier contents behind.
  spline.reset();
  if (!CurveDataFits(degree, knotCount, pointCount, multiplicities, knotValues, controlPoints)) return spline;
  spline.set_degree(degree);
  spline.set_spline_flags(0);
  spline.resize_knots(knotCount);
  for (int32_t i = 0; i < knotCount; ++i) spline.knot(i) = {knotValues[i], double(multiplicities[i])};
  // The loop stored the multiplicities as given; the two ends are now replaced by the lowered
  // ones, 4 becoming 3 for a cubic.
  spline.knot(0).mult = InnerEnd(multiplicities[0], degree);
  spline.knot(knotCount - 1).mult = InnerEnd(multiplicities[knotCount - 1], degree);
  spline.resize_ctrl(pointCount);
  for (int32_t i = 0; i < pointCount; ++i) {
    const double* p = controlPoints + 4 * size_t(i);
    spline.ctrl(i) = {p[0], p[1], p[2], p[3]};
  }
  // Weights are compared with the first one, not with 1, so a curve whose weights are all 2 stays
  // non-rational.
  for (int32_t i = 1; i < pointCount; ++i) {
    if (std::fabs(spline.ctrl(i).w - spline.ctrl(0).w) > 1e-10) {
      spline.set_rational(true);
      break;
    }
  }
  // With the ends clamped the curve starts and ends on its outer control points.
  const Ctrl& a = spline.ctrl(0);
  const Ctrl& b = spline.ctrl(pointCount - 1);
  if (std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy && std::fabs(a.z - b.z) <= xAccuracy)
    spline.set_closed(true);
  // Kept after the rational and closed tests, which index the control points as the caller gave
  // them; the conversion can add more. The box is computed last, from the converted spline.
  spline.ToBezier(false);
  if (recomputeBox) spline.calc_bbox();
  return spline;
}

void SplineToCurveData(const Geom::Spline& spline, int32_t* multiplicities, double* knotValues,
                       double* controlPoints) {
  const int32_t n = spline.k_count();
  for (int32_t i = 0; i < n; ++i) {
    const Knot& k = spline.knot(i);
    // Multiplicities are stored as doubles, hence the rounding. For a clamped cubic the stored end
    // value 3 goes out as 4, while inner knots go out unchanged.
    multiplicities[i] = int32_t(std::lround(k.mult)) + (i == 0 || i == n - 1 ? 1 : 0);
    knotValues[i] = k.value;
  }
  for (int32_t i = 0; i < spline.c_count(); ++i) {
    const Ctrl& c = spline.ctrl(i);
    double* p = controlPoints + 4 * size_t(i);
    p[0] = c.x;
    p[1] = c.y;
    p[2] = c.z;
    p[3] = c.w;
  }
}

void TransformUiCurve(CUiCurve& curve, const trMatrix& partMatrix) {
  // Relies on the class stored in the matrix, so the caller must have classified it beforehand.
  if (partMatrix.cls == kMatIdentity) return;
  // Works on a copy because the unit conversion changes the matrix in place; the class is then
  // worked out again for the converted values.
  trMatrix m = partMatrix;
  MatrixToModeller(m);
  ClassifyMatrix(m);
  TransformUiCurveInModeller(curve, m);
}

// Follows the same steps as TransformUiCurve; keep the two alike, so that a curve and a surface
// given the same matrix stay together.
void TransformUiSurface(CUiSurface& surface, const trMatrix& partMatrix) {
  if (partMatrix.cls == kMatIdentity) return;
  trMatrix m = partMatrix;
  MatrixToModeller(m);
  ClassifyMatrix(m);
  TransformUiSurfaceInModeller(surface, m);
}

int32_t RegionToSplineLoops(CPathRgn& region, std::vector<SBiSplineLoop2>& loops) {
  loops.clear();
  const int32_t n = region.shape_count();
  if (n <= 0) return 0;
  // Sized up front, so loops[i] belongs to shape i and no loop is moved while others are being
  // filled.
  loops.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    CPathShapeReader reader(region, i);
    // Chained, not closed onto the last point, not scaled, not moved, knots kept.
    MakeSplineLoop(reader, true, false, false, 0, 0, false, loops[size_t(i)]);
  }
  return n;
}

void ScaleRegionToSurfaceParams(CPathRgn& region, const CUiSurface& surface, double factor) {
  int32_t code = surface.surface_type();
  int32_t profileCode = 0;
  if (code == kUiExtrude) {
    const auto& profile = static_cast<const CUiExtrude&>(surface).profile;
    if (!profile) return;
    // From here code holds a curve type instead of a surface type, which is why the cases below
    // serve both numberings.
    code = profile->curve_type();
  } else if (code == kUiSpun) {
    const auto& profile = static_cast<const CUiSpun&>(surface).profile;
    profileCode = profile ? profile->curve_type() : 0;
  }
  // With factor 10 the parameter point (2, 3) becomes (20, 30) on a plane, (2, 30) on a cone and
  // (20, 3) on a spun line.
  double su = 1, sv = 1;
  switch (code) {
    case 1:  // a plane, or a line profile: both parameters are lengths
      su = sv = factor;
      break;
    case 3:  // a cone (an angle, then a length along the axis), or a B-curve profile
      sv = factor;
      break;
    case kUiSpun:  // a line turned about the axis: the first parameter runs along the line
      if (profileCode != kUiLine) return;
      su = factor;
      break;
    default:
      return;
  }
  trMatrix m;
  // Only these two entries are set; the others keep the values of a default trMatrix. The matrix
  // is classified before the region uses it.
  m.m[0][0] = su;
  m.m[1][1] = sv;
  ClassifyMatrix(m);
  region.transform(m);
}

double ModellerToPartFactor() { return PartUnitsPerModellerUnit(); }

int32_t OrthonormalizeRefDir(const TPt3d& axis, TPt3d& refDir, TPt3d& perpendicular) {
  // Example: axis (0, 0, 1) and refDir (1, 0, 1) give p = (0, 1, 0), and refDir becomes (1, 0, 0),
  // losing its part along the axis. p stays local until the length test passes, so a refusal
  // changes nothing.
  TPt3d p = Cross(axis, refDir);
  const double len = p.length();
  if (len < 1e-15) return -2;
  p = p * (1 / len);
  // The result has unit length only if axis does, since the axis is not normalised here.
  refDir = Cross(p, axis);
  perpendicular = p;
  return 0;
}

extern "C" {

int32_t qv_GetGeoCurve(int32_t id, int32_t* degree, int32_t* knotCount, int32_t* pointCount) {
  return CurveCounts(id, true, degree, knotCount, pointCount);
}

int32_t qv_GetGeoBaseCurve(int32_t id, int32_t* degree, int32_t* knotCount, int32_t* pointCount) {
  return CurveCounts(id, false, degree, knotCount, pointCount);
}

// Three knots and five points mean 3 multiplicities, 3 knot values and 20 control-point doubles,
// all written without a size check.
int32_t qv_GetGeoCurveData(int32_t id, int32_t cs, int32_t* multiplicities, double* knotValues,
                           double* controlPoints) {
  return CurveData(id, cs, true, multiplicities, knotValues, controlPoints);
}

int32_t qv_GetGeoBaseCurveData(int32_t id, int32_t cs, int32_t* multiplicities, double* knotValues,
                               double* controlPoints) {
  return CurveData(id, cs, false, multiplicities, knotValues, controlPoints);
}

int32_t qv_GetGeoCurveParams(int32_t id, double* start, double* end) {
  if (id < 0) return -1;
  const GeoRef ref = UnpackGeoId(id);
  // Validity is tested before type, so a missing entity gives -1 and a live entity of another type
  // -2.
  if (!IsValidGeo(ref)) return -1;
  if (ref.type != kGeoCurve) return -2;
  double t0 = 0, t1 = 0;
  // A curve without a parameter range also gives -2. The locals keep start and end untouched in
  // that case.
  if (!GetCurveParamRange(GetCurWG(), ref.slot, &t0, &t1)) return -2;
  if (start) *start = t0;
  if (end) *end = t1;
  return 0;
}

}  // extern "C"
