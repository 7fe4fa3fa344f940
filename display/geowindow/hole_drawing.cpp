/*
 * Draws each visible hole feature as an X, an axis line and sometimes a bar, with sizes in window
 * pixels that do not follow the zoom. DrawAllHoleFeatures hands the view rectangle to
 * DrawHoleFeature, which maps the hole's two end points to view coordinates and passes them on as
 * 2-D lines. Marks, axes and bars all end in DrawLine2d, which clips, sets pen and colour, draws
 * and puts both back, so the order of holes leaves no state behind.
 */
#include "display/geowindow/hole_drawing.h"

#include <algorithm>
#include <cmath>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_primitives.h"
#include "display/geowindow/plugin_drawing.h"
#include "display/view/display_cs_scope.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

constexpr int32_t kHoleColours[11] = {
    0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00,
    0x00008C, 0x008C00, 0x8C0000, 0xFFFFFF, 0x00D7FF,  // the last: selected
};
constexpr int32_t kSelectedEntry = 10;
constexpr int16_t kMarkHalfSize = 6;
constexpr int32_t kLinePen = 1;

struct ViewPt {
  double x = 0, y = 0;
};

// Cuts the segment to the box [lo, hi] in both axes; false when nothing of it is inside.
bool ClipToBox(ViewPt& a, ViewPt& b, double lo, double hi) {
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - lo, hi - a.x, a.y - lo, hi - a.y};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: the segment is wholly inside or outside it, and dividing by p would
    // be invalid.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // Both new ends are measured from the old a, so it is copied before being overwritten.
  const ViewPt from = a;
  a = ViewPt{from.x + t0 * dx, from.y + t0 * dy};
  b = ViewPt{from.x + t1 * dx, from.y + t1 * dy};
  return true;
}

int16_t Pixel(double v) { return int16_t(std::lround(v)); }

// A 2-D line of the window in the packed colour: a solid pen of `mode` pixels (exclusive or for
// a negative one). A line reaching beyond the 16-bit pixel range is cut to it first.
void DrawLine2d(ViewPt a, ViewPt b, int32_t colour, int32_t mode) {
  if (!GetQDPort()) return;
  // Must precede the clip: NaN fails its comparisons and would reach the rounding.
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
  if (!ClipToBox(a, b, -30000, 30000)) return;
  GeoPenStateRec pen;
  SavePenState(&pen);
  RGBColor fore;
  GetForeColor(&fore);
  SetGeoForeColor(PackedColorRGB(colour));
  GeoPenStateRec line = pen;
  // The magnitude of mode is the width, held to 1..64: 0 gives one pixel, and -3 an exclusive-or
  // pen of three.
  const int16_t w = int16_t(std::clamp<int32_t>(std::abs(mode), 1, 64));
  line.pen.pnSize = Point{w, w};
  line.pen.pnMode = mode < 0 ? patXor : patCopy;
  line.pen.pnPat = qd.black;
  RestoreGeoPenState(&line);
  GeoMoveTo(Pixel(a.x), Pixel(a.y));
  GeoLineTo(Pixel(b.x), Pixel(b.y));
  RestoreGeoPenState(&pen);
  SetGeoForeColor(fore);
}

ViewPt MapToView(const double p[3]) {
  TPt3d v{p[0], p[1], p[2]};
  WorldToView(&v);
  return ViewPt{v.x, v.y};
}

bool StrictlyInside(const ViewPt& p, const int32_t r[4]) {
  return p.x > r[0] && p.x < r[2] && p.y > r[1] && p.y < r[3];
}

}  // namespace

int32_t HoleColourEntry(int32_t entry) {
  // Tested before the clamp, which would turn entry 10 into 9.
  if (entry == kSelectedEntry) return kHoleColours[kSelectedEntry];
  return kHoleColours[std::clamp(entry, 0, 9)];
}

int32_t HoleFeatureColour(int32_t hole) {
  const HoleFeatureRec* r = GetHoleRec(hole);
  if (r == nullptr) return HoleColourEntry(0);
  if (r->selected) return HoleColourEntry(kSelectedEntry);
  return HoleColourEntry(std::clamp(r->holeType, 0, 9));
}

void DrawHoleMark(Point centre, int32_t colour, int16_t halfSize, int32_t mode, int32_t shape) {
  const double x = centre.h, y = centre.v, d = halfSize;
  if (shape == 1) {
    DrawLine2d(ViewPt{x - d, y}, ViewPt{x + d, y}, colour, mode);
    DrawLine2d(ViewPt{x, y - d}, ViewPt{x, y + d}, colour, mode);
  } else {
    DrawLine2d(ViewPt{x - d, y - d}, ViewPt{x + d, y + d}, colour, mode);
    DrawLine2d(ViewPt{x - d, y + d}, ViewPt{x + d, y - d}, colour, mode);
  }
}

void DrawHoleFeature(int32_t hole, const int32_t viewRect[4]) {
  if (!IsDisplayBarItem23On() || !IsHoleFeatureVisible(hole) || viewRect == nullptr) return;
  HoleFeatureRec* r = GetHoleRec(hole);
  const int32_t cs = GetHoleCS(*r);
  if (cs <= 0 || cs > INT16_MAX || !IsValidCS(int16_t(cs))) return;
  ViewPt top, bottom;
  {
    // The end points are stored in the hole's own system, so it must be the display one while both
    // are mapped.
    DisplayCSScope scope(int16_t(cs));
    top = MapToView(r->topPoint);
    bottom = MapToView(r->bottomPoint);
  }
  const int32_t colour = HoleFeatureColour(hole);
  if (StrictlyInside(top, viewRect))
    DrawHoleMark(Point{Pixel(top.y), Pixel(top.x)}, colour, kMarkHalfSize, kLinePen, 0);
  const int32_t* v = viewRect;
  // Rejects only an axis with both ends beyond the same side; one that passes outside a corner is
  // still sent to be drawn.
  const bool offView = (top.x < v[0] && bottom.x < v[0]) || (top.x > v[2] && bottom.x > v[2]) ||
                       (top.y < v[1] && bottom.y < v[1]) || (top.y > v[3] && bottom.y > v[3]);
  if (!offView) DrawLine2d(top, bottom, colour, kLinePen);
  const int32_t kind = r->bottomType;
  if ((kind == 1 || kind == 3 || kind == 5) && StrictlyInside(bottom, viewRect)) {
    // The bar is horizontal in the window whatever the axis direction: 10 pixels long for kind 3,
    // 16 for 1 and 5. Only its centre is tested against the view, so its ends may cross the edge.
    const double half = kind == 3 ? 5 : 8;
    DrawLine2d(ViewPt{bottom.x - half, bottom.y}, ViewPt{bottom.x + half, bottom.y}, colour, kLinePen);
  }
}

int32_t DrawAllHoleFeatures(void* params) {
  const int32_t* rect = static_cast<const int32_t*>(params);
  if (rect == nullptr || !IsDisplayBarItem23On()) return 0;
  for (int32_t hole : ListVisibleHoleFeatures()) DrawHoleFeature(hole, rect);
  return 0;
}
