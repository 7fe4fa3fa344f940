#pragma once
// The facet polygon overlay: sets of planar 3-D polygons (the facets of a body from the boundary
// processor, or of a holder in the holder preview) shown over the geometry window, measured for
// its extent and picked one polygon at a time to select or deselect it. One overlay serves the
// program; it draws through the geometry window's draw-callback lists 2 (extent), 3 (drawing)
// and 4 (picks) while its owners switch those on, and hides itself while item 12 of the
// display-options toolbar is on.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/vecmat.h"
#include "tools/polygons/poly3d.h"

struct FacetOverlay {
  int16_t cs = 0;                    // the coordinate system its polygons are drawn in
  std::deque<CPoly3DPtr> polygons;   // a polygon's index is its place here
};

FacetOverlay& GetFacetOverlay();
// Nothing for an empty list; into an empty overlay the list is copied and cs becomes its CS;
// otherwise the polygons are appended and the CS stays.
void AddToFacetOverlay(FacetOverlay& overlay, int16_t cs, const std::vector<CPoly3DPtr>& list);
// Empties the overlay (its owner is done with it).
void ClearFacetOverlay(FacetOverlay& overlay);
// The union of the polygons' boxes; false for an empty overlay.
bool FacetOverlayBox(const FacetOverlay& overlay, CBox3d& box);
// Draws every polygon with points through the render view of the overlay's CS, whole whatever
// its size: filled in colour 3 when selected, else 0, or with pick, handed to the renderer's
// pick pass with pickProc and the polygon's index. True.
using FacetPickProc = int32_t (*)(void* record);
bool DrawFacetOverlay(FacetOverlay& overlay, bool pick, FacetPickProc pickProc);

// The record of draw-callback list 4: mode 1 asks for a pick pass; any other mode toggles the
// selection of polygon `index`.
struct FacetPickRecord {
  int32_t mode = 0;
  int32_t index = -1;
};
// List 2: -1 while toolbar item 12 is on, -2 for an empty overlay, else 0 with params (six
// doubles) set to the minimum x, y, z then the maximum x, y, z.
int32_t FacetOverlayExtentProc(void* params);
// List 3: draws the overlay unless toolbar item 12 is on; 0.
int32_t FacetOverlayDrawProc(void* params);
// List 4 (a FacetPickRecord): -1 while toolbar item 12 is on; else a pick pass (mode 1) or a
// toggle of the polygon's selection followed by a drawing; 0.
int32_t FacetOverlayPickProc(void* params);

// Puts the extent and drawing procedures into lists 2 and 3, or takes them out.
void ShowFacetOverlay(FacetOverlay& overlay, bool on);
// Puts the pick procedure into list 4, or takes it out.
void EnableFacetPicking(FacetOverlay& overlay, bool on);
bool IsFacetOverlayShown();
bool IsFacetPickingEnabled();

// 0 when every point lies on the plane (offset d, normal n: distance n.p - d within tol; also
// for a polygon without points), 1 with points above it and none below, 2 below and none above,
// 3 as soon as both were seen. plane: d, nx, ny, nz.
int32_t ClassifyPolyToPlane(const CPoly3D& poly, const double plane[4], double tol);
// The normal through TransformNorm, the points through TransformPos, the box made again.
void TransformPoly3D(CPoly3D& poly, const trMatrix& m);
void SetPolySelected(CPoly3D& poly, bool selected);
int16_t FacetOverlayCS(const FacetOverlay& overlay);
