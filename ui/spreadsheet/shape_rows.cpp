/*
 * Writes rows into the shape spreadsheet from ready-made inputs and turns a whole shape's
 * direction around. The writers work on the last row: WriteSpreadRow fills it and appends a fresh
 * one, so repeated calls build the sheet from top to bottom, and the closing writer ends it.
 * Reversal first copies the rows into records, then clears the sheet and replays the records
 * through the same writer. Only after that are sides, end links and entity directions set, because
 * they need the finished rows and the oriented chain.
 */
#include "ui/spreadsheet/shape_rows.h"

#include "geometry/entity_access.h"
#include "geometry/macro_number.h"
#include "geometry/plane_geom.h"
#include "platform/toolbox_util.h"
#include "toolkit/items/list_items.h"
#include "ui/spreadsheet/cell_editor.h"
#include "ui/spreadsheet/row_edits.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/row_states.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_hooks.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A blank cell is stored as a single space, so both that and the empty string count as not filled.
bool Filled(const char* text) { return text[0] != '\0' && std::strcmp(text, " ") != 0; }

// The target must hold 256 bytes. strncpy adds no terminator when the text has 255 characters or
// more, so the last byte is set by hand and longer text is cut.
void Put(char cell[256], const char* text) {
  std::strncpy(cell, text, 255);
  cell[255] = '\0';
}

// The row's locks as the writer gives them: column 0 always, then by type.
void LockByType(int16_t row, int32_t type) {
  for (int16_t c = 0; c < kSpreadColumns; ++c) {
    bool locked = c == 0;
    // A chamfer leaves only its length open and a fillet only kAng_Rad; a type without a case
    // here, such as a line, keeps just the label column locked.
    switch (type) {
      case eSprCham: locked = c != kLength; break;
      case eSprFillet: locked = c != kAng_Rad; break;
      case eSprCWArc:
      case eSprCCWArc: locked = c == 0 || c == kLength; break;
      case eSprDone: locked = true; break;
      default: break;
    }
    SetSpreadCellLocked(row, c, locked);
  }
}

// Steps 1 and 2 of the writer on the row.
void WriteRowCells(int16_t row, const SpreadRowInput& input, bool closing) {
  SetSpreadRowType(row, input.rowFeatType);
  // A closing row is locked as eSprDone whatever type the input carries, so no cell of it stays
  // open.
  LockByType(row, closing ? int32_t(eSprDone) : input.rowFeatType);
  SetSpreadRowSectMode(row, int16_t(input.sectMode));
  SetRowFeatRefFromText(row, input.cells[0]);
  for (int16_t c = 0; c < kSpreadColumns; ++c) SetSpreadCellText(row, c, input.cells[c]);
  TKListDeselect(kSpreadWindow, kSpreadList);
  ResetSpreadEntryTimes();
  CommitSpreadRowCells(row, false);
  SetSpreadRowComplete(row, !closing);
}

// The record goes in before the list row. If it cannot be inserted, the list stays untouched and
// the two keep the same number of rows.
bool AppendRowAfter(int16_t row) {
  const int16_t next = int16_t(row + 1);
  if (!InsertSpreadRowRecord(next)) return false;
  TKListAddRow(kSpreadWindow, kSpreadList, next);
  for (int16_t c = 0; c < kSpreadColumns; ++c) SetSpreadCellText(next, c, " ");
  ResetSpreadRow(next);
  return true;
}

// The state the row after a written row enters with.
int32_t EntryStateAfter(int16_t row, int32_t exit) {
  // A line or arc with a point or length cell ends at a known point, so the next row enters with
  // ePt_RS. Other rows, chamfers and fillets included, hand on their own exit state.
  const int32_t t = GetSpreadRowType(row);
  const bool lineOrArc = t == eSprLine || t == eSprCWArc || t == eSprCCWArc;
  return lineOrArc && HasPointOrLengthCell(row) ? int32_t(ePt_RS) : exit;
}

// The returned position counts only when ok comes back true.
TPt3d PointPos(const GeoRef& ref, bool* ok) {
  trPoint p{};
  *ok = ref.type == kGeoPoint && IsValidGeo(ref) && GetPointRecord(ref.slot, false, p);
  return {p.x, p.y, p.z};
}

