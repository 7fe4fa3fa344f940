#pragma once
// List manager of the toolbox layer: a grid of cells (rows and columns of bytes) shown in a
// rectangle of a window, scrolled by scroll bars that are controls of that window
// (controls.h), with cells selected by clicks.
//
// A cell is a Point: v the row, h the column. Cells are drawn by the list definition procedure
// registered for the list's id (SetLdefProc of windows.h); id 0 has a plain built-in one (the
// cell's bytes as text, inverted when selected) that serves until the program registers its
// own. A list whose id has no procedure logs a line when it is made and draws nothing.
//
// Cell data: one byte block (`cells`) for every cell, and per cell one 16-bit word of
// `cellArray` (row by row, columns within a row) whose low 15 bits are the offset of the cell's
// bytes in `cells` and whose bit 15 marks the cell selected; a last word holds the end offset.
// A cell's length is the next word's offset less its own. Callers may write the record's
// reference value, user handle, selection flags, cell data and offsets directly; every read is
// bounded by the handles' sizes, so such writes never make a read leave a handle. The data of
// all cells together is at most 32,767 bytes; LSetCell refuses (with a log line) what would
// pass that.
//
// Drawing: changes (LSetCell, LAddRow, LDelRow, LSetSelect, scrolling) draw only while the
// list's drawing mode is on; LDraw and LUpdate draw when called. Coordinates are the window's
// local ones; drawing goes into the list's port, the current port and its clip put back.
#include "platform/controls.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <cstdint>

using Cell = Point;

// Selection flags (selFlags).
enum : uint8_t {
  lOnlyOne = 0x80,      // at most one cell selected
  lNoDisjoint = 0x20,   // a command-key click selects its cell only (no disjoint selection)
  lNoExtend = 0x10,     // the shift key does not extend from the last click
  lNoRect = 0x08,       // an extension takes the cells between in row order, not a rectangle
  lNoNilHilite = 0x02,  // empty cells are not highlighted
};

// listFlags: set while changes do not draw.
enum : uint8_t {
  lDrawingModeOff = 0x08,
};

// List definition messages. The procedure (ListDefProcPtr, windows.h) gets the message, the
// selected flag, the cell's rectangle, the cell packed as row in the low 16 bits and column in
// the high 16 bits, the offset and length of its bytes in `cells`, and the ListHandle. Every
// message but draw and highlight answers the packed cell unchanged.
enum : int16_t {
  lInitMsg = 0,
  lDrawMsg = 1,
  lHiliteMsg = 2,
  lCloseMsg = 3,
};

struct ListRec {
  Rect rView;              // where the cells show, scroll bars outside it
  GrafPtr port;            // the window
  Point indent;            // of the built-in definition's text in a cell
  Point cellSize;          // v height, h width
  Rect visible;            // the cells shown: top-left cell, one past the bottom-right
  ControlHandle vScroll;   // null without one
  ControlHandle hScroll;
  uint8_t selFlags;
  bool lActive;            // kept for callers; always true here
  uint8_t listFlags;
  uint32_t clikTime;       // ticks of the last click
  Point clikLoc;           // where it was
  Point mouseLoc;          // the mouse while tracking
  Cell lastClick;          // the cell last clicked; (-1, -1) before any
  intptr_t refCon;         // the caller's
  int16_t listDefID;
  Handle userHandle;       // the caller's
  Rect dataBounds;         // rows top..bottom, columns left..right
  Handle cells;            // every cell's bytes
  Handle cellArray;        // one 16-bit word per cell and the end offset
};
using ListPtr = ListRec*;
using ListHandle = ListRec**;

constexpr uint16_t kCellSelectedBit = 0x8000;
constexpr uint16_t kCellOffsetMask = 0x7FFF;

// rView: the cells' rectangle in theWindow. dataBounds: rows top..bottom and columns
// left..right (top-left usually 0, 0). cSize: a zero width is rView's width over the column
// count, a zero height the port's line height. Null for a bad window or bounds.
ListHandle LNew(const Rect* rView, const Rect* dataBounds, Point cSize, int16_t theProc, WindowPtr theWindow,
                bool drawIt, bool hasGrow, bool scrollHoriz, bool scrollVert);
void LDispose(ListHandle lHandle);
bool IsValidListHandle(ListHandle lHandle);

// Inserts count empty rows before rowNum, at the end when that lies past it; answers the first
// new row, or -1 when nothing was inserted.
int16_t LAddRow(int16_t count, int16_t rowNum, ListHandle lHandle);
// Deletes count rows from rowNum on, as many as there are; count 0 deletes every row.
void LDelRow(int16_t count, int16_t rowNum, ListHandle lHandle);

// The cell's bytes: LSetCell replaces them (a null dataPtr or a length 0 empties the cell);
// LGetCell copies at most *dataLen of them and sets *dataLen to the number copied (0 for a cell
// outside the list).
void LSetCell(const void* dataPtr, int16_t dataLen, Cell theCell, ListHandle lHandle);
void LGetCell(void* dataPtr, int16_t* dataLen, Cell theCell, ListHandle lHandle);

// Selection. LSetSelect leaves the other cells as they are. LGetSelect with next: the first
// selected cell at or after *theCell (row by row), into *theCell; false when there is none.
// Without next: whether *theCell is selected.
void LSetSelect(bool setIt, Cell theCell, ListHandle lHandle);
bool LGetSelect(bool next, Cell* theCell, ListHandle lHandle);

// The next cell after *theCell: across and then to the next row's first cell (both), along the
// row (hNext) or down the column (vNext). False, *theCell kept, at the end.
bool LNextCell(bool hNext, bool vNext, Cell* theCell, ListHandle lHandle);
// The cell's rectangle in the window as the list is scrolled now; (0,0,0,0) outside the list.
void LRect(Rect* cellRect, Cell theCell, ListHandle lHandle);

// A click at pt (the window's local coordinates) with the event's modifiers: in a scroll bar it
// is tracked and scrolls the list (answer false); in a cell the selection follows the mouse
// until the release (lOnlyOne: the cell under it; otherwise plain clicks select one cell, a
// command-key click toggles one, a shift-key click or a drag extends from the last click); in
// the empty part of the view every cell is deselected. Answers true for a double click: the
// second click on the same cell within GetDblTime ticks of the first.
bool LClick(Point pt, EventModifiers modifiers, ListHandle lHandle);

// Draws what of the list lies in theRgn (the window's local coordinates): cells and scroll bars.
void LUpdate(RgnHandle theRgn, ListHandle lHandle);
void LDraw(Cell theCell, ListHandle lHandle);
void LSetDrawingMode(bool drawIt, ListHandle lHandle);
// Gives the view a new width and height from its top-left; the visible cells, the scroll bars'
// places, lengths and ranges follow (the scroll position kept where the new size allows it).
// Nothing is redrawn but the scroll bars while the list draws: the caller updates the window.
void LSize(int16_t listWidth, int16_t listHeight, ListHandle lHandle);
// Scrolls by rows and columns within the data (drawing as the mode says).
void LScroll(int16_t dCols, int16_t dRows, ListHandle lHandle);
// Scrolls the first selected cell to the top-left of the view when it is not shown.
void LAutoScroll(ListHandle lHandle);
