#include "ui/spreadsheet/sheet_snapshots.h"

#include "document/undo_registry.h"
#include "platform/lists.h"
#include "services/log.h"
#include "toolkit/items/list_items.h"
#include "ui/spreadsheet/row_edits.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/row_prompts.h"
#include "ui/spreadsheet/cell_editor.h"
#include "ui/spreadsheet/sheet_window.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_hooks.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cstdlib>
#include <cstring>

namespace {

SheetRowBuffer gBuffer{};
AnnouncedSheetRow gAnnounced{};
bool gReplaying = false;

// The flag the walks raise; the row setters keep their own copy of it.
class ReplayScope {
 public:
  ReplayScope() : was_(gReplaying) { Set(true); }
  ~ReplayScope() { Set(was_); }
  ReplayScope(const ReplayScope&) = delete;
  ReplayScope& operator=(const ReplayScope&) = delete;

 private:
  static void Set(bool on) { SetSheetReplayFlag(on); }
  bool was_;
};

ListHandle SheetList() { return IsSpreadWalkerOpen() ? TKGetItemList(kSpreadWindow, kSpreadList) : nullptr; }

// A list cell written as it stands, whatever the editor holds.
void PutListCell(int16_t row, int16_t col, const char* text) {
  ListHandle list = SheetList();
  if (!list || row < 0 || row >= (*list)->dataBounds.bottom) return;
  const size_t n = std::strlen(text);
  LSetCell(text, int16_t(n > 255 ? 255 : n), Cell{row, col}, list);
}

// The text cut to what a 16-byte field holds, and the rest of the field zero.
void StoreCellText(char field[16], const char* text) {
  std::memset(field, 0, 16);
  std::strncpy(field, text, 15);
}

// The sheet moved on to a new row after its last, as the forced move to the next row adds one.
void AdvanceSpreadsheetCell() {
  const int16_t next = GetSpreadRowCount();
  if (!InsertSpreadRowRecord(next)) return;
  if (SheetList()) {
    TKListAddRow(kSpreadWindow, kSpreadList, next);
    for (int16_t c = 0; c < kSpreadColumns; ++c) PutListCell(next, c, " ");
  }
  SetSpreadCurrentRow(next);
}

// What the sheet holds besides its texts once it is emptied: row 0 fresh and clean, no memo
// naming a row, row 0's prompt.
void FinishEmptySheet() {
  ResetSpreadRow(0);
  SetSpreadRowDirty(0, eRowClean);
  ClearSheetRowNumbers();
  ShowSpreadRowPrompt(0, false, true);
}

}  // namespace

void NoteSpreadsheetEdit(int32_t kind, int16_t row) {
  if (!gReplaying) {
    // Noted before the step opens: its capture walk runs over every row.
    const int16_t r = row >= 0 ? row : GetSpreadWalkerRow();
    gAnnounced = AnnouncedSheetRow{};
    if (r >= 0 && r < GetSpreadRowCount()) gAnnounced = {r, GetSpreadRowType(r), GetSpreadCellNumber(r, 3)};
    PushUndoState(15);
    return;
  }
  SheetRowBuffer& b = gBuffer;
  b.row = row >= 0 ? row : GetSpreadWalkerRow();
  b.sheetMode = IsNextLineHorizontal() ? 1 : 0;
  b.column = GetSpreadCurrentCell().h;
  b.captureKind = kind;
  if (kind < kSheetUndoDeleteRow || kind > kSheetUndoTypeChange) return;
  const int16_t r = b.row;
  b.rowType = GetSpreadRowType(r);
  for (int16_t c = 0; c < kSpreadColumns; ++c) {
    // The current cell's text comes from its editor, which can hold more than the field.
    char text[256];
    GetSpreadCellText(r, c, text);
    StoreCellText(b.cellText[c], text);
  }
  b.variant = GetSpreadRowSectMode(r);
  b.rowTypeAgain = b.rowType;
  b.rowComplete = IsSpreadRowComplete(r) ? 1 : 0;
  b.rowFeatState = GetSpreadRowState(r);
  b.rowExitState = GetSpreadRowExitState(r);
  b.rowBuilt = IsSpreadRowBuilt(r) ? 1 : 0;
  b.rowDirty = GetSpreadRowDirty(r);
  std::memset(b.nameText, 0, sizeof b.nameText);
  b.variantAgain = b.variant;
  for (int16_t c = 0; c < kSpreadColumns; ++c) {
    b.cellFlags[c][0] = IsSpreadCellLocked(r, c) ? 1 : 0;
    b.cellFlags[c][1] = GetSpreadCellMark(r, c) ? 1 : 0;
  }
}

