/*
 * Holds the one hook record; setting it replaces all members together.
 */
#include "toolkit/toolkit_hooks.h"

namespace {
ToolkitHooks gToolkitHooks;
}

void SetToolkitHooks(const ToolkitHooks& hooks) { gToolkitHooks = hooks; }
const ToolkitHooks& GetToolkitHooks() { return gToolkitHooks; }
