#pragma once
// Element queries beyond point and tangent: parameters of points, lengths, extremes, shape
// predicates, plane crossings and element intersections. The CFeature members are declared in
// feature.h; the records and small helpers they use are here.
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"

struct trCircleGeo;
namespace Geom {
class Arc;
}

// A plane through origin with a (unit) direction: distances along it are measured from origin.
struct TPlane {
  TPt3d origin;
  TPt3d direction;
};

// A meeting point of two elements: parameter on this element, on the other, and the point.
struct FeatHit {
  double t1 = 0;
  double t2 = 0;
  TPt3d pt;
};
static_assert(sizeof(FeatHit) == 40);

inline double PlaneDist(const TPt3d& p, const TPlane& plane) { return Dot(p - plane.origin, plane.direction); }
// The best distance (and point, when asked) are replaced when p lies strictly further (nearer).
void KeepMaxAlong(const TPt3d& p, const TPlane& plane, double& best, TPt3d* bestPoint);
void KeepMinAlong(const TPt3d& p, const TPlane& plane, double& best, TPt3d* bestPoint);

// An arc a CIRCLE record can hold: axis along z within 2.6e-7 rad, at most a full turn.
bool IsXYCircleArc(const Geom::Arc& arc);

// The point of the arc's circle in the given XY unit direction from its centre, when that
// direction lies within the sweep (always for a full circle); false otherwise.
bool PointOnArcInDirection(const trCircleGeo& arc, const TPt3d& direction, TPt3d& out);

// The element's length along a helix: 2 pi r for a full circle (ends within xAccuracy).
double ArcRecLength(const trCircleGeo& arc);

// The element as a polyline within the chord tolerance: its stepper's points with their
// parameters. False when the element has no stepper.
bool StepFeatureToPoints(const CFeature& e, double tol, std::vector<ParamPoint>& out);

// The point moved onto the line of a LINE (1, 32) or the circle of a CIRCLE (2, 44), its Z
// interpolated along the element at the moved point; any other element gives the point itself.
void ProjectPointOnFeature(TPt3d& out, const TPt3d& point, const CFeature& f);
