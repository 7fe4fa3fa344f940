#pragma once
// Item values, texts, pictures and pop-up menus of dialog items, by (window number, item
// number). The on values of check boxes, radio groups and picture switches live in the item
// records and are mirrored into the toolbox controls; texts live in the toolbox's items, except
// the two texts of the text-and-picture buttons, which live in the records; a PopUp's value is
// its selected menu entry (entries count from 1).
//
// Every call checks its slot: a window number without a window, a slot without records or an
// item number outside 0 .. TKGetLastItem reads as 0 (or false, or an empty text) and changes
// nothing.
#include "platform/menus.h"
#include "platform/types.h"
#include "toolkit/items/edit_validation.h"

#include <cstdint>

// ---- Values ------------------------------------------------------------------------------------
// The on value: the 8-bit value of Check, PictureButton, PictureCOCO, TextPictCOCO and GenButton,
// the on value of a Radio; 0 for every other kind.
int32_t TKGetItemValue(int16_t window, int16_t item);
// Check and Radio store the value and set their control's value (redraw does not matter);
// PictureButton, PictureCOCO, TextPictCOCO and GenButton store it and, with redraw, invalidate
// the item; other kinds: nothing.
void TKSetItemValue(int16_t window, int16_t item, int32_t value, bool redraw);
// An enabled Check flips its value (record and control) and answers the new value; a disabled
// one, or another kind, is left alone and answers its value as it stands.
int32_t TKToggleCheck(int16_t window, int16_t item);
// An enabled PictureCOCO (TKTogglePictItem) or TextPictCOCO (TKToggleTextPictItem) flips its
// value and redraws.
void TKTogglePictItem(int16_t window, int16_t item);
void TKToggleTextPictItem(int16_t window, int16_t item);
// The second state of a GenButton: 0 for other kinds; setting it is ignored for other kinds.
int16_t TKGetGenButtonAux(int16_t window, int16_t item);
void TKSetGenButtonAux(int16_t window, int16_t item, int16_t state);

// ---- Radio groups --------------------------------------------------------------------------------
// An enabled Radio turns every Radio of its group off and itself on; a disabled one changes
// nothing.
void TKSetRadio(int16_t window, int16_t item);
// The Radio's control value (0 or 1) and stored on value.
void TKSetRadioValue(int16_t window, int16_t item, int32_t value);
// Every Radio of the group off, then the item on, enabled or not.
void TKSetRadioInGroup(int16_t window, int16_t item, int16_t group);
// The lowest item number of a Radio of the group that is on; -1 when none or no records.
int16_t TKGetRadioGroupChoice(int16_t window, int16_t group);
// The first item from first to last whose value is on; first when none is.
int16_t TKFirstOnItem(int16_t window, int16_t first, int16_t last);

// ---- Texts ---------------------------------------------------------------------------------------
// The item's text, zero-terminated; buffer holds 256 bytes.
void TKGetItemText(int16_t window, int16_t item, char* buffer);
// At most length - 1 characters, always terminated (nothing written for length < 1).
void TKGetItemTextN(int16_t window, int16_t item, char* buffer, int32_t length);
// The text as a length-prefixed string.
void TKGetItemTextPStr(int16_t window, int16_t item, Str255 text);
void TKGetItemTextP(int16_t window, int16_t item, Str255 text);
// Sets the toolbox item's text (the whole text: multi-line fields take more than 255 characters).
void TKSetItemText(int16_t window, int16_t item, const char* text);
void TKSetItemTextC(int16_t window, int16_t item, const char* text);
// The title by kind: Button, TextButton, Check and Radio their control's title; the text kinds
// (EditText, MultiLineEditText, NumericEditText, StaticText, RadDiaNumericEditText,
// RadDiaStaticText, DisplayOnlyText) their text; Generic beeps and changes nothing; TextPictCOCO
// both its texts (cut to 79 characters) and redraws; other kinds: nothing.
void TKSetItemTitle(int16_t window, int16_t item, const char* text);
// The same from a length-prefixed text, which is read into a copy of our own and left as it was.
void TKSetItemTitlePStr(int16_t window, int16_t item, ConstStr255Param text);
// Sets the text with that font and size current and draws the item's sunken frame, then puts
// font 0 and size 12 back (TKSetItemTextInFontC: without the frame).
void TKSetItemTextInFont(int16_t window, int16_t item, const char* text, int16_t font, int16_t size);
void TKSetItemTextInFontC(int16_t window, int16_t item, const char* text, int16_t font, int16_t size);
// Sets the text and draws the item's sunken frame.
void TKSetItemTextAndFrame(int16_t window, int16_t item, const char* text);
// Both 80-byte texts of a TextPictButton (TKSetTextPictButtonText, redrawn) or a TextPictCOCO
// (TKSetTextPictCOCOText, invalidated with redraw): a longer text is cut to 79 characters.
void TKSetTextPictButtonText(int16_t window, int16_t item, const char* text);
void TKSetTextPictCOCOText(int16_t window, int16_t item, const char* text, bool redraw);

