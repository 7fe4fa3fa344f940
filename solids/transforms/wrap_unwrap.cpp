#include "solids/transforms/wrap_unwrap.h"

#include <cmath>
#include <vector>

#include "document/op_link_queries.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_fit.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/curves/spline_points.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "solids/transforms/transform_copies.h"
#include "solids/transforms/transform_hooks.h"

namespace {

// Multiples of the geometry tolerance: the sampling step along a curve, the fit tolerance of
// the curve through the mapped points, and the Z difference an unwrapped point is snapped over.
constexpr double kSampleStep = 200;
constexpr double kFitTolerance = 20;
constexpr double kZSnap = 2;

// The fit's end condition: centripetal parameters for the flat form (the unwrapped curve may
// have sharp turns where it crossed the seam's neighbourhood), chord length on the cylinder.
constexpr int32_t kUnwrapFitMethod = kParamCentripetal2;
constexpr int32_t kWrapFitMethod = kParamChord;

struct Mapper {
  bool unwrap = false;
  int16_t cs = 0;
  double lastZ = 0;  // runs on across curves and points

  // The point (in cs) mapped; for unwrap, the turn is taken within half a turn of reference
  // (degrees) when given, and Z snaps to the previous point's when they nearly agree.
  TPt3d Map(TPt3d p, const double* reference) {
    if (!unwrap) return WrapPoint(p, cs, nullptr, nullptr);
    UnwrapPoint(p, cs, nullptr, reference);
    if (std::fabs(p.z - lastZ) <= kZSnap * xAccuracy) p.z = lastZ;
    lastZ = p.z;
    return p;
  }
};

// Lines and circles of the selection turned into curves in their selection entries; the
// connections that still name the converted entities are cleared.
void ConvertLinesAndCircles() {
  CSelectList& sel = GetGeoSelectList();
  std::vector<GeoRef> refs;
  sel.CollectOfKind(kGeoLine, refs);
  std::vector<GeoRef> circles;
  sel.CollectOfKind(kGeoCircle, circles);
  refs.insert(refs.end(), circles.begin(), circles.end());
  if (refs.empty()) return;
  GeoRefSet converted;
  for (const GeoRef& old : refs) {
    GeoRef ref = old;
    const bool made = old.type == kGeoLine ? LineToCurve(ref) : CircleToCurve(ref);
    if (!made) continue;
    converted.Add(old);
    sel.Remove(old, false);
    sel.Add(ref, false);
  }
  UnlinkGeoSet(converted);
}

// The curve sampled, mapped and fitted again; false when it could not be read, sampled or
// fitted (the curve is then left as it was).
bool MapCurve(int32_t slot, Mapper& m) {
  const int16_t wg = GetCurWG();
  Geom::Spline source;
  GetCurveSpline(wg, slot, source, m.cs, true);
  std::vector<TPt3d> pts;
  if (SplinePointList(source, kSampleStep * xAccuracy, pts) < 2) return false;
  const bool closedSource = source.closed();
  bool first = true;
  double previousTurn = 0;
  for (TPt3d& p : pts) {
    // Each point's turn is taken within half a turn of the previous one, so that a curve
    // crossing the seam of the angle stays in one piece in the flat form.
    p = m.Map(p, m.unwrap && !first ? &previousTurn : nullptr);
    if (m.unwrap) WrapAngle(p, m.cs, nullptr, previousTurn);
    first = false;
  }
  // Sampling may leave the closing point a hair off the first; a closed source whose mapped
  // ends no longer meet (a circle round the axis unrolled) is fitted open.
  const double gap = std::hypot(pts.front().x - pts.back().x, pts.front().y - pts.back().y,
                          pts.front().z - pts.back().z);
  const bool closed = closedSource && gap <= kFitTolerance * xAccuracy;
  if (closed) pts.back() = pts.front();
  // Coincident neighbours (a stretch on the axis) would stop the fit.
  std::vector<TPt3d> kept;
  kept.reserve(pts.size());
  for (const TPt3d& p : pts)
    if (kept.empty() || std::hypot(p.x - kept.back().x, p.y - kept.back().y, p.z - kept.back().z) > xExactTol)
      kept.push_back(p);
  if (kept.size() < 2) return false;
  if (closed && kept.back() != kept.front()) kept.push_back(kept.front());
  Geom::Spline fitted;
  if (!MakeInterpSpline(int32_t(kept.size()), kept.data(), 0, nullptr,
                        m.unwrap ? kUnwrapFitMethod : kWrapFitMethod, closed,
                        kFitTolerance * xAccuracy, fitted))
    return false;
  if (!StoreCurveSpline(wg, slot, fitted)) return false;
  SetCurveParamRange(wg, slot, 0, 1);
  // The fitted points are in the current CS: the curve is kept there.
  SetGeoCS(MakeGeoRef(slot, kGeoCurve), m.cs);
  MarkWGListChanged(wg, kGeoCurve);
  return true;
}

void MapPoint(int32_t slot, Mapper& m) {
  trPoint rec;
  if (!GetPointInCS(slot, m.cs, rec)) return;
  const TPt3d p = m.Map({rec.x, rec.y, rec.z}, nullptr);
  rec.x = p.x, rec.y = p.y, rec.z = p.z;
  rec.cs = m.cs;
  PutPointRecord(slot, false, rec);
  MarkWGListChanged(GetCurWG(), kGeoPoint);
}

bool MapSelection(bool unwrap) {
  if (unwrap && TransformStopAsked()) return true;
  Mapper m;
  m.unwrap = unwrap;
  m.cs = GetCurCS();
  CSelectList& sel = GetGeoSelectList();
  if (sel.CountOfKind(kGeoLine) > 0 || sel.CountOfKind(kGeoCircle) > 0) ConvertLinesAndCircles();
  std::vector<GeoRef> curves, points;
  sel.CollectOfKind(kGeoCurve, curves);
  sel.CollectOfKind(kGeoPoint, points);
  for (const GeoRef& c : curves) {
    if (TransformStopAsked()) return true;
    MapCurve(c.slot, m);
  }
  for (const GeoRef& p : points) {
    if (TransformStopAsked()) return true;
    MapPoint(p.slot, m);
  }
  return false;
}

void RunCommand(bool unwrap) {
  if (GetGeoSelectList().Empty() || !CanWrapInCurrentCS()) return;
  PushUndoState(10);
  StartStopPolls();
  if (!PrepareSelectionForTransform(false)) return;
  bool stopped = unwrap ? UnwrapSelection() : WrapSelection();
  FinishTransform(&stopped);
}

}  // namespace

bool CanWrapInCurrentCS() { return IsWPAxisInCSPlane(GetCurCS()); }

bool UnwrapSelection() { return MapSelection(true); }
bool WrapSelection() { return MapSelection(false); }

void UnwrapSelectionCommand() { RunCommand(true); }
void WrapSelectionCommand() { RunCommand(false); }
