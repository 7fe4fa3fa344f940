#pragma once
// Solving a row of the shape spreadsheet into geometry: the construction steps of line rows, the
// row's end point from its end-point cells, and the driver that chooses the steps from the row's
// type, its entry state and the cells it holds. Each step fills the sheet's input record, runs
// one construction tool of the geometry window and leaves its result in the recent-entity rings.
#include "geometry/georef.h"

#include <cstdint>

// The cell code of the row being solved, as the driver stored it for the steps.
int16_t GetSolveCellCode();
// A point made by the point tool at (x, y) on the sheet's level; it is the input's first entity.
GeoRef MakeSolvePoint(double x, double y);

// ---- Line-row steps -----------------------------------------------------------------------------
// Code 3: a point at (LPTH, LPTV); code 48: at (EPTH, EPTV), and with setState the current row's
// state becomes ePt_RS. The point is pushed.
void StepStartPoint(int16_t row, int16_t code, bool setState);
// A line from the row's own cells (a given point and angle, two points, or an axis line).
void StepLineFromCells(int16_t row, int16_t code);
// A line from the most recent point to the row's point (code 3) or end point (code 48).
void StepLineFromPoint(int16_t row, int16_t code);
// A line at the row's angle from the most recent point (codes 8, 24, 40; code 12 with its length).
void StepLineAtAngle(int16_t row, int16_t code);
// The intersection of the two most recent lines.
void StepLineLineSect();

// The row's own line where it is to meet a circle before it: an axis line across the whole plane
// (from x = -99999 to 99999 at angle 0, the other way otherwise; upwards at 90 degrees for a
// vertical one), a line at the angle through the row's point, or through its two points. The
// meeting with the circle is not made here.
void StepOwnLineToCircle(int16_t row, int16_t code);
// A line row after a circle (fromCircle): with makeOwn the row's own line (as above; codes it does
// not take end the step), then with link where it meets the most recent circle: the crossing on
// the previous row's side (the touching point when that side is unset), found directly while the
// sheet is in front, else left to the user's pick by the intersection tool. The point joins the
// circle's end to the line's start. Codes 13 to 15 first reserve the point's ring slot; for 51
// and 56 the current row's state becomes ePt_RS. After a pending fillet (fromCircle clear) only
// the own line is made: the tangent arc that follows is not built.
void StepLineToCircle(int16_t row, int16_t code, bool fromCircle, bool makeOwn, bool link);

// ---- Arc-row steps ------------------------------------------------------------------------------
// The row's own circle from its cells: a given centre (its radius reaching the previous entity,
// or cell 3), a centre on an axis line touching the recent line, an end point with a centre, or
// from the start point to an end point at a radius (the smaller arc for a positive radius, the
// larger for a negative one; -3199 when the points are farther apart than the diameter). made
// tells whether the row's own arc was made. A linked arc from a start point is then joined to the
// previous row's entity there (-3192 when the point is off its circle). The centre point is
// deleted afterwards.
void StepArcFromCells(int16_t row, int16_t code, bool& made, bool makeOwn, bool link);

// The most recent arc joined to the previous row's entity at the start point (the point before it
// for the codes that end by length); -3192 when the start point is off the arc's circle.
void StepJoinAtArcStart(int16_t row);

// For rows given a radius and a length (codes 13 to 15): the end of the most recent arc along the
// length from the most recent point.
void ArcEndIfLength(int16_t row);
// For codes 13 to 15: the point the row's length away from the most recent point at its angle,
// pushed; the current row's state becomes ePt_RS.
void StepPolarEndPoint(int16_t row);

// The row's end point from its end-point cells (the row's solve flag says which of them):
// created when makePoint is set and linked as the row's end; the current row's state becomes
// ePt_RS either way. An arc row whose circle misses its end line reports -3198.
void MakeRowEndPoint(int32_t rowType, int16_t row, bool makePoint);

// Solves the row before rowAfter; the solve status (0 when solved or when the row's state and
// cells call for nothing).
int16_t SpreadSolveRow(int16_t code, int32_t featState, bool makeOwn, bool makeEnd, bool link, int16_t rowAfter);
// The driver as the rows' solver.
void InstallSpreadRowSolver();
