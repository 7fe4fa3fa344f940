#pragma once
// Whole shapes written into the shape spreadsheet: the row writer that appends one row from a
// row input (a loaded or reversed row), the closing row and the open end of a shape, and the
// reversal of the typed shape's direction.
#include "ui/spreadsheet/spread_rows.h"

#include <cstdint>

// ---- The row writer ---------------------------------------------------------------------------------
// The input written into the current (last, empty) row, locked by its type and tied to the entity
// its label names, then a fresh row appended after it, which becomes current. True when the
// written row's exit state could be computed.
bool WriteSpreadRow(const SpreadRowInput& input);
// The input written as the closing row into the current row: every cell locked, nothing appended.
void WriteSpreadClosingRow(const SpreadRowInput& input);
// A closing row (type eSprDone, blank cells) written with WriteSpreadClosingRow.
void AddSpreadClosingRow();
// The last (empty) row made ready for input after an open shape.
void FinishSpreadRows();

// ---- Shape queries ------------------------------------------------------------------------------------
// From the last row down, the first row whose cells fix its element on their own; -1 for none.
int16_t FindLastSelfDefinedRow();
bool IsSpreadShapeOpen();
// The plane distance between the start and end point entities of the entity a label names (the
// line's own ends where a connection is missing); 0 for a label that names no line or circle.
double LabelEntitySpan(const char* label);

// ---- Reversal -----------------------------------------------------------------------------------------
// A row of the reversed shape: its type after the reversal, its side and its seven cell texts.
struct ReversedRowRec {
  int32_t rowFeatType = eSprLine;
  int32_t sectMode = eUNDEFINED;
  char cells[kSpreadColumns][256];
};
// The record written as row k through the row writer, its entity turned for the sheet.
void WriteReversedRow(const ReversedRowRec& record, int16_t row, const GeoRef& entity);
// The shape's direction turned around in the sheet: lines turn their angle by 180 degrees, arcs
// change their sense, explicit end points move to the row that now ends there. A closed shape
// keeps every row (0, n - 1, ..., 1); an open one starts from its last self-defined row and drops
// the rows after it; an open shape without one beeps and changes nothing.
void ReverseSpreadShape();
