// The managers module's items and commands with a module of the test's own among the loaded
// plug-ins: which items are appended and in what order, which chosen item opens which manager
// in which context, what the module is asked, and that nothing happens without the module.
#include "ui/framework/managers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/opengl/plugin_lookup.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

namespace {

// The position in this vector is the entry number the lookup hands out.
std::vector<std::string> gModules;
// One line per call, as entry:message/argument; an open call adds the number its pointer leads to.
// "1:1000/2/1" is entry 1, message 1000, manager 2, pointed-to value 1.
std::vector<std::string> gCalls;
intptr_t gManagerWindow = 0;

// The callbacks read the globals when they are called, so a test can swap gModules or
// gManagerWindow after the lookup is installed.
PlugInLookup Lookup() {
  PlugInLookup l;
  l.count = [] { return int32_t(gModules.size()); };
  l.entry = [](int32_t i, PlugInEntryInfo* info) {
    info->name = gModules[size_t(i)];
    return true;
  };
  l.call = [](int32_t i, int32_t message, int64_t argument, void* pointer) -> int64_t {
    std::string line = std::to_string(i) + ":" + std::to_string(message) + "/" + std::to_string(argument);
    if (message == kManagerOpen) line += "/" + std::to_string(*static_cast<int32_t*>(pointer));
    // This answer travels back through the pointer, not the return value, so the caller must
    // supply room for an intptr_t.
    if (message == kManagerWindow) *static_cast<intptr_t*>(pointer) = gManagerWindow;
    gCalls.push_back(line);
    return 0;
  };
  return l;
}

std::vector<std::string> Items(MenuHandle m) {
  std::vector<std::string> items;
  // Menu items count from 1, and byte 0 of a Str255 holds its length.
  for (int16_t i = 1; i <= CountMItems(m); ++i) {
    Str255 t{};
    GetMenuItemText(m, i, t);
    items.emplace_back(reinterpret_cast<const char*>(t + 1), t[0]);
  }
  return items;
}

class Managers : public ::testing::Test {
 protected:
  void SetUp() override {
    // The wanted module sits at index 1 behind another one and carries a full path, so a wrong
    // index or a comparison with the whole path would show.
    gModules = {"settingsui.dll", "/opt/korvanex/plugins/OperListView.so"};
    gCalls.clear();
    gManagerWindow = 0;
    lookup_ = Lookup();
    // The lookup is passed by address, so it lives in the fixture and TearDown unhooks it before
    // the fixture is destroyed.
    SetPlugInLookup(&lookup_);
    ResetManagerItems();
    Str255 title{4, 'T', 'i', 'l', 'e'};
    menu_ = NewMenu(300, title);
    appendmenu(menu_, "Edit");
  }
  void TearDown() override {
    if (menu_) DisposeMenu(menu_);
    SetPlugInLookup(nullptr);
    ResetManagerItems();
  }
  PlugInLookup lookup_;
  MenuHandle menu_ = nullptr;
};

// The directory and the case of letters don't count, but the file name must match whole:
// "ListView.so" is only the tail of the loaded name. A failed search leaves the caller's entry as
// it was, here -7.
TEST_F(Managers, TheModuleIsFoundByItsFileName) {
  int32_t entry = -1;
  EXPECT_EQ(FindPlugInModuleEntry("OperListView.so", &entry), 0);
  EXPECT_EQ(entry, 1);
  EXPECT_EQ(FindPlugInModuleEntry("operlistview.SO", &entry), 0);
  entry = -7;
  EXPECT_EQ(FindPlugInModuleEntry("ListView.so", &entry), -1);
  EXPECT_EQ(FindPlugInModuleEntry(nullptr, &entry), -1);
  EXPECT_EQ(entry, -7);
}

// "Edit" is item 1 and the separator item 2, so the first manager appended is always item 3.
// Asking for -1 appends all three as 3, 4 and 5; a manager that was not appended has number 0.
TEST_F(Managers, TheItemsAppendedAsWhichAsks) {
  const struct {
    int32_t which;
    std::vector<std::string> items;
    int16_t op, tool, process;
  } cases[] = {
      {-1, {"Edit", "- ", "Operation Manager...", "Tool Manager...", "Process Manager..."}, 3, 4, 5},
      {2, {"Edit", "- ", "Tool Manager..."}, 0, 3, 0},
      {3, {"Edit", "- ", "Process Manager..."}, 0, 0, 3},
      {1, {"Edit", "- ", "Operation Manager..."}, 3, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.which);
    while (CountMItems(menu_) > 1) DeleteMenuItem(menu_, CountMItems(menu_));
    // The numbers outlast the menu items they were given for. The second case expects 0 for the
    // operations, where the first one had set 3.
    ResetManagerItems();
    AppendManagerItems(menu_, c.which);
    EXPECT_EQ(Items(menu_), c.items);
    EXPECT_EQ(ManagerItemNumber(1), c.op);
    EXPECT_EQ(ManagerItemNumber(2), c.tool);
    EXPECT_EQ(ManagerItemNumber(3), c.process);
  }
}

// In context 0 an item opens its manager if which is -1 or names that manager, so item 4 opens for
// 2 but not for 1. In context 3, which must name the manager, -1 is refused, and the operations'
// item is refused even for 1. Item 2 is the separator and opens nothing.
TEST_F(Managers, AChosenItemOpensItsManagerWhereWhichAndTheContextAllow) {
  AppendManagerItems(menu_, -1);  // items 3, 4, 5
  const struct {
    int32_t item, context, which;
    bool opened;
    const char* call;
  } cases[] = {
      {3, 0, -1, true, "1:1000/1/1"}, {4, 0, -1, true, "1:1000/2/1"}, {5, 0, -1, true, "1:1000/3/1"},
      {2, 0, -1, false, ""},          {4, 0, 1, false, ""},           {4, 0, 2, true, "1:1000/2/1"},
      {4, 3, 2, true, "1:1000/2/1"},  {5, 3, 3, true, "1:1000/3/1"},  {3, 3, 1, false, ""},
      {5, 3, -1, false, ""},          {4, 3, 3, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.item) + " in " + std::to_string(c.context) + " for " + std::to_string(c.which));
    gCalls.clear();
    EXPECT_EQ(ManagerMenuCommand(c.item, c.context, c.which), c.opened);
    // A refused choice must not reach the module at all, hence the empty list.
    EXPECT_EQ(gCalls, c.opened ? std::vector<std::string>{c.call} : std::vector<std::string>{});
  }
}

