#pragma once
// Patch bodies of the test implementation: a sheet of one face on a cylinder, torus, sphere or
// B-spline surface over a box of its parameters, or over a polygon in its parameter plane, so
// that the calls that work along a face's parameter lines (trim loops, iso curves and their
// lengths, the spline description) can be checked against closed forms. The sides of the
// face are its edges, straight in the parameter plane; the corners are its vertices. Patch
// bodies are not written to a database and are not copied by the modelling operations.
#include <memory>
#include <vector>

#include "solids/bi/kernel.h"

namespace bi {

enum PatchSurface : int { kPatchCylinder = 0, kPatchTorus = 1, kPatchSphere = 2, kPatchSpline = 3, kPatchPlane = 4 };

// Surfaces about the Z axis through `origin` (metres, angles in radians):
//   cylinder  origin + r1 (cos u, sin u, 0) + (0, 0, v);
//   torus     origin + (r1 + r2 cos v) (cos u, sin u, 0) + r2 sin v (0, 0, 1);
//   sphere    origin + r1 (cos v cos u, cos v sin u, sin v);
//   spline    the B-spline surface `spline` (kSplineSurface; poles v fastest);
//   plane     origin + (u, v, 0).
// The surface normal du x dv points out of the axis (out of the tube, out of the sphere);
// `reversed` turns the face's normal against it.
struct PatchSpec {
  int surface = kPatchCylinder;
  CBiPoint origin;
  double r1 = 0, r2 = 0;
  NeutralSurface spline;
  double u0 = 0, u1 = 1, v0 = 0, v1 = 1;
  std::vector<double> trim;  // (u, v) pairs of a counter-clockwise polygon; empty: the box
  bool reversed = false;
};

// A new body of the open database; 0 without one or for a spec that makes no face (a box or
// polygon without area, a surface without its radii or poles).
CBiId MakePatchBody(const PatchSpec& spec);

// The shape of a patch (null for one that makes no face): the test implementation's sheets
// on a B-spline surface (BiSheetSurf without loops) are such patches over the whole surface.
std::unique_ptr<Shape> MakePatchShape(const PatchSpec& spec);

// The tolerances (metres) that the calls for patches' trim curves asked for, in order, since the
// last clearing.
std::vector<double>& PatchTrimTolerances();

// The point of a B-spline surface (kSplineSurface, knots with multiplicities) at (u, v).
CBiPoint SplineSurfacePoint(const NeutralSurface& s, double u, double v);

// The derivatives (Shape::faceDerivs: vector i (order + 1) + j is d^(i+j) S / du^i dv^j) of the
// surface origin + f(v) (cos u, sin u, 0) + g(v) (0, 0, 1), given the derivatives f[j], g[j] of
// f and g at v for j = 0 .. order: cylinders, tori and spheres about the Z axis.
void AxialSurfaceDerivs(const CBiPoint& origin, double u, int order, const double* f, const double* g,
                        std::vector<CBiVector>& out);
// The j-th derivatives of cos and sin at x.
double CosDeriv(double x, int j);
double SinDeriv(double x, int j);

}  // namespace bi
