#pragma once
// Newton solvers for a parameter on a curve: the point nearest a given point (on a spline, on
// one Bezier segment, in XY on any element) and tangent inversion in XY (the tangent parallel
// to a direction, or the tangent line through a point). Parameters are normalised, [0, 1].
#include <vector>

#include "pathdata/elements/geom_spline.h"

// Parameter of the spline point nearest p (written to out), within xAccuracy of the true nearest
// point: the leg seeds, every sampled minimum of each span and the span joints are candidates.
// 0 and out = (0,0,0) for a spline that is not evaluable.
double SplineNearestParam(const Geom::Spline& s, const TPt3d& p, TPt3d& out, double tol);
// Refines t towards the point nearest p; true when it converged inside the range.
bool SplineNewtonNearest(const Geom::Spline& s, const TPt3d& p, double& t, TPt3d& out, double tol);

// Nearest point on one segment: control polygon seeds, every sampled minimum and both ends are
// candidates.
bool BezierNearestParam(const Ctrl* ctrl, int count, int degree, bool rational, bool clamp,
                        const TPt3d& p, double& t, TPt3d& out);
bool BezierNewtonNearest(const Ctrl* ctrl, int count, int degree, bool rational, bool clamp,
                         double start, const TPt3d& p, double& t, TPt3d& out);

// The same refinement as SplineNewtonNearest in XY, on any element through its derivs.
bool CurveNewtonNearest2d(const Geom::GeomBase& curve, const TPt3d& p, double& t, TPt3d& out,
                          double tol);

// The parameter near t where the XY tangent is parallel to d (dir form) or passes through q
// (point form). A start outside [0, 1] on an open spline (beyond the tolerance) is alerted and
// refused.
bool CurveTanInverse(const Geom::Spline& s, const TPt3d& d, double& t, TPt3d& out, double tol);
bool CurveTanInverseFrom(const Geom::Spline& s, const TPt3d& q, double& t, TPt3d& out, double tol);

// Every parameter of the spline with such a tangent; the result is the number of spans.
int CurveTangentsParallel(const Geom::Spline& s, const TPt3d& d, std::vector<ParamPoint>& out);
int CurveTangentsFromPoint(const Geom::Spline& s, const TPt3d& q, std::vector<ParamPoint>& out);
