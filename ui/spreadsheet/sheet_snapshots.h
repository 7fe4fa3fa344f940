#pragma once
// Undo of the shape spreadsheet's edits by whole-sheet snapshots. Every editing command of the
// sheet announces its change (NoteSpreadsheetEdit) before it makes it; the announcement opens an
// undo step of kind 15, whose state captures every row of the sheet, one row buffer per row, into
// its own snapshot list. Undo and redo exchange the live rows for that list.
//
// The row buffer keeps each cell text in 16 bytes: a snapshot does not keep a cell text longer
// than 15 characters whole. Such a text is cut to its first 15 characters, and those come back.
#include "document/undo/sheet_undo_hooks.h"

#include <cstdint>
#include <vector>

// The one row buffer, copied whole into and out of snapshots. Nothing of it is saved; its field
// order is the snapshot's. The name text and the spare bytes are always zero, so that two captures
// of one sheet are equal byte for byte.
#pragma pack(push, 1)
struct SheetRowBuffer {
  int16_t row;
  uint8_t sheetMode;       // the next-line direction flag (IsNextLineHorizontal)
  int16_t column;          // the column of the sheet's current cell
  int32_t captureKind;     // 5 for every undo snapshot
  int32_t rowType;
  char cellText[7][16];    // zero-terminated, the rest of each field zero
  int16_t variant;         // the row's sectMode
  int32_t rowTypeAgain;    // the copy a restore uses
  // The row record's values: rowComplete, rowFeatState, rowExitState, rowBuilt, rowDirty.
  uint8_t rowComplete;
  int32_t rowFeatState;
  int32_t rowExitState;
  uint8_t rowBuilt;
  int32_t rowDirty;
  char nameText[256];      // always empty
  int16_t variantAgain;    // the copy a restore uses
  uint8_t cellFlags[7][2]; // per cell: locked, mark
  uint8_t spare[21];
};
#pragma pack(pop)
static_assert(sizeof(SheetRowBuffer) == 438);
static_assert(sizeof(SheetRowBuffer) == kSheetRowSnapshotBytes);

// The kinds the sheet's commands announce.
enum : int32_t {
  kSheetUndoRowDone = 1,
  kSheetUndoRescan = 2,
  kSheetUndoInsertRow = 3,
  kSheetUndoDeleteRow = 4,
  kSheetUndoCellEdit = 5,
  kSheetUndoTypeChange = 6,
};

// With the capture flag off: opens a pending undo step of kind 15 (its state captures the rows).
// With it on: fills the row buffer from the row (the current row for a negative one): the row,
// the sheet mode, the current column and the kind; for kinds 4 to 6 the whole row as well.
void NoteSpreadsheetEdit(int32_t kind, int16_t row = -1);
inline void RecordSheetUndo(int32_t kind, int16_t row = -1) { NoteSpreadsheetEdit(kind, row); }

// The buffer's capture kind.
void SetBufferedCaptureKind(int32_t kind);
inline void SetSpreadUndoKind(int32_t kind) { SetBufferedCaptureKind(kind); }

// On while a capture or restore walk runs: the sheet's editing code then stays quiet (the dirty
// state and sectMode are stored as 0; the scans and NoteSpreadsheetEdit do nothing).
bool SheetReplayFlag();
void SetSheetReplayFlag(bool on);

// The row the last edit was announced for, as it was then (before the edit): its type and its
// angle or radius cell read as a number; row -1 before any announcement. Kept apart from the row
// buffer, which the capture walk leaves holding the sheet's last row.
struct AnnouncedSheetRow {
  int16_t row = -1;
  int32_t type = 0;
  double cell3 = 0;
};
AnnouncedSheetRow GetAnnouncedSheetRow();

// The buffer's first row type, and its fourth cell text read as a number: what the row was
// before the edit that was announced last.
int32_t GetBufferedRowType();
double GetBufferedCell3Number();
const SheetRowBuffer& GetSheetRowBuffer();

// The undo state's capture step: the list emptied, then one buffer per row of the sheet (none
// while the sheet is closed).
void CaptureSpreadsheetRows(std::vector<uint8_t>& list);
// The undo state's exchange step: the rows replaced by the list's, in its order (nothing while
// the sheet is closed; an empty list leaves one row of blank cells).
void RestoreSpreadsheetRows(const std::vector<uint8_t>& list);
// The buffer written back into its row, selected first.
void RestoreBufferedRow();
// The buffer written into the row; with skipFirst the row's label cell is left as it is.
void FillRowFromBuffer(int16_t row, bool skipFirst);

// Emptying the open sheet to one fresh row is the window's `EmptySpreadWalker`
// (ui/spreadsheet/sheet_window.h).

// The sheet's capture and exchange steps handed to the undo state of kind 15, and the sheet's
// pending undo kind to the rows.
void InstallSheetUndoHooks();
