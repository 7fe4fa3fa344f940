#pragma once
// Dialog manager of the toolbox layer: dialog records (a window and its item list) and the
// item calls the program's dialog toolkit builds on. Headless: ModalDialog takes events from
// the queue and answers item hits fed by PostDialogItemHit; alerts answer their default item.
//
// Items are numbered from 1. A text item's handle (static text, edit text and the titles of
// buttons, check boxes and radio buttons) holds the text's bytes without a length byte, as
// GetDialogItemText and SetDialogItemText expect; an icon's or picture's handle holds its
// 16-bit resource id; a user item's handle is its drawing procedure (UserItemProcPtr).
// A hidden item keeps its place 16384 pixels to the right, as the toolbox does.
//
// Control items (button, check box, radio button, and resource controls from their 'CNTL') own a
// control of the control manager (controls.h), made with the dialog on the item's rectangle and
// disposed with it: the title is the item's text, the control is drawn for the item, hidden,
// shown and moved with it, and a click in it is tracked (TrackControl) and is a hit only when
// released inside. An inactive control (highlight 255) takes no click and no Return or Enter.
// The item's handle still holds the title text; SetDialogItemText on it retitles the control.
// A resource control whose 'CNTL' is missing or damaged logs a line and leaves the item without
// a control (it then draws nothing and answers clicks as a plain item).
//
// The program draws its own looks of items through event hook kind 5, raised after the dialog
// manager has drawn each item in its own look, and may answer which item lies under a click
// through kind 6 (events.h gives the data of both).
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/windows.h"

#include <cstdint>

struct DialogItemList;  // dialogs.cpp

struct DialogRecord : WindowRecord {
  DialogItemList* itemList;
  Handle items;        // the 'DITL' bytes the dialog was made from (NewDialog's argument)
  int16_t editField;   // the current edit item minus one, -1 for none
  int16_t editOpen;
  int16_t aDefItem;    // the default item (Return and Enter), 1 unless set
  int16_t cancelItem;  // the cancel item (Escape), 0 for none
};
using DialogPtr = WindowPtr;  // any window; the dialog calls check windowKind == dialogKind
using DialogPeek = DialogRecord*;
using DialogRef = WindowPtr;

using UserItemProcPtr = void (*)(DialogPtr dialog, int16_t item);

// How many modal loops hold the program now: a loop enters while it runs and leaves when it
// ends. Read from any thread (the instance socket's worker asks it before it takes a command).
void EnterModalLoop();
void LeaveModalLoop();
int32_t ModalLoopDepth();
struct ModalLoopScope {
  ModalLoopScope() { EnterModalLoop(); }
  ~ModalLoopScope() { LeaveModalLoop(); }
  ModalLoopScope(const ModalLoopScope&) = delete;
  ModalLoopScope& operator=(const ModalLoopScope&) = delete;
};
// The filter of one ModalDialog call: true when it handled the event (itemHit then answers).
using ModalFilterProcPtr = bool (*)(DialogPtr dialog, EventRecord* event, int16_t* itemHit);
// The library-wide filter, run first on every event of a modal loop: true drops the event.
using ZMKXGlobalModalFilterProcPtr = bool (*)(DialogPtr dialog, EventRecord* event);

enum : int16_t { kOkItem = 1, kCancelItem = 2, kHiddenItemOffset = 16384 };

void InitDialogs(void* resumeProc);
void TEInit();      // text edit records (textedit.h) need no set-up
void InitFonts();   // fonts are found and loaded at their first use (font_renderer.h)

// itemList: 'DITL' bytes; the dialog owns the handle from now on (DisposeDialog frees it).
// Null when the list is damaged (ResRecordError badExtResource; the handle is still freed).
DialogPtr NewDialog(void* storage, const Rect* bounds, ConstStr255Param title, bool visible,
                    int16_t procID, WindowPtr behind, bool goAwayFlag, intptr_t refCon, Handle itemList);
DialogPtr NewColorDialog(void* storage, const Rect* bounds, ConstStr255Param title, bool visible,
                         int16_t procID, WindowPtr behind, bool goAwayFlag, intptr_t refCon,
                         Handle itemList);
// From 'DLOG' dialogID and the 'DITL' it names; null (ResRecordError) when either is missing
// or damaged.
DialogPtr GetNewDialog(int16_t dialogID, void* storage, WindowPtr behind);
void DisposeDialog(DialogPtr dialog);
void CloseDialog(DialogPtr dialog);
bool IsDialog(WindowPtr window);  // a live dialog of ours

