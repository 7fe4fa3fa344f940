#pragma once
// Dialog items: the set-up of every kind, the queries, enabling and hiding, the read-only flag,
// the button-picture table and closing a dialog's items.
//
// Item operations take (window number, item number). Set-up calls take the enabled flag first,
// then the arguments that belong before the window number, then window and item, then the rest.
// A dialog class sets each of its items up once after it is made; an item never set up stays a
// disabled Generic item. A set-up call for an item past TKGetLastItem beeps (SysBeep 10), logs
// one line and changes no record. Queries on a slot without a window or records, or on an item
// outside 0 .. TKGetLastItem, answer 0, false or an empty value.
#include "platform/dialogs.h"
#include "toolkit/items/dlog_item_rec.h"

#include <cstdint>

// ---- Queries -------------------------------------------------------------------------------
int32_t TKGetItemKind(int16_t window, int16_t item);  // 0 outside 0 .. TKGetLastItem
bool TKIsItemEnabled(int16_t window, int16_t item);   // false outside 0 .. TKGetLastItem
// The kind's name ("Button" ... "QuintButton"), "UNDEFINED" for a number that is no kind.
// out: 32 bytes of room. The second form names a kind number.
void TKGetItemKindName(int16_t window, int16_t item, char* out);
const char* TKKindName(int32_t kind);
// True for the kinds whose item is a text: EditText, MultiLineEditText, NumericEditText,
// RadDiaNumericEditText, RadDiaStaticText and DisplayOnlyText.
bool TKIsTextKind(int32_t kind);
// The dialog item's handle (GetDialogItem); null without a dialog or for no such item.
Handle TKGetItemHandle(int16_t window, int16_t item);
Rect TKGetItemRecRect(int16_t window, int16_t item);  // the stored rectangle
// False for a hidden item (the dialog manager keeps it 16384 pixels to the right).
bool TKIsItemVisible(int16_t window, int16_t item);
// The control a control-kind item owns (Button, TextButton, Check, Radio: the dialog item's own
// control, GetDialogItemControl; ScrollBar: the one made from its 'CNTL'); null when the item
// has none.
ControlHandle TKGetItemControl(int16_t window, int16_t item);

// ---- Set-up, one call per item --------------------------------------------------------------
void TKInitButton(bool enabled, int16_t window, int16_t item, int16_t helpId);
void TKInitTextButton(bool enabled, int16_t window, int16_t item, int16_t helpId);
void TKInitGenericItem(bool enabled, int16_t window, int16_t item, int16_t helpId);
void TKInitStaticText(bool enabled, int16_t window, int16_t item, int16_t helpId);
// Widens (or narrows) a text item to its text: the right edge becomes the left edge plus the
// text's width in the window port's current font plus 2 pixels; the new rectangle is
// invalidated. Nothing for a missing window or item.
void FitItemToText(int16_t window, int16_t item);
void TKInitRadDiaStaticText(bool enabled, int16_t window, int16_t item, int16_t helpId);
void TKInitCheck(bool enabled, int16_t value, int16_t window, int16_t item, int16_t helpId);
// On turns every other Radio of the group off (as TKSetRadio does: an enabled item only).
void TKInitRadio(bool enabled, int16_t group, bool on, int16_t window, int16_t item, int16_t helpId);
// The menu comes from the flavour file, else the language file, the wizard file, the branch
// override file when open, the language file again; a menu found nowhere is stored as null.
void TKInitPopUp(bool enabled, int16_t menuId, int16_t selected, int16_t window, int16_t item,
                 int16_t helpId, bool drawable);
// A sunken frame: zero rectangle and help id -1 whatever is passed (callers pass -1).
void TKInitFrame(bool enabled, int16_t window, int16_t item, int16_t helpId);
void TKInitDiameterFrame(bool enabled, int16_t window, int16_t item);  // the raised frame
void TKInitPictureButton(bool enabled, bool on, int16_t window, int16_t item, int16_t helpId,
                         int16_t group);
void TKInitPictureCOCO(bool enabled, bool on, int16_t window, int16_t item, int16_t helpId,
                       bool nativeFrame);