// The positions of the entity's start (which 1) or end (2) point entity, the line's own
// coordinates where the connection is missing.
bool EntityEnd(const GeoRef& ref, int which, TPt3d* out) {
  // The connected point entity takes precedence over coordinates stored in the line or circle
  // record. The output is overwritten even when the lookup fails, so callers must test the result
  // before using it.
  bool ok = false;
  *out = PointPos(GetGeoConnect(ref, which), &ok);
  if (ok) return true;
  trLine l{};
  if (ref.type == kGeoLine && GetLineRecord(ref.slot, false, l)) {
    const double* p = which == 1 ? l.start : l.end;
    *out = {p[0], p[1], p[2]};
    return true;
  }
  trCircle c{};
  if (ref.type == kGeoCircle && GetCircleRecord(ref.slot, false, c)) {
    const double* p = which == 1 ? c.start : c.end;
    *out = {p[0], p[1], p[2]};
    return true;
  }
  return false;
}

// Without an installed hook the side stays eUNDEFINED.
int16_t SideOf(const GeoRef& e, const GeoRef& next, const GeoRef& afterNext) {
  if (auto f = GetSpreadSheetHooks().sectModeOfElement) return f(e, next, afterNext);
  return eUNDEFINED;
}

}  // namespace

bool WriteSpreadRow(const SpreadRowInput& input) {
  if (!IsSpreadWalkerOpen()) return false;
  const int16_t row = GetSpreadLastRow();
  WriteRowCells(row, input, false);
  // The preset value doubles as the failure mark: if exit is still undefined after the call, the
  // row counts as not computed.
  int32_t exit = rowStateUndefined;
  GetRowExitCode(row, &exit);
  const bool computed = exit != rowStateUndefined;
  // The written row stays when no row can be appended, but its states and the current row are not
  // advanced. The result reports the exit state, not the append.
  if (!AppendRowAfter(row)) return computed;
  const int16_t next = int16_t(row + 1);
  for (int16_t r : {row, next}) {
    SetSpreadRowDirty(r, eRowClean);
    SetSpreadRowBuilt(r, true);
  }
  SetSpreadRowExitState(row, exit);
  SetSpreadRowState(next, EntryStateAfter(row, exit));
  SetSpreadCurrentRow(next);
  return computed;
}

void WriteSpreadClosingRow(const SpreadRowInput& input) {
  if (!IsSpreadWalkerOpen()) return;
  const int16_t row = GetSpreadLastRow();
  WriteRowCells(row, input, true);
  int32_t exit = rowStateUndefined;
  GetRowExitCode(row, &exit);
}

void AddSpreadClosingRow() {
  SpreadRowInput input;
  input.rowFeatType = eSprDone;
  input.sectMode = eUNDEFINED;
  WriteSpreadClosingRow(input);
}

void FinishSpreadRows() {
  if (!IsSpreadWalkerOpen()) return;
  const int16_t last = GetSpreadLastRow();
  for (int16_t c = 0; c < kSpreadColumns; ++c) SetSpreadCellText(last, c, " ");
  ResetSpreadEntryTimes();
  ToggleNextLineHorizontal();
  FillSpreadRowDefaults(last);
  CommitSpreadRowCells(last, false);
  SetSpreadRowComplete(last, false);
  SetSpreadRowBuilt(last, false);
  // A sheet with one row has no predecessor to take an entry state from.
  if (last > 0) {
    const int16_t before = int16_t(last - 1);
    int32_t exit = rowStateUndefined;
    GetRowExitCode(before, &exit);
    SetSpreadRowExitState(before, exit);
    SetSpreadRowState(last, EntryStateAfter(before, exit));
  }
}

int16_t FindLastSelfDefinedRow() {
  for (int16_t r = GetSpreadLastRow(); r >= 0; --r)
    if (IsSelfDefinedRow(r)) return r;
  return -1;
}

bool IsSpreadShapeOpen() {
  int16_t closing = 0;
  FindSpreadClosingRow(&closing);
  return closing == 0;
}

