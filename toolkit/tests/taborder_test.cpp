// The custom tab order of dialog windows over a headless dialog in its window slot: building the
// order, Tab and Shift-Tab over it, items it skips, the programmer-error check, disposing, and
// the Tab rule of double-byte text.
#include "toolkit/taborder/tab_order.h"

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int16_t kWindow = 140;

const char* const kMissing7 =
    "Programmer Error: You need to add item #7 to the custom tab order that is already in place. "
    "See file TabOrder.";

class TabOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    FlushEvents(everyEvent, 0);
    SetKeyModifiers(0);
    SetFontScript(smRoman);
    ResetDialogSelectTab();
    ClearWindowTable();
    DisposeTabOrder(kAllTabOrders);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    for (int16_t w = 0; w < kWindowCount; ++w) DisposeTabOrder(w);
    if (dialog_) {
      WindowSlotRec* s = WindowSlotOf(kWindow);
      if (s->itemRecords) DisposeHandle(s->itemRecords);
      DisposeDialog(dialog_);
    }
    ClearWindowTable();
    SetKeyModifiers(0);
    SetFontScript(smRoman);
    InitWindows();
  }

  // A dialog in slot kWindow whose items have the given 'DITL' kinds (item 1 first), each
  // item's record carrying the item's box, as the toolkit's set-up leaves it.
  DialogPtr Open(const std::vector<uint8_t>& kinds) {
    DitlRecord ditl;
    int16_t top = 10;
    for (uint8_t kind : kinds) {
      const bool text = (kind & 0x7F) == editText || (kind & 0x7F) == statText;
      ditl.items.push_back({0, {top, 10, int16_t(top + 16), 100}, kind, text ? "1.5" : ""});
      top = int16_t(top + 20);
    }
    const std::vector<uint8_t> bytes = EncodeDitl(ditl);
    Handle items = NewHandle(Size(bytes.size()));
    std::memcpy(*items, bytes.data(), bytes.size());
    const Rect bounds{100, 100, int16_t(120 + top), 300};
    dialog_ = NewDialog(WindowStorageOf(kWindow), &bounds, nullptr, true, 0, kFirstWindowOfClass(), false, 0, items);
    if (!dialog_) return nullptr;
    ZMKXSetWindowNumber(dialog_, kWindow);
    gWindowTable[kWindow].window = dialog_;
    TKInitItemRecords(kWindow);
    for (int16_t i = 1; i <= int16_t(kinds.size()); ++i) {
      int16_t type;
      Handle h;
      Rect box;
      GetDialogItem(dialog_, i, &type, &h, &box);
      TKItemRec(kWindow, i)->rect = box;
    }
    return dialog_;
  }

  // Items 3, 5 and 9 editable, the others static texts, item 1 a button.
  DialogPtr OpenNine() {
    return Open({uint8_t(ctrlItem + btnCtrl), statText, editText, statText, editText, statText,
                 statText, statText, editText});
  }

  void Hide(int16_t item) { TKItemRec(kWindow, item)->rect.left += kHiddenItemOffset; }

  int16_t Focus() const {
    int16_t item = 0, s = 0, e = 0;
    GetDialogItemSelection(dialog_, &item, &s, &e);
    return item;
  }

  void Order(std::initializer_list<int16_t> items) {
    for (int16_t i : items) AppendTabOrderItem(kWindow, i);
  }

  DialogPtr dialog_ = nullptr;
};

TEST_F(TabOrderTest, AppendingBuildsTheOrderInAnUnpurgeableHandle) {
  EXPECT_EQ(GetTabOrderHandle(kWindow), nullptr);
  Order({5, 3, 9});
  Handle h = GetTabOrderHandle(kWindow);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 6);
  EXPECT_FALSE(HGetState(h) & kHandlePurgeableBit);
  EXPECT_EQ(GetTabOrder(kWindow), (std::vector<int16_t>{5, 3, 9}));
  EXPECT_TRUE(IsInTabOrder(kWindow, 3));
  EXPECT_FALSE(IsInTabOrder(kWindow, 4));
  EXPECT_FALSE(IsInTabOrder(kWindow + 1, 3));
  // Numbers outside the table hold nothing and take nothing.
  AppendTabOrderItem(-1, 3);
  AppendTabOrderItem(kWindowCount, 3);
  EXPECT_TRUE(GetTabOrder(-1).empty());
  EXPECT_TRUE(GetTabOrder(kWindowCount).empty());
}

