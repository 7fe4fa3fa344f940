#pragma once
// What the row solver of the shape spreadsheet shares with the construction tools of the geometry
// window: the input record the tools read while the sheet drives them, the three rings of recently
// made entities through which one construction step hands its result to the next, the solve
// status with the row it belongs to, the count of alternative results of the last construction
// and the row being solved. All of it belongs to the one sheet window; nothing is saved.
#include "geometry/constructions/construction_io.h"
#include "geometry/georef.h"

#include <cstdint>

// The input record of the tools: x, y, z a position; value the length, radius or axis coordinate
// (no tool reads two of them); value2 the angle in degrees; flag the axis line's mode (0
// horizontal, 1 vertical); ref1 and ref2 the first and second input entity.
using SpreadSolveInput = SheetInput;
// The record the steps fill; the tools read a copy through the sheet's link.
SpreadSolveInput& SpreadInput();
void GetSpreadSolveInput(SpreadSolveInput& out);

// ---- Recent-entity rings ------------------------------------------------------------------------
// Three rings of three references (points type 0, lines 1, circles and arcs 2). A push advances
// the head (3 wraps to 0) and stores there; a read takes head, head - 1 or head - 2 as the callers
// form it, a negative index taken modulo 3.
void PushRecentPoint(const GeoRef& ref);
void PushRecentLine(const GeoRef& ref);
void PushRecentCircle(const GeoRef& ref);
GeoRef RecentPoint(int16_t i);
GeoRef RecentLine(int16_t i);
GeoRef RecentCircle(int16_t i);
// Pushes the reference the next entity of the type will get (the first free slot of its list), so
// that the ring names a tool's single result before the tool runs. Other types do nothing.
void ReserveRecent(int32_t type);
void PopRecentCircle();
void ResetRecentRings();
uint16_t GetRecentHead(int32_t type);  // 0xFFFF for a type without a ring
void SetRecentHead(uint16_t value, int32_t type);

// ---- Solve status -------------------------------------------------------------------------------
enum : int16_t {
  kSheetPointsTooFar = -3199,
  kSheetNoArcEnd = -3198,
  kSheetNoArcTwoLines = kSheetNoPointLineCircle,  // -3193, also no arc through a point
  kSheetStartOffArc = -3192,
};
// Stores code when it is 0 or below (a failure, or a cleared status); a positive count of results
// leaves the status as it was. Answers the status.
int16_t LatchSolveStatus(int32_t code);
void ClearSolveStatus();
bool HasSolveStatus();
int16_t GetSolveStatus();
// The row a chamfer or fillet failure belongs to; a negative row is not stored.
void SetSolveStatusRow(int16_t row);
int16_t GetSolveStatusRow();
void SetSolutionCount(int32_t count);
int16_t GetSolutionCount();
// The row a status's message is shown at: a corner tool's failure (chamfer or fillet too small, a
// fillet that does not fit, a chamfer point off its entity) at the corner row it belongs to, any
// other at the failing row given.
int16_t SpreadStatusTipRow(int16_t status, int16_t failingRow);
// The row being solved, -1 before the first.
void SetSolvingRow(int16_t row);
int16_t GetSolvingRow();
// The state back to that of a sheet that has solved nothing (status, rows, count, input record).
void ResetSolverState();

// ---- Construction hand-off ----------------------------------------------------------------------
// The sheet as the constructions' link: the tools read the input record, their Z and report their
// results and counts here. A pick among several results goes on through the continuation set with
// SetSheetPickContinuation (nothing happens after a pick until one is set).
void InstallSpreadSheetLink();
void SetSheetPickContinuation(void (*proc)());

// ---- Row entities and corner rows ---------------------------------------------------------------
// Writes the entity's label into the row's column 0, deselects the list, writes the row into the
// entity's memo, then either ties the row to the entity (a row without one yet) or links it to the
// previous row's end.
void SetSpreadRowEntity(const GeoRef& ref, int16_t row);
bool IsCornerRow(int16_t row);
// The nearest row before row that is no chamfer or fillet row.
int16_t PrevSolidRow(int16_t row);
// Deletes an entity that served only as a construction input: 0, or the validity answer (false,
// 0) when the reference names no entity. Drawn and erased only while the sheet is not in front.
int16_t DeleteConstructionAid(const GeoRef& ref);
