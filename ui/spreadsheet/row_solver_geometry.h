#pragma once
// The geometric routines of the shape spreadsheet's row solver besides the construction tools:
// one of two intersection points chosen by the row's side, the foot of a perpendicular, the radius
// an arc needs to touch what came before, the end of an arc given by its length, and small edits
// of the connections of the current workgroup's lines and circles. Points are made at the sheet's
// Z level with the two entities they join as their connections. Tolerance 5e-5 throughout.
#include "geometry/georef.h"
#include "platform/vecmat.h"

#include <cstdint>

constexpr double kSolverTol = 5e-5;

// eLEFT when q lies to the left of the directed line from o to p, else eRIGHT.
int16_t SideOfLine(const TPt3d& o, const TPt3d& p, const TPt3d& q);
// The foot of the perpendicular from p onto the line through the line entity's ends (z 0).
TPt3d FootOnLine(const GeoRef& line, const TPt3d& p);
// first when it lies on the side of the line through the chord's midpoint at right angles to it
// (first to second turned counter-clockwise); else second. eLEFT takes first, eRIGHT second.
TPt3d PickChordSide(const TPt3d& first, const TPt3d& second, int16_t side);

// The intersection point of two entities chosen by side; side may change (to eTANGENT when there
// is one solution, or from eTANGENT to the side of a crossing when the two do not touch). The
// intersection count goes to the solve status. None when no point is made.
GeoRef SectCircleCircle(const GeoRef& circleA, const GeoRef& circleB, int16_t& side);
GeoRef SectCircleLine(const GeoRef& circleA, const GeoRef& lineB, int16_t& side);
GeoRef SectLineCircle(const GeoRef& lineA, const GeoRef& circleB, int16_t& side);

// The radius an arc about centre needs to touch the most recent point (ePt_RS), line (eLn_RS) or
// circle (eCir_RS); 0 in any other state.
double RadiusFromCentre(const TPt3d& centre, int32_t rowState);
// The end point of the arc from its start point along the row's length (cell 4) at the row's
// radius (cell 3), in the row's direction; pushed as the most recent point, and the current row's
// state becomes ePt_RS. A radius below the tolerance makes no point: status -3198.
GeoRef ArcEndFromLength(const GeoRef& circle, const GeoRef& startPoint, int16_t row);

// The direction in radians at which the line leaves its reference point out (its start
// connection, or the end of the line its angle points away from) towards p.
double LineAngleAndPoint(const TPt3d& p, const GeoRef& line, TPt3d& out);
// The free coordinate of the centre of an arc of the radius, in the direction ccw, that touches
// the most recent line and whose centre lies on y = value (horizontal) or x = value (vertical).
// Only in state eLn_RS; 0 otherwise and when the line runs along the axis line.
double CentreOnHorizontal(int32_t rowState, double radius, double value, bool ccw);
double CentreOnVertical(int32_t rowState, double radius, double value, bool ccw);

// ---- Entity routines ----------------------------------------------------------------------------
// The connection point a and b share: none when they share none.
GeoRef SharedEndPoint(const GeoRef& a, const GeoRef& b);
// The entity of the nearest row after (forward) or before row that has one; none past the sheet.
GeoRef FindNeighbourEntity(int16_t row, bool forward);
bool PointOnCircle(const GeoRef& circle, const TPt3d& p);
bool PointRefOnCircle(const GeoRef& circle, const GeoRef& point);
// Swaps the circle's connections; with flip its direction is inverted. Answers the direction.
uint32_t ReverseCircle(const GeoRef& circle, bool flip);
void SwapLineEnds(const GeoRef& line);
void SwapRecentLineEnds();
// The start (which 1) or end connection of a line or circle set to none, the entity no longer
// connected, and the point that was there deleted.
void DetachEntityEnd(const GeoRef& ref, int32_t which);
// fromStart: out = the end connection, the start connection moves to the end slot; else out = the
// start connection, the end moves to the start slot. Only when the moved connection is valid.
void ShiftEntityEnd(const GeoRef& ref, GeoRef& out, bool fromStart);

// ---- Sides of an arc's meeting ------------------------------------------------------------------
// The circle's ends: the positions of its connected points where it has them, else the record's
// own; forward gives (start, end), otherwise (end, start). False for anything but a circle.
bool GetArcEndPoints(const GeoRef& circle, TPt3d& first, TPt3d& second, bool forward);
// eLEFT when p lies on a's side of the perpendicular bisector of a and b, else eRIGHT.
int16_t SideOfSolutions(const TPt3d& a, const TPt3d& b, const TPt3d& p);
// The side at which the arc (ending at end) meets the next entity: eTANGENT for one meeting point,
// 0 for none or for an entity that is no line or circle; for two, the side of the arc's end among
// the crossings of a line, or relative to the line of centres for a circle. A fillet arc between
// them is looked through to the entity after it.
int16_t SectModeWithNeighbour(const GeoRef& arc, const GeoRef& next, const GeoRef& afterNext, const TPt3d& start,
                              const TPt3d& end);
