#include "ui/framework/pick_searches.h"

#include "display/annotations/annot_list.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_primitives.h"
#include "display/view/view_matrices.h"
#include "geometry/annotation_list.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/elements/feature.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace {

Rect gPickRect{0, 0, 0, 0};
double gModelHalf = 0;
std::map<uint32_t, PickSearch>& Searches() {
  static std::map<uint32_t, PickSearch> searches;
  return searches;
}

// The screen position of a point of cs (the display CS is the caller's to restore).
TPt3d ToScreen(TPt3d p, int16_t cs) {
  SetDisplayCS(cs, false);
  WorldToView(&p);
  return p;
}

// The aperture as a continuous square: pixel centres left .. right - 1 and top .. bottom - 1,
// each covering half a pixel either side.
bool ClipToAperture(double x0, double y0, double x1, double y1) {
  const double left = gPickRect.left - 0.5, right = gPickRect.right - 0.5;
  const double top = gPickRect.top - 0.5, bottom = gPickRect.bottom - 0.5;
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return false;
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  return true;
}

bool ScreenPolylineHit(const std::vector<TPt3d>& pts, int16_t cs) {
  if (pts.empty()) return false;
  DrawingCSSaver saver;
  TPt3d a = ToScreen(pts[0], cs);
  if (pts.size() == 1) return ClipToAperture(a.x, a.y, a.x, a.y);
  for (size_t i = 1; i < pts.size(); ++i) {
    const TPt3d b = ToScreen(pts[i], cs);
    if (ClipToAperture(a.x, a.y, b.x, b.y)) return true;
    a = b;
  }
  return false;
}

// Chords of an arc about centre in its CS's XY plane (z of the centre), from angle a0 turning by
// sweep radians, short enough on the screen that none strays a pixel from the arc.
std::vector<TPt3d> ArcChords(const TPt3d& c, double r, double a0, double sweep) {
  const double pixels = std::fabs(sweep) * r * std::max(ViewScale(), 1e-9);
  const int n = int(std::clamp(std::ceil(pixels / 2), 16.0, 1440.0));
  std::vector<TPt3d> pts;
  pts.reserve(size_t(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + sweep * i / n;
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a), c.z});
  }
  return pts;
}

bool CircleHit(const trCircle& c) {
  const TPt3d centre{c.centre[0], c.centre[1], c.centre[2]};
  const double a0 = std::atan2(c.start[1] - c.centre[1], c.start[0] - c.centre[0]);
  double sweep = 2 * M_PI;
  const bool arc = c.joined && (std::fabs(c.start[0] - c.end[0]) > 1e-9 || std::fabs(c.start[1] - c.end[1]) > 1e-9);
  if (arc) {
    const double a1 = std::atan2(c.end[1] - c.centre[1], c.end[0] - c.centre[0]);
    double ccw = std::fmod(a1 - a0, 2 * M_PI);
    if (ccw <= 0) ccw += 2 * M_PI;
    sweep = c.dir == 1 ? ccw : -(2 * M_PI - ccw);
  }
  return ScreenPolylineHit(ArcChords(centre, c.radius, a0, sweep), c.cs);
}

bool IsStraight(int32_t type) {
  switch (type) {
    case kFeatLine:
    case kFeatRapid:
    case kFeatThread:
    case kFeatLineIJK:
    case kFeatRapidIJK:
    case kFeatLineABC:
    case kFeatRapidABC:
      return true;
    default:
      return false;
  }
}

bool IsCurved(int32_t type) {
  switch (type) {
    case kFeatCircle:
    case kFeatArcThread:
    case kFeatArc3D:
    case kFeatArcIJK:
    case kFeatSpline:
    case kFeatCubic:
    case kFeatSplineIJK:
    case kFeatSpiral:
    case kFeatSpiralIJK:
    case kFeatCurveSpan:
      return true;
    default:
      return false;
  }
}

}  // namespace

void SetPickAperture(Point local, int32_t halfSize) {
  const int32_t h = halfSize < 0 ? std::max<int32_t>(GetPickApertureSize(), 1) : halfSize;
  gPickRect = Rect{int16_t(local.v - h), int16_t(local.h - h), int16_t(local.v + h + 1), int16_t(local.h + h + 1)};
  gModelHalf = h / std::max(ViewScale(), 1e-12);
}

Rect GetPickRect() { return gPickRect; }
double GetPickModelHalfSize() { return gModelHalf; }

bool PickPointHit(const TPt3d& p, int16_t cs) {
  DrawingCSSaver saver;
  TPt3d s = ToScreen(p, cs);
  Point q;
  if (Pt3dToQDPoint(&s, &q)) return false;  // off the 16-bit plane
  return PtInRect(q, &gPickRect);
}

bool PickSegmentHit(const TPt3d& a, const TPt3d& b, int16_t cs) { return ScreenPolylineHit({a, b}, cs); }

bool FeatureHit(const CFeature& f, int16_t cs) {
  if (f.type == kFeatPoint) return PickPointHit(f.start(), cs);
  if (IsStraight(f.type)) return PickSegmentHit(f.start(), f.end(), cs);
  if (!IsCurved(f.type)) return false;
  constexpr int kSteps = 64;
  std::vector<TPt3d> pts;
  pts.reserve(kSteps + 1);
  for (int i = 0; i <= kSteps; ++i) pts.push_back(f.point_at(double(i) / kSteps));
  return ScreenPolylineHit(pts, cs);
}