// Edit kinds: the frame item (1 or more) is set up as a disabled sunken frame, the field's
// value is loaded (LoadItemByWindow) and the read-only flag cleared (not for DOSEditText).
void TKInitEditText(bool enabled, int16_t window, int16_t item, int16_t frameItem, int32_t checkCode,
                    int16_t helpId);
void TKInitMultiLineEditText(bool enabled, int16_t window, int16_t item, int16_t frameItem,
                             int32_t checkCode, int16_t helpId);
void TKInitDOSEditText(bool enabled, int16_t window, int16_t item, int16_t frameItem, int32_t checkCode,
                       int16_t helpId);
// Check code 5, read-only, value loaded, no text selected.
void TKInitDisplayOnlyText(bool enabled, int16_t window, int16_t item, int16_t frameItem, int16_t helpId);
// p0 is the dialog's procedure called after the field changed (a TKItemProc).
void TKInitNumericEditText(bool enabled, int16_t window, int16_t item, int16_t frameItem, int32_t checkCode,
                           int16_t helpId, int32_t formatCode, int32_t extraLong, int16_t extraShort,
                           void* p0, void* p1, void* p2);
// As NumericEditText with format code 0; proc (the second pointer-sized extra) is its procedure.
void TKInitRadDiaNumericEditText(bool enabled, int16_t window, int16_t item, int16_t frameItem,
                                 int32_t checkCode, int16_t helpId, int32_t extraLong, int16_t extraShort,
                                 void* p0, void* proc, void* p2);
void TKInitStaticFrame(bool enabled, int16_t window, int16_t item, int16_t helpId);  // flag not applied
// The control from 'CNTL' cntlId, on the item's rectangle, range 0 .. steps - 1, value 0. A
// 'CNTL' that is missing or damaged logs a line and leaves the item without a control.
void TKInitScrollBar(bool enabled, int16_t cntlId, int16_t steps, int16_t window, int16_t item,
                     int16_t helpId);
void TKInitUserText(bool enabled, int16_t window, int16_t item, const TextStyleBlock* style,
                    int16_t helpId);
void TKInitTabs(bool enabled, int16_t window, int16_t item, int16_t tabCount, int16_t selected,
                int16_t labelStrId, int16_t firstLabel, int16_t helpId);
void TKInitUserClickUI(int16_t window, int16_t item);  // enabled, help id 0
void TKInitTextPictCOCO(bool enabled, bool on, int16_t window, int16_t item, const TextStyleBlock* style,
                        int16_t helpId, int16_t secondState);
void TKInitTextPictButton(bool enabled, bool on, int16_t window, int16_t item, const TextStyleBlock* style,
                          int16_t helpId);
void TKInitThrottle(bool enabled, int16_t window, int16_t item, TKThrottleProc changed, int16_t helpId);
void TKInitUserDraw(bool enabled, int16_t window, int16_t item, int16_t helpId, UserItemProcPtr draw);
void TKInitUserButton(bool enabled, int16_t window, int16_t item, int16_t helpId);
// Enabled, help id 5, second state 0, not the default button. A null picture record is
// no picture for that state; a null text block is no text. The look: 0 push, 2 toggle, 3 radio,
// 31 TriButton, 33 QuadButton, 34 QuintButton.
void TKInitGenButton(int16_t window, int16_t item, int32_t look, const RGBColor* face,
                     const GenButtonPictSpec* state0, const TextStyleBlock* text, int16_t group,
                     const GenButtonPictSpec* state1, const GenButtonPictSpec* state2,
                     const GenButtonPictSpec* state3, const GenButtonPictSpec* state4);
void TKInitBGPict(bool enabled, int16_t window, int16_t item, int16_t pictId, int16_t helpId,
                  bool clipToFree, bool keepBackground);
// Lists: cell sizes 430 x 20, the item's width x 16, 65 x 20 and 109 x 20; no cell selected.
void TKInitList(bool enabled, int16_t columns, bool hScroll, bool vScroll, int16_t window, int16_t item,
                int16_t helpId, int16_t ldefId);
void TKInitListFullWidth(bool enabled, int16_t columns, bool hScroll, bool vScroll, int16_t window,
                         int16_t item, int16_t helpId, int16_t ldefId);
