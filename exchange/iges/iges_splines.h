#pragma once
// The readers of the IGES free-form curve entities (104 conic arc, 112 parametric spline, 126
// rational B-spline) into a spline in Bezier form, and of 130 offset curves of arcs and lines.
// The decoders are shared with the boundary curves of trimmed surfaces.
#include <cstdint>

#include "pathdata/elements/geom_spline.h"

// The coincidence tolerance of the spline readers in file units: with partTolerance the part's
// tolerance (divided by the import scale while it is active), else 1e-7.
double IgesSplineTolerance(bool partTolerance);

// Each clears the spline first; a conic or spline that cannot be read leaves it empty, which
// adds no geometry and marks no failure.
void IgesReadConic(Geom::Spline& spline);
void IgesReadParamSpline(bool partTolerance, Geom::Spline& spline);
void IgesReadBSplineCurve(bool partTolerance, Geom::Spline& spline);
// 104, 112 or 126; any other type clears the spline.
void IgesReadSplineCurve(int16_t type, bool partTolerance, Geom::Spline& spline);
// A uniform-distance offset of an arc or a line, added as an arc or a line, or of a conic or a
// spline, added as a curve fitted within the reader's tolerance; anything else adds nothing.
void IgesReadOffsetCurve(bool partTolerance);

// Registers the readers of types 104, 112, 126 and 130 with the dispatcher.
void RegisterIgesSplineReaders();
