#pragma once
// Small measures between the model and the screen that the dimension drawing, its hit test and
// the dimension drags share.
#include "geometry/plane_geom.h"
#include "platform/vecmat.h"

// The plan length in the current view of n pixels: the distance between the world points under
// the screen points (0, 0) and (n, 0), both at depth 0. 0 for 0 pixels.
double PixelsToWorld(int32_t n);
// The screen distance of two points, truncated to whole pixels; clamped is set when either point
// lay outside what a screen point can hold.
int32_t ScreenDistance3d(const TPt3d& a, const TPt3d& b, bool* clamped);
// The segment's start when it is strictly nearer to p in plan, else its end.
TPt3d NearerSegmentEnd(const TPt3d& p, const trLineGeo& segment);
