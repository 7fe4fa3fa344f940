#pragma once
// Circles, helices, lines and conic arcs as splines in Bezier form: arcs as non-rational cubics
// of equal-angle pieces, ellipses and hyperbolas as rational quadratics, parabolas as
// polynomial quadratics, lines as degree 1. Conic inputs are in the conic's own frame.
#include "geometry/plane_geom.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spline.h"

// An arc record (direction non-zero: counter-clockwise; the heights may differ). Pieces of at
// most pi/4, pi/6 or pi/12 by radius against xAccuracy; always pi/12 when fine or helical.
Geom::Spline& ArcToCubicSpline(const trCircleGeo& arc, Geom::Spline& out, bool fine);
// Any sweep; beyond a full turn each turn spans one knot unit, the remainder its share.
Geom::Spline& Arc3DToSpline(const Geom::Arc3D& arc, Geom::Spline& out, bool fine);
// Sweep at most one turn.
Geom::Spline& OneArcToSpline(const Geom::Arc3D& arc, Geom::Spline& out, bool fine);
// The arc in its own frame: centre at the origin, start on +x, axis +z.
trCircleGeo& ArcRecordFromArc(const Geom::Arc3D& arc, trCircleGeo& out);
trCircleGeo& UnitCircleRecord(double radius, trCircleGeo& out);
Geom::Spline& LineSpline(const TPt3d& a, const TPt3d& b, Geom::Spline& out);
// x^2/a^2 + y^2/b^2 = 1 from start to end counter-clockwise; start equal to end: the whole
// ellipse from (a, 0).
Geom::Spline& EllipseArcSpline(double a, double b, const TPt3d& start, const TPt3d& end,
                               Geom::Spline& out);
// (x - cx)^2/a^2 - (y - cy)^2/b^2 = 1 (X form) or the same with x and y exchanged (Y form).
// A degenerate arc (no tangent intersection) is alerted ("Bad hyperbola") and left empty.
Geom::Spline& HyperbolaSplineX(double a, double b, const TPt3d& start, const TPt3d& end,
                               const TPt3d& centre, Geom::Spline& out);
Geom::Spline& HyperbolaSplineY(double a, double b, const TPt3d& start, const TPt3d& end,
                               const TPt3d& centre, Geom::Spline& out);
// y = k x^2 (Y form) or x = k y^2 (X form); an arc whose ends share their abscissa is empty.
Geom::Spline& ParabolaSplineY(double k, const TPt3d& start, const TPt3d& end, Geom::Spline& out);
Geom::Spline& ParabolaSplineX(double k, const TPt3d& start, const TPt3d& end, Geom::Spline& out);
