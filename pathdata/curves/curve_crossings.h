#pragma once
// Where a curve crosses a plane (point q, normal n, not normalised) or where one coordinate
// (0 x, 1 y, 2 z) takes a value: all crossings of a spline or of one Bezier segment, and the
// Newton refinement of one crossing from a seed. Lists are emptied first and take a result
// only when no earlier one lies within xAccuracy in x, y and z.
#include <vector>

#include "pathdata/elements/geom_spline.h"

// Both return the number of spans searched (0 for a spline that is not evaluable).
int SplinePlaneCrossings(const Geom::Spline& s, const TPt3d& q, const TPt3d& n,
                         std::vector<ParamPoint>& out);
int SplineCoordCrossings(const Geom::Spline& s, double x, int index, std::vector<ParamPoint>& out);
// Both return the number of results.
int BezierPlaneCrossings(const Ctrl* ctrl, int count, int degree, bool rational, const TPt3d& q,
                         const TPt3d& n, std::vector<ParamPoint>& out);
int BezierCoordCrossings(const Ctrl* ctrl, int count, int degree, bool rational, double x,
                         int index, std::vector<ParamPoint>& out);

bool SplinePlaneCrossing(const Geom::Spline& s, const TPt3d& q, const TPt3d& n, double& t,
                         TPt3d& out);
bool SplineCoordCrossing(const Geom::Spline& s, double x, int index, double& t, TPt3d& out);
bool BezierPlaneCrossing(const Ctrl* ctrl, int count, int degree, bool rational, const TPt3d& q,
                         const TPt3d& n, double& t, TPt3d& out);
bool BezierCoordCrossing(const Ctrl* ctrl, int count, int degree, bool rational, double x,
                         int index, double& t, TPt3d& out);
