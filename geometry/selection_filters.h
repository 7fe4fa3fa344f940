#pragma once
// Selecting and deselecting by a property: the entities of the current workgroup whose extent
// along the current coordinate system's Z lies within two depths, and the full circles whose
// radius lies within two radii. The solid part of the depth filter and the refresh of the
// palette buttons belong to the layers above and come in through the hooks.
#include <cstdint>

struct SelectionFilterHooks {
  // The selection-dependent palette buttons (UpdateAllPaletteButtons).
  void (*refreshPaletteButtons)() = nullptr;
  // The solids of the current solid group whose extent along the current CS's Z lies in
  // [lo, hi] (lo <= hi) join the solid selection, or leave it when select is false.
  void (*solidsByDepth)(double lo, double hi, bool select) = nullptr;
  // The geometry window drawn again (after a run over all workgroups).
  void (*redrawGeoWindow)() = nullptr;
};
void SetSelectionFilterHooks(const SelectionFilterHooks& hooks);
const SelectionFilterHooks& GetSelectionFilterHooks();

// The depths may come in either order. Points, lines, circles and curves that are not deleted
// count; the curve's extent is that of its control points.
void SelectByDepth(double depth1, double depth2);
void DeselectByDepth(double depth1, double depth2);

// Circles (not arcs) of the current workgroup, not deleted, with r1 - tol <= r <= r2 + tol for
// the unit tolerance tol.
void SelectCirclesByRadius(double r1, double r2);
void DeselectCirclesByRadius(double r1, double r2);

// The Z extent of an entity of the current workgroup in CS cs; false for an entity that cannot
// be read or converted.
bool GeoDepthExtent(int32_t type, int32_t slot, int16_t cs, double* zMin, double* zMax);