TEST_F(Managers, CloseAndFrontAskTheModule) {
  EXPECT_TRUE(CloseManager(2));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"1:1001/2"}));
  InitGraf();
  InitWindows();
  Rect r{40, 40, 140, 240};
  Str255 t{1, 'M'};
  // The -1 passed as the window to go behind puts the new window in front of all others, so
  // FrontWindow returns it below.
  WindowPtr w = NewCWindow(nullptr, &r, t, true, 0, reinterpret_cast<WindowPtr>(-1), true, 0);
  ASSERT_NE(w, nullptr);
  // The module reports its window as a native handle, and the manager counts as front when that
  // equals the front window's handle. Adding 1 afterwards is enough to make them differ.
  gManagerWindow = ZMKXGetNativeWindowHandle(FrontWindow());
  EXPECT_TRUE(IsManagerFront(3));
  gManagerWindow = gManagerWindow + 1;
  EXPECT_FALSE(IsManagerFront(3));
  DisposeWindow(w);
}

TEST_F(Managers, WithoutTheModuleNothingIsAddedOrOpened) {
  // Replacing the list after SetUp takes the module away while the lookup itself stays installed.
  // Not even the separator is appended then, and the remaining plug-in is never called.
  gModules = {"settingsui.dll"};
  AppendManagerItems(menu_, -1);
  EXPECT_EQ(Items(menu_), (std::vector<std::string>{"Edit"}));
  EXPECT_FALSE(ManagerMenuCommand(3, 0, -1));
  EXPECT_FALSE(OpenManager(1));
  EXPECT_FALSE(CloseManager(1));
  EXPECT_FALSE(IsManagerFront(1));
  EXPECT_TRUE(gCalls.empty());
}

}  // namespace
