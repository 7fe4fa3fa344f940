// List items on the twelve-item test dialog (content at global (100, 100)): the toolbox list they
// hold, their rows, cells and stored selection, clicks through the headless input queue.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/events.h"
#include "platform/lists.h"
#include "platform/quickdraw.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/list_items.h"
#include "toolkit/tests/items_fixture.h"

namespace {

using items_test::ItemsTest;
using items_test::kWin;
using items_test::Val;

// Item 9 made four 20-pixel rows high: {20, 10, 100, 150} local.
constexpr Rect kListBox{20, 10, 100, 150};

class ListItems : public ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    int16_t type;
    Handle h;
    Rect box;
    GetDialogItem(Dlg(), 9, &type, &h, &box);
    SetDialogItem(Dlg(), 9, type, h, &kListBox);
  }
  void TearDown() override {
    ClearQueuedMouseStates();
    ItemsTest::TearDown();
  }
  // The global point in row `row` of item 9's list.
  static Point InRow(int16_t row) {
    return Point{int16_t(100 + kListBox.top + row * 20 + 5), int16_t(100 + kListBox.left + 20)};
  }
  static void Click(Point global) { QueueMouseState(global, true), QueueMouseState(global, false); }
  static std::string CellText(int16_t row, int16_t column = 0) {
    char buf[256];
    int16_t len = sizeof buf;
    LGetCell(buf, &len, Cell{row, column}, TKGetItemList(kWin, 9));
    return std::string(buf, size_t(len));
  }
  // Item 9 as a list of three rows "Drill", "Mill", "Tap".
  static void ThreeRows() {
    TKInitList(true, 1, false, true, kWin, 9, 0, 0);
    TKListAddRows(kWin, 9, 3);
    TKListSetCell(kWin, 9, 0, "Drill", 5, true);
    TKListSetCell(kWin, 9, 1, "Mill", 4, true);
    TKListSetCell(kWin, 9, 2, "Tap", 3, true);
    TKListDeselect(kWin, 9);
  }
};

