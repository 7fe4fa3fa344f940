/*
 * Turns a sheet row into the memo of its line or circle, and numbers into row input cells. The
 * memo is read, changed and put back, so a value whose cell is empty keeps what the entity already
 * had.
 */
#include "ui/spreadsheet/spread_memo.h"

#include "ui/spreadsheet/spread_cells.h"

#include <cstring>

namespace {

bool Filled(int16_t row, int16_t col) {
  char buffer[256];
  return IsSpreadCellFilled(row, col, buffer);
}

}  // namespace

int16_t WriteSpreadMemo(const GeoRef& ref, int16_t row) {
  SpreadMemo m;
  if ((ref.type != kGeoLine && ref.type != kGeoCircle) || !GetEntityMemo(ref, m)) return -101;
  const uint8_t mask = SpreadTypedCellMask(row);
  const int32_t type = GetSpreadRowType(row);
  const bool first = row == 0;
  if (ref.type == kGeoLine) {
    if (type == eSprLine) m.bornStatus = first ? eGE1line : eGEline;
    else if (type == eSprCham) m.bornStatus = first ? eGE1cham : eGEcham;
    // Still eCAD means the row type gave no status for this kind of entity, and the bytes may be
    // construction data that must stay.
    if (m.bornStatus == eCAD) return -101;
    if (Filled(row, kAng_Rad)) m.angle = GetSpreadCellValue(row, kAng_Rad);
    if (type == eSprCham && Filled(row, kLength)) m.valueA = GetSpreadCellValue(row, kLength);
    // valueA is shared, so this value replaces a chamfer length set just above.
    if (Filled(row, kLP_CPX)) m.valueA = GetSpreadCellValue(row, kLP_CPX);
    if (Filled(row, kLP_CPY)) m.lptv = GetSpreadCellValue(row, kLP_CPY);
  } else {
    if (type == eSprFillet) m.bornStatus = first ? eGE1fill : eGEfill;
    else if (type == eSprCWArc) m.bornStatus = first ? eGE1cw : eGEcw;
    else if (type == eSprCCWArc) m.bornStatus = first ? eGE1ccw : eGEccw;
    if (m.bornStatus == eCAD) return -101;
  }
  if (Filled(row, kEPX)) m.epth = GetSpreadCellValue(row, kEPX);
  if (Filled(row, kEPY)) m.eptv = GetSpreadCellValue(row, kEPY);
  m.typedMask = mask;
  // -1 means no store entry; SWDBSet writes the real index.
  m.swdbIndex = -1;
  m.row = row;
  m.entryOrder = 0;
  m.sectMode = uint8_t(GetSpreadRowSectMode(row));
  return PutEntityMemo(ref, m) ? 0 : -101;
}

void SetSpreadInputCell(int16_t fieldID, double value, SpreadRowInput& input) {
  if (fieldID < 1 || fieldID > 6) return;
  char text[256];
  FormatSpreadVValue(value, text, fieldID);
  // Clearing the cell and copying one byte less than its size keeps a cut text terminated.
  std::memset(input.cells[fieldID], 0, sizeof input.cells[fieldID]);
  std::strncpy(input.cells[fieldID], text, sizeof input.cells[fieldID] - 1);
}
