#pragma once
// The whole-spline arc fit of the solid-based machining support, as the path layer's spline
// conversion asks for it (SplineAsArc). The fit itself is not here yet: it answers false, so
// every spline is converted segment by segment.
#include "platform/vecmat.h"

class CFeature;
namespace Geom {
class Spline;
}

// True when f has become one CIRCLE from the spline's start to its end that stands for the whole
// spline within x, and normal the unit normal of its plane. Now always false, f left as it was.
bool SplineToArc(const Geom::Spline& spline, CFeature& f, double x, TPt3d& normal);

// Registers SplineToArc with the path layer.
void InstallSplineToArc();
