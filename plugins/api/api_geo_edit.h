#pragma once
// Creating, editing, reshaping and deleting part geometry for plug-ins: points, lines, circles,
// curves, polylines and bulge shapes added to the current workgroup; entities moved, curves
// raised in degree, given knots, re-interpolated and picked on screen; joins, deletion of
// entities, workgroups and coordinate systems, the undoable deletes of the list windows and the
// geometry selection emptied; a selection duplicated into another workgroup. Declared for plug-ins in plugins/api/qv_plugin.h.
#include <cstdint>

#include "plugins/api/qv_plugin.h"

struct API_Feature;

// What these exports reach above the plug-in layer or in parts of the interface built
// elsewhere; an unset member gives the failure its export documents, with nothing changed.
struct GeoEditApiHooks {
  // The interface's curve interpolation (qv_InterpolateCurve): a new curve entity through the
  // points, its geometry number (type 5, index 0 when none was made).
  int32_t (*interpolateCurve)(int32_t count, const double* points, int32_t closed, int32_t type) = nullptr;
  // The interface's spline setter of feature objects (qv_SetFeatCurve): 0 when the feature holds
  // the spline.
  int32_t (*setFeatCurve)(API_Feature* feature, int32_t degree, int32_t knotCount, int32_t pointCount,
                          const int32_t* multiplicities, const double* knots, const double* points) = nullptr;
  // The shell's delete of a list window's selection with its undo (kinds 0 to 6).
  int32_t (*deleteWithUndo)(int32_t kind) = nullptr;
  // The shell's delete of the current CS without confirmation (its users moved).
  void (*deleteCurrentCS)() = nullptr;
  // The engraving dialog closed, its values saved into the engraving defaults.
  void (*closeEngravingDialog)() = nullptr;
};
void SetGeoEditApiHooks(const GeoEditApiHooks& hooks);
const GeoEditApiHooks& GetGeoEditApiHooks();
