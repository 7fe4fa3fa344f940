#pragma once
// The shape spreadsheet's rows in the workgroup undo state of the sheet's edits (kind 15). The
// sheet lies above the document: it fills these at start-up. Unfilled, the state holds no rows and
// swaps the workgroup alone.
#include <cstddef>
#include <cstdint>
#include <vector>

// One row of the sheet as the state holds it: a fixed-size buffer, copied whole.
constexpr size_t kSheetRowSnapshotBytes = 438;

struct SheetUndoHooks {
  // Every row of the sheet appended to rows (kSheetRowSnapshotBytes each); the list is emptied
  // first, and stays empty while the sheet is closed.
  void (*capture)(std::vector<uint8_t>& rows) = nullptr;
  // The sheet's rows replaced by the held ones; nothing while the sheet is closed.
  void (*restore)(const std::vector<uint8_t>& rows) = nullptr;
};
void SetSheetUndoHooks(const SheetUndoHooks& hooks);
const SheetUndoHooks& GetSheetUndoHooks();
