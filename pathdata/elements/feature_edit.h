#pragma once
// Edits of the element kinds whose geometry lives in the custom block (16, 34 to 38) and of
// cubics: each goes through the element's analytic form and is stored back with set_geom, so
// the block is rewritten whole. The CFeature members that call them are in feature_ops.cpp and
// feature_coords.cpp.
#include "pathdata/elements/feature.h"

bool IsBlockEditKind(int32_t type);  // 16, 34 to 38
// Trims of 16, 17 and 34 to 38; kinds without an element form are left unchanged (true).
bool TrimBlockKind(CFeature& f, double t, const TPt3d* p, bool at_end);
void ReverseBlockKind(CFeature& f);
void TranslateBlockKind(CFeature& f, const TPt3d& v);
void OffsetCoordBlockKind(CFeature& f, int axis, double d);
void MirrorBlockKind(CFeature& f, int axis, double x);
// Coordinate [axis] of every control point of a SPLINE (XYZIJK) becomes v; false without one.
bool SetCoordSpline(CFeature& f, int axis, double v);
