#pragma once
// Region codes and segment clipping against a screen rectangle or a plan box, the extents of arcs,
// segments and cubic elements, line and plane intersections, the clip of a line to a box in its
// work piece's coordinates, and model-to-pixel lengths.
//
// Region code bits: 1 x below the left / minimum x, 4 x above the right / maximum x, 2 y below the
// top / minimum y, 8 y above the bottom / maximum y (screen y grows downwards).
#include "geometry/entity_records.h"
#include "geometry/plane_geom.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

#include <cstdint>
#include <vector>

int32_t OutCodeRect(const TPt3d& p, const Rect& rect);
int32_t OutCodeRectXY(double x, double y, const Rect& rect);
int32_t OutCodeBoxXY(double x, double y, const CBox3d& box);
// True when some part is visible; the ends are then moved onto the boundary. Plan clips keep z.
bool ClipSegmentToRect(TPt3d& p1, TPt3d& p2, const Rect& rect);
bool ClipSegmentToBox2d(TPt3d& p1, TPt3d& p2, const CBox3d& box);
bool ClipSegment3dToBox2d(TPt3d& p1, TPt3d& p2, const CBox3d& box);

// Extents. The arc is a circle record: start, end, radius, centre, direction (1 counter-clockwise).
void ArcExtents(const trCircle& arc, CBox3d& box);
void ArcExtentsWithZ(const trCircle& arc, CBox3d& box);
void ArcExtentsWithZGrown(const trCircle& arc, CBox3d& box, double margin);
void SegmentExtents2d(const trLineGeo& seg, CBox3d& box);  // z untouched
void SegmentExtents2dGrown(const trLineGeo& seg, CBox3d& box, double margin);
void SegmentExtents3d(const trLineGeo& seg, CBox3d& box);
void SegmentExtents3dGrown(const trLineGeo& seg, CBox3d& box, double margin);
// A cubic element: start, end, the first inner point as an offset from the start and the second as
// an offset from the end (single precision, as the element stores them).
void CubicExtents2d(const TPt3d& start, const TPt3d& end, const float off1[3],
                    const float off2[3], CBox3d& box);
void CubicExtents3d(const TPt3d& start, const TPt3d& end, const float off1[3],
                    const float off2[3], CBox3d& box);
void BoxOfPoint(const TPt3d& p, CBox3d& box);
void BoxAroundPoint(const TPt3d& p, CBox3d& box, double margin);
// Quadrant 1 to 4 counter-clockwise from +x, each with its starting axis.
int32_t QuadrantOf(const TPt3d& p, const TPt3d& centre, int32_t* onAxis);

// Lines (point, direction) and planes (point, normal).
struct PointDir {
  TPt3d p;
  TPt3d d;
};
bool LinePlaneIntersect(const PointDir& line, const PointDir& plane, TPt3d& out);
bool NearestPointBetweenLines(const PointDir& line1, const PointDir& line2, TPt3d& out);
bool NearestPointBetweenLines(const TPt3d& p1, const TPt3d& d1, const PointDir& line2, TPt3d& out);
bool SegmentPlaneIntersect(const trLineGeo& seg, const PointDir& plane, TPt3d& out);
// Crossings with the minimum then maximum plane of x, y and z in turn (up to six).
int32_t LineBoxPlaneCrossings(const CBox3d& box, const trLineGeo& seg, std::vector<TPt3d>& points);
// The segment becomes the part of its line inside the box, given in the coordinates of the base CS
// of the work piece of cs.
void ClipLineToBox(trLineGeo& seg, int16_t cs, const CBox3d& box);

// Screen lengths: the screen resolution (dots per inch) and the current view's scale.
void SetScreenMetrics(double dpiX, double dpiY, double viewScale);
double ModelToPixels(double length);
double PixelsToModel(double pixels);
