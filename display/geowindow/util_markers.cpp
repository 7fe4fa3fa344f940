#include "display/geowindow/util_markers.h"

#include <cmath>

#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_markers.h"
#include "display/geowindow/geo_overlays.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/geowindow/geo_repaint.h"
#include "display/pathcache/path_pen.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/rotary_wrap.h"

namespace {

UtilMarkerHooks gHooks;

bool Ask(bool (*f)()) { return f && f(); }
bool Valid() { return Ask(gHooks.stateValid); }
bool Blocked() { return Ask(gHooks.drawingBlocked); }
bool Applies() { return Ask(gHooks.markersApply) && !Ask(gHooks.multiChainContour); }

}  // namespace

void SetUtilMarkerHooks(const UtilMarkerHooks& hooks) { gHooks = hooks; }
const UtilMarkerHooks& GetUtilMarkerHooks() { return gHooks; }

void PaintArrowRegion(RgnHandle region) {
  if (region == nullptr) return;
  GeoForeColorSaver fore;
  GeoPenSaver pen(0);
  const bool white = IsGeoWhiteBackground();
  SetGeoForeColor(white ? RGBColor{0xFFFF, 0xFFFF, 0xFFFF} : RGBColor{0, 0, 0});
  PaintRgn(region);
  SetGeoForeColor(white ? RGBColor{0, 0, 0} : RGBColor{0xFFFF, 0xFFFF, 0});
  FrameRgn(region);
}

void PaintBlueArrowRegion(RgnHandle region) {
  if (region == nullptr) return;
  GeoForeColorSaver fore;
  GeoPenSaver pen(0);
  SetGeoForeColor(RGBColor{0, 0, 0xFFFF});
  PaintRgn(region);
  FrameRgn(region);
}

