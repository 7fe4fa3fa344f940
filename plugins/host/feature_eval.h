#pragma once
// Position, tool axis and tool reference axis of a plug-in's feature object at a parameter, with
// its coordinate systems, 5-axis data, lathe context and rotary wrap taken into account.
#include "platform/vecmat.h"
#include "plugins/api/api_feature.h"

// Fills every output that is not null; false (nothing written) for an element that is no motion
// element (types 0 to 3, 5, 12, 16 to 19, 32 to 38 and 44 are).
bool EvalApiFeature(const API_Feature& f, double t, TPt3d* position, TPt3d* toolAxis, TPt3d* referenceAxis);
bool EvalApiFeaturePos(const API_Feature& f, double t, TPt3d& position);
bool EvalApiFeatureToolAxis(const API_Feature& f, double t, TPt3d& toolAxis);