TEST_F(ListItems, SetUpMakesTheListOfTheVariant) {
  struct Case {
    const char* name;
    void (*init)(bool, int16_t, bool, bool, int16_t, int16_t, int16_t, int16_t);
    int16_t width, height;
  } cases[] = {
      {"List", TKInitList, 430, 20},
      {"FullWidth", TKInitListFullWidth, 140, 16},
      {"Narrow", TKInitListNarrow, 65, 20},
      {"Medium", TKInitListMedium, 109, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.init(true, 2, false, true, kWin, 9, 33, 0);
    ListHandle l = TKGetItemList(kWin, 9);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(Val(Rec(9).data.list.list), reinterpret_cast<Handle>(l));
    EXPECT_EQ((**l).cellSize.h, c.width);
    EXPECT_EQ((**l).cellSize.v, c.height);
    EXPECT_EQ((**l).dataBounds.right, 2);
    EXPECT_EQ((**l).dataBounds.bottom, 0);
    EXPECT_EQ((**l).selFlags, 130);
    EXPECT_EQ((**l).listDefID, 0);
    EXPECT_NE((**l).vScroll, nullptr);
    EXPECT_EQ((**l).hScroll, nullptr);
    EXPECT_EQ((**l).port, Dlg());
    EXPECT_TRUE(items_test::SameRect((**l).rView, kListBox));
    EXPECT_EQ(TKListGetSelCell(kWin, 9).v, -1);
    EXPECT_EQ(TKListGetSelCell(kWin, 9).h, -1);
    EXPECT_EQ(TKListGetSelection(kWin, 9), -1);
  }
  // Setting the item up again released the lists before: only the last one is alive.
  ListHandle last = TKGetItemList(kWin, 9);
  TKInitGenericItem(true, kWin, 9, 0);
  EXPECT_FALSE(IsValidListHandle(last));
  EXPECT_EQ(TKGetItemList(kWin, 9), nullptr);
}

TEST_F(ListItems, RowsCellsAndTheStoredCell) {
  TKInitList(true, 2, true, true, kWin, 9, 0, 0);
  EXPECT_EQ(TKListAddRow(kWin, 9, 0), 0);
  TKListAddRows(kWin, 9, 2);
  EXPECT_EQ((**TKGetItemList(kWin, 9)).dataBounds.bottom, 3);
  TKListSetCell(kWin, 9, 2, "abc", 3, false);
  EXPECT_EQ(TKListGetSelCell(kWin, 9).v, 2);
  EXPECT_EQ(TKListGetSelCell(kWin, 9).h, 0);
  EXPECT_EQ(TKListGetSelection(kWin, 9), -1);  // stored, not selected
  TKListSetCellText("right", kWin, 9, 1, 1);
  EXPECT_EQ(TKListGetSelCell(kWin, 9).h, 1);
  EXPECT_EQ(CellText(1, 1), "right");
  TKListAppendText("first", kWin, 9, 0);
  EXPECT_EQ(TKListGetSelCell(kWin, 9).v, 0);
  EXPECT_EQ(CellText(0), "first");
  EXPECT_EQ(CellText(3), "abc");
  TKListDeleteRow(kWin, 9, 0);
  EXPECT_EQ(CellText(2), "abc");
  TKListSelectRow(kWin, 9, 0);  // column 0 kept from the append
  EXPECT_EQ(TKListGetSelection(kWin, 9), 0);
  TKListSelectRow(kWin, 9, 2);
  EXPECT_EQ(TKListGetSelection(kWin, 9), 2);  // the first row's cell was deselected
  TKListSelectRowKeep(kWin, 9, 1);
  EXPECT_EQ(TKListGetSelection(kWin, 9), 1);
  Cell c{2, 0};
  EXPECT_TRUE(LGetSelect(false, &c, TKGetItemList(kWin, 9)));  // kept
  TKListDeselectRow(kWin, 9);
  EXPECT_EQ(TKListGetSelCell(kWin, 9).v, -1);
  EXPECT_EQ(TKListGetSelCell(kWin, 9).h, 0);
  TKListSetSelCell(kWin, 9, 0, 1);
  EXPECT_EQ(TKListGetSelection(kWin, 9), 0);
  TKListDeselect(kWin, 9);
  EXPECT_EQ(TKListGetSelCell(kWin, 9).h, -1);
  c = Cell{0, 1};
  EXPECT_FALSE(LGetSelect(false, &c, TKGetItemList(kWin, 9)));
  TKListDeleteAllRows(kWin, 9);
  EXPECT_EQ(TKListGetSelCell(kWin, 9).v, -1);
  EXPECT_EQ((**TKGetItemList(kWin, 9)).dataBounds.bottom, 0);
}

TEST_F(ListItems, ClicksSelectAndKeepTheSelectionAsAsked) {
  ThreeRows();
  Click(InRow(1));
  EXPECT_FALSE(TKListClick(kWin, 9, InRow(1), false));
  EXPECT_EQ(TKListGetSelCell(kWin, 9).v, 1);
  EXPECT_EQ(TKListGetSelection(kWin, 9), 1);
  // Row 3 is the empty part of the list: the list deselects, keepSelection selects again.
  Click(InRow(3));
  EXPECT_FALSE(TKListClick(kWin, 9, InRow(3), true));
  EXPECT_EQ(TKListGetSelCell(kWin, 9).v, 1);
  EXPECT_EQ(TKListGetSelection(kWin, 9), 1);
  Click(InRow(3));
  TKListClick(kWin, 9, InRow(3), false);
  EXPECT_EQ(TKListGetSelCell(kWin, 9).v, -1);
  EXPECT_EQ(TKListGetSelCell(kWin, 9).h, -1);
  EXPECT_EQ(TKListGetSelection(kWin, 9), -1);
  // Twice on one row: the second is a double click.
  Click(InRow(0));
  EXPECT_FALSE(TKListClick(kWin, 9, InRow(0), false));
  Click(InRow(0));
  EXPECT_TRUE(TKListClick(kWin, 9, InRow(0), false));
  EXPECT_EQ(TKListGetSelection(kWin, 9), 0);
  // A press dragged from row 0 to row 2 selects row 2 only.
  QueueMouseState(InRow(0), true);
  QueueMouseState(InRow(1), true);
  QueueMouseState(InRow(2), false);
  TKListClick(kWin, 9, InRow(0), false);
  EXPECT_EQ(TKListGetSelCell(kWin, 9).v, 2);
  Cell c{0, 0};
  EXPECT_FALSE(LGetSelect(false, &c, TKGetItemList(kWin, 9)));
  // A disabled item takes no click.
  TKEnableItem(kWin, 9, false);
  Click(InRow(0));
  EXPECT_FALSE(TKListClick(kWin, 9, InRow(0), false));
  EXPECT_EQ(TKListGetSelection(kWin, 9), 2);
}

TEST_F(ListItems, CellTextGoesToAnotherItem) {
  ThreeRows();
  TKInitEditText(true, kWin, 6, 7, 0, 0);
  TKListSetSelCell(kWin, 9, 1, 0);
  TKListCellToItem(kWin, 9, 6);
  Str255 text;
  TKGetItemTextPStr(kWin, 6, text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Mill");
}

TEST_F(ListItems, ReferenceUserHandleAndResetCells) {
  ThreeRows();
  ListHandle l = TKGetItemList(kWin, 9);
  Handle user = NewHandle(4);
  TKListSetRefCon(kWin, 9, 77);
  TKListSetUserHandle(kWin, 9, user);
  EXPECT_EQ((**l).refCon, 77);
  EXPECT_EQ((**l).userHandle, user);
  TKListResetCells(kWin, 9, 3);
  ASSERT_EQ(GetHandleSize((**l).cells), 6);
  EXPECT_EQ(std::memcmp(*(**l).cells, "\1\1\1\0\0\0", 6), 0);
  uint16_t words[3];
  std::memcpy(words, *(**l).cellArray, sizeof words);
  EXPECT_EQ(words[0], 0);
  EXPECT_EQ(words[1], 1);
  EXPECT_EQ(words[2], 2);
  EXPECT_EQ(CellText(1), std::string(1, '\1'));
  // More cells than the list has offset words: only the words there are written.
  TKListResetCells(kWin, 9, 40);
  EXPECT_EQ(GetHandleSize((**l).cells), 80);
  EXPECT_EQ(CellText(2).size(), 1u);
  DisposeHandle(user);
}

TEST_F(ListItems, FrameBevelsAndTheListDrawn) {
  ThreeRows();
  TKListSetSelCell(kWin, 9, 0, 0);
  SetPort(Dlg());
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBBackColor(&white);
  EraseRect(&Dlg()->portRect);
  TKListRedraw(kWin, 9, true);  // frame, drawing on, the stored cell selected (already)
  TKListUpdate(kWin, 9, true, nullptr);
  auto pixel = [](int16_t h, int16_t v) {
    RGBColor c;
    GetCPixel(h, v, &c);
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
  };
  // The frame: the rectangle's bottom up 1 and right out 15, grown by 1 and by 2.
  const int16_t l1 = kListBox.left - 1, t1 = kListBox.top - 1, r1 = kListBox.right + 15, b1 = kListBox.bottom - 1;
  EXPECT_EQ(pixel(l1, 50), 0x000000u);
  EXPECT_EQ(pixel(60, t1), 0x000000u);
  EXPECT_EQ(pixel(60, b1), 0xDCDCDCu);
  EXPECT_EQ(pixel(int16_t(l1 - 1), 50), 0x808080u);
  EXPECT_EQ(pixel(60, int16_t(t1 - 1)), 0x808080u);
  EXPECT_EQ(pixel(int16_t(r1 + 1), 50), 0xFFFFFFu);
  EXPECT_EQ(pixel(60, int16_t(b1 + 1)), 0xFFFFFFu);
  // Row 0 selected (inverted: mostly dark), row 1 plain text on white.
  int dark0 = 0, dark1 = 0;
  for (int16_t v = 0; v < 20; ++v)
    for (int16_t h = kListBox.left; h < kListBox.right; ++h) {
      if (pixel(h, int16_t(kListBox.top + v)) < 0x404040u) ++dark0;
      if (pixel(h, int16_t(kListBox.top + 20 + v)) < 0x404040u) ++dark1;
    }
  EXPECT_GT(dark0, 20 * 140 / 2);
  EXPECT_GT(dark1, 5);
  EXPECT_LT(dark1, 20 * 140 / 4);
}

TEST_F(ListItems, ClosingTheDialogDisposesItsLists) {
  ThreeRows();
  ListHandle l = TKGetItemList(kWin, 9);
  ASSERT_TRUE(IsValidListHandle(l));
  TKListDispose(kWin, 9);
  EXPECT_FALSE(IsValidListHandle(l));
  EXPECT_EQ(Val(Rec(9).data.list.list), nullptr);
  EXPECT_EQ(TKListGetSelection(kWin, 9), -1);
  TKListAddRows(kWin, 9, 2);  // no list: nothing
  ThreeRows();
  l = TKGetItemList(kWin, 9);
  TKCloseDialog(kWin);
  EXPECT_FALSE(IsValidListHandle(l));
}

}  // namespace
