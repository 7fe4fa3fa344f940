#pragma once
// The pick aperture of the geometry window and the tests of points, segments, arcs, splines,
// curves, wrapped entities and toolpath elements against it.
//
// The aperture is a square of 2h + 1 pixels about the pick point. It is kept in two forms: the
// pick rectangle in window pixels (top v - h, left x - h, bottom v + h + 1, right x + h + 1) and
// the model half size h / view scale, the half width of the pick box around the pick point
// carried back into the coordinate system of what is tested.
//
// Two test spaces: in a view with no rotation out of the screen plane geometry is tested in
// model space against the pick box (bounds inclusive); otherwise it is projected and tested
// against the pick rectangle (whose right and bottom edges lie outside it, as for any rectangle
// of the toolbox). A point whose projection had to be clamped to the 16-bit range never hits.
// Every test makes the tested coordinate system the display system and puts the previous one
// back.
#include "geometry/entity_records.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

#include <cstdint>

class CFeature;
namespace Geom {
class Spline;
}

// ---- Aperture -------------------------------------------------------------------------------

// Half size -1: the pick distance of the graphics preferences (5 unless changed).
void SetPickAperture(Point local, int32_t halfSize);
Rect GetPickRect();
Point GetPickPoint();
double GetPickModelHalfSize();
// The pick box in cs: the pick point unprojected at Z = depth, widened by the model half size in
// X and Y (z of both corners = depth). Rebuilt only when cs, depth or the view changed.
CBox3d GetPickModelBox(int16_t cs, double depth);

// ---- Points and segments --------------------------------------------------------------------

bool PickPointHitScreen(const TPt3d& p, int16_t cs);
bool PickPointHitModel(const TPt3d& p, int16_t cs);
bool PickSegmentHitScreen(const TPt3d& a, const TPt3d& b, int16_t cs);
bool PickSegmentHitModel(const TPt3d& a, const TPt3d& b, int16_t cs);
// Model space in an unrotated view (the pick point unprojected at depth 0), screen otherwise.
bool PickPointHit(const TPt3d& p, int16_t cs);
bool PickSegmentHit(const TPt3d& a, const TPt3d& b, int16_t cs);

// ---- Arcs -----------------------------------------------------------------------------------

// An arc or full circle in the XY plane of its coordinate system at the centre's z.
struct PickArc {
  TPt3d centre;
  TPt3d start, end;  // ignored for a full circle
  double radius = 0;
  int32_t direction = 1;  // 1 counter-clockwise seen from +z
  bool full = true;
};
// Model: r - d <= |p - c| <= r + d in XY (compared as squares, so a circle smaller than the half
// size is not hit near its centre); an arc also needs p inside its sweep. The pick point is
// unprojected at the centre's z.
bool PickArcHitModel(const PickArc& arc, int16_t cs);
// Screen: the arc's screen box must meet the pick rectangle; then the arc is walked in chords of
// a pixel or two and each projected chord clipped against the rectangle.
bool PickArcHitScreen(const PickArc& arc, int16_t cs);
bool PickArcHit(const PickArc& arc, int16_t cs);
// Whether q (relative to the centre) lies in the sweep of an arc from a to b (relative to the
// centre) in the direction; a sweep of a half turn or more is tested through its complement.
bool ArcSweepContains(const TPt3d& a, const TPt3d& b, const TPt3d& q, int32_t direction);

// ---- Splines, curves, wrapped entities, elements --------------------------------------------

// A spline in cs against the pick rectangle; a spline whose box has no extent never hits.
bool PickSplineHit(const Geom::Spline& spline, int16_t cs);
// Curve `slot` of workgroup wg as its trimmed spline in its own coordinate system.
bool PickCurveHit(int16_t wg, int32_t slot);
// An element on the cylinder of the rotary work piece of cs (rotary wrapping active there): the
// wrapping stepper's steps, each tested as a segment. With `param` the element parameter of the
// point of the first step hit nearest the pick point; with rectOnly the steps are tested against
// the pick rectangle alone.
bool PickWrappedHit(const CFeature& element, int16_t cs, double* param, bool rectOnly);
// A toolpath element in cs: points, straight moves, arcs, splines, 3-D arcs and spirals by their
// tests; any other element never hits.
bool FeatureHit(const CFeature& element, int16_t cs);
