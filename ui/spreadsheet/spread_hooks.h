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
  // What the edit scan asks of loading a shape: the side a row's element takes against the two
  // elements after it (0 for none).
  int16_t (*sectModeOfElement)(const GeoRef& element, const GeoRef& next, const GeoRef& afterNext) = nullptr;
  // ---- Window 7's keys, editor and clicks ----
  // A row inserted before the current row, and the current row deleted: control-Tab and
  // control-Page Up and the Edit menu call these; the row edits fill them.
  void (*insertRow)() = nullptr;
  void (*deleteCurrentRow)() = nullptr;
  // Re-solves the dirty rows in shape order from start (negative: the current row); first is
  // passed to the first row's scan. The first status that is not 0; 0 when none failed or
  // nothing ran.
  int16_t (*resolveDirtyRows)(int16_t start, bool first, bool redraw) = nullptr;
  // Opens the sheet's undo step of the kind for the row (-1: the current row).
  void (*recordSheetUndo)(int16_t kind, int16_t row) = nullptr;
  // Control-Home: the side of an intersection row swapped and the row scanned again; true when
  // swapped.
  bool (*flipRowSectMode)() = nullptr;
  // Control-1 to control-7: the current row given that type.
  void (*setCurrentRowType)(int32_t type) = nullptr;
  // The shell closes a window by its number (the transform dialogs before the sheet opens).
  void (*closeWindow)(int16_t window) = nullptr;
};
void SetSpreadSheetHooks(const SpreadSheetHooks& hooks);
const SpreadSheetHooks& GetSpreadSheetHooks();
