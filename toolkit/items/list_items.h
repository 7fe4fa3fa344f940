#pragma once
// List items: the toolbox list (platform/lists.h) a List item holds, its rows and cells, and the
// selected cell the item keeps beside the list's own selection (row -1: none).
//
// Item operations take (window number, item number) first. On an item that is not a List or has
// no list they do nothing and answer -1, 0 or false; only the stored cell is still kept.
#include "platform/lists.h"
#include "platform/quickdraw.h"

#include <cstdint>

// The cell height of the lists TKInitList makes (TKInitListFullWidth's are 16 pixels).
constexpr int16_t kTKListCellHeight = 20;

ListHandle TKGetItemList(int16_t window, int16_t item);  // null for no List or no list

// Rows are inserted with the list's drawing off; it is on again afterwards.
int16_t TKListAddRow(int16_t window, int16_t item, int16_t row);  // the row inserted, -1 for none
void TKListAddRows(int16_t window, int16_t item, int16_t count);  // before row 200: at the end
// The stored cell becomes (row, 0) / (row, column); the cell's bytes are set with drawing off and
// the cell drawn when asked.
void TKListSetCell(int16_t window, int16_t item, int16_t row, const void* text, int16_t length, bool draw);
void TKListSetCellAt(int16_t window, int16_t item, int16_t row, int16_t column, const void* text,
                     int16_t length, bool draw);
// A new row at row, (new row, 0) stored, its text set and drawn.
void TKListAppendText(const char* text, int16_t window, int16_t item, int16_t row);
void TKListSetCellText(const char* text, int16_t window, int16_t item, int16_t row, int16_t column);
void TKListDeleteAllRows(int16_t window, int16_t item);  // stored row -1
void TKListDeleteRow(int16_t window, int16_t item, int16_t row);

Cell TKListGetSelCell(int16_t window, int16_t item);      // the stored cell; (-1, -1) for no List
int16_t TKListGetSelection(int16_t window, int16_t item);  // the first selected cell's row, -1 for none

// A click at a global point: false for a disabled item; the list's own click (no modifier keys).
// A cell selected afterwards is stored; with none, keepSelection selects the stored cell again,
// else the stored cell becomes (-1, -1). Answers the double click.
bool TKListClick(int16_t window, int16_t item, Point globalPt, bool keepSelection);

void TKListSelectRow(int16_t window, int16_t item, int16_t row);      // the stored one deselected first
void TKListSelectRowKeep(int16_t window, int16_t item, int16_t row);  // nothing deselected
void TKListSetSelCell(int16_t window, int16_t item, int16_t row, int16_t column);
void TKListDeselect(int16_t window, int16_t item);     // stored (-1, -1)
void TKListDeselectRow(int16_t window, int16_t item);  // stored row -1, column kept
// Every selected cell of the list loses its highlight; the cell last recorded for the item stays
// (it is the place the list's owner goes on from).
void TKListDeselectAll(int16_t window, int16_t item);
// The stored cell's text (255 bytes at most) as the target item's title, its whole text selected.
void TKListCellToItem(int16_t window, int16_t listItem, int16_t targetItem);

void TKListSetRefCon(int16_t window, int16_t item, intptr_t value);
void TKListSetUserHandle(int16_t window, int16_t item, Handle handle);
// Cell data of 2 x count bytes, the first count of them 1, and the first count cell offsets
// 0 .. count - 1 (as many as the list has offset words).
void TKListResetCells(int16_t window, int16_t item, int16_t count);

// In the dialog's port: the frame when asked, drawing on, the stored cell selected again.
void TKListRedraw(int16_t window, int16_t item, bool withFrame);
// LUpdate with region, or with the dialog's visible region when it is null; the frame when asked.
void TKListUpdate(int16_t window, int16_t item, bool withFrame, RgnHandle region);
// Two bevels round the list's rectangle and its scroll bar: black over face grey inside, grey
// 0x8000 over white outside.
void TKDrawListFrame(const Rect* rect);
// Left and top edges in colour 1 (from the bottom-left corner), right and bottom in colour 2;
// the foreground colour is kept.
void DrawBevelRect(const Rect* rect, const RGBColor* color1, const RGBColor* color2);
void TKListDispose(int16_t window, int16_t item);
