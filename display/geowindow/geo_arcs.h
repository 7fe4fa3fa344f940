#pragma once
// Circles and arcs in the current view: drawn with the port's oval and arc primitives where the
// view is unrotated and the circle of moderate size on screen, stepped into a polyline
// otherwise, and skipped at once when the circle cannot show in the window.
#include "geometry/plane_geom.h"
#include "platform/quickdraw.h"

#include <cstdint>
#include <vector>

void DrawArcRec(const trCircleGeo& arc, bool isArc, bool patterned, bool label, int32_t number);
// The same drawing without a label, a stepped circle's points kept in `steps` with the view
// scale they were stepped at in `stepsScale` (0: none yet): at that scale they are drawn again
// instead of stepping anew (the same points, so the same pixels, whatever the pan or turn).
void DrawArcRecKept(const trCircleGeo& arc, bool isArc, bool patterned, std::vector<TPt3d>& steps,
                    double& stepsScale);
// True when the circle's outline cannot cross the rectangle: it lies wholly outside, or the
// rectangle lies wholly inside it. False when that cannot be told (ends at different heights).
bool CircleMissesRect(const trCircleGeo& arc, const Rect& rect);
// How the last DrawArcRec drew: 0 nothing, 1 native oval, 2 native arc, 3 stepped (tests).
int32_t LastArcDrawing();
