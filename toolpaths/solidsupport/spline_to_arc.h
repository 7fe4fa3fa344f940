#pragma once
// Splines that are really circular arcs (edges of cylindrical faces, arcs converted into curves
// on import) become CIRCLE elements: cheaper to machine and to post. The path layer's spline
// segmentation, its curve simplifier and its spline conversion reach these through the hooks
// InstallSplineToArc fills.
#include <cstdint>

#include "platform/vecmat.h"

class ArcFitter;
class CFeature;
namespace Geom {
class Spline;
}

// The number of intervals the spline is sampled with: ceil(length / (100 x part tolerance)),
// 10 when that is below 11.
int32_t ArcFitIntervals(double length);
// Fills the fitter's samples along the spline from its first to its last control point; false
// when the spline cannot be evaluated.
bool SampleSplineForArc(const Geom::Spline& spline, ArcFitter& fitter);

// For a SPLINE element only: true when out has become one CIRCLE from the spline's first to its
// last control point within x (its other attributes those of f). False for any other type and
// when the fit fails, out then left to the caller.
bool SplineFeatureToArc(const CFeature& f, CFeature& out, double x, ArcFitter& fitter);
bool SplineFeatureToArc(const CFeature& f, CFeature& out, double x);

// On a successful fit f becomes the CIRCLE with the spline's ends moved onto the fitted circle
// and normal the unit normal of its plane; the answer is true only when neither end moved by more
// than 2e-5. A failed fit leaves f as it was.
bool SplineToArc(const Geom::Spline& spline, CFeature& f, double x, TPt3d& normal,
                 ArcFitter& fitter);
bool SplineToArc(const Geom::Spline& spline, CFeature& f, double x, TPt3d& normal);

// Registers SplineToArc and SplineFeatureToArc with the path layer.
void InstallSplineToArc();
