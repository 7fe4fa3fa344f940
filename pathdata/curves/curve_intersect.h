#pragma once
// Meeting points in XY of any two toolpath curves (through their GeomBase slots) and the fillet
// arc of a given radius tangent to two curves. Seeds come from polylines and control polygons;
// each is refined by alternating XY projections and tangent-line intersections.
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/geom_spline.h"

// All hits (parameter on a, on b, point); the number of hits.
int CurveIntersections(const Geom::GeomBase& a, const Geom::GeomBase& b, std::vector<CurveHit>& out);
// Refines one meeting point from the seed point p and parameters ta, tb.
bool CurveCurveIntersect2d(const Geom::GeomBase& a, const Geom::GeomBase& b, TPt3d& p, TPt3d& pa,
                           TPt3d& pb, double& ta, double& tb, double tolA, double tolB);
// The point at XY distance |da| from a and |db| from b, on the left of each for positive values.
bool CurveOffsetIntersect2d(const Geom::GeomBase& a, const Geom::GeomBase& b, double da, double db,
                            TPt3d& p, double& ta, double& tb, double tolA, double tolB);
// The arc of arc.radius tangent to a near ta and to b near tb, its centre refined from
// arc.centre; start on a, end on b. False when the tangents are within a degree of parallel.
bool CurveFillet(const Geom::GeomBase& a, const Geom::GeomBase& b, trCircleGeo& arc, double& ta,
                 double& tb, double tolA, double tolB);
// Polyline within tol as (parameter, point): splines flattened, lines, arcs and spirals through
// their spline form; false (empty) when no form can be made.
bool CurvePolyline(const Geom::GeomBase& c, double tol, std::vector<ParamPoint>& out);
// Control points with the parameters of the Bezier grid; other curves through their spline
// form; false (empty) when no form can be made.
bool CurveControlPolygon(const Geom::GeomBase& c, std::vector<ParamPoint>& out);
// One meeting point of two single Bezier segments (count control points each, from degree + 1),
// refined from p, ta and tb with xAccuracy lowered tenfold for the call.
bool BezierBezierIntersect(const Ctrl* a, int countA, int degreeA, bool rationalA, const Ctrl* b,
                           int countB, int degreeB, bool rationalB, TPt3d& p, double& ta,
                           double& tb);
// Every segment of one list against every segment of the other; seeds, not de-duplicated.
void PolylineIntersections(const std::vector<ParamPoint>& l1, const std::vector<ParamPoint>& l2,
                           std::vector<CurveHit>& out);
