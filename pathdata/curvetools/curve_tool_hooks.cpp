/*
 * Keeps the one hook set of the curve tools and calls it through wrappers that test for empty
 * hooks first.
 */
#include "pathdata/curvetools/curve_tool_hooks.h"

#include "services/alerts.h"

namespace {
CurveToolHooks gHooks;
}

void SetCurveToolHooks(const CurveToolHooks& hooks) { gHooks = hooks; }
const CurveToolHooks& GetCurveToolHooks() { return gHooks; }

void CloseCurveToolUndoGroup() {
  if (gHooks.closeUndoGroup) gHooks.closeUndoGroup();
}

void RedrawGeoWindow() {
  const AlertShellHooks& h = GetAlertShellHooks();
  // Marked invalid before the refresh, so that the refresh rebuilds the image.
  if (h.setGeoBufferValid) h.setGeoBufferValid(false);
  if (h.refreshGeoWindow) h.refreshGeoWindow(false, nullptr);
}

void EnsureDisplayBarItemOn(int item) {
  if (!gHooks.displayBarItemOn || !gHooks.setDisplayBarItem) return;
  if (!gHooks.displayBarItemOn(item)) gHooks.setDisplayBarItem(item, true);
}
