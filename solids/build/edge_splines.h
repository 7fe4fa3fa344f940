#pragma once
// The curves of solid edges carried out of the modeller: a spline edge as a Geom::Spline and a
// conic's frame as a matrix, both from the solid's CS (metres) into a target CS (part units).
#include <cstdint>

#include "platform/vecmat.h"

class CBiEdge;
class CUiEllipse;
struct SBiSplineCurve;
namespace Geom {
class Spline;
}

// The spline of the modeller's spline form of the edge, in the target CS and part units, in
// Bezier form without degenerate segments; false (s reset) when the edge has none or its
// degree is 0.
bool SplineFromEdge(const CBiEdge& edge, int16_t solidCS, int16_t targetCS, Geom::Spline& s);
// The same from a spline record the modeller gave.
bool SplineFromSplineCurve(const SBiSplineCurve& curve, int16_t solidCS, int16_t targetCS, Geom::Spline& s);
// The conic's frame (x axis, normal x x axis, normal; origin at its centre in part units),
// carried from CS from into CS to.
trMatrix& ConicToCSMatrix(const CUiEllipse& conic, int16_t from, int16_t to, trMatrix& out);
