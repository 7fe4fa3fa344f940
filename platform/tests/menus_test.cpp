/*
 * Drives the menu calls without a user: menus are built from item strings or a MENU resource, then
 * read back, searched by key, or answered from choices queued with PostMenuChoice. The menu list
 * and the highlighted title are global, so InitMenus runs before and after each test. Selecting
 * calls return the menu id in the upper 16 bits and the item in the lower, or 0 when nothing is
 * chosen. Menu handles are kept in made_, and TearDown disposes them after the list has been
 * reset.
 */
#include "platform/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/resource_records.h"
#include "platform/tests/scratch_res_file.h"

namespace {

std::string Text(MenuHandle m, int16_t item) {
  char buf[256];
  getmenuitemtext(m, item, buf);
  return buf;
}

class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override { InitMenus(); }
  void TearDown() override {
    InitMenus();
    for (MenuHandle m : made_) DisposeMenu(m);
  }
  // The fixture owns the returned menu, so a test must not dispose it. Without items the menu
  // starts empty, which is enough for tests of the menu list.
  MenuHandle Make(int16_t id, const char* title, const char* items = nullptr) {
    MenuHandle m = newmenu(id, title);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_NE(m, nullptr);
    if (items) appendmenu(m, items);
    made_.push_back(m);
    return m;
  }
  std::vector<MenuHandle> made_;
};

TEST_F(MenusTest, AppendMenuMetacharacters) {
  struct Case {
    const char* data;
    const char* text;
    bool enabled;
    int16_t cmd, mark, icon, style;
  };
  // The last literal is split after \xff because a hex escape takes every hex digit that follows,
  // and 1b58 would be read as part of it. Those four digits are 0x1B58, or 7000, and come back as
  // the item's mark.
  const Case cases[] = {
      {"Undo/Z", "Undo", true, 'Z', 0, 0, 0},
      {"(Paste", "Paste", false, 0, 0, 0, 0},
      {"Grid!\x12", "Grid", true, 0, checkMark, 0, 0},
      {"Tools^3", "Tools", true, 0, 0, 3, 0},
      {"Loud<B<U", "Loud", true, 0, 0, 0, bold | underline},
      {"(-", "-", false, 0, 0, 0, 0},
      {"Save As.../S", "Save As...", true, 'S', 0, 0, 0},
      // A submenu: command byte 0x1B, and "!" 0xFF with four hex digits for an id above 255.
      {"Select Other/\x1b!\xff" "1b58", "Select Other", true, hMenuCmd, 7000, 0, 0},
  };
  for (const Case& c : cases) {
    MenuHandle m = Make(1, "T", c.data);
    ASSERT_EQ(CountMItems(m), 1) << c.data;
    EXPECT_EQ(Text(m, 1), c.text) << c.data;
    EXPECT_EQ(IsMenuItemEnabled(m, 1), c.enabled) << c.data;
    int16_t v;
    GetItemCmd(m, 1, &v);
    EXPECT_EQ(v, c.cmd) << c.data;
    GetItemMark(m, 1, &v);
    EXPECT_EQ(v, c.mark) << c.data;
    GetItemIcon(m, 1, &v);
    EXPECT_EQ(v, c.icon) << c.data;
    GetItemStyle(m, 1, &v);
    EXPECT_EQ(v, c.style) << c.data;
  }
  // Relies on the submenu row being the last case: made_.back() is the menu built from it.
  MenuHandle sub = made_.back();
  int16_t hier;
  GetMenuItemHierarchicalID(sub, 1, &hier);
  EXPECT_EQ(hier, 7000);
}

TEST_F(MenusTest, SeveralItemsAtOnceAndLiteralText) {
  // Both the semicolon and the return character separate items, and the empty pieces at the end
  // add none, so three remain.
  MenuHandle m = Make(2, "Edit", "Cut/X;Copy/C\rPaste/V;;");
  ASSERT_EQ(CountMItems(m), 3);
  EXPECT_EQ(Text(m, 3), "Paste");
  setmenuitemtext(m, 2, "Copy/(all);x");  // literal: no metacharacters
  EXPECT_EQ(Text(m, 2), "Copy/(all);x");
  EXPECT_EQ(CountMItems(m), 3);
  // Position 0 puts the item in front and a position past the end puts it last, giving First, Cut,
  // Copy/(all);x, Paste, Last. Deleting item 1 then moves the others down by one.
  insertmenuitem(m, "First", 0);
  insertmenuitem(m, "Last", 99);
  EXPECT_EQ(Text(m, 1), "First");
  EXPECT_EQ(Text(m, 5), "Last");
  DeleteMenuItem(m, 1);
  EXPECT_EQ(Text(m, 1), "Cut");
  EXPECT_EQ(Text(m, 9), "");  // out of range: empty, no fault
  EXPECT_EQ(CountMItems(nullptr), 0);
}