void TKInitListNarrow(bool enabled, int16_t columns, bool hScroll, bool vScroll, int16_t window,
                      int16_t item, int16_t helpId, int16_t ldefId);
void TKInitListMedium(bool enabled, int16_t columns, bool hScroll, bool vScroll, int16_t window,
                      int16_t item, int16_t helpId, int16_t ldefId);
// Frees a TABS item's flag and rectangle handles (dialogs call it before they close).
void TKDisposeItemHandles(int16_t window, int16_t item);
// The throttle's thumb and track (native mode: margins 0, an 8 x 16 thumb; else from pictures
// 542, 544 and 538) and the value 1, without drawing.
void TKSetupThrottle(int16_t window, int16_t item);

// The picture id of an item's normal (variant 0) or pressed (variant 1) look: the dialog
// object's GetItemPictID, else the shell's rule (ToolkitHooks::paletteItemPictId), else -1.
int16_t TKItemPictID(int16_t window, int16_t item, int16_t variant);

// ---- Changing items ------------------------------------------------------------------------
void TKSetItemKind(int16_t window, int16_t item, int32_t kind);
// Stores the flag and shows it by kind: buttons, checks and radios dimmed (their control's
// highlight); Frame, EditText, NumericEditText, Generic, RadDiaNumericEditText and
// DisplayOnlyText hidden while disabled; in native mode the 'DITL' disabled bit (0x80) follows
// the flag for every kind but List. Items from 1.
void TKEnableItem(int16_t window, int16_t item, bool enabled);
// Shows or hides the dialog item (and a ScrollBar's control); the record takes the new rectangle.
void TKSetItemVisible(int16_t window, int16_t item, bool visible);
// Beeps past the last item; a changed flag redraws the item.
void TKSetItemReadOnly(int16_t window, int16_t item, bool readOnly);

// ---- Closing -------------------------------------------------------------------------------
// Releases the items' menus (TKDisposePopUp), empties the records, removes the dialog's entries
// of the button-picture table, closes the dialog and resets the slot. Nothing without a window.
void TKCloseDialog(int16_t window);
// Every PopUp's menu released, then the record handle emptied (size 0).
void TKReleaseItems(int16_t window);
// The PopUp's menu taken out of the menu list and freed; the dialog item becomes a plain user
// item without a procedure on the same rectangle.
void TKDisposePopUp(int16_t window, int16_t item);
// Closes a plain window and resets its slot.
void CloseWindowSlot(int16_t window);

// ---- The button-picture table ---------------------------------------------------------------
// Pictures of Button items, at most 100 entries in registration order. The count is kept in
// the globals block's counter (control_def_proc.h) whenever it changes.
constexpr int16_t kButtonPictTableSize = 100;
struct ButtonPictEntry {
  WindowPtr dialog;
  int16_t item;
  Rect rect;
  int16_t normalPict;
  int16_t pressedPict;
  int16_t state;  // 0 at registration; the current button of window 11 sets it
  // The control definition inverts the picture's colour `hiliteColor` (a toolbox colour
  // index) into the highlight when the flag is set; both 0 at registration.
  uint8_t hiliteFlag = 0;
  uint8_t hiliteColor = 0;
};
// Appends an entry; beeps (and logs) when the table is full. False when nothing was added.
bool TKRegisterButtonPict(int16_t window, int16_t item, const Rect& rect, int16_t normalPict,
                          int16_t pressedPict);
// The index of (window, item), TKButtonPictCount() when it has no entry.
int16_t TKFindButtonPict(int16_t window, int16_t item);
// Removes every entry of the window's dialog; the others keep their order.
void TKRemoveButtonPicts(int16_t window);
int16_t TKButtonPictCount();
ButtonPictEntry* TKButtonPictAt(int16_t index);  // null outside 0 .. count - 1
void TKClearButtonPicts();                       // start-up and tests

// Lines a rectangle's inner edge: topLeft above and left, bottomRight below and right (a sunken
// or raised bevel); the foreground colour is kept.
void TKBevelRect(const Rect& r, const RGBColor& topLeft, const RGBColor& bottomRight);
