#pragma once
// Stored curves as splines of the path data: the spline of a curve entity, optionally trimmed to
// its joined points and expressed in a chosen CS; curve entities made from splines; edits of the
// stored control points. The stored form itself lives in geometry/curve_data.h.
#include "geometry/curve_data.h"
#include "geometry/georef.h"
#include "pathdata/elements/geom_spline.h"

// Installs the curve library's re-seating for the stored curves of the geometry database.
void InstallCurveStoreHooks();

StoredSpline ToStoredSpline(const Geom::Spline& s);
void FromStoredSpline(const StoredSpline& in, Geom::Spline& out);

// An owning copy of the stored spline (empty for a bad or empty curve).
bool LoadCurveSpline(int16_t wg, int32_t slot, Geom::Spline& out);
// The same, trimmed to [t0, t1] with its ends on the joined points when asked and the curve is
// joined, then carried into cs when cs is not 0 and differs from the curve's.
Geom::Spline& GetCurveSpline(int16_t wg, int32_t slot, Geom::Spline& out, int16_t cs, bool trimmed);
// An entity of the current workgroup as a spline in cs, cleared first. A line takes its ends from
// its joined points (full: extended to the box of +-100,000 first); a circle not joined, or with
// full, becomes the whole circle from centre + (radius, 0, 0); a curve is trimmed unless full.
// Any other kind leaves the spline empty.
Geom::Spline& GetGeoAsSpline(const GeoRef& ref, int16_t cs, bool full, Geom::Spline& out);

// Replace a circle or line entity of the current workgroup by an equal curve entity: the points
// joined to it now join the curve, the old entity is deleted and ref names the curve. A joined
// arc whose ends lie at one z becomes the whole circle from the arc's start with the range
// [0, arc length / circumference]; otherwise the curve is the arc (or line) with range [0, 1].
// False, nothing changed, when ref is not a valid entity of that kind.
bool CircleToCurve(GeoRef& ref);
bool LineToCurve(GeoRef& ref);

int32_t CreateCurve(int16_t wg, const Geom::Spline& spline);
bool StoreCurveSpline(int16_t wg, int32_t slot, const Geom::Spline& spline);
bool ReplaceCurveSpline(int16_t wg, int32_t slot, const Geom::Spline& spline);

// The matrix is given in cs; when cs is not 0 and differs from the curve's it is conjugated into
// the curve's CS. The control points are rewritten in place and the record's box refreshed.
bool TransformStoredCurve(int16_t wg, int32_t slot, int16_t cs, const trMatrix& m);

// The point at half the arc length of the trimmed curve, in cs (0: the curve's own CS). The curve
// is stepped within 10 × the unit tolerance; the half length is found in the table of cumulative
// chord lengths by bisection with linear interpolation between neighbouring rows. False, point
// unchanged, when the curve cannot be read or evaluated.
bool CurveMidPoint(int16_t wg, int32_t slot, int16_t cs, TPt3d& point);
// The box of the points met when stepping the trimmed curve the same way, in the curve's own CS
// (empty when there are none). Always 1.
int16_t CurveStepBox(int16_t wg, int32_t slot, CBox3d& box);

// The box of a curve of workgroup wg from its geometry (the points met stepping the trimmed curve,
// as CurveStepBox), in the curve's own CS: 1 when filled, 0 (box emptied) when the curve cannot
// be read or stepped.
int16_t GetCurveBox(int16_t wg, int32_t curve, CBox3d* box);

// A joined curve made to end on its joined points: the stored spline is cut to the curve's
// parameter range (a closed curve's range may run over its seam) and its end control points are
// moved onto the points, so the spline itself runs from the start point to the end point and the
// range becomes [0, 1]. False, nothing changed, for a curve not joined, whose points cannot be
// read or whose spline cannot be cut.
bool SnapCurveEndsToPoints(int16_t wg, int32_t slot);
// The parameter range of a curve re-read from its joined points: the nearest parameters of its
// start and end points, the spline reversed when the start point lies beyond the end point; [0, 1]
// when not joined. The curve list is marked changed. False for a slot that holds no curve.
bool UpdateCurveEnds(int16_t wg, int32_t slot);