void DrawUtilMarkerIcon(int32_t entry, int32_t kind, const TPt3d& point) {
  WindowPtr window = GetGeoWindow();
  if (window == nullptr) return;
  DrawingCSSaver csSaver;
  const int16_t cs = int16_t(GetCurOpCS());
  SetDisplayCS(cs, false);
  TPt3d p = point;
  if (IsWrapActive(cs)) WrapPoint(p, cs, nullptr, nullptr);
  TPt3d s = p;
  bool clamped = false;
  const Point at = UnpackPoint(WorldToScreenPt(&s, &clamped));
  if (clamped || IsGeoWindowRendering()) return;
  GeoPortSaver port(window);
  InvalidateGeoColorCache();
  GeoMirrorSaver mirror(false);
  if (kind == 2 || kind == 3) {
    // The point marker at the marker's depth under the projected point; the marker primitive
    // projects what it is given, so the wrapped point is not wrapped a second time.
    TPt3d under;
    const double depth = gHooks.markerDepth ? gHooks.markerDepth(entry) : p.z;
    if (!ScreenToWorld(PackPoint(at), depth, &under)) under = p;
    GeoPenSaver pen(14);
    DrawPointMarker(under, false, false, 14, false, 0);
  }
  const BitMap* icon = gHooks.icon ? gHooks.icon(kind, false) : nullptr;
  const BitMap* mask = gHooks.icon ? gHooks.icon(kind, true) : nullptr;
  if (icon == nullptr || mask == nullptr) return;
  GeoForeColorSaver fore;
  GeoBackColorSaver back;
  SetGeoForeColor(RGBColor{0, 0, 0});
  SetGeoBackColor(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
  const int16_t offset = gHooks.iconOffset ? gHooks.iconOffset(kind) : 0;
  const Rect src{0, 0, 16, 16};
  const Rect dst{int16_t(at.v - offset), at.h, int16_t(at.v - offset + 16), int16_t(at.h + 16)};
  CopyMask(icon, mask, &window->portBits, &src, &src, &dst);
}

void DrawUtilMarkerIcons(int32_t entry) {
  if (!Valid() || gHooks.markerPoint == nullptr) return;
  for (int32_t kind = 0; kind < 4; ++kind) {
    TPt3d p;
    if (gHooks.markerPoint(entry, kind, &p)) DrawUtilMarkerIcon(entry, kind, p);
  }
  TPt3d p;
  if (gHooks.fifthPointUsed && gHooks.fifthPointUsed(entry) && gHooks.markerPoint(entry, 4, &p))
    DrawUtilMarkerIcon(entry, 4, p);
}

void DrawUtilCircles(int32_t entry) {
  if (!Valid() || gHooks.circle == nullptr) return;
  const int32_t n = gHooks.circleCount ? gHooks.circleCount() : 0;
  for (int32_t i = 1; i <= n; ++i) {
    trCircle c;
    if (gHooks.circle(i, &c) && !IsDeletedStatus(c.status)) DrawCircleRecInMode(c, 12);
  }
  const int32_t cur = gHooks.currentCircle ? gHooks.currentCircle(entry) : 0;
  trCircle c;
  if (cur > 0 && gHooks.circle(cur, &c)) DrawCircleRecInMode(c, 14);
}

void DrawUtilArrows(int32_t entry) {
  if (!Valid() || IsGeoWindowRendering() || GetGeoWindow() == nullptr) return;
  GeoPortSaver port(GetGeoWindow());
  const int16_t cs = int16_t(GetCurOpCS());
  const bool direction = IsWrapActive(cs) ? (gHooks.wrappedDirection && gHooks.wrappedDirection(entry))
                                          : (gHooks.chainDirection && gHooks.chainDirection(entry));
  auto region = [&](int32_t which) { return gHooks.arrowRegion ? gHooks.arrowRegion(entry, which) : nullptr; };
  auto shown = [&](int32_t which) { return gHooks.arrowShown && gHooks.arrowShown(entry, which); };
  const bool style2 = gHooks.arrowStyle && gHooks.arrowStyle(entry) == 2;
  if (shown(0) && direction) {
    PaintBlueArrowRegion(region(0));
    if (style2) PaintArrowRegion(region(1));
  } else if (shown(1)) {
    PaintBlueArrowRegion(region(1));
    if (style2) PaintArrowRegion(region(0));
  }
}

void DrawUtilityMarkers() {
  if (Blocked()) return;
  if (Ask(gHooks.markersOn) && Applies()) {
    if (gHooks.drawEntryMarker) gHooks.drawEntryMarker(0, 0);
    DrawUtilCircles(0);
    if (gHooks.drawEntryMarker) gHooks.drawEntryMarker(0, 1);
    DrawUtilArrows(0);
    DrawUtilMarkerIcons(0);
  }
  if (gHooks.drawDialogPreviews) gHooks.drawDialogPreviews();
  if (gHooks.drawDialogOverlay) gHooks.drawDialogOverlay();
  SetGeoOverlayBits(uint16_t(GetGeoOverlayBits() & ~kOverlayUtilMarkers));
}

namespace {

void DrawPreviewElement(const CFeature& f, bool first, void*) {
  // The first element of a closed chain that starts where it ends is drawn only as a circle or
  // spline of some length (a whole circle), not as a point.
  if (first) {
    const TPt3d s = f.start(), e = f.end();
    const bool closes = std::fabs(s.x - e.x) <= xAccuracy && std::fabs(s.y - e.y) <= xAccuracy &&
                        std::fabs(s.z - e.z) <= xAccuracy;
    if (closes && !((f.type == kFeatCircle || f.type == kFeatSpline) && f.length() > xAccuracy)) return;
  }
  DrawPathFeature(f, 10, 5, false, 0);
}

}  // namespace

void DrawUtilShapePreview(int32_t request) {
  if (GetGeoWindowControlMode(false) != 0 || !Valid() || IsGeoWindowRendering() ||
      !Ask(gHooks.previewChecked) || Blocked() || GetGeoWindow() == nullptr)
    return;
  if (request == 11) {
    // The image holds everything but the preview: copying it back takes the preview away.
    const Rect whole = GetGeoPortRect();
    CopyGeoOffscreenToWindow(&whole, true);
    if (gHooks.drawDialogOverlay) gHooks.drawDialogOverlay();
    return;
  }
  if (!Applies()) return;
  if (Ask(gHooks.shapeClosed) && gHooks.walkShape) {
    GeoPortSaver port(GetGeoWindow());
    ResetPathPenState();
    GeoMirrorSaver mirror(false);
    DrawingCSSaver csSaver;
    SetDisplayCS(int16_t(GetCurOpCS()), false);
    gHooks.walkShape(DrawPreviewElement, nullptr);
    SetGeoOverlayBits(uint16_t(GetGeoOverlayBits() & ~kOverlayShapePreview));
  }
}
