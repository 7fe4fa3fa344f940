#pragma once
// The read side of user attributes (lists and their typed attributes), of the neutral curves
// other functions hand out (lines, circles, ellipses, B-splines in part units and the current
// CS), and of the current workgroup's circle and curve lists, a curve's joins, fitted curves,
// bulge arcs and select-all. Declared for plug-ins in plugins/api/qv_plugin.h.
#include <cstdint>

#include "plugins/api/qv_plugin.h"