void SetBufferedCaptureKind(int32_t kind) { gBuffer.captureKind = kind; }
bool SheetReplayFlag() { return gReplaying; }
void SetSheetReplayFlag(bool on) {
  gReplaying = on;
  SetSpreadUndoReplaying(on);
}
AnnouncedSheetRow GetAnnouncedSheetRow() { return gAnnounced; }
int32_t GetBufferedRowType() { return gBuffer.rowType; }

double GetBufferedCell3Number() {
  char text[17];
  std::memcpy(text, gBuffer.cellText[3], 16);
  text[16] = '\0';
  return std::strtod(text, nullptr);
}

const SheetRowBuffer& GetSheetRowBuffer() { return gBuffer; }

void CaptureSpreadsheetRows(std::vector<uint8_t>& list) {
  list.clear();
  if (!IsSpreadWalkerOpen()) return;
  ReplayScope scope;
  const int16_t n = GetSpreadRowCount();
  list.reserve(size_t(n) * sizeof(SheetRowBuffer));
  for (int16_t r = 0; r < n; ++r) {
    NoteSpreadsheetEdit(kSheetUndoCellEdit, r);
    const auto* p = reinterpret_cast<const uint8_t*>(&gBuffer);
    list.insert(list.end(), p, p + sizeof gBuffer);
  }
}

void RestoreSpreadsheetRows(const std::vector<uint8_t>& list) {
  if (!IsSpreadWalkerOpen()) return;
  ReplayScope scope;
  const size_t n = list.size() / sizeof(SheetRowBuffer);
  if (list.size() % sizeof(SheetRowBuffer) != 0)
    KvLogInfo("RestoreSpreadsheetRows: %zu bytes past the last whole row are left out",
              list.size() % sizeof(SheetRowBuffer));
  if (n == 0) {
    // A sheet without rows: one row of blank cells.
    ClearSpreadSheet();
    FinishEmptySheet();
    return;
  }
  InitSpreadRows();
  for (size_t i = 0; i < n; ++i) {
    std::memcpy(&gBuffer, list.data() + i * sizeof(SheetRowBuffer), sizeof gBuffer);
    RestoreBufferedRow();
    if (i + 1 < n) AdvanceSpreadsheetCell();
  }
}

void RestoreBufferedRow() {
  ReplayScope scope;
  if (gBuffer.captureKind == kSheetUndoCellEdit) {
    SelectSpreadCell(gBuffer.row, gBuffer.column);
    FillRowFromBuffer(gBuffer.row, false);
  }
  InvalSpreadRowCells(GetSpreadWalkerRow());
  // The next edit starts an undo step of its own.
  SetSnapshotPending(true);
}

void FillRowFromBuffer(int16_t row, bool skipFirst) {
  if (row < 0 || row >= GetSpreadRowCount()) return;
  const SheetRowBuffer& b = gBuffer;
  SetSpreadRowType(row, b.rowTypeAgain);
  SetNextLineHorizontal(b.sheetMode != 0);
  for (int16_t c = 1; c < kSpreadColumns; ++c) {
    SetSpreadCellLocked(row, c, false);
    PutListCell(row, c, " ");
  }
  const Cell current = GetSpreadCurrentCell();
  for (int16_t c = 0; c < kSpreadColumns; ++c) {
    SetSpreadCellMark(row, c, false);
    if (!(c == 0 && skipFirst)) {
      char text[17];
      std::memcpy(text, b.cellText[c], 16);
      text[16] = '\0';
      PutListCell(row, c, text);
      if (current.v == row && current.h == c)
        if (auto f = GetSpreadSheetHooks().setEditorText) f(row, c, text);
    }
    SetSpreadCellLocked(row, c, b.cellFlags[c][0] != 0);
  }
  SetSpreadRowComplete(row, b.rowComplete != 0);
  SetSpreadRowState(row, b.rowFeatState);
  SetSpreadRowExitState(row, b.rowExitState);
  SetSpreadRowBuilt(row, b.rowBuilt != 0);
  // The row's own dirty state and side come back as captured: the setters store 0 while the walk
  // runs, which would leave an unsolved row clean and forget which of two solutions the row took.
  SpreadRowRec rec;
  if (GetSpreadRowRecord(row, rec)) {
    rec.rowDirty = b.rowDirty;
    rec.sectMode = b.variantAgain;
    PutSpreadRowRecord(row, rec);
  }
  char label[17];
  std::memcpy(label, b.cellText[0], 16);
  label[16] = '\0';
  SetRowFeatRefFromText(row, label);
}

void InstallSheetUndoHooks() {
  SheetUndoHooks h;
  h.capture = CaptureSpreadsheetRows;
  h.restore = RestoreSpreadsheetRows;
  SetSheetUndoHooks(h);
  SpreadSheetHooks s = GetSpreadSheetHooks();
  s.setSpreadUndoKind = [](int16_t kind) { SetBufferedCaptureKind(kind); };
  SetSpreadSheetHooks(s);
}
