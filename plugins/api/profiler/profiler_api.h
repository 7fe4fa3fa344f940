#pragma once
// The profiler's circles and marker sets and the spun-outline algorithm as plug-ins reach them;
// the profiler's mode, depth and paths are its own (solids/profiles/profiler_plugin_api.h).
// The functions are declared in plugins/api/qv_plugin.h.
#include <cstdint>

#include "plugins/api/qv_plugin.h"