// For an arc this is the chord, not the length along the curve, and z is ignored: ends at (0, 0)
// and (3, 4) give 5.
double LabelEntitySpan(const char* label) {
  const GeoRef ref = LabelToGeoRef(label);
  TPt3d a{}, b{};
  if (!IsValidGeo(ref) || !EntityEnd(ref, 1, &a) || !EntityEnd(ref, 2, &b)) return 0;
  return std::hypot(b.x - a.x, b.y - a.y);
}

// The row passed in must be the sheet's last row at the time of the call, since the writer picks
// its target itself and row is used only for the entity.
void WriteReversedRow(const ReversedRowRec& record, int16_t row, const GeoRef& entity) {
  SpreadRowInput input;
  input.rowFeatType = record.rowFeatType;
  input.sectMode = record.sectMode;
  for (int16_t c = 0; c < kSpreadColumns; ++c) Put(input.cells[c], record.cells[c]);
  WriteSpreadRow(input);
  FlipEntityForSheet(entity, row, true);
  SetRowCon2FromEntity(entity, row);
}

void ReverseSpreadShape() {
  if (!IsSpreadWalkerOpen()) return;
  const bool open = IsSpreadShapeOpen();
  const int16_t s = open ? FindLastSelfDefinedRow() : int16_t(0);
  if (s < 0) {
    SysBeep(8);
    return;
  }
  // Step 2: the rows from s backwards in shape order, each rewritten for the other direction.
  std::vector<ReversedRowRec> records;
  // These flags carry work over to the next visited row: clearEndNext and clearLenNext blank cells
  // whose meaning has moved, and carry asks for a length in place of an end point.
  bool clearEndNext = false, clearLenNext = false, carry = false;
  int16_t c = s;
  // The guard bounds the walk by the row count in case the links never lead back to s.
  for (int16_t guard = 0; c >= 0 && guard <= GetSpreadRowCount(); ++guard) {
    ReversedRowRec rec;
    for (int16_t col = 0; col < kSpreadColumns; ++col) GetSpreadCellText(c, col, rec.cells[col]);
    rec.rowFeatType = GetSpreadRowType(c);
    rec.sectMode = eUNDEFINED;
    if (clearEndNext) {
      Put(rec.cells[kEPX], " ");
      Put(rec.cells[kEPY], " ");
      clearEndNext = false;
    }
    if (clearLenNext) {
      Put(rec.cells[kLength], " ");
      clearLenNext = false;
    }
    if (rec.rowFeatType == eSprLine && Filled(rec.cells[kAng_Rad])) {
      char text[256];
      // An angle of 30 becomes 210, and 270 becomes 450, which is normalised to 90.
      FormatMacroNumber(NormAngle360(std::atof(rec.cells[kAng_Rad]) + 180), text);
      Put(rec.cells[kAng_Rad], text);
    } else if (rec.rowFeatType == eSprCWArc) {
      rec.rowFeatType = eSprCCWArc;
    } else if (rec.rowFeatType == eSprCCWArc) {
      rec.rowFeatType = eSprCWArc;
    }
    const int16_t p = PrevAnchorRow(c);
    // A reversed row ends where it used to start, which is the end of its predecessor p. The
    // predecessor's cells are read from the sheet, still unchanged, not from the edited records.
    if (GetSpreadRowState(c) == ePt_RS && p >= 0) {
      char pEx[256], pEy[256];
      GetSpreadCellText(p, kEPX, pEx);
      GetSpreadCellText(p, kEPY, pEy);
      // The predecessor has no typed end point, so the point is taken from this entity's geometry.
      // The next visited row then loses its length.
      if (!Filled(pEx) && !Filled(pEy)) {
        TPt3d start{};
        if (EntityEnd(LabelToGeoRef(rec.cells[0]), 1, &start)) {
          char text[256];
          FormatSpreadVValue(start.x, text, kEPX);
          Put(rec.cells[kEPX], text);
          FormatSpreadVValue(start.y, text, kEPY);
          Put(rec.cells[kEPY], text);
        }
        clearLenNext = true;
        carry = true;
      } else if (carry) {
        // The end is expressed as a length measured from the entity, and the next visited row
        // gives up its typed end point.
        char text[256];
        FormatMacroNumber(LabelEntitySpan(rec.cells[0]), text);
        Put(rec.cells[kLength], text);
        carry = false;
        clearEndNext = true;
      } else {
        // With 10 and 0 typed as the predecessor's end, this row now ends at 10, 0 and the next
        // visited row's end cells are blanked.
        Put(rec.cells[kEPX], pEx);
        Put(rec.cells[kEPY], pEy);
        if (rec.rowFeatType == eSprLine) carry = true;
        clearEndNext = true;
      }
    }
    // The first visited row opens the reversed shape, so its end cells move to kLP_CPX and
    // kLP_CPY. This runs after the step above and so moves any point just written there.
    if (c == s && (Filled(rec.cells[kEPX]) || Filled(rec.cells[kEPY]) || Filled(rec.cells[kLength]))) {
      Put(rec.cells[kLP_CPX], rec.cells[kEPX]);
      Put(rec.cells[kLP_CPY], rec.cells[kEPY]);
      Put(rec.cells[kEPX], " ");
      Put(rec.cells[kEPY], " ");
    }
    records.push_back(rec);
    c = PrevShapeRow(c);
    // A closed shape with rows 0 to 3 is recorded as 0, 3, 2, 1 and stops on returning to 0; an
    // open one stops at a negative row.
    if (c == s) break;
  }

  // Step 3: the records' entities as a chain, turned to run one way.
  std::vector<SpreadChainElement> chain(records.size());
  for (size_t k = 0; k < records.size(); ++k) chain[k].ref = LabelToGeoRef(records[k].cells[0]);
  // This must be read before the chain is oriented, since orienting may turn the entity; step 7
  // needs the earlier state.
  const bool firstNotReversed = !chain.empty() && !IsEntityReversed(chain[0].ref);
  OrientChainByNeighbours(chain.data(), int32_t(chain.size()));

  // Step 4: the sheet rebuilt from the records.
  ClearSheetRowNumbers();
  ClearSpreadSheet();
  // Drawing stays off until step 8, so the list is not redrawn for each row.
  if (ListHandle list = TKGetItemList(kSpreadWindow, kSpreadList)) LSetDrawingMode(false, list);
  for (size_t k = 0; k < records.size(); ++k) WriteReversedRow(records[k], int16_t(k), chain[k].ref);

  // Step 5: each row's side against the two rows after it.
  const size_t n = records.size();
  // The last record has no following row here and keeps the eUNDEFINED side it was written with.
  for (size_t k = 0; k + 1 < n; ++k) {
    const GeoRef next = chain[k + 1].ref;
    const GeoRef afterNext = k + 2 < n ? chain[k + 2].ref : kNoGeoRef;
    SetSpreadRowSectMode(int16_t(k), SideOf(chain[k].ref, next, afterNext));
  }

  // Step 6.
  if (open) FinishSpreadRows();
  else AddSpreadClosingRow();
  const int16_t last = GetSpreadLastRow();
  if (last > 0) LinkRowEnd(int16_t(last - 1));

  // Step 7: the entities turned back, row 0's marked when it was not reversed before.
  for (size_t k = 0; k < n; ++k) {
    // This undoes the flip made in WriteReversedRow, so the entities are turned only while rows
    // and sides are being worked out.
    FlipEntityForSheet(chain[k].ref, int16_t(k), false);
    AdvanceRowCon2(chain[k].ref, int16_t(k));
    RestoreEntityDirection(chain[k].ref);
  }
  if (n > 0 && firstNotReversed) SetEntityReversed(chain[0].ref);
  RenumberRowMemos(0);

  // Step 8.
  if (ListHandle list = TKGetItemList(kSpreadWindow, kSpreadList)) {
    LSetDrawingMode(true, list);
    TKListUpdate(kSpreadWindow, kSpreadList, false, nullptr);
  }
  // In a closed shape the last row is the fully locked closing row, so the selection goes to the
  // row before it.
  if (!open && last > 0) {
    Cell cell{int16_t(last - 1), 1};
    ChooseRowEntryColumn(&cell);
    SelectSpreadCell(cell.v, cell.h);
  }
  DetachFirstStartPoint(open);
  if (!open)
    if (auto f = GetSpreadSheetHooks().selectSpreadRowEntity) f(GetSpreadWalkerRow());
}
