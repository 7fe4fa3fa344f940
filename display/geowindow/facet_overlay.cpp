/*
 * Keeps one set of polygons and gives the geometry window the procedures that measure, draw and
 * pick it. Owners fill the overlay and then switch the procedures on; whether it is shown or can
 * be picked is not stored here but read back from the callback lists. A pick takes two kinds of
 * call: mode 1 hands each polygon to the renderer with its index, and a call in another mode
 * brings an index back, whose polygon is toggled before the overlay is drawn again.
 */
#include "display/geowindow/facet_overlay.h"

#include <algorithm>

#include "display/cutpart/poly_render.h"
#include "display/cutpart/render_colors.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_pass.h"

namespace {

// The callback lists are asked by function address, so adding, asking and removing all have to
// name these same three functions.
int32_t ExtentProc(void* params) { return FacetOverlayExtentProc(params); }
int32_t DrawProc(void* params) { return FacetOverlayDrawProc(params); }
int32_t PickProc(void* params) { return FacetOverlayPickProc(params); }

}  // namespace

FacetOverlay& GetFacetOverlay() {
  static FacetOverlay overlay;
  return overlay;
}

void AddToFacetOverlay(FacetOverlay& overlay, int16_t cs, const std::vector<CPoly3DPtr>& list) {
  if (list.empty()) return;
  if (overlay.polygons.empty()) overlay.cs = cs;
  overlay.polygons.insert(overlay.polygons.end(), list.begin(), list.end());
}

// The old cs stays behind, but the next list added to the empty overlay replaces it.
void ClearFacetOverlay(FacetOverlay& overlay) { overlay.polygons.clear(); }

bool FacetOverlayBox(const FacetOverlay& overlay, CBox3d& box) {
  box.SetEmpty();
  if (overlay.polygons.empty()) return false;
  for (const CPoly3DPtr& p : overlay.polygons)
    if (p) box.Extend(p->box);
  return true;
}

bool DrawFacetOverlay(FacetOverlay& overlay, bool pick, FacetPickProc pickProc) {
  SetupRenderView(overlay.cs, false);
  trMatrix m;
  CopyRenderMatrix(m);
  CGrafPtr port = RenderPort();
  // Each polygon goes to the renderer whole: the buffer takes its size.
  std::vector<TPt3d> buffer;
  for (size_t i = 0; i < overlay.polygons.size(); ++i) {
    const CPoly3DPtr& p = overlay.polygons[i];
    if (!p || p->points.empty()) continue;
    // TransformPos works in place, so it gets a copy; the stored points stay in the overlay's own
    // system for the next drawing.
    buffer.assign(p->points.begin(), p->points.end());
    for (TPt3d& q : buffer) TransformPos(q, m);
    const int32_t n = int32_t(buffer.size());
    if (pick) {
      // Skipped polygons still use up their index, so i remains a place in overlay.polygons, which
      // is what the toggle looks up.
      PickPolygonCallback(n, buffer.data(), nullptr, reinterpret_cast<void*>(pickProc), int32_t(i),
                          false);
    } else if (port) {
      RenderPolyFill(port, n, buffer.data(), nullptr, p->selected ? 3 : 0, false, false);
    }
  }
  return true;
}

int32_t FacetOverlayExtentProc(void* params) {
  if (IsDisplayBarItem12On()) return -1;
  CBox3d box;
  if (!FacetOverlayBox(GetFacetOverlay(), box)) return -2;
  if (params) {
    double* b = static_cast<double*>(params);
    b[0] = box.min.x;
    b[1] = box.min.y;
    b[2] = box.min.z;
    b[3] = box.max.x;
    b[4] = box.max.y;
    b[5] = box.max.z;
  }
  return 0;
}

int32_t FacetOverlayDrawProc(void*) {
  if (!IsDisplayBarItem12On()) DrawFacetOverlay(GetFacetOverlay(), false, nullptr);
  return 0;
}

int32_t FacetOverlayPickProc(void* params) {
  if (IsDisplayBarItem12On()) return -1;
  FacetOverlay& overlay = GetFacetOverlay();
  // Without params the default record applies: mode 0 with index -1 toggles nothing and only
  // draws.
  const FacetPickRecord rec = params ? *static_cast<const FacetPickRecord*>(params) : FacetPickRecord{};
  if (rec.mode == 1) {
    DrawFacetOverlay(overlay, true, &FacetOverlayPickProc);
    return 0;
  }
  if (rec.index >= 0 && size_t(rec.index) < overlay.polygons.size()) {
    if (const CPoly3DPtr& p = overlay.polygons[size_t(rec.index)]) p->selected = !p->selected;
  }
  DrawFacetOverlay(overlay, false, nullptr);
  return 0;
}

void ShowFacetOverlay(FacetOverlay&, bool on) {
  if (on) {
    // The check keeps a repeated switch-on from entering the procedure twice.
    if (!HasDrawCallback(2, &ExtentProc)) AddDrawCallback(2, &ExtentProc);
    if (!HasDrawCallback(3, &DrawProc)) AddDrawCallback(3, &DrawProc);
  } else {
    RemoveDrawCallback(2, &ExtentProc);
    RemoveDrawCallback(3, &DrawProc);
  }
}

void EnableFacetPicking(FacetOverlay&, bool on) {
  if (on) {
    if (!HasDrawCallback(4, &PickProc)) AddDrawCallback(4, &PickProc);
  } else {
    RemoveDrawCallback(4, &PickProc);
  }
}

bool IsFacetOverlayShown() { return HasDrawCallback(3, &DrawProc); }
bool IsFacetPickingEnabled() { return HasDrawCallback(4, &PickProc); }

int32_t ClassifyPolyToPlane(const CPoly3D& poly, const double plane[4], double tol) {
  bool above = false, below = false;
  for (const TPt3d& p : poly.points) {
    // With plane {5, 0, 0, 1} a point at z = 7 gives 7 - 5 = 2, above the plane for a tol of 0.01.
    // The result is a true distance, comparable with tol, only when the normal has length 1.
    const double d = plane[1] * p.x + plane[2] * p.y + plane[3] * p.z - plane[0];
    if (d > tol) above = true;
    else if (d < -tol) below = true;
    if (above && below) return 3;
  }
  return above ? 1 : below ? 2 : 0;
}

void TransformPoly3D(CPoly3D& poly, const trMatrix& m) {
  TransformNorm(poly.normal, m);
  for (TPt3d& p : poly.points) TransformPos(p, m);
  poly.update_box();
}

void SetPolySelected(CPoly3D& poly, bool selected) { poly.selected = selected; }

int16_t FacetOverlayCS(const FacetOverlay& overlay) { return overlay.cs; }
