/*
 * Holds the one hook table and wraps a few calls through it, so that users of the wrappers need no
 * null test.
 */
#include "geometry/geo_services.h"

#include "services/log.h"

namespace {
GeoServiceHooks gHooks;
}

// Replaces the whole table: a hook null in the argument becomes unset.
void SetGeoServiceHooks(const GeoServiceHooks& hooks) { gHooks = hooks; }
const GeoServiceHooks& GetGeoServiceHooks() { return gHooks; }

void GeoSetPartChanged() {
  if (gHooks.setPartChanged) gHooks.setPartChanged(true);
}

void GeoPushUndoState(int32_t kind) {
  if (gHooks.pushUndoState) gHooks.pushUndoState(kind);
}

void DiagnosticReport(const char* text1, const char* text2, const char* text3) {
  KvLogDebug("%s%s%s", text1 ? text1 : "", text2 ? text2 : "", text3 ? text3 : "");
}
