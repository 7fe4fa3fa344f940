/*
 * Checks the lists handed to plug-ins: the numbers of the tools in use and the commands found by
 * walking a menu. The tool tests put a map lookup in place of the tool status hook, so a test sets
 * statuses by filling the map and needs no part. The menu tests build menus through the platform
 * calls, walk them into a command table and dispose of them afterwards.
 */
#include "plugins/api/api_tool_lists.h"

#include <gtest/gtest.h>

#include <map>

#include "document/op_services.h"
#include "platform/menus.h"

namespace {

// A tool number missing from the map has status 0, which means not in use.
std::map<int32_t, int32_t> gStatus;
int32_t StatusOf(int32_t tool) {
  auto it = gStatus.find(tool);
  return it == gStatus.end() ? 0 : it->second;
}

class ToolsInUse : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetOpServiceHooks();
    // Starting from a copy of the saved hooks changes the status lookup alone; the other hooks
    // keep working, and TearDown puts the saved set back.
    OpServiceHooks h = saved_;
    h.getToolStatus = StatusOf;
    SetOpServiceHooks(h);
    gStatus.clear();
  }
  void TearDown() override { SetOpServiceHooks(saved_); }
  OpServiceHooks saved_;
};

TEST_F(ToolsInUse, NoneInUseLeavesTheListAlone) {
  // Starting at -5 shows that the count is written even when it is zero, while the list below must
  // keep its 77 and 78.
  int32_t count = -5;
  EXPECT_EQ(CountToolsInUse(&count, true), 0);
  EXPECT_EQ(count, 0);
  int32_t list[2] = {77, 78};
  EXPECT_EQ(ListToolsInUse(list, true), 0);
  EXPECT_EQ(list[0], 77);
  EXPECT_EQ(list[1], 78);
}

TEST_F(ToolsInUse, StatusOneCountsOnlyWithAllTools) {
  // Numbers 0 and 1000 have status 2 and still do not count, as the range is 1 to 999. Without all
  // tools that leaves 1, 500 and 999; with them tool 3 joins, which makes 4. The map's order plays
  // no part, since it sorts its keys.
  gStatus = {{999, 2}, {3, 1}, {1, 2}, {500, 2}, {1000, 2}, {0, 2}};
  int32_t count = 0;
  CountToolsInUse(&count, false);
  EXPECT_EQ(count, 3);
  int32_t list[5] = {-1, -1, -1, -1, -1};
  ListToolsInUse(list, false);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[1], 500);
  EXPECT_EQ(list[2], 999);
  EXPECT_EQ(list[3], -1);  // nothing marks the end
  CountToolsInUse(&count, true);
  EXPECT_EQ(count, 4);
  ListToolsInUse(list, true);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[1], 3);
  EXPECT_EQ(list[3], 999);
}

class MenuWalk : public testing::Test {
 protected:
  void SetUp() override { InitMenus(); }
  void TearDown() override {
    for (MenuHandle m : made_) DisposeMenu(m);
    InitMenus();
  }
  MenuHandle Make(int16_t id, const char* items) {
    // A Pascal string: the first byte is the length, 1, and the title follows.
    Str255 title = {1, 'M'};
    MenuHandle m = NewMenu(id, title);
    appendmenu(m, items);
    made_.push_back(m);
    return m;
  }
  // Make records its menus here for TearDown to dispose of, so a test must not dispose of them
  // itself.
  std::vector<MenuHandle> made_;
};

TEST_F(MenuWalk, ASubmenuComesInItsPlace) {
  // In the item text a semicolon separates items, a slash gives the command key and an opening
  // parenthesis disables the item.
  MenuHandle top = Make(300, "Open/O;Save/S;More;Quit/Q");
  MenuHandle sub = Make(301, "Cut/X;(Copy/C;Plain;Paste/V");
  // Inserted as a hierarchical menu, it can be found by its ID without standing in the menu bar;
  // item 3, More, then refers to it by 301.
  InsertMenu(sub, hierMenu);
  SetMenuItemHierarchicalID(top, 3, 301);
  CmdTable table;
  CollectMenuCommands("File", top, &table);
  // Items without a command key are not commands; a disabled one is.
  const char* texts[] = {"Open", "Save", "Cut", "Copy", "Paste", "Quit"};
  const int32_t keys[] = {'O', 'S', 'X', 'C', 'V', 'Q'};
  // Open and Save, then Cut, Copy and Paste in the place of More, then Quit make 6. The submenu's
  // commands carry the title passed in for the top menu.
  ASSERT_EQ(table.size(), 6u);
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].title, "File");
    EXPECT_EQ(table[i].text, texts[i]);
    EXPECT_EQ(table[i].value1, keys[i]);
    EXPECT_EQ(table[i].value2, 0);
    EXPECT_EQ(table[i].value3, 0);
  }
}

TEST_F(MenuWalk, MissingMenusAndTitlesAndLoops) {
  CmdTable table;
  CollectMenuCommands("X", nullptr, &table);
  EXPECT_TRUE(table.empty());
  // A submenu that names its own menu ends.
  MenuHandle self = Make(302, "A/A;Again");
  InsertMenu(self, hierMenu);
  SetMenuItemHierarchicalID(self, 2, 302);
  // A null title is accepted and stored as an empty string.
  CollectMenuCommands(nullptr, self, &table);
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table[0].title, "");
  EXPECT_EQ(table[0].text, "A");
  // The bound demands that the walk ends but leaves open how many times the looping menu is
  // repeated.
  EXPECT_LE(table.size(), 20u);
}

}  // namespace
