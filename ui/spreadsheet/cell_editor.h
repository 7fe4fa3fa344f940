#pragma once
// The one-line editor of the shape spreadsheet: a text edit field laid over the current cell of
// window 7's list, the keys the window filters before its own key handling (control commands,
// the calculator letters, the operators that work out what was typed so far), the clipboard on
// the cell's text, the moves from row to row after a cell is committed, the window's clicks and
// its update.
//
// Cell texts are at most 255 characters: the field refuses a key or a paste that would make its
// text longer (one beep), so a cell never loses its end on the way into the list.
#include "platform/events.h"
#include "platform/lists.h"
#include "platform/textedit.h"

#include <cstdint>

constexpr int16_t kSpreadCellTextMax = 255;
constexpr int16_t kSpreadEditInset = 2;
// The row-type palette's dialog: seven picture buttons, one per row type.
constexpr int16_t kSpreadTypePaletteDlog = 301;
constexpr int16_t kSpreadTypeButtons = 7;
// The Edit menu's commands on the cell text.
enum : int16_t { kCellCut = 17, kCellCopy = 18, kCellPaste = 19 };
// The calculator's functions.
enum : int16_t {
  kCellSqrt = 0,
  kCellSin = 1,
  kCellCos = 2,
  kCellTan = 3,
  kCellArcTan = 4,
  kCellMmToInch = 5,
  kCellInchToMm = 6,
};

// The editor's record, made once when the window opens and kept while it is open.
struct SpreadEditRec {
  int16_t one = 1;
  TEHandle te = nullptr;
  int64_t reserved = 0;
  ListHandle list = nullptr;
  int16_t editing = 0;  // 1 while a cell is being edited
  Cell cell{-1, -1};    // the edited cell; (-1, -1) for none
};

// ---- The editor ----------------------------------------------------------------------------------
// Makes the record over cell (0, 0) in window 7's font and size and selects that cell, then the
// row-type palette (window 84, dialog 301, items 1 to 7 picture buttons) when it is not open.
// Nothing when window 7 is not open.
void OpenCellEditor();
// The record and its field go (the window is closing).
void DisposeCellEditor();
SpreadEditRec* GetSpreadEditRec();
TEHandle GetSpreadEditRecord();
bool IsSpreadEditing();
// The field's whole text, zero-terminated (at most 255 characters); its length.
void GetSpreadEditText(char text[256], int16_t* length);
// The field's whole text replaced by the text (cut at 255 characters).
void SetSpreadEditText(const char* text);
// The selected cell becomes the edited one; the field lies over it.
void BeginCellEdit();
// The field's text into the edited cell (an empty text as " "), the field put away.
void CommitCellEdit();
// Editing starts at the list's selected cell when it is not locked, else the editor closes.
void StartSpreadCellEdit();
void EditCellIfUnlocked();

// ---- Undo bracket and edit time ------------------------------------------------------------------
// While set, the next change of a cell's text first opens an undo step of kind 5.
void SetSnapshotPending(bool flag);
bool IsSnapshotPending();
// The pending undo step opened (kind 5), the flag cleared; nothing when not pending.
void RecordPendingSnapshot();

// ---- What the field's text becomes ---------------------------------------------------------------
// A text that starts with a digit, "+", "-" or "." is worked out and written back in the
// program's precision, the caret at its end; any other text (a name, a formula) is left alone.
void EvaluateCellText();
void ApplyCellFunction(int16_t kind);
// Cut, copy or paste of the field's text on the program's clipboard, only while editing.
void CellClipboard(int16_t command);

// ---- Keys, clicks and the update -----------------------------------------------------------------
// The filter that runs before the window's own keys: true when it took the key.
bool SpreadWalkerKey(char ch, bool cmd, bool control);
// A key typed into the field; false (one beep for a text that would grow past 255 characters)
// when it was not typed.
bool TypeIntoSpreadCell(char ch);
void SpreadWalkerClick(const EventRecord& event);
void SpreadWalkerUpdate();
// After a committed cell: the next unlocked cell of the row after the current one (a closing row
// wraps to row 0); the cell selected and edited.
void NextEditableCell();
// The row before the current one (nextColumn: the column after the selected one, else the row's
// first editable cell); the new row, or the current row when there is none before it.
int16_t PreviousRowCell(bool nextColumn);
