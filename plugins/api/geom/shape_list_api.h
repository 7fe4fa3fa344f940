#pragma once
// The shape-path list as plug-ins read it: one path per selected shape (built by
// qv_BuildSelectedShapesList or installed by the plug-in), its elements by index, the shape's
// clockwise flag, and a shape reversed in place. The functions are declared in plugins/api/qv_plugin.h.
#include <cstdint>

#include "plugins/api/qv_plugin.h"

// Degrees of (x, y) about (cx, cy) on a circle of radius r, in [0, 360): from the cosine, turned
// to 360 less it below the centre.
double ShapeArcAngle(double x, double y, double cx, double cy, double r);
