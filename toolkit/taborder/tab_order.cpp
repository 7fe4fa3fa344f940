/*
 * Stores each window's tab order as a growable handle of 16-bit item numbers and walks it when Tab
 * is pressed. AppendTabOrderItem builds the list; DoCustomTab tests that there is a dialog with an
 * order and passes on to MoveToNextTabItem, which checks the list, looks for the next usable item
 * and moves the focus. The lookups share EntryCount and EntryAt, and a null handle counts as an
 * empty list.
 */
#include "toolkit/taborder/tab_order.h"

#include "platform/codepage.h"
#include "platform/memory.h"
#include "platform/resource_records.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

#include <cstdio>
#include <cstring>

namespace {

Handle gTabOrderTable[kWindowCount] = {};

// The character before this one was the first byte of a double-byte character.

constexpr uint8_t kTabChar = 0x09;

bool InTable(int16_t window) { return window >= 0 && window < kWindowCount; }

int32_t EntryCount(Handle h) { return h ? int32_t(GetHandleSize(h) / Size(sizeof(int16_t))) : 0; }

int16_t EntryAt(Handle h, int32_t i) {
  int16_t v = 0;
  // The handle is dereferenced afresh for each entry, so no pointer into the block is kept that a
  // move of the block could make stale.
  std::memcpy(&v, *h + Size(i) * Size(sizeof(int16_t)), sizeof v);
  return v;
}

// The dialog of a slot, null when the slot holds no dialog.
DialogPtr DialogOfSlot(int16_t window) {
  WindowPtr w = GetWindowOfNumber(window);
  return w && IsDialog(w) ? w : nullptr;
}

bool SkippedByTab(int16_t window, DialogPtr dialog, int16_t item) {
  return !TKIsItemVisible(window, item) || ZMKXGetDialogItemReadOnlyFlag(dialog, item);
}

// Gives the item the focus with its whole text selected.
void SelectWholeItemText(DialogPtr dialog, int16_t item) { SelectDialogItemText(dialog, item, 0, 32767); }

}  // namespace

void AppendTabOrderItem(int16_t window, int16_t item) {
  if (!InTable(window)) return;
  Handle& h = gTabOrderTable[window];
  if (!h) {
    h = NewHandle(0);
    if (!h) return;
    HNoPurge(h);
  }
  // The old size is also the byte offset of the new entry: with three items it is 6, and the
  // fourth is written to bytes 6 and 7.
  const Size before = GetHandleSize(h);
  SetHandleSize(h, before + Size(sizeof(int16_t)));
  if (MemError() != noErr || GetHandleSize(h) != before + Size(sizeof(int16_t))) {
    SetHandleSize(h, before);  // the order stays as it was
    return;
  }
  // *h is read only now, after the resize, because growing a handle may move its block.
  std::memcpy(*h + before, &item, sizeof item);
}

bool DoCustomTab(int16_t window, int16_t item) {
  if (!InTable(window) || !DialogOfSlot(window) || !gTabOrderTable[window]) return false;
  return MoveToNextTabItem(window, item);
}

bool MoveToNextTabItem(int16_t window, int16_t item) {
  // CheckTabOrder also answers true for a slot without a dialog, so the dialog is still tested
  // below.
  if (!CheckTabOrder(window)) return false;
  DialogPtr dialog = DialogOfSlot(window);
  if (!dialog) return false;
  KeyMap keys;
  const bool backwards = ModifierKeyDown(keys, kKeyMapShift);
  // For an item that is not in the order this is the item itself, so the focus then stays where it
  // is.
  const int16_t first = GetNextTabItem(window, item, backwards);
  int16_t candidate = first;
  // With the order 3, 5, 7 and item 5 hidden, Tab in 3 tries 5 and settles on 7. Coming back to
  // the first candidate means that the entries tried were all skipped.
  while (SkippedByTab(window, dialog, candidate)) {
    candidate = GetNextTabItem(window, candidate, backwards);
    if (candidate == first) return false;
  }
  // A bad value keeps the focus: the check has selected the bad text and said why.
  if (ValidateEditItem(window, item)) SelectWholeItemText(dialog, candidate);
  // True even when the value was refused: the Tab is used up, and the toolbox must not move the
  // focus after all.
  return true;
}

int16_t GetNextTabItem(int16_t window, int16_t item, bool backwards) {
  if (!InTable(window)) return item;
  Handle h = gTabOrderTable[window];
  const int32_t n = EntryCount(h);
  for (int32_t i = 0; i < n; ++i) {
    if (EntryAt(h, i) != item) continue;
    // With three entries, forwards from index 2 gives 0 and backwards from index 0 gives 2.
    const int32_t next = backwards ? (i == 0 ? n - 1 : i - 1) : (i + 1 == n ? 0 : i + 1);
    return EntryAt(h, next);
  }
  return item;
}

bool CheckTabOrder(int16_t window) {
  DialogPtr dialog = DialogOfSlot(window);
  if (!dialog) return true;
  const int16_t last = TKGetLastItem(window);
  for (int16_t item = 1; item <= last; ++item) {
    // Without any order each editText item counts as missing, which is why DoCustomTab tests for
    // the handle before it comes here.
    if (GetDItemType(dialog, item) != editText || IsInTabOrder(window, item)) continue;
    char text[160];
    std::snprintf(text, sizeof text,
                  "Programmer Error: You need to add item #%d to the custom tab order that is "
                  "already in place. See file TabOrder.",
                  int(item));
    OK_Alert(text, "", "");
    return false;
  }
  return true;
}

bool IsInTabOrder(int16_t window, int16_t item) {
  if (!InTable(window)) return false;
  Handle h = gTabOrderTable[window];
  const int32_t n = EntryCount(h);
  for (int32_t i = 0; i < n; ++i)
    if (EntryAt(h, i) == item) return true;
  return false;
}

void DisposeTabOrder(int16_t window) {
  // This value lies just past the table, so it has to be tested before InTable turns it away.
  if (window == kAllTabOrders) {
    for (Handle& h : gTabOrderTable) h = nullptr;
    return;
  }
  if (!InTable(window)) return;
  if (gTabOrderTable[window]) DisposeHandle(gTabOrderTable[window]);
  // The entry is emptied so that the next window with this number starts a new list instead of
  // appending to a disposed handle.
  gTabOrderTable[window] = nullptr;
}

std::vector<int16_t> GetTabOrder(int16_t window) {
  std::vector<int16_t> order;
  if (!InTable(window)) return order;
  Handle h = gTabOrderTable[window];
  const int32_t n = EntryCount(h);
  for (int32_t i = 0; i < n; ++i) order.push_back(EntryAt(h, i));
  return order;
}

Handle GetTabOrderHandle(int16_t window) { return InTable(window) ? gTabOrderTable[window] : nullptr; }

