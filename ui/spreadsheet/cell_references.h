#pragma once
// What the numeric expressions of cells read of the shape spreadsheet: the text of a cell and the
// sheet's current row (the sheet's own cells, spread_cells.h), the variables window's values, and
// the cell references of a text replaced by the texts of their cells. The variables window is
// asked through a hook its wiring fills; without it no name is known. Texts are C strings of at
// most 255 characters in 256-byte buffers.
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cstdint>

struct SpreadCellHooks {
  // False when the variables window is not open or its list does not hold the name; otherwise
  // the value text of the name's row.
  bool (*variable)(const char* name, char value[256]) = nullptr;
};
void SetSpreadCellHooks(const SpreadCellHooks& hooks);
const SpreadCellHooks& GetSpreadCellHooks();
// The value text of the name's row, a leading "=" dropped.
bool LookupSpreadVariable(const char* name, char value[256]);

// How many replacements one evaluation may still make, and the reference that could not be
// replaced. A cell whose text refers to itself would otherwise be replaced without end.
struct CellReplaceBudget {
  int32_t left = 64;
  char failed[256] = "";
  int16_t start = 0, end = 0;  // the reference's first character and the one past its last
};
// Replaces every keyword ("CELL" or "ABSCELL") followed by a parenthesised column and row
// (separated by a comma or blanks) with the text of that cell, a leading "=" dropped. For "CELL"
// the row counts back from the current row, for "ABSCELL" it is the row itself; a column or
// row of 0, or a row below 0, gives "0". A "CELL" that ends an "ABSCELL" is left for that
// keyword. Each replacement costs one of the budget's (64 without one); a replacement that would
// make the text longer than 255 characters is not made. Returns 1, or -5 when a reference was
// left in the text (the budget used up or no room): the reference and its place are in budget.
int16_t ReplaceCellReferences(char text[256], const char* keyword, CellReplaceBudget* budget = nullptr);