TEST_F(MenusTest, EnableFlagsFollowTheItems) {
  MenuHandle m = Make(3, "View", "A;B;C");
  DisableItem(m, 2);
  EXPECT_FALSE(IsMenuItemEnabled(m, 2));
  // Bit n of enableFlags belongs to item n, and bit 0 to the menu as a whole, which is what item 0
  // means in the calls below.
  EXPECT_EQ((**m).enableFlags & (1 << 2), 0);
  EXPECT_NE((**m).enableFlags & (1 << 3), 0);
  DisableItem(m, 0);
  EXPECT_FALSE(IsMenuItemEnabled(m, 0));
  EXPECT_TRUE(IsMenuItemEnabled(m, 1));  // the item keeps its own state
  EnableItem(m, 0);
  EnableItem(m, 2);
  // With both enabled again all bits are set, including those beyond the three items.
  EXPECT_EQ((**m).enableFlags, -1);
  CheckItem(m, 1, true);
  int16_t mark;
  GetItemMark(m, 1, &mark);
  EXPECT_EQ(mark, checkMark);
  CheckItem(m, 1, false);
  GetItemMark(m, 1, &mark);
  EXPECT_EQ(mark, noMark);
}

TEST_F(MenusTest, MenuKeyFindsEnabledCommandKeys) {
  MenuHandle file = Make(2, "File", "New/N;Open/O;(Close/W");
  MenuHandle edit = Make(3, "Edit", "Undo/Z;Cut/x");
  MenuHandle sub = Make(200, "Sub", "Deep/D");
  InsertMenu(file, 0);
  InsertMenu(edit, 0);
  // A submenu is listed apart from the bar, yet its keys are searched too: 'D' gives (200 << 16) |
  // 1.
  InsertMenu(sub, hierMenu);
  struct Case {
    char key;
    int32_t result;
  };
  const Case cases[] = {
      {'o', (2 << 16) | 2},  // letters without regard to case
      {'X', (3 << 16) | 2},
      {'W', 0},              // a disabled item
      {'D', (200 << 16) | 1},
      {'Q', 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuKey(c.key), c.result) << c.key;
  MenuKey('Z');
  EXPECT_EQ(LMGetTheMenu(), 3);  // the menu's title is highlighted
  // Clears the highlight the key left behind.
  HiliteMenu(0);
  DisableItem(edit, 0);          // a disabled menu gives no key
  EXPECT_EQ(MenuKey('Z'), 0);
}

TEST_F(MenusTest, MenuBarOrderAndLists) {
  MenuHandle a = Make(2, "File");
  MenuHandle b = Make(3, "Edit");
  MenuHandle c = Make(150, "Window");
  MenuHandle d = Make(13, "CAM");
  MenuHandle sub = Make(16, "Sub");
  // Inserting before 0 appends, so the bar becomes 2, 150, 3, and menu 13 then goes in front of
  // 150. The submenu can be found by its id but is not drawn, which leaves four titles.
  InsertMenu(a, 0);
  InsertMenu(c, 0);
  InsertMenu(b, 0);
  ZMKInsertMenu(d, 150);  // before menu 150
  ZMKInsertMenu(sub, hierMenu);
  InsertMenu(a, 0);       // already there: not again
  ZMKDrawMenuBar();
  std::vector<int16_t> drawn;
  for (int16_t i = 1; i <= CountDrawnMenus(); ++i) drawn.push_back(GetDrawnMenuID(i, nullptr));
  EXPECT_EQ(drawn, (std::vector<int16_t>{2, 13, 150, 3}));
  EXPECT_EQ(GetMenuHandle(16), sub);
  EXPECT_EQ(GetMenuHandle(99), nullptr);

  // The saved list is independent of the current one: menu 13 is deleted and the bar cleared
  // afterwards, yet SetMenuBar brings back both the bar and the submenu.
  Handle saved = GetMenuBar();
  ASSERT_NE(saved, nullptr);
  ZMKDeleteMenu(13);
  ClearMenuBar();
  EXPECT_EQ(GetMenuHandle(2), nullptr);
  SetMenuBar(saved);
  // Disposing the saved list leaves the restored menus in place.
  DisposeHandle(saved);
  EXPECT_EQ(GetMenuHandle(13), d);
  EXPECT_EQ(GetMenuHandle(16), sub);
  // What was drawn changes only with the next DrawMenuBar.
  DeleteMenu(150);
  EXPECT_EQ(CountDrawnMenus(), 4);
  DisableItem(b, 0);
  DrawMenuBar();
  EXPECT_EQ(CountDrawnMenus(), 3);
  bool enabled = true;
  // With 150 gone the bar is 2, 13, 3, so Edit is third. A disabled menu is still drawn and
  // counted, and only its enabled flag tells.
  EXPECT_EQ(GetDrawnMenuID(3, &enabled), 3);
  EXPECT_FALSE(enabled);
}

TEST_F(MenusTest, MenuSelectAnswersAFedChoice) {
  MenuHandle m = Make(4, "Prefs", "One;(Two;Three");
  InsertMenu(m, 0);
  EXPECT_EQ(MenuSelect(Point{5, 5}), 0);
  // Choices are answered in the order posted, one for each MenuSelect: first item 3, then the
  // disabled item 2.
  PostMenuChoice(4, 3);
  PostMenuChoice(4, 2);
  EXPECT_EQ(MenuSelect(Point{5, 5}), (4 << 16) | 3);
  EXPECT_EQ(LMGetTheMenu(), 4);
  // The highlight has to be cleared here, or the last check could not show that a refused choice
  // highlights nothing.
  HiliteMenu(0);
  EXPECT_EQ(MenuSelect(Point{5, 5}), 0);  // a disabled item chooses nothing
  EXPECT_EQ(LMGetTheMenu(), 0);
}

TEST_F(MenusTest, PopUpMenusTakeTheSameQueuedChoices) {
  MenuHandle m = Make(7, "Feeds", "Fast;(Slow;Rapid");
  InsertMenu(m, hierMenu);
  struct Case {
    int16_t menu, item;
    int32_t answer;
  };
  const Case cases[] = {
      {7, 3, (7 << 16) | 3},
      {7, 2, 0},  // a disabled entry
      {8, 1, 0},  // a menu not in the list
  };
  for (const Case& c : cases) {
    // Posted again before the second call because each call uses up one choice, even when it
    // answers 0. The "nothing queued" check after the loop would fail if a refused choice stayed
    // behind.
    PostMenuChoice(c.menu, c.item);
    EXPECT_EQ(PopUpMenuSelect(m, 20, 30, 1), c.answer) << c.menu << "/" << c.item;
    PostMenuChoice(c.menu, c.item);
    EXPECT_EQ(ZMKXPopUpMenuSelect(m, nullptr, 4, 20, 30, 1), c.answer) << c.menu << "/" << c.item;
  }
  EXPECT_EQ(PopUpMenuSelect(m, 20, 30, 1), 0) << "nothing queued";
  EXPECT_EQ(LMGetTheMenu(), 0) << "a pop-up highlights no title";
  PostMenuChoice(7, 1);
  EXPECT_EQ(PopUpMenuSelect(nullptr, 20, 30, 1), 0);
  EXPECT_EQ(MenuSelect(Point{5, 5}), (7 << 16) | 1) << "a call without a menu leaves the queue";
}

TEST_F(MenusTest, GetMenuReadsTheCompiledRecord) {
  MenuRecord rec;
  rec.menuID = 5;
  rec.mdefValue = uint64_t(GetMdefProc(kStandardMdefID));
  rec.title = "Modify";
  // For a submenu item the key field holds kHierMenuKey and the mark field holds the submenu's id,
  // here 51.
  rec.items.push_back({"Transform", 0, kHierMenuKey, 51, 0});
  rec.items.push_back({"Check", 0, 0, kCheckMarkChar, 0});
  rec.items.push_back({"Item 3", 0, 0, 0, 0});
  // Items 4 to 8 get their own digit as command key, so item 7 answers to '7'.
  for (int i = 4; i <= 8; ++i) rec.items.push_back({"Item " + std::to_string(i), 0, uint8_t('0' + i), 0, 0});
  ScratchResFile file;
  file.Add("MENU", 5, EncodeMenu(rec));
  // Same record cut short by one byte, so that GetMenu(6) finds the resource but cannot decode it.
  std::vector<uint8_t> bad = EncodeMenu(rec);
  bad.pop_back();  // no end byte
  file.Add("MENU", 6, bad);

  MenuHandle m = GetMenu(5);
  ASSERT_NE(m, nullptr);
  // GetMenu bypasses Make, so the handle is added by hand for TearDown to dispose.
  made_.push_back(m);
  EXPECT_EQ(ResRecordError(), noErr);
  EXPECT_EQ((**m).menuID, 5);
  Str255 title;
  GetMenuTitle(m, title);
  // A Str255 keeps its length in byte 0 and its text from byte 1, without an ending null.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Modify");
  ASSERT_EQ(CountMItems(m), 8);
  int16_t v;
  GetMenuItemHierarchicalID(m, 1, &v);
  EXPECT_EQ(v, 51);
  GetItemMark(m, 2, &v);
  EXPECT_EQ(v, checkMark);
  // The compiled flags word leaves bit 7 clear for every menu; item 7 is still enabled.
  EXPECT_TRUE(IsMenuItemEnabled(m, 7));
  InsertMenu(m, 0);
  // MenuKey skips disabled items, so this answer also confirms that item 7 is enabled.
  EXPECT_EQ(MenuKey('7'), (5 << 16) | 7);

  // Both failures return null, and only ResRecordError tells a damaged record from an absent one.
  EXPECT_EQ(GetMenu(6), nullptr);
  EXPECT_EQ(ResRecordError(), badExtResource);
  EXPECT_EQ(GetMenu(7), nullptr);
  EXPECT_EQ(ResRecordError(), resNotFound);
}

}  // namespace