// ---- Pictures ------------------------------------------------------------------------------------
// (id, id + 100) become the normal and pressed pictures of a Button that has a button-picture
// entry, a PictureButton, PictureCOCO, UserButton or TextPictCOCO; a BGPict takes the id alone;
// other kinds: nothing. With redraw the item is invalidated.
void TKSetItemPicture(int16_t window, int16_t item, int16_t pictId, bool redraw);

// ---- Numeric items -------------------------------------------------------------------------------
// The decimals a number format shows (codes 1 to 19, the table in item_values.cpp); 0 and any
// other code: 5 in an inch part, 3 in a metric part.
int32_t TKFormatDecimals(int32_t formatCode);
// The check code of an EditText or NumericEditText; other kinds unchanged.
void TKSetEditCheckCode(int16_t window, int16_t item, int32_t code);
// The diameter flag of a NumericEditText or RadDiaNumericEditText; false for other kinds.
bool TKIsDiameterItem(int16_t window, int16_t item);
// NumericEditText and RadDiaNumericEditText only: stores the flag and sets the item's frame item
// up again, disabled: raised (a diameter frame) when on, sunken (a plain frame) when off.
void TKSetDiameterMode(int16_t window, int16_t item, bool on);

// ---- PopUp items ---------------------------------------------------------------------------------
// The selected entry (0 for other kinds).
int16_t TKGetPopUpValue(int16_t window, int16_t item);
// An entry above the menu's entry count (or below 1) selects entry 1 and answers false; else the
// entry is selected, redrawn when asked, and the answer is true.
bool TKSetPopUpValue(int16_t window, int16_t item, int16_t entry, bool redraw);
// The PopUp's menu (null for a slot without a window or another kind).
MenuHandle TKGetPopUpMenu(int16_t window, int16_t item);
// The handle the kind data starts with: a PopUp's menu, a List's list, a ScrollBar's control;
// null for the kinds whose data starts with no handle.
Handle TKGetItemDataHandle(int16_t window, int16_t item);
// Appends an entry whose text is set to the text literally (no menu metacharacters).
void TKAppendPopUpItem(int16_t window, int16_t item, const char* text);
void TKSetPopUpEntryText(int16_t window, int16_t item, int16_t entry, const char* text);
// The selected entry's text, length-prefixed (TKGetPopUpEntryText) or zero-terminated in 256
// bytes (TKGetPopUpEntryTextC); empty when there is none.
void TKGetPopUpEntryText(int16_t window, int16_t item, Str255 out);
void TKGetPopUpEntryTextC(int16_t window, int16_t item, char* out);
// Nothing without a menu or for a negative entry or one above the entry count (entry 0 is the
// menu as a whole).
void TKEnablePopUpEntry(int16_t window, int16_t item, int16_t entry, bool enable);
// The first entry whose text equals the text (accents significant, case as asked); 1 with
// *found false when none (found may be null).
int16_t TKFindPopUpEntry(int16_t window, int16_t item, const char* text, bool caseSensitive, bool* found);
// The first entry of the menu equal to the text, case-insensitive; -1 when none.
int16_t TKFindMenuEntry(MenuHandle menu, const char* text);
bool TKPopUpHasText(MenuHandle menu, const char* text);
// Selects the first equal entry and redraws the item; no match changes nothing.
void TKSelectPopUpByText(int16_t window, int16_t item, const char* text, bool caseSensitive);

// ---- TABS flags (tabs count from 1) -------------------------------------------------------------
// Bit 0 (enabled) or bit 1 (marked, the strip redrawn) of a tab's flag word. Nothing for a strip
// without tabs; a tab outside 1 .. the tab count beeps.
void TKSetTabEnabled(int16_t window, int16_t item, int16_t tab, bool on);
void TKMarkTab(int16_t window, int16_t item, int16_t tab, bool on);
