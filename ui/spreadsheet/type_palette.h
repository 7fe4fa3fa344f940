#pragma once
// The row-type palette of the shape spreadsheet (window 84, seven picture buttons 27 pixels
// apart, item = row type + 1) and the row type changes it and the control-key commands make:
// which types a row may take, the cell locks of each type, and what a row keeps of its cells when
// its type changes.
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cstdint>

constexpr int16_t kTypePaletteItemWidth = 27;
constexpr int16_t kTypePaletteItems = 7;

// ---- Which types a row may take ---------------------------------------------------------------------
// Chamfer and fillet: row 0, or a row whose row above is neither a chamfer nor a fillet row.
bool CanBeCornerRow(int16_t row);
// The last row, not row 0, not entered as a bare start point.
bool CanBeClosingRow(int16_t row);
// Item 1 by the line rule, 2 and 3 by the corner rule, 6 by the closing rule, 7 off; 4 and 5 as
// they are.
void EnableSpreadTypeItems(int16_t row);

// ---- Cell locks by type ---------------------------------------------------------------------------------
void BlankSpreadCell(int16_t row, int16_t col);
// Column 0 locked, the others unlocked and unmarked, the row's cells invalidated, then the locks
// of the type (row 0 also locks column 4 unless it is a chamfer row). The first form blanks all
// seven cells, the second columns 1 to 6 and redraws the label from its own text.
void ApplySpreadTypeLocks(int32_t type, int16_t row);
void ApplySpreadTypeLocksKeepLabel(int32_t type, int16_t row);

// ---- The palette ------------------------------------------------------------------------------------------
// The item under a point local to the palette (0 for none).
int16_t PaletteItemAt(Point local);
// True when the point lies outside the palette or over a disabled item.
bool IsPaletteCancel(Point local);
// A palette whose first item lies left of the screen starts at the sheet's left edge instead.
void PlaceSpreadTypePalette();
// The dialog-item dispatch of window 7: a press in item 1 (the type column) tracks the palette.
void SpreadTypeColumnHit(int16_t item, Point global);
// Pops up the palette over the row under the global point and tracks the mouse over it until a
// press, a release on another type, Escape or the loss of the button; the chosen type is given to
// the row. A script's answers stand for the mouse while one plays.
void TrackSpreadTypePalette(Point global);
// The control-key command: the current row given the type; a refused line, chamfer, fillet or
// closing row beeps and changes nothing.
void SetCurrentRowType(int32_t type);
// The type change itself (fromPalette: the palette's path, undo kind 5; else the command's, 6).
void ChangeSpreadRowType(int16_t row, int32_t newType, const SpreadRowInput& old, bool fromPalette);

// Fills the sheet's hook of the control-key command.
void InstallSpreadTypePalette();
