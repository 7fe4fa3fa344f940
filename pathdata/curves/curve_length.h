#pragma once
// Distances along splines in Bezier form and polylines of them: chord-sum lengths, arc-length
// knots, the parameter step for a distance, spacing samples, the chord split of one segment
// with derivatives and the tolerance-driven flattening of a whole spline.
#include <vector>

#include "pathdata/elements/geom_spline.h"

// One chord end of BezSegs: local parameter, point, first and second derivative (those beyond
// the requested count stay zero).
struct BezSample {
  double t = 0;
  TPt3d p;
  TPt3d d1;
  TPt3d d2;
};
static_assert(sizeof(BezSample) == 80);

// Chord-sum length of one segment over local [a, b] with m steps (at least 2). Up to degree 3
// the whole segment is stepped and the [a, b] share is counted in proportion to b - a.
double BezierLength(int degree, const Ctrl* ctrl, int count, double a, double b, bool rational,
                    int m);
// Length between normalised parameters a and b (either order), m steps per segment; 0 for a
// spline that is not evaluable.
double SplineLength(const Geom::Spline& s, double a, double b, int m);
// Normalised parameter step that covers about x along the fastest segment, in (0, 1].
double SplineParamStep(const Geom::Spline& s, double x);
// Knots become the arc lengths at the joints, divided by the total (0, 1, 2, ... when the total
// is below xAccuracy). False (unchanged) for a spline that is not evaluable.
bool SplineArcParams(Geom::Spline& s);
// Re-spaces the knots so that joins where the curve only turns smoothly become parametrically
// continuous (the curve library's Geom::Spline::MakeC1Knots): at every inner join whose unit
// control legs have a cross product of squared length at most 3e-10, the following knot interval
// becomes the one before it times the ratio of the leg lengths (after over before); joins with a
// leg shorter than 1e-15 are left. A spline not in Bezier form is converted first. The shape does
// not change; false for a spline whose knot structure cannot be read.
bool MakeC1Knots(Geom::Spline& s);
// Arc-length knots, then the smooth joins made continuous (MakeC1Knots), and the knots mapped
// onto [0, 1].
bool SplineC1Params(Geom::Spline& s);
// Maps the knot values linearly onto [a, b]; false when the knot range is empty.
bool RemapKnots(Geom::Spline& s, double a, double b);
// Points spaced about x apart along each segment (shared ends once); the count written.
int SampleBySpacing(const Geom::Spline& s, double x, std::vector<TPt3d>& out);
// Distance of p from the segment between a and b (not its infinite line).
double SegmentDistanceSq(const TPt3d& p, const TPt3d& a, const TPt3d& b);
// A bound on how far one segment's part over local [a, b] strays from the chord segment pa-pb:
// the largest distance of that part's control points from the chord (with positive weights the
// part lies in their convex hull). Weights that are not positive fall back to samples.
double BezierChordDeviation(const Ctrl* ctrl, int count, int degree, bool rational, double a,
                            double b, const TPt3d& pa, const TPt3d& pb);
// The same bound for a spline in Bezier form over normalised [t0, t1], across span joints.
double SplineChordDeviation(const Geom::Spline& s, double t0, double t1, const TPt3d& pa,
                            const TPt3d& pb);
// Chords within x of one segment with k (0..2) derivatives at each chord end; the number of
// chords, 0 on error (k above 2 is alerted).
int BezSegs(int degree, bool rational, const Ctrl* ctrl, int count, double x, int k,
            std::vector<BezSample>& out);
// Polyline within x as (normalised parameter, point) records: every chord lies within x of the
// curve between its parameters. With adjustEnds a point on the
// end tangent is put in before the second and before the last point, so the first and last
// chords leave along the curve. The working state is local: calls never disturb each other.
bool FlattenSpline(const Geom::Spline& s, double x, std::vector<ParamPoint>& out,
                   bool adjustEnds);