TEST_F(TabOrderTest, NextItemWrapsBothWaysAndKeepsAnItemNotInTheOrder) {
  struct Case {
    int16_t from;
    bool backwards;
    int16_t to;
  } cases[] = {{5, false, 3}, {3, false, 9}, {9, false, 5}, {5, true, 9},
               {9, true, 3},  {3, true, 5},  {7, false, 7}, {7, true, 7}};
  Order({5, 3, 9});
  for (const Case& c : cases)
    EXPECT_EQ(GetNextTabItem(kWindow, c.from, c.backwards), c.to) << c.from << " " << c.backwards;
  EXPECT_EQ(GetNextTabItem(kWindow + 1, 5, false), 5);  // no order at all
  // The first entry equal to the item is the one followed.
  AppendTabOrderItem(kWindow + 1, 4);
  AppendTabOrderItem(kWindow + 1, 6);
  AppendTabOrderItem(kWindow + 1, 4);
  AppendTabOrderItem(kWindow + 1, 8);
  EXPECT_EQ(GetNextTabItem(kWindow + 1, 4, false), 6);
  EXPECT_EQ(GetNextTabItem(kWindow + 1, 4, true), 8);
}

TEST_F(TabOrderTest, TabAndShiftTabFollowTheCustomOrder) {
  ASSERT_NE(OpenNine(), nullptr);
  Order({5, 3, 9});
  SelectDialogItemText(dialog_, 9, 0, 0);
  ASSERT_EQ(Focus(), 9);
  EXPECT_TRUE(DoCustomTab(kWindow, 9));
  EXPECT_EQ(Focus(), 5);
  int16_t item = 0, start = -1, end = -1;
  GetDialogItemSelection(dialog_, &item, &start, &end);
  EXPECT_EQ(start, 0);  // the whole text is selected
  EXPECT_EQ(end, 3);
  SetKeyModifiers(shiftKey);
  EXPECT_TRUE(DoCustomTab(kWindow, 5));
  EXPECT_EQ(Focus(), 9);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(TabOrderTest, HiddenAndReadOnlyItemsAreSkipped) {
  ASSERT_NE(OpenNine(), nullptr);
  Order({5, 3, 9});
  Hide(3);
  SelectDialogItemText(dialog_, 5, 0, 0);
  EXPECT_TRUE(DoCustomTab(kWindow, 5));
  EXPECT_EQ(Focus(), 9);
  ZMKXSetDialogItemReadOnlyFlag(dialog_, 5, true);
  EXPECT_TRUE(DoCustomTab(kWindow, 9));  // 5 read-only, 3 hidden: round to 9 itself
  EXPECT_EQ(Focus(), 9);
}

TEST_F(TabOrderTest, AnOrderOfOnlyHiddenOrReadOnlyItemsIsNotHandled) {
  ASSERT_NE(OpenNine(), nullptr);
  Order({5, 3, 9});
  Hide(3);
  Hide(9);
  ZMKXSetDialogItemReadOnlyFlag(dialog_, 5, true);
  SelectDialogItemText(dialog_, 5, 0, 0);
  EXPECT_FALSE(DoCustomTab(kWindow, 5));
  EXPECT_EQ(Focus(), 5);
}

TEST_F(TabOrderTest, WithoutOrderOrDialogTabIsLeftToTheToolbox) {
  EXPECT_FALSE(DoCustomTab(kWindow, 3));  // no dialog in the slot
  Order({5, 3, 9});
  EXPECT_FALSE(DoCustomTab(kWindow, 3));  // an order, but still no dialog
  DisposeTabOrder(kWindow);
  ASSERT_NE(OpenNine(), nullptr);
  SelectDialogItemText(dialog_, 3, 0, 0);
  EXPECT_FALSE(DoCustomTab(kWindow, 3));
  EXPECT_EQ(Focus(), 3);
  EXPECT_FALSE(DoCustomTab(-1, 3));
  EXPECT_FALSE(DoCustomTab(kWindowCount, 3));
}

TEST_F(TabOrderTest, AnEditItemMissingFromTheOrderIsToldOnEveryTab) {
  ASSERT_NE(Open({uint8_t(ctrlItem + btnCtrl), statText, editText, statText, editText, statText,
                  editText, statText, editText}),
            nullptr);
  Order({5, 3, 9});
  SelectDialogItemText(dialog_, 9, 0, 0);
  EXPECT_FALSE(CheckTabOrder(kWindow));
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_FALSE(DoCustomTab(kWindow, 9));
    EXPECT_EQ(Focus(), 9);
  }
  const auto& log = OSKMessageBoxLog();
  ASSERT_EQ(log.size(), 3u);
  for (const auto& box : log) EXPECT_EQ(box.text, kMissing7);
  // Once item 7 is in the order the check passes and Tab moves again.
  AppendTabOrderItem(kWindow, 7);
  EXPECT_TRUE(CheckTabOrder(kWindow));
  EXPECT_TRUE(DoCustomTab(kWindow, 9));
  EXPECT_EQ(Focus(), 7);
  EXPECT_EQ(OSKMessageBoxLog().size(), 3u);
}

