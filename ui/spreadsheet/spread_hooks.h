#pragma once
// What the rows, cells and states of the shape spreadsheet ask of the sheet's solver, its cell
// editor and the shell. The solver and the editor fill the table when they are wired at start-up,
// the shell its own entries; an empty entry does nothing and answers "nothing done" (a row handed
// to an absent solver is left unsolved and marked as still needing it).
#include "geometry/georef.h"
#include "platform/lists.h"

#include <cstdint>

struct SpreadSheetHooks {
  // ---- Solver ----
  // Solves the row into geometry; the solve status, 0 when solved.
  int16_t (*solveRow)(int16_t fillCode, int32_t featState, bool makeEntity, bool makeEnd, bool linkPrevious,
                      int16_t nextRow) = nullptr;
  // Hands the last entity before the row to the solver.
  void (*pushLastEntityBefore)(int16_t row, bool a, bool b) = nullptr;
  // The cursor stepped back into the row before the current row; that row.
  int16_t (*previousRowCell)() = nullptr;
  // A solve status shown as a tip on the cell.
  void (*showSpreadError)(int16_t status, int16_t row, int16_t col) = nullptr;
  // Selects the row's entity in the geometry window and restores its stored entry order.
  void (*selectSpreadRowEntity)(int16_t row) = nullptr;

  // ---- Cell editor ----
  // True while the editor is open on (row, col), with its whole text.
  bool (*editorText)(int16_t row, int16_t col, char text[256]) = nullptr;
  // True when the editor is open on (row, col) and took the text.
  bool (*setEditorText)(int16_t row, int16_t col, const char* text) = nullptr;
  void (*commitCellEdit)() = nullptr;
  void (*startSpreadCellEdit)() = nullptr;

  // ---- Shell ----
  // The pending undo step of the sheet marked as being of the kind.
  void (*setSpreadUndoKind)(int16_t kind) = nullptr;
  // One of the main loop's two pending-scan flags.
  void (*setSpreadScanPending)(int16_t flag, bool value) = nullptr;

  // ---- Undo snapshots and row edits ----
  // The cell editor's flag that makes its next change of a cell record an undo step first.
  void (*setSnapshotPending)(bool flag) = nullptr;
  // A row inserted before the current row, and the current row deleted (the window's keys and the
  // Edit menu call these; the row edits fill them).
  void (*insertRow)() = nullptr;
  void (*deleteRow)() = nullptr;
  // What the edit scan asks of loading a shape: the side a row's element takes against the two
  // elements after it (0 for none).
  int16_t (*sectModeOfElement)(const GeoRef& element, const GeoRef& next, const GeoRef& afterNext) = nullptr;
};
void SetSpreadSheetHooks(const SpreadSheetHooks& hooks);
const SpreadSheetHooks& GetSpreadSheetHooks();
