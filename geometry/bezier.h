#pragma once
// Evaluation of one Bezier segment (degree n, n + 1 consecutive control points) and the small
// questions asked of a control polygon. Stateless; segments of degree 3 or less use stack buffers.
//
// Every routine takes the number of control points it may read and refuses (false, zeroed
// outputs) a degree, count or dims that would make it read or write outside what it was given.

#include "platform/vecmat.h"

// Euclidean coordinates with the weight beside them (not multiplied in); w = 1 when polynomial.
struct Ctrl {
  double x = 0, y = 0, z = 0, w = 1;
};

// Knot value and its multiplicity (a whole number stored as a double).
struct Knot {
  double value = 0, mult = 0;
};

// x, y, z of a point and a fourth value: the weight sum (rational) or w of the first control point.
struct BezierResult {
  double x = 0, y = 0, z = 0, w = 0;
};

// Highest degree accepted: keeps the running binomial exact in 64-bit integers.
inline constexpr int kBezierMaxDegree = 30;

// Point at t. dims (1..4) leading coordinates are combined; the others of the result stay 0.
// Snapping returns the end control points whole for t < 1e-7 and t > 0.9999999.
bool BezierEval(BezierResult& result, int dims, int degree, const Ctrl* ctrl, int count, double t,
                bool rational, bool snap);

// de Casteljau in place: afterwards ctrl[0..n] is the part [t, 1] and ctrl[0] the point at t.
bool BezierSplitRight(Ctrl* ctrl, int count, double t, int degree, bool rational);

// out[0] the point, out[j] the j-th derivative, j = 1..k; outCount must be at least k + 1.
// A rational segment gives at most three derivatives.
bool BezierDerivs(const Ctrl* ctrl, int count, int degree, bool rational, double t, int k,
                  TPt3d* out, int outCount, bool snap);
bool BezierFirstDeriv(TPt3d& out, const Ctrl* ctrl, int count, int degree, bool rational, double t,
                      bool snap);
bool BezierSecondDeriv(TPt3d& out, const Ctrl* ctrl, int count, int degree, bool rational,
                       double t, bool snap);

// Point at t and, when tangent is given, a direction of increasing t (not normalised) that never
// comes out zero because of coincident control points at the end.
bool BezierPointTangent(TPt3d& point, int degree, const Ctrl* ctrl, int count, double t,
                        bool rational, TPt3d* tangent, bool snap);

// Coefficients c_j (dims doubles each, j = 0..n) with curve(t) = sum c_j t^j; coeffCount is the
// number of doubles the output holds and must be at least (n + 1) * dims.
bool BezierToPowerBasis(int degree, int dims, const Ctrl* ctrl, int count, double* coeffs,
                        int coeffCount);

// sampleCount points at equal steps of t from 0 to 1 (snapped); outCount >= sampleCount.
bool BezierSample(int degree, bool rational, const Ctrl* ctrl, int count, int sampleCount,
                  TPt3d* out, int outCount);

// Normalised spline parameter s in [0, 1] to a span index and local parameter in [0, 1].
bool SplineFindSpan(int knotCount, const Knot* knots, double s, double endTol, int& span,
                    double& local);
// Inverse of SplineFindSpan; s is 0 when all knots are equal.
bool SplineGlobalParam(int knotCount, const Knot* knots, int span, double local, double& s);

// Newton correction of a curve parameter towards the curve point nearest P. True when valid;
// when false the correction holds the bare numerator and must not be applied.
bool NewtonStep(const TPt3d& p, const TPt3d& c, const TPt3d& c1, const TPt3d& c2,
                double& correction);
// The same on x and y only.
bool NewtonStepXY(const TPt3d& p, const TPt3d& c, const TPt3d& c1, const TPt3d& c2,
                  double& correction);

// True when all points lie within tol of one plane through the first; normal gets that plane's
// unit normal (or a normal of the line for collinear points, (0, 0, 1) when all coincide).
bool CtrlPlanar(int count, const Ctrl* ctrl, double tol, TPt3d* normal);

// True when the polygon's turning direction reverses (an S bend or a cusp).
bool CtrlTurnsBack(int degree, const Ctrl* ctrl, int count);

// True when some weight differs from the first by more than 5e-5.
bool CtrlIsRational(int count, const Ctrl* ctrl);
