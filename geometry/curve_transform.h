#pragma once
// Curves of the current workgroup changed as a whole: a spline moved by a matrix (from one CS to
// another) and a joined curve's ends brought onto its points.
#include "geometry/georef.h"
#include "platform/vecmat.h"

// The curve's control points go through m (weights kept: an affine map commutes with the
// rational form); its record's box follows. False, nothing changed, for a reference that is no
// live curve or a curve without data.
bool TransformCurve(const GeoRef& curve, const trMatrix& m);
// A curve run over its whole spline (parameters 0 to 1, not closed) whose ends are joined to
// points gets its first and last control points on those points, in its own CS. False, nothing
// changed, for any other curve: a part of a spline or a closed one keeps its shape.
bool FitCurveToEndPoints(const GeoRef& curve);
