#pragma once
// The dialog layer of the event loop: every event the toolbox calls a dialog event comes here
// before any other handling. It decides which keys are typed into the current edit item and
// which go on to the program's key commands (DoKeyDown), gives numeric items their calculator
// keys, refuses clicks while the current numeric item holds a bad value, brackets a dialog's
// update with the per-window extras, and routes an item hit to the window's own handler: the
// dialog object's ItemHit, else the handler registered for the window number.
#include "platform/events.h"
#include "platform/types.h"
#include "platform/windows.h"

#include <cstdint>

// ---- The dispatcher ------------------------------------------------------------------------
// True when the event was consumed here. Wirings that must see a dialog event before the dialog
// layer (the lists' context clicks) sit in EventPendingHooks::handleDialogEvent, asked first.
bool HandleDialogEvent(EventRecord* event);
// The three filters HandleDialogEvent runs in order: true when the filter handled the event,
// and then *result is what HandleDialogEvent answers.
bool HandleDialogUpdate(EventRecord* event, bool* result);
bool HandleDialogKey(EventRecord* event, bool* result);
bool HandleDialogClick(EventRecord* event, bool* result);

// The dialog layer drew the window's items for the update being dispatched (once: the answer
// is true only for the first call after that update). The window's own update then does not
// draw them again.
bool TakeDialogItemsDrawn(WindowPtr window);

// ---- Item hits -----------------------------------------------------------------------------
// A window's item-hit handler for windows without a dialog object: the item and the event (its
// point is global).
using DialogItemHitProc = void (*)(EventRecord* event, int16_t window, int16_t item);
// One handler per window number (0 to 373); registering again replaces it, null removes it.
void RegisterDialogItemHitHandler(int16_t window, DialogItemHitProc handler);
bool HasDialogItemHitHandler(int16_t window);
void ClearDialogItemHitHandlers();  // tests
// Nothing for item < 1. A window with a dialog object gets the hit in its ItemHit; otherwise the
// handler of the window number runs; a window without either does nothing.
void DoDialogItemHit(EventRecord* event, int16_t window, int16_t item);

// ---- Focus and validation ------------------------------------------------------------------
// Front window n and its current edit item i: rejected (true, *result true) unless
// allowExempt and n is 11 or 15, or ValidateEditItem (n, i) passes. result may be null.
bool RejectInvalidEditItem(const EventRecord* event, bool* result, bool allowExempt);
// The mouse-down form of the event loop: windows 11 and 15 exempt.
bool RejectInvalidEditItem(const EventRecord* event);
// A hit on (window, item) may take the focus from the edit item that had it last (the focus
// record): false refuses the hit, the focus staying in the bad value.
bool AcceptEditItemChange(int16_t window, int16_t item);
// The focus record (window, item); it starts at window 11, item 0.
void GetEditFocusRecord(int16_t* window, int16_t* item);
void ResetEditFocusRecord();

// ---- Keys ----------------------------------------------------------------------------------
// The calculator keys of a numeric item (window, item): true when the key is not typed into the
// item (it goes on to DoKeyDown); false lets the toolbox type it. May change the event's
// character (a comma becomes a point).
bool HandleCalculatorKey(EventRecord* event, int16_t window, int16_t item);
// The keys a dialog does not type into its current edit item (Return, Tab with the window's own
// order, Escape, command-digits, ...): true when not typed. Enter becomes Return in the event.
bool IsDialogControlKey(EventRecord* event, int16_t window, int16_t item);

// A window's own key handling ahead of its edit items (the spreadsheet, the editable lists):
// -1 leaves the key to the filter's other checks, 0 passes it on to DoKeyDown, 1 consumes it.
using DialogKeyProc = int (*)(EventRecord* event, int16_t window, bool command, bool control);
void RegisterDialogKeyHandler(int16_t window, DialogKeyProc handler);
void ClearDialogKeyHandlers();  // tests

// ---- Calculator fields ---------------------------------------------------------------------
// "a", "a op b" with op one of * X x + - /, each number possibly "deg:min[:sec]" and a leading
// P standing for pi with the given decimals (-1: the dialogs' default). value receives the
// result (0 when no number starts the text). True when an operator or a ":" part was read;
// false for a plain number, for no number and when a ":" has no number after it.
bool ParseCalcExpression(ConstStr255Param text, double* value, int16_t decimals);
// Reads the item's text with its decimals, evaluates it and stores the value in the item's
// record (a text that starts with no number leaves the record alone). ParseCalcExpression's
// answer.
bool EvaluateItemExpression(int16_t window, int16_t item);
// The item's text read as a number with the calculator (ToolkitHooks::evaluateItemText): true
// when a number starts the text.
bool ReadCalcItemText(int16_t window, int16_t item, double* value);

// ---- Update extras -------------------------------------------------------------------------
// What a window draws around the toolbox's drawing of its items in an update: before = true
// ahead of the items, false after them.
using WindowExtrasProc = void (*)(int16_t window, bool before);
void RegisterWindowExtras(int16_t window, WindowExtrasProc proc);
void ClearWindowExtras();  // tests
// The dialog object's Slot23 gets the flag, then the window's registered extras.
void DrawWindowExtras(int16_t window, bool before);

// ---- Transform pages ---------------------------------------------------------------------------
// The Do It of a transform page (windows 32 to 36) with its all-workgroups check on: after the
// one confirmation (text 40 of list 911), the page's ApplyTransformPage runs in every workgroup
// of kinds 0, 2 and 4 in turn (made current, its geometry selected) until one answers false; the
// runs are committed as one undo step and the workgroup that was current comes back. False when
// cancelled or a run answered false.
bool RepeatTransformPage(bool (*applyTransformPage)(void* page), void* page);

// Fills the toolkit's calculator reading and registers the item-hit handlers of the windows
// whose owners are on the shell's side. Run once before start-up (after WireToolkit).
void WireDialogEvents();
