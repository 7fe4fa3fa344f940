#pragma once
// The shape spreadsheet's window (window 7 from dialog 300): its opening with one fresh row and
// the cell editor, its size in whole rows, emptying it, its own keys after the editor's filter,
// the moves within a row, the variables its cells name, the solving errors shown as tips at a
// cell, and what its closing releases.
#include "platform/events.h"
#include "platform/lists.h"
#include "platform/quickdraw.h"

#include <cstdint>

constexpr int16_t kSpreadWalkerDlog = 300;
constexpr int16_t kSpreadRowHeight = 20;
constexpr int16_t kSpreadScrollBar = 16;
// The language file's lists of the cell tips: the row messages and the solving errors.
constexpr int16_t kSpreadMessageTexts = 128;
constexpr int16_t kSpreadErrorTexts = 132;
// The font records of the cells' editor and of the column header.
constexpr int16_t kSpreadEditFont = 9;
constexpr int16_t kSpreadHeaderFont = 103;

// ---- Opening, emptying, closing -----------------------------------------------------------------
// Opens window 7 with one row of blank cells, the editor on its first free cell and the
// row-type palette; true when the window is open afterwards (an open window is brought forward).
bool OpenSpreadWalker();
// The open sheet back to one fresh row ready for input; nothing when the window is closed.
void EmptySpreadWalker();
// A content height that is not a whole number of rows is cut to whole rows (plus the scroll
// bar's height); the list fills the content less the scroll bar's room on both sides.
void FitSpreadWalkerToRows();
// Window 7 is closing: the editor, the rows and the row-type palette go, and the slots the sheet
// kept for its removed entities are released.
void SpreadWalkerClosing();
// Every line, circle and point of the current workgroup kept in status 2 becomes free (1); the
// lists that changed are marked. The count released.
int32_t ReleaseSheetSlots();

// ---- Keys ----------------------------------------------------------------------------------------
// The window's own key handling of a key-down the editor's filter left (SpreadWalkerKey).
void SpreadWalkerKeyDown(const EventRecord& event);
// The filter as the shell's dialog layer runs it: true when the key is taken (a control
// command, the cell's cut, copy and paste, or any key while the post-target palette is open,
// which beeps once).
bool SpreadWalkerFilterKey(const EventRecord& event);
// Both steps for one key event, as the shell routes it: the filter, then the window's keys
// unless the filter took it. True when the filter took it.
bool SpreadWalkerHandleKey(const EventRecord& event);

// ---- Cells ---------------------------------------------------------------------------------------
// The next (wrapping from the last column to the first) and the nearest earlier unlocked cell of
// the same row; a row with no unlocked cell keeps the cell.
Cell NextUnlockedCell(Cell cell);
Cell PreviousUnlockedCell(Cell cell);
// The cell under a point of the window's content (rows of 20 pixels, columns of 65, counted
// from the list's first visible row).
Cell SpreadPointToCell(Point local);
bool IsPointOnSpreadRow(Point local);
// The locks of a row's type: column 0 always; chamfer rows only column 4 free, fillet rows only
// column 3, arcs all but 4, a closing row none.
void ApplySpreadTypeLocks(int16_t row);
// True unless the text starts with a digit, "+", "-" or "." (a name or a formula).
bool IsNonNumericText(const char* text);

// ---- Errors ----------------------------------------------------------------------
// The message of a solving result as a tip at a cell: a negative code from the solving errors
// (the corner codes at the solver's status row, -3195 at the other row), 0 or above the row
// message of that number. The solve status is cleared after.
void ShowSpreadError(int16_t code, int16_t row, int16_t otherRow, int16_t col);
// The language file's text of the solving error code.
int16_t SpreadErrorTextIndex(int16_t code);

// Fills the sheet's hooks of the window (the error tips) and of the editor.
void InstallSpreadWalkerWindow();
