#pragma once
// Splines into lines and arcs: each Bezier segment of a spline becomes a LINE or a CIRCLE when it
// is one within the tolerance, otherwise a span of the spline (type 5); neighbours of one kind are
// merged (collinear lines, arcs of one circle, adjacent spans). Arcs may lie in any plane: their
// unit normals go into a side array, and a CIRCLE element names its normal by the index in the
// slot field of its source reference. A CIRCLE's direction is 1, counter-clockwise about that
// normal. A span keeps the normalised spline parameters of its ends in the two floats of its
// radius field (FeatSpan).
#include <cstdint>
#include <memory>
#include <vector>

#include "pathdata/elements/feature.h"
#include "platform/vecmat.h"

class CPath;
struct Ctrl;
struct trCircleGeo;
namespace Geom {
class Spline;
}

// The conversion: a new temporary path (kind 2) of POINT, LINE, CIRCLE and span elements.
// normals is emptied first. Null only when no temporary path could be opened.
std::shared_ptr<CPath> SplineToArcsAndLines(const Geom::Spline& spline, double x,
                                            std::vector<TPt3d>& normals);

// One segment P_0 .. P_n (n + 1 points of ctrl): a LINE, a CIRCLE (normal set) or a span (type 5,
// its floats left to the caller). The normal is (0, 0, 0) for anything but a CIRCLE.
void BezierToLineOrArc(const Ctrl* ctrl, int degree, bool rational, double x, CFeature& f,
                       TPt3d& normal);

// The circle through a, m and b, travelled from a over m to b: start a, end b, direction 1 about
// normal (the unit normal of the three points' plane). False (outputs unchanged) when two points
// coincide or the three lie on one line.
bool CircleThrough3Points(const TPt3d& a, const TPt3d& m, const TPt3d& b, trCircleGeo& out,
                          TPt3d& normal);

// Whether the arc's midpoint, seen in the plane of normal, lies on the circle (centre, radius)
// within x.
bool ArcWithinTol(const trCircleGeo& arc, const TPt3d& centre, double radius, const TPt3d& normal,
                  double x);

// What is being merged while one conversion runs. Each conversion has its own, so conversions
// never disturb each other.
struct SplineMergeState {
  CFeature pending;   // the element waiting to be written
  CFeature runStart;  // the first element of the current merged run, as it came
  TPt3d normal;       // the pending element's normal
  bool hasPending = false;
  bool merged = false;  // the pending element has taken in a later one
};

// Merges f (with its normal n) into the pending element, or writes the pending element and makes f
// pending. A null f flushes: the pending element is written and nothing stays pending.
void MergeFeature(SplineMergeState& state, const CFeature* f, const TPt3d& n, double x, CPath& path,
                  std::vector<TPt3d>& normals);
// Appends f to the path; a CIRCLE first has its normal appended to normals and its index stored.
void EmitFeature(const CFeature& f, const TPt3d& n, CPath& path, std::vector<TPt3d>& normals);

// The fit of a whole spline as one arc belongs to the solid-based machining support, which sits
// above the path layer and registers it here at start-up. Without it no spline is taken as one
// arc and every spline is converted segment by segment.
struct SplineArcHooks {
  bool (*splineAsArc)(const Geom::Spline& spline, CFeature& f, double x, TPt3d& normal) = nullptr;
  // For a SPLINE element: out the CIRCLE from the spline's first to its last control point.
  bool (*splineFeatureAsArc)(const CFeature& f, CFeature& out, double x,
                             TPt3d& normal) = nullptr;
};
void SetSplineArcHooks(const SplineArcHooks& hooks);
// True when f has become one CIRCLE from the spline's start to its end standing for the whole
// spline within x, normal its plane's unit normal; false leaves f to the caller.
bool SplineAsArc(const Geom::Spline& spline, CFeature& f, double x, TPt3d& normal);
// True when the SPLINE element f fits one CIRCLE out from its first to its last control point
// within x, normal its plane's unit normal; false leaves out to the caller.
bool SplineFeatureAsArc(const CFeature& f, CFeature& out, double x, TPt3d& normal);
