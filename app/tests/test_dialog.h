#pragma once
// Dialogs a test makes from an item list and enters in their window slot with their item
// records, for the tests of code that reads and sets items through the toolkit: the toolkit's
// items live in an open dialog's slot, so a window without one has none.
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/resource_records.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvtest {

// One 'DITL' item of a kind (userItem, statText, editText, ctrlItem + chkCtrl, ...) at a
// rectangle local to the dialog.
inline DitlItem TestItem(uint8_t kind, Rect r = Rect{}, const std::string& text = "") {
  DitlItem item;
  item.kind = kind;
  item.rect = RecRect{r.top, r.left, r.bottom, r.right};
  item.data = text;
  return item;
}

// `count` items of one kind, with empty rectangles.
inline std::vector<DitlItem> TestItems(int16_t count, uint8_t kind = userItem) {
  return std::vector<DitlItem>(size_t(count), TestItem(kind));
}

// A dialog of these items in slot `number` (its content at `bounds`, global), in front of the
// others, its records set up (every item a disabled Generic one until a set-up call).
inline WindowPtr OpenTestDialog(int16_t number, const std::vector<DitlItem>& items,
                                Rect bounds = Rect{100, 100, 300, 400}, bool visible = true) {
  DitlRecord ditl;
  ditl.items = items;
  const std::vector<uint8_t> bytes = EncodeDitl(ditl);
  Handle h = nullptr;
  EXPECT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
  WindowPtr d = NewDialog(nullptr, &bounds, reinterpret_cast<ConstStr255Param>("\x01w"), visible,
                          documentProc, kFirstWindowOfClass(), true, 0, h);
  EXPECT_NE(d, nullptr);
  WindowSlotRec* slot = WindowSlotOf(number);
  if (!d || !slot) return d;
  slot->window = d;
  slot->kindTag = 0x444C4F47;  // 'DLOG'
  TKInitItemRecords(number);
  return d;
}

// Changes an item's rectangle (the dialog's and the record's), as a layout would have it.
inline void SetTestItemRect(int16_t number, int16_t item, Rect r) {
  WindowPtr d = GetWindowOfNumber(number);
  if (!d || !IsDialog(d)) return;
  int16_t type = 0;
  Handle h = nullptr;
  Rect old{};
  GetDialogItem(d, item, &type, &h, &old);
  SetDialogItem(d, item, type, h, &r);
  if (DlogItemRec* rec = TKItemRec(number, item)) rec->rect = r;
}

}  // namespace kvtest
