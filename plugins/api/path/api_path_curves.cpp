// Path offsets, re-parameterisation of curves by length, trimming one feature object, and the
// curve operations on the part's geometry and on neutral curves: interpolating a curve entity
// through points and moving a neutral curve by a matrix.
#include <algorithm>
#include <cmath>
#include <vector>

#include "display/geowindow/geo_repaint.h"
#include "document/part_io.h"
#include "geometry/georef.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_fit.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/offsets/offset_loops.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "services/res_access.h"
#include "plugins/api/api_curve_data.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/path/api_path.h"
#include "solids/bi/neutral.h"

namespace {

// The offsetting writer's settings from the interface's seven values; the two further settings
// keep the writer's own defaults (the closure factor 0.0002, non-motion features dropped).
OffsetSettings OffsetFrom(double distance, int32_t side, int32_t sharp, int32_t closed, int32_t cornerClass,
                          double fillet, double threshold) {
  OffsetSettings s;
  s.distance = distance;
  s.side = side;
  s.sharpCorners = sharp;
  s.closed = closed;
  s.defaultCornerClass = cornerClass;
  s.filletRadius = fillet;
  s.cornerThreshold = threshold;
  return s;
}

// The source offset into `out` (appended), every written feature stamped with its source index.
void WriteOffset(CPath& source, CPath& out, const OffsetSettings& s) {
  CPathReader reader(&source, 0, source.count() - 1);
  StampPathCopy(reader, out, s, true);
}

// The interface's parameterisation code in the curve fitter's terms: 1 chord length, 2 and 3
// the two centripetal forms, anything else uniform.
int32_t FitMethodOf(int32_t parameterisation) {
  switch (parameterisation) {
    case 1: return kParamChord;
    case 2: return kParamCentripetal;
    case 3: return kParamCentripetal2;
    default: return kParamUniform;
  }
}

bool PartIsOpen() { return rPart.open != 0 && refnums.docRefNum > 0; }

// A new curve entity of the current workgroup holding the spline, drawn: its reference, or the
// curve type alone (index 0) when none was made.
int32_t AddCurveEntity(const Geom::Spline& s) {
  if (s.k_count() == 0) return kGeoCurve;
  const int32_t slot = CreateCurve(GetCurWG(), s);
  if (slot <= 0) return kGeoCurve;
  RefreshGeoWindow(false, nullptr);
  return slot * 20 + kGeoCurve;
}

std::vector<TPt3d> PointsOf(int32_t n, const double* p3) {
  std::vector<TPt3d> pts(static_cast<size_t>(n));
  for (size_t i = 0; i < pts.size(); ++i) pts[i] = {p3[3 * i], p3[3 * i + 1], p3[3 * i + 2]};
  return pts;
}

}  // namespace

