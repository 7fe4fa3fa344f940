/*
 * Forwards plug-in calls to the outline and clear-region code, reducing switches to 0 or 1 and
 * reading each depth back after setting it, so that the caller sees the value actually held.
 */
#include "plugins/api/outline_api.h"

#include "solids/profiles/clear_region.h"
#include "solids/profiles/outline_dialog.h"

// The comma discards any result of the call, so the answer is fixed.
int32_t qv_ClearRgn2Geom(double tolerance) { return ClearRgnToGeometry(tolerance), 0; }
double qv_GetOutlineDepthMax() { return GetOutlineDepthMax(); }
double qv_GetOutlineDepthMin() { return GetOutlineDepthMin(); }
int32_t qv_GetUseOutlineDepthMax() { return GetUseOutlineDepthMax(); }
int32_t qv_GetUseOutlineDepthMin() { return GetUseOutlineDepthMin(); }
double qv_SetOutlineDepthMax(double depth) {
  SetOutlineDepthMax(depth);
  return GetOutlineDepthMax();
}
double qv_SetOutlineDepthMin(double depth) {
  SetOutlineDepthMin(depth);
  return GetOutlineDepthMin();
}
void qv_SetUseOutlineDepthMax(int32_t on) { SetUseOutlineDepthMax(on != 0 ? 1 : 0); }
void qv_SetUseOutlineDepthMin(int32_t on) { SetUseOutlineDepthMin(on != 0 ? 1 : 0); }
