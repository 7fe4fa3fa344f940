#pragma once
// Typing a shape row by row: finishing a row (its exit state handed on, the cursor moved to the
// next row or a new row appended with its defaults, the row solved), the type and defaults of a
// new row, clearing the sheet, where input of a row starts, and the walk in shape order, in which
// a closing row makes the shape wrap from its last element back to row 0.
#include "geometry/georef.h"
#include "platform/lists.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cstdint>

constexpr int16_t kSpreadTypePalette = 84;
constexpr int16_t kTypePaletteLine = 1;

// ---- Shape order (-1: none) ---------------------------------------------------------------------
int16_t NextShapeRow(int16_t row);
int16_t PrevShapeRow(int16_t row);
int16_t NextAnchorRow(int16_t row);
int16_t PrevAnchorRow(int16_t row);
bool IsAnchorRow(int16_t row);
int16_t PrevRowWithEntity(int16_t row);
// The anchor row before the row being solved; -1 while no row is being solved.
int16_t AnchorBeforeSolvingRow();
// The lowest-numbered closing row after row 0 (0 for none) and the entity named by the label of
// the row before it (none without a closing row).
GeoRef FindSpreadClosingRow(int16_t* closingRow);

// ---- Row queries --------------------------------------------------------------------------------
bool HasEndPointCell(int16_t row);
bool HasOneEndCoordinate(int16_t row);
bool HasPointOrLengthCell(int16_t row);

// ---- Row entry ----------------------------------------------------------------------------------
void EnterNextSpreadRow(bool force);
void InsertSpreadInputRow(const SpreadRowInput& input);
void SetNewSpreadRowType(int16_t row);
void ChooseRowEntryColumn(Cell* cell);
void SelectNextSpreadCell();
// The list scrolled to the cell when its row is not visible, the cell selected, its row made
// current and the cell editor started on it; nothing for a negative row or column.
void SelectSpreadCell(int16_t row, int16_t col);
void ClearSpreadSheet();
void DisposeSpreadRows();
