#pragma once
// The scrolling text window: a long list of text lines in one fixed font with a vertical and a
// horizontal scroll bar, printed page by page and saved as a text file. It knows nothing of the
// text: the owner sets the line count, the widest line and the callbacks in the view record
// right after opening (and again when its text changes), then lays the window out.
//
// Positive scroll amounts move the text right and down, towards its start: the top line goes
// down by the line amount and the horizontal offset by the pixel amount.
#include "platform/controls.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <cstdint>
#include <cstdio>

struct ScrollTextView;
using ScrollTextViewHandle = ScrollTextView**;

// Draws lines first..last (0-based, both within the text) of the view into the owner port.
using ScrollTextDrawProc = void (*)(ScrollTextViewHandle view, int32_t first, int32_t last);
// Draws one printed page (1-based) holding lines first..last.
using ScrollTextPrintProc = void (*)(ScrollTextViewHandle view, int32_t page, int32_t first, int32_t last);
// Writes the whole text to the open file; false when it could not.
using ScrollTextSaveProc = bool (*)(ScrollTextViewHandle view, FILE* file);

struct ScrollTextView {
  Rect viewRect;          // the text area, local coordinates
  int32_t topLine;        // first visible line, 0-based
  int32_t hOffset;        // pixels scrolled to the right
  int32_t lineCount;      // set by the owner
  int32_t widestLine;     // pixels, set by the owner
  int16_t lineHeight;     // ascent + descent + leading
  int16_t ascent;
  GrafPtr ownerPort;      // the window's port, or the printing port while printing
  GrafPtr savedPort;      // current when drawing began
  RgnHandle clipRgn;      // the owner port's clip, saved while drawing
  ScrollTextDrawProc drawProc;
  ScrollTextPrintProc printProc;
  ScrollTextSaveProc saveProc;
  void (*unusedProc)();   // the owners set none; never called
  // Print scale: columns and lines are multiplied and divided by these; all 1 on screen.
  int16_t hMul, vMul, hDiv, vDiv;
  intptr_t refCon;        // the owner's own
};

// What follows the toolbox window record of a scrolling text window.
struct ScrollTextWindowRec {
  ScrollTextViewHandle view;
  ControlHandle vBar;
  ControlHandle hBar;
};

// Opens the window of that 'WIND' (null when it cannot be made), with the font and size, an
// empty view and two scroll bars.
WindowPtr NewScrollTextWindow(int16_t windId, void* storage, WindowPtr behind, int16_t font, int16_t size);
void CloseScrollTextWindow(WindowPtr window);
// Frees the view record and forgets the window, which its owner closes itself (its controls go
// with it).
void DisposeScrollTextView(WindowPtr window);
// Null for a window that is not a scrolling text window.
ScrollTextWindowRec* GetScrollTextRec(WindowPtr window);
ScrollTextViewHandle GetScrollTextView(WindowPtr window);

void ScrollTextUpdate(WindowPtr window, RgnHandle area, bool drawGrow);
void ScrollTextActivate(WindowPtr window, bool active);
void ScrollTextClick(WindowPtr window, const EventRecord& event);
// Key codes as the toolbox delivers them: 1 Home, 4 End, 11 Page Up, 12 Page Down, 28 to 31
// the arrows (left, right, up, down).
void ScrollTextKey(WindowPtr window, int16_t key);
void ScrollTextGrow(WindowPtr window, const EventRecord& event);
void ScrollTextZoom(WindowPtr window, int16_t part);
// After a size or zoom change, and after the owner changed the counts.
void ScrollTextLayout(WindowPtr window);
// The bars' ranges and values from the view.
void ScrollTextUpdateScrollBars(WindowPtr window);
void ScrollTextScrollBy(ScrollTextViewHandle view, int32_t dh, int32_t dv);

// Lines per view and the largest top line of a view.
int32_t ScrollTextLinesPerView(const ScrollTextView& view);
int32_t ScrollTextMaxTopLine(const ScrollTextView& view);
// The horizontal scroll step: ten times the widest character of the window's font.
int16_t ScrollTextHStep();

// Writes the text to folder/name (name may be absolute): into a temporary file beside the
// target, renamed over it once the save callback succeeded. 0, or an error (the target is then
// as it was and a failure to open the file never reaches the callback).
OSErr ScrollTextSave(WindowPtr window, const char* folder, const char* name);

// What the print manager's dialogs filled in: copies, the page range (1-based, inclusive) and
// the print scale (horizontal and vertical multiplier and divisor).
struct ScrollTextPrintRecord {
  int16_t copies = 1;
  int16_t firstPage = 1;
  int16_t lastPage = 9999;
  int16_t hMul = 1, vMul = 1, hDiv = 1, vDiv = 1;
};
// The print manager as this window uses it; the printing subsystem installs it. While none is
// installed there is no printer.
struct ScrollTextPrintManager {
  GrafPtr (*PrOpenDoc)(const ScrollTextPrintRecord* record) = nullptr;  // the printing port
  void (*PrOpenPage)(GrafPtr port) = nullptr;
  void (*PrClosePage)(GrafPtr port) = nullptr;
  void (*PrCloseDoc)(GrafPtr port) = nullptr;
  OSErr (*PrError)() = nullptr;                                     // 0: no error
  int32_t (*OSKprGetPageHieght)(const ScrollTextPrintRecord* record) = nullptr;  // pixels
};
void SetScrollTextPrintManager(const ScrollTextPrintManager* manager);  // null: none
// No print manager is installed: nothing can be printed.
constexpr OSErr kNoPrinterErr = -4101;
// Prints every copy; kNoPrinterErr when no printer is there.
OSErr ScrollTextPrint(WindowPtr window, const ScrollTextPrintRecord& record);

// For the owners' callbacks: the pen to (column, line) of the view and the C string drawn.
void ScrollTextDrawString(ScrollTextViewHandle view, const char* text, int32_t column, int32_t line);
int16_t ScrollTextColumnX(const ScrollTextView& view, int32_t column);
int16_t ScrollTextLineY(const ScrollTextView& view, int32_t line);
