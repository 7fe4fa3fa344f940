#pragma once
// Text annotations typed and edited in place in the geometry window (window 9). While a text is
// edited a text-edit record lies over it on the screen and every change is written back into
// the current workgroup's annotation list at once. A click on a text that is not selected drags
// it (more than 3 pixels in either direction moves it; released outside the geometry window,
// over the lit trash, deletes it); a control-click opens its context menu.
//
// The geometry window's mouse-down, the key dispatch, the Edit menu, the idle loop and the
// menus' enabling call these; the annotation palette and the part's close end the edit.
#include "geometry/georef.h"
#include "platform/quickdraw.h"
#include "platform/textedit.h"

#include <cstdint>

constexpr int16_t kAnnotPaletteWindow = 172;
constexpr int16_t kAnnotTextToolItem = 1;
// The undo kinds of a text's typing and of its drag.
constexpr int32_t kUndoAnnotText = 19;
constexpr int32_t kUndoAnnotMove = 10;

// A new text at the local point of the geometry window when the annotation palette is open with
// its text tool (item 1) on: an empty edit record 3 pixels wide and one line high there, not yet
// in the list (index -1). False, nothing done, otherwise.
bool BeginAnnotText(Point local);
// A click in the geometry window (local point). True when it was taken: a click inside the text
// being edited places its caret; a click on a selected text (with a geometry palette in front)
// edits it; on another text it drags or (released within 3 pixels) picks it; with context the
// text's context menu opens. out gets the text's reference {index + 1, 15}, {-1, 11} when none.
bool TextAnnotMouseDown(GeoRef* out, Point local, bool noPick, bool context);
// A key while a text is edited: escape (27) ends the edit; home (1) and end (4) put the caret at
// the ends; backspace and forward delete remove the selection or one character; the left and
// right arrows move the caret one character, never past an end; up and down do nothing; any
// other key replaces the selection. Every change fits the box, stores the text and marks the
// part changed. False when no text is edited.
bool AnnotTextKey(int16_t key);
bool AnnotTextCut();
bool AnnotTextCopy();
bool AnnotTextPaste();
// The edit's selection; false when not editing, else whether it is not empty.
bool AnnotTextGetSelection(int16_t* start, int16_t* end);
void AnnotTextIdle();
bool AnnotTextHit(Point local);
bool AnnotTextClick(Point local);
// Ends the edit: the area is repainted, the record disposed and the text's highlight cleared.
void EndAnnotTextEdit();
bool AnnotTextActive();
bool AnnotTextTakesKeys();
bool IsGeoPaletteFront();
bool IsAnnotPaletteFront();

// The edit record and the edited text's index (-1 before its first store), for the dispatch and
// the tests.
TEHandle GetAnnotEditRecord();
int32_t GetAnnotEditIndex();

// What the edit reaches above the framework; each empty hook does as said.
struct AnnotTextEditHooks {
  // The context menu of the geometry window at a global point (empty: none opens).
  void (*contextMenu)(Point global, const GeoRef& ref) = nullptr;
  // The selection palettes refreshed after a pick (empty: nothing).
  void (*selectionChanged)() = nullptr;
  // The palette's text tool switched on through its item hit (empty: the item's value set).
  void (*turnTextToolOn)() = nullptr;
};
void SetAnnotTextEditHooks(const AnnotTextEditHooks& hooks);
// The drawing of a highlighted text shows the edit's selection (AnnotTextGetSelection).
void InstallAnnotTextEditing();

// The box of a text-edit record fitted to its text (plus extra pixels): the widest line plus 3
// wide, a line height per line (one more after a closing return) high; narrowing only by more
// than half the text size, and then the old area repainted.
void FitAnnotTextRect(int16_t extraWidth, int16_t extraHeight);
// Stores the edit into the workgroup's annotation list (a new text first gets its index) and
// draws it, highlighted while redraw is set.
void SaveAnnotText(bool redraw);
// The width of a string in the annotation font on the current port.
int16_t AnnotTextWidth(const char* text, int32_t length);
