#pragma once
// The construction steps of rows that meet a line or a circle before them: intersections by the
// previous row's side, tangent lines to the most recent arc, tangent arcs between the most recent
// lines and circles (a pending fillet, an arc of a radius touching what came before), the closing
// joins of a shape and the clean-up of the aids those tools leave. Each step fills the sheet's
// input record from the recent-entity rings, reserves the ring slots of what the tool will make,
// runs one construction tool and leaves the result in the rings.
#include "geometry/georef.h"

#include <cstdint>

// The side a row meets the previous entity on: the sectMode of the nearest solid row before it,
// an unset side read as eTANGENT.
int16_t SolveSide(int16_t row);
// The cell 3 (absolute) and direction of the nearest solid row before row: the radius and turn of
// the tangent arc a pending fillet asks for.
double PrevRowRadius(int16_t row);
int32_t PrevRowTurn(int16_t row);  // 1 counter-clockwise

// ---- Intersections ------------------------------------------------------------------------------
// The most recent line and circle: on the previous row's side directly while the sheet is in front
// (or for codes 9 and 10) and that side is set, else through the line/circle intersection tool.
void StepLineCircleSect(int16_t row, int16_t code);
// The two most recent circles: on the row's side directly while the sheet is in front, else
// through the circle/circle intersection tool. A point slot is reserved first.
void StepCircleCircleSect(int16_t row);

// ---- Tangent lines ------------------------------------------------------------------------------
// A line at the row's angle (cell 3) touching the most recent circle.
void StepTangentLineAtAngle(int16_t row);
// A line touching the two most recent circles.
void StepTangentLineTwoCircles();
// A line through the most recent point touching the most recent circle: towards the circle
// (order set) or from it (order clear). The point, a construction input, is deleted after.
void StepTangentLinePointCircle(bool order);
// A line from the start point (the one before it for the codes that end by an end point or a
// length) touching the most recent arc; in state ePtLnNoD_RS it is joined there to the entity two
// rows back and its ends swapped.
void StepTangentLineToArc(int16_t row);
// The closing line from the most recent point touching the most recent circle, joined there.
void StepCloseTangentLine(int16_t row);
// The closing line touching the entity before the previous row and the row's own circle.
void StepCloseTwoCircles(int16_t row);

// ---- Tangent arcs -------------------------------------------------------------------------------
// The arc of the pending fillet's radius touching the two most recent circles.
void StepTangentArcTwoCircles(int16_t row);
// The same between the most recent line and the circle before the most recent one, reversed; its
// ring slot is given back when the tool finds none.
void StepTangentArcLineCircleReversed(int16_t row);
// The arc between the most recent line and circle; on success the arc, the circle again and the
// arc's end on that circle are pushed, and a row ending by length gets its end.
void StepTangentArcLineCircle(int16_t row);
// The fillet of the pending radius between the two most recent lines; a radius of 5e-5 or less
// reports -3193 without running the tool.
void StepTangentArcTwoLines(int16_t row);
// The arc of the pending radius through the most recent point touching the most recent circle,
// joined at the point to the entity before.
void StepTangentArcThroughPoint(int16_t row);
// The arc of the pending radius through the point before the most recent one touching the most
// recent line.
void StepTangentArcPointLine(int16_t row);

// ---- After a pick -------------------------------------------------------------------------------
// The end of the most recent line lying on the arc (the circle before it pushed again first with
// repush) becomes the most recent point; then the end by length.
void StepPickArcEnd(int16_t row, bool repush);
// The arc made between the two most recent lines tied to them through the two most recent points;
// the rows three and two above the current row meet on the left and tangentially.
void StepLinkTangentArc(int16_t row);

// ---- Closing joins ------------------------------------------------------------------------------
// The closing join of two existing entities where they meet; for row 0 of a closed shape the
// closing row's state may ask for a tangent arc or line between them first. The solve status.
int16_t JoinRowEntities(const GeoRef& entityA, const GeoRef& entityB, int16_t row);

// A tangent arc a tool made, joined at its contact points to the entity it leaves and the one it
// reaches (either may be none).
void JoinTangentArc(const GeoRef& arc, const GeoRef& from, const GeoRef& to);

// The joins of a tangent arc a tool is about to make in slot made (to what it leaves and what it
// reaches, its aid dropped when asked) wait for it: SettleTangentJoin after the tool makes them
// when the tool made the arc at once, and answers whether it did; after the user's pick among
// several results JoinPickedTangent makes them. ForgetAwaitedJoin drops joins left waiting.
void AwaitTangentJoin(const GeoRef& made, const GeoRef& from, const GeoRef& to, bool dropAid);
bool SettleTangentJoin(const GeoRef& made);
void JoinPickedTangent();
void ForgetAwaitedJoin();
// The row takes the element in slot made: now when it exists, else once the user picked it.
void LabelWhenMade(const GeoRef& made, int16_t row);

// ---- Aids and sides -----------------------------------------------------------------------------
// A circle not yet made by the sheet loses the aid its record links (the centre point a tool
// left): erased, deleted and unlinked. The reference's type, or -1 for anything but a circle.
int32_t DropArcAid(const GeoRef& ref);
// The side at which the row's arc meets the next solid row's entity recomputed from the arc's
// ends, into the row and its entity's memo; only for a row whose side is eLEFT or eRIGHT.
void UpdateRowSectMode(int16_t row);
