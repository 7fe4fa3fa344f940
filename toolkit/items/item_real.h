#pragma once
// Real numbers in dialog items: a NumericEditText (or RadDiaNumericEditText) keeps its value in
// its record, in stored units, and shows it with its format's decimals, trailing zeros removed.
// Diameter items show diameters while the program keeps radii: with diameter display on (the
// toolkit hook diameterDisplay) and the radius override off (radiusOverride), the value of a
// diameter item is doubled to be shown and stored, and halved when it is read. A diameter item
// is a RadDiaNumericEditText or RadDiaStaticText, or a NumericEditText put in diameter mode
// (TKSetDiameterMode).
#include "platform/types.h"

#include <cstdint>

// The item's value. The item's text is read first (the hook evaluateItemText, else
// ParseNumberText) into the record's value when it holds a number; a text that is not one keeps
// the value as it was. With hiddenCheck set, a hidden item in diameter display answers 0. Items
// of other kinds answer the number their text starts with (0 for none).
double GetItemReal(int16_t window, int16_t item, int32_t hiddenCheck = 0);
// The same; skipCheck leaves the hidden-item rule out.
double GetItemRealEx(int16_t window, int16_t item, bool hiddenCheck, bool skipCheck);
// Stores the value in the record (doubled as above) and shows it with the format's decimals
// (ShowItemReal). Items of other kinds only show it. SetItemRealValue is the same operation.
void SetItemReal(int16_t window, int16_t item, double value);
void SetItemRealValue(int16_t window, int16_t item, double value);
// Shows a value with the item's format decimals, trailing zeros removed; the record is unchanged.
void ShowItemReal(int16_t window, int16_t item, double value);
// SetItemReal with the default precision set to decimals for the call; afterwards the default
// is the part's again (5 inch, 3 metric). SetItemRealPrec is the same operation.
void SetItemRealPlaces(int16_t window, int16_t item, double value, int16_t decimals);
void SetItemRealPrec(int16_t window, int16_t item, double value, int16_t decimals);

// The default number of decimals of real values in dialogs (5 inch, 3 metric until set).
int16_t GetRealPrecision();
void SetRealPrecision(int16_t decimals);
// Back to the part's default (5 in an inch part, 3 in a metric part).
void ResetRealPrecision();

// Reads a number from a length-prefixed text: a plain number (strtod), degrees:minutes:seconds
// with colons (1:30 is 1.5; for a negative degree the minutes and seconds are subtracted), or a
// leading P or p that stands for pi with precision decimals (-1: GetRealPrecision). False and 0
// when no number starts the text.
bool ParseNumberText(ConstStr255Param text, double* value, int16_t precision);
// The value with "%.*f" and the decimals (-1: GetRealPrecision; clamped to 0 .. 30); a value
// above 3.4e38 or below -3.4e38 becomes text 11 of string list 3.
void RealToPStr(Str255 out, double value, int16_t precision);
// Removes trailing zeros, then one trailing point; "-0" becomes "0". In place.
void TrimTrailingZeros(Str255 text);

// Sets the item's text to string index of 'STR#' list; nothing when any argument is 0.
void SetItemTextFromStrList(int16_t window, int16_t item, int16_t listId, int16_t index);
// The same operation under the name the shell's callers use.
void SetItemTitleFromList(int16_t window, int16_t item, int16_t listId, int16_t index);
// Scrolls the list of a list item while the mouse is dragged out of it.
void AutoScrollListItem(int16_t window, int16_t item);
// Erases what the window still has to draw (its pending update region) with the interface
// background, in the window's port; the current port is kept.
void EraseUpdateRegion(int16_t window);
// Resizes the window so that it ends margin pixels below the bottom of the item.
void FitWindowToItem(int16_t window, int16_t item, int16_t margin);
// True while the key that extends a selection is held (shift, or command by preference).
bool ExtendSelectionKeyDown();
