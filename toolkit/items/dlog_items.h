#pragma once
// Dialog items: the set-up of every kind, enabling and hiding, the button-picture table and
// closing a dialog's items. Item operations take (window number, item number).
#include "toolkit/items/dlog_item_rec.h"

#include <cstdint>

int32_t TKGetItemKind(int16_t window, int16_t item);  // 0 outside 0 .. TKGetLastItem
bool TKIsItemEnabled(int16_t window, int16_t item);   // false outside 0 .. TKGetLastItem
bool TKIsItemVisible(int16_t window, int16_t item);
Rect TKGetItemRecRect(int16_t window, int16_t item);
// The control a control-kind item owns (Button, TextButton, Check, Radio, ScrollBar); null
// when the item has none.
ControlHandle TKGetItemControl(int16_t window, int16_t item);
void TKEnableItem(int16_t window, int16_t item, bool enabled);
void TKSetItemVisible(int16_t window, int16_t item, bool visible);
// Releases the items' menus, empties the records, closes the dialog and resets the slot.
void TKCloseDialog(int16_t window);
void TKReleaseItems(int16_t window);
// Closes a plain window and resets its slot.
void CloseWindowSlot(int16_t window);
void TKRemoveButtonPicts(int16_t window);
