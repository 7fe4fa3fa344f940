#pragma once
// Item values, texts, pop-up menus and the real values of numeric fields, by (window, item).
#include <cstdint>

int32_t TKGetItemValue(int16_t window, int16_t item);
void TKSetItemValue(int16_t window, int16_t item, int32_t value, bool redraw);
// The edit item the dialog's current edit field is (its number, 0 for none).
int16_t GetCurEditItem(int16_t window);
// Whether the text of an edit item is a valid value of its kind; on a bad value the text is
// selected and its message shown, and the answer is false.
bool ValidateEditItem(int16_t window, int16_t item);
// The real value of a NumericEditText item (halved for a diameter item in diameter display);
// with checkHidden, a hidden item answers 0 in diameter display.
double GetItemReal(int16_t window, int16_t item, bool checkHidden = false);
