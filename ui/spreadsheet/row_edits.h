#pragma once
// Editing the rows of the shape spreadsheet as rows: a row inserted or deleted in the middle of
// the sheet (records and list cells moving together, the neighbours marked to be solved again),
// the re-solving of dirty rows, and the small row services the edit scan works with: the range an
// edit reaches, entity numbers kept across a re-solve, and the repair of point connections.
#include "geometry/georef.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cstdint>

// ---- Insertion and deletion ---------------------------------------------------------------------
// A fresh line row before the current row (control-Tab, Edit menu): one undo step of kind 3; the
// new row is user-dirty, unbuilt, without entity and waits for a pick of its side
// (eNEEDPOSTTARGET); it becomes the current row with its entry cell selected.
void InsertSpreadRow();
// The current row deleted (control-Page Up, Edit menu) with its entity and that entity's end
// points: one undo step of kind 4; the rows next to the gap are marked to be solved again, and the
// row after it is solved at once when it had an entity. The last (input) row is only made a line
// row again.
void DeleteCurrentRow();
// The current row's side of an intersection swapped between eLEFT and eRIGHT (control-Home, the
// Edit menu): a pending cell-edit undo step is recorded first, and the row is made user-dirty and
// solved again on its own. False, and nothing changed, for a row of any other side.
bool FlipRowSectMode();
// The row removed from the sheet for the shell: no undo step, no geometry removed, no neighbour
// marked; nothing for a row outside the sheet.
void DeleteSpreadRow(int16_t row);
// The memo of every row's entity from row on names that row again.
void RenumberRowMemos(int16_t row);
// The rows of window 7's list from row on moved one row height down (dir > 0) or up (dir < 0),
// one pixel at a time, so the user sees the rows make room or close the gap; nothing while the
// window or its list is not there, or when the row lies below the rows shown.
void ScrollSheetRows(int16_t row, int16_t dir);
// Each existing entity of the list with its start and end points drawn in the geometry window in
// the mode, inside one drawing pass.
void DrawEntityWithEnds(const GeoRef* list, int32_t count, int32_t mode);

// ---- Re-solving ---------------------------------------------------------------------------------
// From start (the current row, made user-dirty, for a negative start) in shape order, each
// user-dirty row is rescanned; the first non-zero result stops the walk and is answered. 0 while a
// snapshot is replayed.
int16_t ResolveDirtyRows(int16_t start, int16_t first, bool redraw);
// The rows a change of row reaches, between the anchor rows before and after it; count is the
// number of rows visited besides row.
void FindEditScanRange(int16_t row, int16_t* first, int16_t* last, int16_t* count);
// Rows whose element is fixed by their own cells (an axis line, a line through its two points, an
// arc by its centre and radius...).
bool IsSelfDefinedRow(int16_t row);
// False when a solid row between a and b hands on a point, line or circle.
bool RowsBetweenKeepAnchors(int16_t a, int16_t b);
// The last entity before row (back to row 0) pushed onto its ring (lines for line rows, circles
// for arc rows) and, withPoint, its end point; row 0 asked for itself gives its own entity and,
// with useStart, its start point.
void PushLastEntityBefore(int16_t row, bool useStart, bool withPoint);

// ---- Entity numbers -----------------------------------------------------------------------------
// For count rows from row (shape order) solved again: each new entity takes over the slot and
// number of the entity it replaces (the row's geoFeatRef) when they are of one type, and the new
// end point that of the row's old end point (geoFeatCon2); the new slots are freed.
void KeepEntityNumbers(int16_t row, int16_t count);
// Parses an entity label; a label naming an existing entity ties the row to it.
void SetRowFeatRefFromText(int16_t row, const char* text);

// ---- Connection repair --------------------------------------------------------------------------
// In a line or circle: the start connection equal to oldRef becomes newRef, else the end one.
void ReplaceConnection(const GeoRef& oldRef, const GeoRef& newRef, const GeoRef& entity);
// In the two points (those that exist): each connection equal to oldRef becomes newRef.
void ReplacePointConnections(const GeoRef& pointA, const GeoRef& pointB, const GeoRef& oldRef, const GeoRef& newRef);
// The entity leaves the point's connections; its start becomes none and its end newEnd.
void DetachFromPoint(const GeoRef& point, const GeoRef& entity, const GeoRef& newEnd);
// The entity starts at point, joined to prev there (prev keeps its own end with keepPrevEnd).
void RelinkAfterRowChange(const GeoRef& prev, const GeoRef& entity, const GeoRef& point, bool keepPrevEnd, bool noShift);
// prev ends at point, joined to entity there.
void RelinkBeforeRowChange(const GeoRef& prev, const GeoRef& entity, const GeoRef& point);

// ---- Sides --------------------------------------------------------------------------------------
// Every row's side from its element and the two after it, a chosen left or right kept; only while
// the post-target palette (window 15) is closed.
void RecomputeSides();

// ---- Row inputs across a type change ------------------------------------------------------------
// The row's type; for an existing row also its seven cell texts and its side.
void ReadRowInput(int16_t row, SpreadRowInput& input);
// Cells 1 to 6 (WriteRowInputCells) or 1 and 2 (WriteRowInputEndPoint) of the input written into
// the row: each text that is not a single blank is read as a number and stored in the program's
// precision without trailing zeros.
void WriteRowInputCells(int16_t row, const SpreadRowInput& input);
void WriteRowInputEndPoint(int16_t row, const SpreadRowInput& input);
// The old row's values made the remembered defaults of the new type; keepEndPoint and keepCells
// tell which of its cells the new row takes over (an arc turned the other way keeps every cell
// and has its side swapped in the input).
void RememberTypeChangeDefaults(SpreadRowInput& input, int32_t newType, bool* keepEndPoint, bool* keepCells);
// After the row's type changed from oldType to newType: the anchor row before it waits for a pick
// of its side when it, or the anchor row after it, is an arc row (not for the last row, a sheet
// of fewer than three rows, an unchanged type or a change between chamfer and fillet).
void MarkArcNeedsPick(int16_t row, int32_t newType, int32_t oldType);

// The row edits as the sheet's entries for the window's keys, the Edit menu and the row entry.
void InstallSpreadRowEdits();
