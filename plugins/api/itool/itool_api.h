#pragma once
// The intermediate-tooling surface's own state (its functions are declared in
// plugins/api/qv_plugin.h): the API level (-1 until the module sets it), the preferences and
// the dirty flags, as at start-up.
void ResetIntermediateToolingState();
