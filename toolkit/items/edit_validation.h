#pragma once
// Checking what was typed into an edit item before the focus or a click leaves it, the current
// edit item of a dialog, and the help index of an item.
#include <cstdint>

// What an edit item accepts: the item's check code (TKInitEditText, TKInitNumericEditText,
// TKSetEditCheckCode). Numeric kinds need a number under every code but kTKCheckNone; text kinds
// need one under the number codes (1 to 4 and 6 to 8) and take any text under kTKCheckNone and
// kTKCheckAny.
enum TKEditCheckCode : int32_t {
  kTKCheckNone = 0,              // no check at all
  kTKCheckWhole = 1,             // a whole number
  kTKCheckPositiveWhole = 2,     // a whole number above 0
  kTKCheckPositive = 3,          // a number greater than 0
  kTKCheckNonNegative = 4,       // a number of at least 0
  kTKCheckAny = 5,               // any number (text kinds: any text)
  kTKCheckNonNegativeWhole = 6,  // a whole number of at least 0
  kTKCheckNonZero = 7,           // a number more than 5e-05 from 0
  kTKCheckLatitude = 8,          // a number from -90 to 90
};
constexpr int32_t kTKCheckCodeCount = 9;

// The message a failed check shows (a code outside the table: the one for any number).
const char* TKEditCheckMessage(int32_t code);

// Whether a number passes a check code (kTKCheckNone and kTKCheckAny take every number; a code
// outside the table is taken as kTKCheckAny). A whole number has no fraction: 3 and 3.0, not 3.5.
bool TKValuePassesCheck(double value, int32_t code);

// True when the item's text is valid for its check code, or when the check does not apply:
// window 374, item 0 or less, no dialog, a hidden or read-only item, or a kind that is not an
// edit item (EditText, MultiLineEditText, NumericEditText, DOSEditText, RadDiaNumericEditText).
// On a bad value: selects the item's whole text, hands the message to the toolkit hook
// editValueRejected and answers false. A valid NumericEditText whose text differs from its value
// formatted with its format's decimals is rewritten in that form.
bool ValidateEditItem(int16_t window, int16_t item);

// The item number of the dialog's current edit item (its edit field + 1); 0 when the window is
// not an open dialog or has no current edit item.
int16_t GetCurEditItem(int16_t window);

// The help index of an item (16-bit, as the help texts' ids are; larger sums wrap): a negative
// item unchanged; item + 100 x window below item 100, 100 - 100 x window - item from 100 on. A
// CDlog owner's GetHelpIndex (item, that index) wins when it is not 0; otherwise the windows with
// rules of their own (tile palettes 3 to 5, the prompt window 11, 33, 34, 36, 58, 69, 132, 133)
// answer by those rules (GetItemPromptID).
int16_t GetItemHelpIndex(int16_t window, int16_t item);
