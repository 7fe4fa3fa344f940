#pragma once
// The feature queries of the plug-in interface: each reads one thing of a toolpath element that a
// plug-in holds as a feature object (type and name, ends, circles and arcs, analytic curves,
// markers and their named fields, 5-axis data, axis moves and synchronisations, control, dwell,
// part-move and node-position records, CS, polar and wrap state, source geometry), thin over
// CFeature. They never change the feature. The exports are declared for plug-ins in
// plugins/api/qv_plugin.h; this header adds what the program's own callers share with them.
#include <cstddef>

#include "plugins/api/api_feature.h"
#include "plugins/api/qv_plugin.h"

// Bound of every text a query writes into a plug-in's buffer: 255 characters and a NUL.
inline constexpr size_t kApiFeatTextSize = 256;
