#pragma once
// The geometry of the view test part, shared by its maker and the tests that check its picture:
// an inch part on the shipped 3-axis mill whose workgroup 1 holds two points, a 4 x 3
// rectangle of lines from the origin, a full circle and a half circle (with its two end
// points), shown with a "Last View" of zoom 100 and pan (120, 380).
#include <cstdint>
#include <vector>

#include "geometry/curve_data.h"
#include "geometry/georef.h"

namespace viewpart {

constexpr double kZoom = 100.0;
constexpr double kPanX = 120.0;
constexpr double kPanY = 380.0;

// The rectangle's corners, counter-clockwise from the origin.
inline constexpr double kRectWidth = 4.0, kRectHeight = 3.0;

// Builds the entities into the current workgroup of the open part; false with a reason.
// Without the rectangle the caller draws it (the part with operations makes it a joined chain);
// points, when given, receives the two points.
bool BuildViewPartGeometry(const char** why, bool rectangle = true, std::vector<GeoRef>* points = nullptr);
// The view of the part: the default view at the zoom and pan above.
void SetViewPartView();

// The annotated variant: on top of the geometry above, work piece 1's stock box, a second
// work piece (added to the machine, which the part then carries under its own key) with
// cylinder stock about kCylCentre of radius kCylRadius from z -1 to 0, dimensions
// of kinds 1 (the two points), 6 (the rectangle's bottom and left sides) and 8 (the full
// circle), a two-line text annotation, and a view turned about X by kTiltDeg so that the
// stock's hidden edges show apart from its visible ones.
inline constexpr double kTiltDeg = 40.0;
inline constexpr double kStockMin[3] = {-0.5, -0.5, -1.0};
inline constexpr double kStockMax[3] = {4.5, 3.5, 0.0};
inline constexpr double kCylCentre[2] = {4.8, 3.75};
inline constexpr double kCylRadius = 0.25;
// A fifth point 10 pixels left of the point (1, 1) at the view's zoom, so that their labels fall
// in one 16 x 16 cell of the label grid (whose cells start 16 pixels left of the pan's origin).
inline constexpr double kCrowdedPoint[2] = {0.9, 1.0};
bool BuildAnnotatedViewPart(const char** why);
// The tilted view's rows (screen x, screen y, toward the viewer) for the checks.
void TiltedViewRows(double rows[3][3]);
// The part with curves: a cubic of two segments above the rectangle and a curve of degree 5 of
// two unit spans right of it (both in Bezier form, in the XY plane), and the spline of the
// toolpath move inside the rectangle's lower part at Z -0.1.
std::vector<StoredSpline> CurveSplines();
StoredSpline ToolpathSpline();

// The crossing part: workgroup 1 holds only a line from kCrossLine[0..1] to kCrossLine[2..3]
// and a full circle about kCrossCentre of radius kCrossRadius (no points), which it crosses at
// kCrossPoint, shown in the view above. The crossing is worked out from the construction:
// x = 2 + sqrt(0.5^2 - 0.3^2) on the line y = 1.8.
inline constexpr double kCrossLine[4] = {0.5, 1.8, 3.5, 1.8};
inline constexpr double kCrossCentre[2] = {2.0, 1.5};
inline constexpr double kCrossRadius = 0.5;
inline constexpr double kCrossPoint[2] = {2.4, 1.8};
bool BuildCrossingPart(const char** why);

}  // namespace viewpart
