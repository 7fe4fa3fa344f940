#pragma once
// Curves through points: exact C2 cubic interpolation through every point, and fitting within a
// tolerance by a chain of cubic Bezier segments through the first, last and every split point
// (least-squares inner points with fixed end tangents, Newton reparameterisation, splitting at
// the worst point). Results are degree-3 splines in Bezier form with weights 1.
//
// Parameters must rise: consecutive coincident points, or given parameters that do not
// increase, are refused with an empty spline (false). A closed curve's last point repeats its
// first by design.
#include <cstdint>
#include <vector>

#include "pathdata/elements/geom_spline.h"

enum : int32_t {
  kParamChord = 0,
  kParamUniform = 1,
  kParamCentripetal = 2,
  kParamCentripetal2 = 3,
};

// Parameters from 0 to 1 by chord length, uniformly or by the square roots of the chords.
// False (params unnormalised) when the total is below 1e-7 or the method is unknown.
bool ComputeParams(int32_t method, const TPt3d* pts, int32_t n, double* params);

bool InterpolateCubic(int32_t n, const TPt3d* pts, bool closed, const double* params,
                      Geom::Spline& out);
bool InterpolateWithMethod(int32_t n, const TPt3d* pts, bool closed, int32_t method,
                           Geom::Spline& out);
// tangents (unit) are used per point when ntan == n, else only the first and the last as end
// tangents; none (ntan 0) derives the end tangents from the points.
bool MakeInterpSpline(int32_t n, const TPt3d* pts, int32_t ntan, const TPt3d* tangents,
                      int32_t method, bool closed, double tol, Geom::Spline& out);
// The same through one given parameter value per point (rising).
bool MakeInterpSplineWithParams(int32_t n, const TPt3d* pts, int32_t ntan, const TPt3d* tangents,
                                const double* params, bool closed, double tol, Geom::Spline& out);
// One least-squares cubic appended when within the squared tolerance; *worst the index of the
// worst point.
bool FitOneCubic(int32_t n, const double* params, const TPt3d* pts, const TPt3d& t0,
                 const TPt3d& t1, double tolSq, bool closed, int32_t* worst, Geom::Spline& out);

namespace Geom {
class Spiral;
}
// The spiral stepped with a chord tolerance of 50 x xAccuracy, the step points fitted within
// xAccuracy between the spiral's end tangents: at the step parameters (keepParams) or by
// centripetal parameters. False (empty) when the spiral cannot be stepped.
bool SpiralToSpline(const Geom::Spiral& spiral, Geom::Spline& out, bool keepParams);

// Inner control points of the cubic through q[0..3] at parameters 0, a, b, 1.
bool CubicThrough4(const TPt3d q[4], double a, double b, TPt3d& p1, TPt3d& p2);
// Middle control point of the quadratic through q0, q1, q2 with q1 at t.
TPt3d QuadMiddlePoint(const TPt3d& q0, const TPt3d& q1, const TPt3d& q2, double t);
// Unit tangent at t of that quadratic.
TPt3d QuadTangent(const TPt3d& q0, const TPt3d& q1, const TPt3d& q2, double t);