int16_t CountDITL(DialogPtr dialog);
// Appends an item of that kind over box (0 a user item without a procedure; 192 a disabled
// picture item whose handle is a picture the caller keeps and disposes of); the item's control
// is made for a control kind. The dialog never frees an inserted handle. The new item's number,
// 0 for no dialog.
int16_t ZMKXInsertDialogItem(DialogPtr dialog, int16_t kind, Handle item, const Rect* box);
// Removes item itemNo (the later ones move down), or every item for -1: its control goes, and
// a handle the dialog made from its item list is freed. No such item: nothing.
void ZMKXDeleteDialogItem(DialogPtr dialog, int16_t itemNo);
void GetDialogItem(DialogPtr dialog, int16_t itemNo, int16_t* itemType, Handle* item, Rect* box);
// The dialog owns the new handle from now on; the one it replaces is the caller's to free. An
// item that stops being a control item loses its control; one that becomes one gets one; a
// control item's control follows the new rectangle and, for buttons, the new title.
void SetDialogItem(DialogPtr dialog, int16_t itemNo, int16_t itemType, Handle item, const Rect* box);
// The control a control item owns; null for other items, for no such item, and for a control
// item without one.
ControlHandle GetDialogItemControl(DialogPtr dialog, int16_t itemNo);
void GetDialogItemText(Handle item, Str255 text);
void SetDialogItemText(Handle item, ConstStr255Param text);  // redraws the item where it shows
void getdialogitemtext(Handle item, char* text);             // 256 bytes of room
void setdialogitemtext(Handle item, const char* text);
void SelectDialogItemText(DialogPtr dialog, int16_t itemNo, int16_t strtSel, int16_t endSel);
// The selection of the current edit item (0, 0 without one).
void GetDialogItemSelection(DialogPtr dialog, int16_t* itemNo, int16_t* selStart, int16_t* selEnd);
// The item's type as GetDialogItem gives it (the disabled bit included); 0 for no such item.
int16_t GetDItemType(DialogPtr dialog, int16_t itemNo);
// The read-only flag of an item (clear when the dialog is made): a read-only item takes no
// clicks, and an edit item that is read-only takes no typing and is skipped by Tab. False for
// no such item.
bool ZMKXGetDialogItemReadOnlyFlag(DialogPtr dialog, int16_t itemNo);
void ZMKXSetDialogItemReadOnlyFlag(DialogPtr dialog, int16_t itemNo, bool readOnly);
// Draws one item now (its box erased first) in the dialog's port; the current port is kept.
void ZMKXDraw1DlogItem(DialogPtr dialog, int16_t itemNo);
void HideDialogItem(DialogPtr dialog, int16_t itemNo);
void ShowDialogItem(DialogPtr dialog, int16_t itemNo);
bool IsDialogItemVisible(DialogPtr dialog, int16_t itemNo);
// The item under a local point, minus one (the toolbox's numbering here); -1 for none.
int16_t FindDialogItem(DialogPtr dialog, Point thePt);
void SetDialogDefaultItem(DialogPtr dialog, int16_t newItem);
void SetDialogCancelItem(DialogPtr dialog, int16_t newItem);
void DrawDialog(DialogPtr dialog);
void UpdateDialog(DialogPtr dialog, RgnHandle updateRgn);

// Modal loop. Each event taken from the queue goes to the global filter, then to `filter`,
// then to the dialog (DialogSelect); an event for anything else raises event hook kind 0.
// Windows needing an update are offered once per call. When the queue holds no event, the
// event source (when one is set) is asked next, its events handled as queued ones until it has
// none; then the next hit fed with PostDialogItemHit answers; without one, the default item
// answers (a loop waiting for a person would never end headless).
void ModalDialog(ModalFilterProcPtr filter, int16_t* itemHit);
void PostDialogItemHit(int16_t item);
void ZMKXSetGlobalModalFilter(ZMKXGlobalModalFilterProcPtr filter);
// Input of modal loops that does not come through the queue (a script being played): true with
// an event (a null one when the input had its effect elsewhere), false when there is none now.
using ZMKXModalEventSourcePtr = bool (*)(EventRecord* event);
void ZMKXSetModalEventSource(ZMKXModalEventSourcePtr source);

// True for events that belong to a dialog: its update and activate events, clicks in it while
// it is the front window, and key and null events while it is the front window.
bool IsDialogEvent(const EventRecord* theEvent);
// Clicks in enabled items and Return/Enter (default item), Escape (cancel item) and typing in
// the current edit item give the item and true.
bool DialogSelect(const EventRecord* theEvent, DialogPtr* theDialog, int16_t* itemHit);

// Alerts from 'ALRT' (and its 'DITL'): headless they show nothing and answer their default
// item; -1 when the alert's records are missing or damaged. The texts, with ^0 to ^3 replaced
// by ParamText, are logged to stderr and kept for tests. A queued hit (the dialog queue) is
// taken first; else, while boxes can show on the screen (platform/modal_box.h), the alert is a
// box there: its static texts, its buttons in item order answering their item numbers, Return
// the default item, Escape the button "Cancel" (else "No").
int16_t Alert(int16_t alertID, ModalFilterProcPtr filter);
int16_t StopAlert(int16_t alertID, ModalFilterProcPtr filter);
int16_t NoteAlert(int16_t alertID, ModalFilterProcPtr filter);
int16_t CautionAlert(int16_t alertID, ModalFilterProcPtr filter);
void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2,
               ConstStr255Param param3);
const char* ZMKXGetLastAlertText();  // the static texts of the last alert, one per line