TEST_F(TabOrderTest, ATabInADialogWithoutEditItemsHitsNothing) {
  ASSERT_NE(Open({uint8_t(ctrlItem + btnCtrl), statText}), nullptr);
  SelectWindow(dialog_);
  EventRecord tab{};
  tab.what = keyDown;
  tab.message = 0x09;
  DialogPtr d = nullptr;
  int16_t hit = -1;
  EXPECT_FALSE(DialogSelectTab(&tab, &d, &hit));
  EXPECT_LE(hit, 0);  // no item
}

TEST_F(TabOrderTest, AnEditItemDisabledInItsListNeedsNoPlace) {
  ASSERT_NE(Open({uint8_t(ctrlItem + btnCtrl), editText, uint8_t(editText + itemDisable)}), nullptr);
  Order({2});
  EXPECT_TRUE(CheckTabOrder(kWindow));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(TabOrderTest, DisposingEmptiesOneEntryOrForgetsTheWholeTable) {
  Order({5, 3});
  AppendTabOrderItem(kWindow + 1, 2);
  DisposeTabOrder(kWindow);
  EXPECT_EQ(GetTabOrderHandle(kWindow), nullptr);
  EXPECT_TRUE(GetTabOrder(kWindow).empty());
  EXPECT_EQ(GetTabOrder(kWindow + 1), (std::vector<int16_t>{2}));
  Handle kept = GetTabOrderHandle(kWindow + 1);
  DisposeTabOrder(kAllTabOrders);  // start-up: forgotten, not disposed
  EXPECT_EQ(GetTabOrderHandle(kWindow + 1), nullptr);
  EXPECT_EQ(GetHandleSize(kept), 2);  // still a live handle
  DisposeHandle(kept);
  DisposeTabOrder(-1);  // out of the table: nothing
  DisposeTabOrder(400);
}

// A Tab key through the dialog-select rule: true with the current edit item, except as the
// byte after the first byte of a double-byte character.
TEST_F(TabOrderTest, TabAfterADoubleByteFirstByteIsNoItemHit) {
  ASSERT_NE(OpenNine(), nullptr);
  SelectWindow(dialog_);
  SelectDialogItemText(dialog_, 5, 0, 0);
  auto key = [](uint8_t c) {
    EventRecord e{};
    e.what = keyDown;
    e.message = c;
    return e;
  };
  DialogPtr d = nullptr;
  int16_t hit = 0;
  EventRecord tab = key(0x09);
  // A Tab is a hit on the dialog's active edit item (the one the toolbox's Tab made current).
  EXPECT_TRUE(DialogSelectTab(&tab, &d, &hit));
  EXPECT_EQ(d, dialog_);
  EXPECT_EQ(hit, 9);
  EXPECT_EQ(Focus(), 9);

  SetFontScript(smJapanese);
  EventRecord lead = key(0x88);
  DialogSelectTab(&lead, &d, &hit);
  hit = 0;
  EXPECT_FALSE(DialogSelectTab(&tab, &d, &hit));  // the second byte of a character
  EXPECT_EQ(hit, 0);
  // The flag lasts one byte: the next Tab is a Tab again.
  EXPECT_TRUE(DialogSelectTab(&tab, &d, &hit));
  EXPECT_EQ(hit, Focus());
  EXPECT_NE(hit, 0);

  // In a single-byte script the same byte is a character of its own.
  SetFontScript(smRoman);
  DialogSelectTab(&lead, &d, &hit);
  hit = 0;
  EXPECT_TRUE(DialogSelectTab(&tab, &d, &hit));
  EXPECT_EQ(hit, Focus());
  EXPECT_NE(hit, 0);
}

}  // namespace
