#pragma once
// Curves and surfaces between the plug-in interface and the program: B-spline data in the
// interface's plain arrays into and out of toolpath splines, neutral curves and surfaces moved
// by a part matrix, the shapes of a boundary region as the modeller's spline loops and scaled
// into a surface's parameter plane, and an axis with a reference direction made a frame.
//
// The interface's B-spline arrays (all owned by the caller): degree; knot count (distinct knots)
// with one 32-bit multiplicity and one double value per knot; control-point count with four
// doubles per point (x, y, z, w). The ends are those of a clamped curve (degree + 1); the
// program's splines keep at most the degree at an end, so the ends are lowered on the way in
// and raised by one on the way out.
#include <cstdint>
#include <vector>

#include "pathdata/elements/geom_spline.h"
#include "platform/vecmat.h"

class CPathRgn;
class CUiCurve;
class CUiSurface;
struct SBiSplineLoop2;

// Whether the arrays can be read as a clamped B-spline of the degree without running past
// them: arrays given, degree 1 to the evaluator's largest, at least two knots with finite rising
// values, at least degree + 1 control points, every multiplicity at least 1 and, with the ends
// lowered to the degree, none above it and their sum control points + degree - 1.
bool CurveDataFits(int32_t degree, int32_t knotCount, int32_t pointCount, const int32_t* multiplicities,
                   const double* knotValues, const double* controlPoints);
// Fills spline from the arrays and returns it: the ends lowered to the degree, rational when a
// later weight differs from the first by more than 1e-10, closed when the first and the last
// control point agree within the part tolerance in x, y and z, then in Bezier form with its box
// recomputed when asked. Arrays that fail CurveDataFits leave the spline empty (no knots).
Geom::Spline& SplineFromCurveData(int32_t degree, int32_t knotCount, int32_t pointCount,
                                  const int32_t* multiplicities, const double* knotValues,
                                  const double* controlPoints, bool recomputeBox, Geom::Spline& spline);
// The spline in the interface's form: k_count multiplicities (first and last raised by one) and
// values, c_count points of four doubles. The arrays must hold that many.
void SplineToCurveData(const Geom::Spline& spline, int32_t* multiplicities, double* knotValues,
                       double* controlPoints);

// A neutral curve or surface (in modeller units) moved in place by a matrix between part
// coordinates: nothing for a matrix classified as the identity; otherwise the matrix is brought
// to modeller units first. A surface's profile curve or base surface moves with it; kinds the
// transform does not know are left as they are.
void TransformUiCurve(CUiCurve& curve, const trMatrix& partMatrix);
void TransformUiSurface(CUiSurface& surface, const trMatrix& partMatrix);

// One modeller spline loop per shape of the region, in shape order, each a chain of one spline
// curve per element that starts where the one before it ended. The number of loops; 0 with the
// list empty for a region without shapes.
int32_t RegionToSplineLoops(CPathRgn& region, std::vector<SBiSplineLoop2>& loops);

// A boundary region in the parameter plane of a neutral surface scaled by `factor` along the
// parameters that are lengths. An extruded surface is looked through to its profile; then a
// plane or a line profile scales both parameters, a cone or a B-curve profile the second, a spun
// surface with a line profile the first; anything else leaves the region as it is.
void ScaleRegionToSurfaceParams(CPathRgn& region, const CUiSurface& surface, double factor);

// Part units per modeller unit: 1 / 0.0254 for an inch part, 1 / 0.001 for a metric part, 1 for a
// part kept unscaled.
double ModellerToPartFactor();

// With p = axis x refDir normalised: refDir becomes p x axis and perpendicular p; 0. -2, both
// left as they were, when p is shorter than 1e-15 (a reference along the axis, or a zero vector).
int32_t OrthonormalizeRefDir(const TPt3d& axis, TPt3d& refDir, TPt3d& perpendicular);

extern "C" {
// The curve data of curve entity id (type 5 of the current workgroup) in CS cs (-1 the current
// CS, 0 the curve's own): with its end tangents (the counts qv_GetGeoCurve reports) or, Base,
// without. 0; -1 for a missing entity, another type or a CS that does not exist; -2 for a null
// array.
// The degree and the knot and control-point counts of a curve entity's spline, with its end
// tangents or, Base, without: the sizes qv_GetGeoCurveData and qv_GetGeoBaseCurveData fill. Each
// output may be null. 0; -1 for an id that is not a live curve.
int32_t qv_GetGeoCurve(int32_t id, int32_t* degree, int32_t* knotCount, int32_t* pointCount);
int32_t qv_GetGeoBaseCurve(int32_t id, int32_t* degree, int32_t* knotCount, int32_t* pointCount);
int32_t qv_GetGeoCurveData(int32_t id, int32_t cs, int32_t* multiplicities, double* knotValues,
                           double* controlPoints);
int32_t qv_GetGeoBaseCurveData(int32_t id, int32_t cs, int32_t* multiplicities, double* knotValues,
                               double* controlPoints);
// The curve's start and end parameter, each output may be null. -1 missing, -2 not a curve.
int32_t qv_GetGeoCurveParams(int32_t id, double* start, double* end);
}
