/*
 * Holds the single set of hooks through which geometry commands reach the upper layers, and opens
 * the spline editor through one of them.
 */
#include "geometry/geo_commands.h"

namespace {
GeoCommandHooks gHooks;
}  // namespace

// Replaces the whole set: a hook left empty in the argument clears the earlier one.
void SetGeoCommandHooks(const GeoCommandHooks& hooks) { gHooks = hooks; }
const GeoCommandHooks& GetGeoCommandHooks() { return gHooks; }

bool SplineEditorPresent() {
  return gHooks.findPlugInEntry && gHooks.findPlugInEntry(kSplineEditorModule) != nullptr;
}

bool OpenSplineEditor(bool flag) {
  PlugInInfoEntry entry = gHooks.findPlugInEntry ? gHooks.findPlugInEntry(kSplineEditorModule)
                                                 : nullptr;
  if (!entry) return false;
  entry(kSplineEditorRequest, flag ? 1 : 0, 0);
  return true;
}
