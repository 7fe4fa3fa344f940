#pragma once
// The custom tab order of dialog windows. A dialog normally moves the focus between its edit
// items in item-number order; a window may instead carry its own order, a list of item numbers
// that Tab follows forwards and Shift-Tab backwards, skipping items that are hidden or read-only.
// A dialog builds its list while it sets itself up, one AppendTabOrderItem per item in the order
// wanted. The key dispatch hands a dialog's Tab to DoCustomTab first: when that answers true the
// toolbox's own Tab handling is skipped. The list goes when its window closes.
//
// One table of kWindowCount entries by window number, each a handle of consecutive 16-bit item
// numbers (entries = handle size / 2) or empty (no custom order).
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/types.h"

#include <cstdint>
#include <vector>

// DisposeTabOrder's "every window" (start-up): the table is emptied without disposing anything.
constexpr int16_t kAllTabOrders = 375;

// Appends the item to the window's order; the first append makes the entry's handle (empty, not
// purgeable). Nothing for a number outside 0 .. 374 or when memory runs out.
void AppendTabOrderItem(int16_t window, int16_t item);

// Tab (Shift-Tab) in a dialog whose focus is in `item`: false, with nothing done, when the slot
// holds no dialog or the window has no custom order; otherwise MoveToNextTabItem's answer.
bool DoCustomTab(int16_t window, int16_t item);
// Checks the order (false after its alert), then moves to the next (with Shift down, the
// previous) item of the order that shows and is writable, and answers true; false when every
// item of the order is hidden or read-only. The focus moves, with the item's whole text
// selected, only when the value typed in `item` is acceptable (ValidateEditItem); otherwise it
// stays in the bad text.
bool MoveToNextTabItem(int16_t window, int16_t item);
// The entry after (backwards: before) the first entry equal to `item`, wrapping round; `item`
// itself when the order is empty or does not hold it.
int16_t GetNextTabItem(int16_t window, int16_t item, bool backwards);
// True when every editable text item of the dialog (toolbox type exactly editText, so an item
// disabled in its 'DITL' does not count) is in the order. The first one missing is told in an
// OK alert, "Programmer Error: You need to add item #<n> to the custom tab order that is
// already in place. See file TabOrder.", and the answer is false.
bool CheckTabOrder(int16_t window);
bool IsInTabOrder(int16_t window, int16_t item);
// 0 .. 374: the window's order is disposed and its entry emptied. kAllTabOrders: the table is
// emptied without disposing anything (once, at start-up).
void DisposeTabOrder(int16_t window);

// The window's order as it stands (empty for none or a number outside the table).
std::vector<int16_t> GetTabOrder(int16_t window);
// The entry's handle itself (null for none): the order's storage, owned by the table.
Handle GetTabOrderHandle(int16_t window);