extern "C" {

int32_t qv_OffsetPath(QvPathHandle source, QvPathHandle dest, double distance, int32_t side, int32_t sharp,
                      int32_t closed, int32_t cornerClass, double fillet, double threshold) {
  if (!source || !dest) return -1;
  if (source->count() == 0) return 0;
  CPath temp;
  if (!temp.open(2, -1)) return 0;
  WriteOffset(*source, temp, OffsetFrom(distance, side, sharp, closed, cornerClass, fillet, threshold));
  // The shape step: the offset's loops cut out where they can be, then written to the
  // destination; an offset whose loops cannot be cut is written as the writer left it.
  CPath cleaned;
  bool cut = false;
  if (cleaned.open(2, -1)) {
    try {
      cut = RemoveOffsetLoops(temp, true, false, cleaned);
    } catch (const TrimException&) {
      cut = false;
    }
  }
  CPath& from = cut ? cleaned : temp;
  CFeature f;
  for (int32_t i = 0; i < from.count(); ++i)
    if (from.get(i, f)) dest->append(f);
  return 0;
}

int32_t qv_OffsetPath2(QvPathHandle source, QvPathHandle dest, double distance, int32_t side, int32_t sharp,
                       int32_t closed, int32_t cornerClass, double fillet, double threshold) {
  if (!source || !dest) return -1;
  if (source->count() == 0) return 0;
  WriteOffset(*source, *dest, OffsetFrom(distance, side, sharp, closed, cornerClass, fillet, threshold));
  // A result with loops is cleaned into a new path that takes the destination's place; a cleaning
  // that throws leaves the offset as the writer left it.
  CPath cleaned;
  if (!cleaned.open(2, -1)) return 0;
  try {
    if (RemoveOffsetLoops(*dest, true, false, cleaned) && cleaned.count() > 0) {
      dest->clear();
      CFeature f;
      for (int32_t i = 0; i < cleaned.count(); ++i)
        if (cleaned.get(i, f)) dest->append(f);
    }
  } catch (const TrimException&) {
  }
  return 0;
}

int32_t qv_PathLengthParameterize(QvPathHandle path) {
  if (!path) return -1;
  if (!path->is_open()) return 0;
  CFeature f;
  for (int32_t i = 0; i < path->count(); ++i) {
    if (!path->get(i, f) || f.type != kFeatSpline) continue;  // the tool-axis curves keep their parameters
    Geom::Spline s;
    if (!f.get_spline(s) || !s.arc_params()) continue;
    f.set_geom(s);
    path->put(i, f);
  }
  return 0;
}

int32_t qv_TrimFeat(API_Feature* feature, double t, int32_t keepFirst) {
  if (!feature) return -1;
  CFeature trimmed(feature->feat);
  // Keeping the first part moves the end onto t; keeping the second moves the start.
  if (!trimmed.trim_at(t, nullptr, keepFirst != 0)) return -2;
  feature->feat = std::move(trimmed);
  return 0;
}

int32_t qv_InterpolateCurve(int32_t count, const double* points3, int32_t closed, int32_t parameterisation) {
  if (!PartIsOpen() || count < 2 || !points3) return kGeoCurve;
  const std::vector<TPt3d> pts = PointsOf(count, points3);
  Geom::Spline s;
  if (!InterpolateWithMethod(count, pts.data(), closed != 0, FitMethodOf(parameterisation), s)) return kGeoCurve;
  return AddCurveEntity(s);
}

int32_t qv_InterpolateCurve2(int32_t count, const double* points3, int32_t closed, const double* params) {
  if (!PartIsOpen() || count < 2 || !points3 || !params) return kGeoCurve;
  const std::vector<TPt3d> pts = PointsOf(count, points3);
  Geom::Spline s;
  if (!InterpolateCubic(count, pts.data(), closed != 0, params, s)) return kGeoCurve;
  return AddCurveEntity(s);
}

int32_t qv_LengthParametrizeCurve(int32_t degree, int32_t knotCount, int32_t pointCount, const int32_t* mults,
                                  double* knots, const double* points4) {
  if (!mults || !knots || !points4 || knotCount <= 0) return 0;
  Geom::Spline s;
  SplineFromCurveData(degree, knotCount, pointCount, mults, knots, points4, true, s);
  if (s.k_count() == 0 || !s.arc_params()) return 0;
  // The caller's array holds knotCount values: the built spline's knots are written up to that.
  const int32_t n = std::min<int32_t>(s.k_count(), knotCount);
  for (int32_t i = 0; i < n; ++i) knots[i] = s.knot(i).value;
  return 0;
}

int32_t qv_TransformCurve(void* curve, const double* matrix12) {
  if (!curve) return -1;
  if (!matrix12) return -2;
  trMatrix m = ApiMatrix(matrix12);
  if (m.cls == kMatIdentity) return 0;
  if (m.cls & kMatScale) return -2;  // a neutral curve keeps its size
  TransformUiCurve(*static_cast<CUiCurve*>(curve), m);
  return 0;
}

}  // extern "C"
