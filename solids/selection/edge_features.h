#pragma once
// Solid edges and face boundaries as toolpath elements. Edges come from the modeller as
// neutral objects in metres in their solid's CS; the elements are in a target CS and part
// units: LINE, a full CIRCLE when the curve is a circle parallel to the target X-Y plane,
// SPLINE otherwise, NOTHING when the conversion fails. A face's boundary in its parameter plane
// becomes a region of one shape per loop.
#include <cstdint>

class CBiEdge;
class CFeature;
class CPath;
class CPathRgn;
class CUiCurve;
class CUiEdge;
class CUiFace;
namespace Geom {
class Spline;
}

// The edge's element: a B-spline edge through the modeller's spline form, any other through
// its neutral copy. False when the modeller gives no neutral copy or nothing converts.
bool EdgeAsFeature(const CBiEdge& edge, int16_t solidCS, int16_t targetCS, int extractFlag, CFeature& f);
// The modeller's spline form of the edge as a SPLINE element.
bool SplineEdgeAsFeature(const CBiEdge& edge, int16_t solidCS, int16_t targetCS, CFeature& f);
// A neutral edge: its curve in its direction (reversed when the edge runs against it), fitted
// to its two vertices when it has both (a closed curve gets its seam at the start vertex).
bool UiEdgeAsFeature(const CUiEdge* edge, int16_t solidCS, int16_t targetCS, CFeature& f);
bool UiCurveAsFeature(const CUiCurve* curve, int16_t solidCS, int16_t targetCS, CFeature& f);
// One shape per loop of the face's parameter-space boundary (the nodes of each loop), every
// element tagged (node tag, 4); the region reset with direction 1 and height 0 first.
void FaceParamRegion(const CUiFace& face, CPathRgn& region);
// The spline appended as a SPLINE element with the reference (tag, 4), reversed when its end
// lies nearer the path's last point (in X-Y) than its start.
void AppendSplineFeature(const Geom::Spline& s, int32_t tag, CPath& path);
