/*
 * Keeps two process-wide hook tables, each replaced whole by its setter, and turns a scope's
 * lifetime into a begin call and an end call.
 */
#include "display/geowindow/attr_color_scope.h"

namespace {
AttrColorScopeHooks gHooks;
}  // namespace

void SetAttrColorScopeHooks(const AttrColorScopeHooks& hooks) { gHooks = hooks; }
const AttrColorScopeHooks& GetAttrColorScopeHooks() { return gHooks; }

AttrColorScope::AttrColorScope(int32_t index, int32_t type, int32_t wg) {
  if (gHooks.begin) gHooks.begin(index, type, wg);
}

AttrColorScope::~AttrColorScope() {
  // Install hooks while no scope is open: end is looked up here, not remembered from begin.
  if (gHooks.end) gHooks.end();
}

namespace {
AttrSolidColourHooks gSolidHooks;
}  // namespace

void SetAttrSolidColourHooks(const AttrSolidColourHooks& hooks) { gSolidHooks = hooks; }
const AttrSolidColourHooks& GetAttrSolidColourHooks() { return gSolidHooks; }
