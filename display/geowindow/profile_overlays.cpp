#include "display/geowindow/profile_overlays.h"

#include <algorithm>
#include <cmath>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_markers.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/opengl/opengl_render.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "platform/quickdraw.h"
#include "solids/profiles/solid_profile_seam.h"
#include "solids/table/modeller_startup.h"

namespace {

constexpr int16_t kOutlineEntry = 14;
constexpr int16_t kGridEntry = 15;
constexpr int kOutlineSetting = 23;
// Both overlays show the stock's section at z = 0 of the CS they are drawn in.
constexpr double kProfilePlaneDepth = 0;

void ScreenLine(const TPt3d& a, const TPt3d& b, void*) { DrawScreenSegment(a, b, false, false, 0); }

CBox3d BoxOf(const std::vector<TPt3d>& pts) {
  CBox3d box;
  for (const TPt3d& p : pts) {
    box.min = TPt3d{std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
    box.max = TPt3d{std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
  }
  return box;
}

void DrawOutline(const std::vector<TPt3d>& pts) {
  if (pts.size() < 2) return;
  ScreenLine(pts.back(), pts.front(), nullptr);
  for (size_t i = 1; i < pts.size(); ++i) ScreenLine(pts[i - 1], pts[i], nullptr);
}

// Where the line through `at` along axis `axis` (0: x = at, 1: y = at) crosses the closed
// outline, as coordinates along the other axis in ascending order. A vertex on the line counts
// once: each edge takes its lower end and leaves out its upper one.
std::vector<std::pair<double, double>> Crossings(const std::vector<TPt3d>& pts, int axis, double at) {
  std::vector<std::pair<double, double>> out;  // (coordinate along the line, z there)
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    const TPt3d& a = pts[i];
    const TPt3d& b = pts[(i + 1) % n];
    const double ua = axis == 0 ? a.x : a.y, ub = axis == 0 ? b.x : b.y;
    if (!((ua <= at && at < ub) || (ub <= at && at < ua))) continue;
    const double f = (at - ua) / (ub - ua);
    const double va = axis == 0 ? a.y : a.x, vb = axis == 0 ? b.y : b.x;
    out.emplace_back(va + f * (vb - va), a.z + f * (b.z - a.z));
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

void DrawProfileGrid(const std::vector<TPt3d>& profile, const CBox3d& box, int16_t, ProfileLineDrawer draw,
                     void* context) {
  const double s = std::max(box.max.x - box.min.x, box.max.y - box.min.y) / 10.0;
  if (std::fabs(s) <= 1e-10 || profile.size() < 3) return;
  const double minX = std::floor(box.min.x / s) * s;
  const double maxX = minX + std::ceil((box.max.x - minX) / s) * s;
  const double minY = std::floor(box.min.y / s) * s;
  const double maxY = minY + std::ceil((box.max.y - minY) / s) * s;
  const int nx = int(std::lround((maxX - minX) / s)), ny = int(std::lround((maxY - minY) / s));
  for (int k = 0; k <= nx; ++k) {
    const double x = minX + k * s;
    const auto c = Crossings(profile, 0, x);
    if (c.size() >= 2) draw(TPt3d{x, c[0].first, c[0].second}, TPt3d{x, c[1].first, c[1].second}, context);
  }
  for (int k = 0; k <= ny; ++k) {
    const double y = minY + k * s;
    const auto c = Crossings(profile, 1, y);
    if (c.size() >= 2) draw(TPt3d{c[0].first, y, c[0].second}, TPt3d{c[1].first, y, c[1].second}, context);
  }
}

void DrawCSProfile() {
  const int16_t cs = GetCurCS();
  std::vector<TPt3d> profile;
  if (ComputeSolidProfile(GetCSWorkpiece(cs), cs, kProfilePlaneDepth, &profile) <= 2 || profile.size() <= 2) return;
  DrawingCSSaver csSaver;
  SetDisplayCS(cs, false);
  GeoForeColorSaver fore;
  GeoPenSaver pen(0);
  const int32_t item9 = GetDisplayBarItem(9);
  const bool lines = item9 == 1 || item9 == 3;
  const CBox3d box = BoxOf(profile);
  GeoAnimateEntry(kGridEntry, AnimatedEntryColor(CurrentGraphicsPrefs().values[2]));
  if (lines) DrawProfileGrid(profile, box, cs, ScreenLine, nullptr);
  GeoAnimateEntry(kOutlineEntry, GetOpenGLRender()->TableColor(kOutlineSetting));
  if (lines) DrawOutline(profile);
  // The translucent fill (items 1 and 2) is the renderer's.
}

void DrawProfileOverlay(int16_t cs, int32_t, int16_t outlineEntry, int16_t gridEntry, bool restrict,
                        double tolerance, const RGBColor* outlineColor, const RGBColor* gridColor, bool swept) {
  GeoPortSaver port;
  GeoForeColorSaver fore;
  GeoPenSaver pen(0);
  DrawingCSSaver csSaver;
  SetDisplayCS(cs, false);
  const int32_t item9 = GetDisplayBarItem(9);
  const bool lines = !restrict || item9 == 1 || item9 == 3;
  if (swept) {
    std::vector<std::vector<TPt3d>> loops;
    BuildSweptProfile(cs, tolerance, &loops);
    const int16_t entry = outlineEntry == -1 ? kOutlineEntry : outlineEntry;
    if (outlineColor) GeoAnimateEntry(entry, *outlineColor);
    SetGeoPmForeColor(entry);
    for (const auto& loop : loops) DrawOutline(loop);
    // The walls between the first and the last loop are the renderer's fills.
    return;
  }
  std::vector<TPt3d> profile;
  // The profile is the section in the CS's own plane, as the CS profile's is; the tolerance
  // belongs to the sweep's chords and is no depth.
  if (ComputeSolidProfile(GetCSWorkpiece(cs), cs, kProfilePlaneDepth, &profile) <= 2 || profile.size() <= 2) return;
  const int16_t grid = gridEntry == -1 ? kGridEntry : gridEntry;
  const int16_t outline = outlineEntry == -1 ? kOutlineEntry : outlineEntry;
  const CBox3d box = BoxOf(profile);
  if (gridColor) GeoAnimateEntry(grid, *gridColor);
  SetGeoPmForeColor(grid);
  if (lines) DrawProfileGrid(profile, box, cs, ScreenLine, nullptr);
  if (outlineColor) GeoAnimateEntry(outline, *outlineColor);
  SetGeoPmForeColor(outline);
  if (lines) DrawOutline(profile);
}

void DrawProfilerOverlay() {
  DrawProfileOverlay(GetProfilerDisplayCS(), 26, GetProfilerOutlineEntry(), GetProfilerGridEntry(), false, 0.05,
                     nullptr, nullptr, GetProfilerMode() == 4);
}