bool CollectGeometryPicks(Point local, PickList& list, uint32_t kinds) {
  const int16_t wg = GetCurWG();
  if (wg < 0 || !GetWGRec(wg) || !IsDisplayBarItem5On()) return !list.Empty();
  SetPickAperture(local, -1);
  const struct {
    uint32_t bit;
    int32_t type;
  } order[] = {{kPickKindPoint, kGeoPoint}, {kPickKindLine, kGeoLine}, {kPickKindCircle, kGeoCircle},
               {kPickKindCurve, kGeoCurve}};
  for (const auto& k : order) {
    if (!(kinds & k.bit) || (k.type == kGeoPoint && !ArePointsShown())) continue;
    const int32_t count = GetGeoSlotCount(k.type);
    for (int32_t slot = 1; slot <= count && !list.IsFull(int32_t(k.bit)); ++slot) {
      const GeoRef ref{slot, k.type};
      if (!IsGeoNotDeleted(wg, ref) || IsGeoHiddenNow(wg, ref)) continue;
      bool hit = false;
      switch (k.type) {
        case kGeoPoint: {
          trPoint p;
          hit = GetPointRecord(slot, false, p) && PickPointHit({p.x, p.y, p.z}, p.cs);
          break;
        }
        case kGeoLine: {
          trLine l;
          // A joined line takes its ends from its points, in its own CS.
          hit = GetLineInCS(slot, GetGeoCS(ref), true, l) &&
                PickSegmentHit({l.start[0], l.start[1], l.start[2]}, {l.end[0], l.end[1], l.end[2]}, GetGeoCS(ref));
          break;
        }
        case kGeoCircle: {
          trCircle c;
          hit = GetCircleInCS(slot, GetGeoCS(ref), c) && (c.cs = GetGeoCS(ref), CircleHit(c));
          break;
        }
        default: {
          std::vector<TPt3d> pts;
          const double tol = 0.5 / std::max(ViewScale(), 1e-9);
          hit = StepStoredCurvePoints(wg, slot, GetGeoCS(ref), tol, pts) && ScreenPolylineHit(pts, GetGeoCS(ref));
          break;
        }
      }
      if (hit) list.Add(MakeEntityPick(ref, int32_t(k.bit)));
    }
  }
  return !list.Empty();
}

bool CollectDimensionPicks(Point local, PickList& list) {
  AnnotationList* store = GetWGAnnotations(GetCurWG());
  if (!store || !IsDisplayBarItem14On()) return !list.Empty();
  CAnnotationList annots(store);
  for (int32_t i = 0; i < annots.DimensionCount() && !list.IsFull(kPickKindDimension); ++i) {
    const CDimension* d = annots.GetDimension(i);
    if (d && d->status == 2 && d->HitTest(PackPoint(local), nullptr, nullptr))
      list.Add(MakeEntityPick(GeoRef{i + 1, kGeoDimension}, kPickKindDimension));
  }
  return !list.Empty();
}

bool CollectTextPicks(Point local, PickList& list) {
  AnnotationList* store = GetWGAnnotations(GetCurWG());
  if (!store || !IsDisplayBarItem14On()) return !list.Empty();
  SetPickAperture(local, -1);
  const int32_t count = store->Count(3);
  for (int32_t i = 0; i < count && !list.IsFull(kPickKindText); ++i) {
    const CBox3d box = GetAnnotationBox(store, 3, i);
    Rect r, sect;
    BoxToScreenRect(&box, &r, GetAnnotationCS(store, 3, i), false);
    if (SectRect(&r, &gPickRect, &sect)) list.Add(MakeEntityPick(GeoRef{i + 1, kGeoText}, kPickKindText));
  }
  return !list.Empty();
}

void SetPickSearch(uint32_t kindBit, PickSearch search) {
  if (search)
    Searches()[kindBit] = search;
  else
    Searches().erase(kindBit);
}

PickSearch GetPickSearch(uint32_t kindBit) {
  const auto it = Searches().find(kindBit);
  return it == Searches().end() ? nullptr : it->second;
}

bool CollectPickHits(PickList& list, Point local, uint32_t kinds) {
  auto owned = [&](uint32_t bit) {
    if (PickSearch s = GetPickSearch(bit)) s(local, list);
  };
  if ((kinds & 0x800) && !list.IsFull()) owned(0x800);
  if ((kinds & 0x200) && !list.IsFull()) CollectTextPicks(local, list);
  if ((kinds & 0x100) && !list.IsFull()) CollectDimensionPicks(local, list);
  if ((kinds & 0x1000) && !list.IsFull()) owned(0x1000);
  if ((kinds & 0xFF) && !list.IsFull()) CollectGeometryPicks(local, list, kinds & 0xFF);
  if ((kinds & 0x40) && !list.IsFull() && GetDisplayBarItem(11) != 0) owned(0x40);
  if ((kinds & 0x80) && !list.IsFull()) owned(0x80);
  if ((kinds & 0x30) && !list.IsFull()) list.CollectSolidPicks(local);
  if ((kinds & 0x400) && !list.IsFull()) owned(0x400);
  return !list.Empty();
}

void PickGeoAtPoint(const GeoRef& ref, int32_t, bool extend, int32_t, Point) {
  CSelectList& sel = GetGeoSelectList();
  if (!extend) sel.Clear(true);
  if (IsValidGeo(ref) || ref.type == kGeoDimension || ref.type == kGeoText) sel.Add(ref, true);
}
