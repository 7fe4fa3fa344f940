#pragma once
// The toolbox's text edit, its drawing side: a record over a destination rectangle that holds a
// text in one font, size, face and transfer mode, breaks it into lines at word boundaries
// within the rectangle's width and draws it, clipped to the view rectangle, with its selection
// shown inverted. Keys, clicks, scrolling and the caret come with the dialog toolkit.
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
  int16_t clikStuff;   // the click state of the dialog toolkit's editing; 0 here
  int16_t crOnly;      // kept for the toolkit; lines always wrap
  int16_t txFont;      // the text's font, size, face and transfer mode (TextMode)
  uint8_t txFace;
  int16_t txMode;
  int16_t txSize;
  GrafPtr inPort;      // the port the record draws into
  int16_t nLines;
  Handle hLines;       // nLines + 1 int16 values: each line's first byte, then teLength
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
