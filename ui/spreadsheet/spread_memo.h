#pragma once
// The memo a line or circle made from a row of the shape spreadsheet carries, written from the
// row, and the cells of a row input record filled from numbers, as a shape read back into rows
// needs them.
#include "geometry/georef.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cstdint>

// The row written into the memo of its line or circle: the born status by the row's type (row 0
// or a later row), the filled cells' values, the typed-cell mask, no per-entity store entry, the
// row number, entry order 0 and the row's sectMode. 0 when written; -101 for a reference that is
// no line or circle of the workgroup, or an entity whose bytes are a CAD entity's construction
// record (its born status stays 0 for the row's type), which are left alone.
int16_t WriteSpreadMemo(const GeoRef& ref, int16_t row);

// The value formatted into cell fieldID (1 to 6) of the input, as the sheet shows it (doubled in
// a diameter column); a text longer than the 15 characters a cell of the record holds is cut
// there. Other field numbers change nothing.
void SetSpreadInputCell(int16_t fieldID, double value, SpreadRowInput& input);
