#pragma once
// The toolbox's text edit, its drawing side: a record over a destination rectangle that holds a
// text in one font, size, face and transfer mode, breaks it into lines at word boundaries
// within the rectangle's width and draws it, clipped to the view rectangle, with its selection
// shown inverted; the keys that edit it, clicks that place and extend the selection, the
// blinking caret, the scrap on the program's clipboard, and scrolling.
//
// Lines: a return (13), a line feed (10) or the pair return + line feed ends a line. Otherwise a
// line ends after the last blank that still lets its characters fit the width; blanks at a
// line's end hang past the edge and never start a line; a word wider than the rectangle is
// broken between characters. Line k's top is destRect.top + k * lineHeight, its baseline
// fontAscent below that. Justification places each line's text without its hanging blanks.
#include "platform/quickdraw.h"
#include "platform/types.h"

enum : int16_t {
  teFlushDefault = 0,  // left (the system's direction)
  teCenter = 1,
  teFlushRight = -1,
  teFlushLeft = -2,
  teJustLeft = 0,
  teJustCenter = 1,
  teJustRight = -1,
};

struct TERec {
  Rect destRect;       // lines wrap to its width; the first line's top is its top
  Rect viewRect;       // what is drawn is clipped to it
  Rect selRect;        // the first line's rectangle of the selection as last drawn
  int16_t lineHeight;  // from one line's top to the next
  int16_t fontAscent;  // from a line's top to its baseline
  Point selPoint;
  int16_t selStart;    // the selection: bytes selStart up to (not including) selEnd
  int16_t selEnd;
  int16_t active;      // 1 from TENew; the selection shows only while the record is active
  int16_t just;        // teFlushDefault, teCenter, teFlushRight or teFlushLeft
  int16_t teLength;    // bytes of text
  Handle hText;        // the text's bytes (Windows-1252), no count, no terminator
  int16_t clikStuff;   // the last click: 3 after a double click (a word selected), 0 otherwise
  int16_t crOnly;      // kept for the toolkit; lines always wrap
  int16_t txFont;      // the text's font, size, face and transfer mode (TextMode)
  uint8_t txFace;
  int16_t txMode;
  int16_t txSize;
  GrafPtr inPort;      // the port the record draws into
  int16_t nLines;
  Handle hLines;       // nLines + 1 int16 values: each line's first byte, then teLength
  // Ours: the caret's blink (its tick of the last change and whether it shows), the last
  // click's tick, point and offset for the double click, and the automatic scrolling.
  uint32_t caretTick;
  int16_t caretState;
  uint32_t clickTick;
  Point clickLoc;
  int16_t clickOffset;
  int16_t autoView;
};
using TEPtr = TERec*;
using TEHandle = TERec**;

// A record over destRect drawing into the current port, with the port's font, size, face and
// mode; line height = ascent + descent + leading and font ascent of that font; no text,
// selection (0, 0), left justified, active. Null when memory is short or either rectangle is null.
TEHandle TENew(const Rect* destRect, const Rect* viewRect);
void TEDispose(TEHandle hTE);
// Copies the text (length bytes; a negative length is none), puts the selection at its end and
// breaks it into lines.
void TESetText(const void* text, int32_t length, TEHandle hTE);
Handle TEGetText(TEHandle hTE);  // the record's own handle of the text
// The selection, each end pinned to 0..teLength; ends given in reverse are swapped.
void TESetSelect(int32_t selStart, int32_t selEnd, TEHandle hTE);
void TESetAlignment(int16_t just, TEHandle hTE);
void TESetJust(int16_t just, TEHandle hTE);
void TEActivate(TEHandle hTE);
void TEDeactivate(TEHandle hTE);
// Breaks the text into lines again after the record's rectangle or font fields were changed.
void TECalText(TEHandle hTE);
// Draws the lines that meet rUpdate (null: the whole view) into the record's port, clipped to
// the view rectangle and rUpdate, in the record's font and mode, over what is there (the caller
// erases when it wants), then inverts the selection when the record is active and the selection
// is not empty. The port's pen, text settings and clip are left as they were. The lines are
// broken again first, so that changed fields take effect.
void TEUpdate(const Rect* rUpdate, TEHandle hTE);

// ---- Editing ---------------------------------------------------------------------------------
//
// Every change breaks the text into lines again, leaves the caret (an empty selection) after
// what it did and redraws the view (erased in the port's background colour first) when the
// record has a port. A text never grows past 32,767 bytes: what would go past is not inserted.

// The scrap's format on the program's clipboard.
constexpr const char* kTEScrapFormat = "TEXT";

// A typed key: backspace (8) deletes the selection or the byte before the caret, forward delete
// (127) the selection or the byte after it; the left (28) and right (29) arrows put the caret at
// the selection's start or end, or one byte left or right, never past either end; up (30) and
// down (31) move it to the nearest offset on the line above or below (kept on the first or last
// line); any other key (return 13 among them) replaces the selection.
void TEKey(int16_t key, TEHandle hTE);
// A click at pt (the port's coordinates): the caret at the nearest offset; with extend the
// selection grows or shrinks to it from its far end; a second click at the same offset within
// GetDblTime ticks selects the word there (letters, digits and bytes above 127) and sets
// clikStuff to 3. While the button stays down the selection follows the mouse.
void TEClick(Point pt, bool extend, TEHandle hTE);
// The caret blinks: every GetCaretTime ticks while the record is active and the selection is
// empty, a one-pixel line at the caret is inverted.
void TEIdle(TEHandle hTE);
// The offset nearest pt, and the caret's point (its line's top, its left) for an offset.
int16_t TEGetOffset(Point pt, TEHandle hTE);
Point TEGetPoint(int16_t offset, TEHandle hTE);
void TEDelete(TEHandle hTE);                                // the selection removed
void TEInsert(const void* text, int32_t length, TEHandle hTE);  // before the selection, kept selected after it
// The selection onto the clipboard (format kTEScrapFormat); cut also removes it. An empty
// selection leaves the clipboard as it is.
void TECut(TEHandle hTE);
void TECopy(TEHandle hTE);
// The clipboard's text in place of the selection; nothing without one.
void TEPaste(TEHandle hTE);
int32_t TEGetScrapLength();
// With automatic viewing on, every change scrolls the caret into the view rectangle.
void TEAutoView(bool on, TEHandle hTE);
// Scrolls (when automatic viewing is on) so that the selection's start lies inside the view.
void TESelView(TEHandle hTE);
// Moves the text by dh, dv pixels (the destination rectangle) and redraws the view.
void TEScroll(int16_t dh, int16_t dv, TEHandle hTE);
