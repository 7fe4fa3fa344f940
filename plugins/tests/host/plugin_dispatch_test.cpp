// The plug-in menus and the calls into plug-ins: by menu choice, by name, all of them, nested
// calls, the exported front ends, and the unload at the end.
#include "plugins/host/plugin_dispatch.h"

#include "platform/in_win_dialog.h"
#include "plugin_host_fixture.h"
#include "plugins/api/qv_exports.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/host/plugin_loading.h"

#include <dlfcn.h>

#include <regex>
#include <set>

namespace plugintest {
namespace {

using Menus = PlugInHostTest;
using Dispatch = PlugInHostTest;

// Entries with their own functions, each answering from a table and counting its calls.
std::vector<int32_t> gAnswers;
std::vector<int32_t> gCalls;
std::vector<int32_t> gUnloads;
// An entry's dispatch code is its position in gAnswers here, so the table must hold an answer for
// each code that can still be called.
int32_t Answer(int32_t id) {
  gCalls.push_back(id);
  return gAnswers[size_t(id)];
}
int32_t CountUnload(int32_t id) {
  gUnloads.push_back(id);
  return 0;
}

// The codes are the positions in the list. Each call starts the three tables anew, so entries
// added by an earlier call answer from the later list. Item 1 gets no unload function, which lets
// the unload test tell an entry without one from the rest.
void AddFunctionEntries(int16_t menu, std::initializer_list<int32_t> answers) {
  gAnswers.assign(answers);
  gCalls.clear();
  gUnloads.clear();
  for (size_t i = 0; i < gAnswers.size(); ++i)
    ASSERT_EQ(qv_AddPlugInMenuItem(int32_t(i), menu, ("Item " + std::to_string(i)).c_str(), 0, Answer,
                                   i == 1 ? nullptr : CountUnload),
              0);
}

// 79 characters and their terminator make 80 bytes. The two refused names leave nothing pending,
// so the one entry found is command 1.
TEST_F(Menus, EntryNamesUnder80CharactersAreTaken) {
  EXPECT_EQ(qv_AddPlugInMenuEntry(1, std::string(79, 'x').c_str()), 0);
  EXPECT_EQ(qv_AddPlugInMenuEntry(2, std::string(80, 'x').c_str()), -1);
  EXPECT_EQ(qv_AddPlugInMenuEntry(3, nullptr), -1);
  ASSERT_EQ(PendingPlugInMenuEntries().size(), 1u);
  EXPECT_EQ(PendingPlugInMenuEntries()[0].command, 1);
}

// The search takes the lowest gap: with 6000 and 6002 in use it gives 6001, and once that is
// filled, 6003. Asking reserves nothing, so the same number comes back until a menu with it is
// inserted.
TEST_F(Menus, ANewIdIsTheFirstOfTheRangeWithoutAMenu) {
  // Before the start-up sets the range it is 6000 to 6999.
  EXPECT_EQ(NewPlugInMenuID(), 6000);
  InsertMenu(newmenu(6000, "a"), hierMenu);
  InsertMenu(newmenu(6002, "b"), 12);
  EXPECT_EQ(NewPlugInMenuID(), 6001);
  InsertMenu(newmenu(6001, "c"), hierMenu);
  EXPECT_EQ(NewPlugInMenuID(), 6003);
  // A menu made but in neither the bar nor the hierarchical list does not take its id.
  MenuHandle loose = newmenu(6003, "d");
  EXPECT_EQ(NewPlugInMenuID(), 6003);
  DisposeMenu(loose);
  // All three ids of this range have menus by now, so the search ends with -1 and does not run on
  // to the free 6003.
  SetPlugInMenuIdRange(6000, 6002);
  EXPECT_EQ(NewPlugInMenuID(), -1);
}

// Asking for a title that exists gives that menu's id and uses up no number, which is why "Other"
// gets 150 after two calls for Extras.
TEST_F(Menus, MenusAreFoundByTitleInAnyLetterCase) {
  SetPlugInMenuIdRange(149, 199);
  CreatePlugInsMenu();
  EXPECT_EQ(qv_AddPlugInMenu("PLUG-INS"), kPlugInsMenuId);
  const int32_t extras = qv_AddPlugInMenu("Extras");
  EXPECT_EQ(extras, 149);
  EXPECT_EQ(qv_AddPlugInMenu("eXTRAS"), 149);
  EXPECT_EQ(qv_AddPlugInMenu("Other"), 150);
  // 149 and 150 are both taken now, so a new title fails and no menu appears just past the range.
  SetPlugInMenuIdRange(149, 150);
  EXPECT_EQ(qv_AddPlugInMenu("Third"), -1);
  EXPECT_EQ(GetMenuHandle(151), nullptr);
}

// The fourth argument picks the kind: 0 a command, 1 a sub-menu, 2 a separator. The first two
// answer 0; a sub-menu answers its new menu id, 150 here because Tools holds 149.
TEST_F(Menus, ItemsOfTheThreeKinds) {
  SetPlugInMenuIdRange(149, 199);
  const int16_t menu = int16_t(qv_AddPlugInMenu("Tools"));
  ASSERT_EQ(menu, 149);
  ASSERT_EQ(qv_AddPlugInMenuItem(4, menu, "A/B!C;D", 0, nullptr, nullptr), 0);
  ASSERT_EQ(qv_AddPlugInMenuItem(9, menu, "ignored", 2, nullptr, nullptr), 0);
  const int32_t sub = qv_AddPlugInMenuItem(0, menu, "More", 1, nullptr, nullptr);
  EXPECT_EQ(sub, 150);
  // 170 lies in the id range, but no menu has it, so there is nothing to add the item to.
  EXPECT_EQ(qv_AddPlugInMenuItem(0, 170, "No menu", 0, nullptr, nullptr), -1);

  ASSERT_EQ(Items(menu), 3);
  EXPECT_EQ(ItemText(menu, 1), "A/B!C;D");  // shown as it is
  EXPECT_EQ(ItemText(menu, 2), "-");
  EXPECT_EQ(ItemText(menu, 3), "More");
  ASSERT_NE(GetMenuHandle(150), nullptr);
  // The sub-menu is no entry; the separator is.
  ASSERT_EQ(PlugInCount(), 2);
  // Entries added through this call carry "Unknown" as path and file name. Table numbers count
  // from 0, menu items from 1.
  const CPluginInfo* item = PlugInAt(0);
  EXPECT_STREQ(item->title, "A/B!C;D");
  EXPECT_STREQ(item->libraryPath, "Unknown");
  EXPECT_STREQ(item->fileName, "Unknown");
  EXPECT_EQ(item->dispatchId, 4);
  EXPECT_EQ(item->menuId, 149);
  EXPECT_EQ(item->menuItem, 1);
  EXPECT_STREQ(PlugInAt(1)->title, "-");
  EXPECT_EQ(PlugInAt(1)->menuItem, 2);
}

// Tools takes the single id of the range, whose two ends both count. The sub-menu then has none to
// take, and the failed call leaves neither an item nor an entry behind.
TEST_F(Menus, WithTheIdRangeUsedUpNoSubMenuIsMade) {
  SetPlugInMenuIdRange(149, 149);
  const int16_t menu = int16_t(qv_AddPlugInMenu("Tools"));
  ASSERT_EQ(menu, 149);
  EXPECT_EQ(qv_AddPlugInMenuItem(0, menu, "More", 1, nullptr, nullptr), -1);
  EXPECT_EQ(Items(menu), 0);
  EXPECT_EQ(PlugInCount(), 0);
}

TEST_F(Menus, ChecksAndNamesOfAnEntrysItem) {
  SetPlugInMenuIdRange(149, 199);
  const int16_t menu = int16_t(qv_AddPlugInMenu("Tools"));
  ASSERT_EQ(qv_AddPlugInMenuItem(0, menu, "One", 0, nullptr, nullptr), 0);
  ASSERT_EQ(qv_AddPlugInMenuItem(0, menu, "Two", 0, nullptr, nullptr), 0);
  // A start value that is neither 0 nor 1 shows that the getter really writes its answer.
  int32_t checked = 7;
  EXPECT_EQ(qv_GetMenuEntryCheck(1, &checked), 0);
  EXPECT_EQ(checked, 0);
  EXPECT_EQ(qv_SetMenuEntryCheck(1, 0x100), 0);  // the low byte counts: unchecked
  EXPECT_EQ(qv_GetMenuEntryCheck(1, &checked), 0);
  EXPECT_EQ(checked, 0);
  EXPECT_EQ(qv_SetMenuEntryCheck(1, 1), 0);
  EXPECT_EQ(qv_GetMenuEntryCheck(1, &checked), 0);
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(qv_GetMenuEntryCheck(0, &checked), 0);
  EXPECT_EQ(checked, 0);
  // This changes the item's text, with the slash kept as a plain character. The entry keeps the
  // title it was added with, as the checks after the removal show.
  EXPECT_EQ(qv_SetMenuEntryName(1, "Zwei/x"), 0);
  char name[256] = {};
  EXPECT_EQ(qv_GetMenuEntryName(1, name), 0);
  EXPECT_STREQ(name, "Zwei/x");
  EXPECT_EQ(qv_GetMenuEntryName(2, name), -1);
  EXPECT_EQ(qv_GetMenuEntryCheck(-1, &checked), -1);
  // Removing one entry shifts the later numbers down.
  EXPECT_EQ(qv_RemovePlugInMenuEntry(0, menu, 1), 0);
  ASSERT_EQ(PlugInCount(), 1);
  EXPECT_STREQ(PlugInAt(0)->title, "Two");
  EXPECT_EQ(PlugInAt(0)->menuItem, 1);  // where its item is now
  EXPECT_EQ(ItemText(menu, 1), "Zwei/x");
  EXPECT_EQ(qv_RemovePlugInMenuEntry(0, menu, 5), -1);
  EXPECT_EQ(qv_RemovePlugInMenuEntry(0, 170, 1), -1);
  // With the menu gone the entry's getters say so.
  auto* orphan = new CUnmanagedPluginInfo();
  orphan->menuId = 180;
  orphan->menuItem = 1;
  AppendPlugIn(orphan);
  EXPECT_EQ(qv_GetMenuEntryCheck(1, &checked), -2);
  EXPECT_EQ(qv_SetMenuEntryName(1, "x"), -2);
  // Removing the menu takes its own entries out of the table. The orphan stays because its menu id
  // differs, and a second removal finds no menu.
  EXPECT_EQ(qv_RemovePlugInMenu(menu), 0);
  EXPECT_EQ(GetMenuHandle(menu), nullptr);
  ASSERT_EQ(PlugInCount(), 1);
  EXPECT_EQ(PlugInAt(0)->menuId, 180);
  EXPECT_EQ(qv_RemovePlugInMenu(menu), -1);
}

TEST_F(Menus, AFolderWhoseMenuGotNothingLeavesNoItem) {
  SetPlugInMenuIdRange(149, 199);
  CreatePlugInsMenu();
  PushPluginMenuID(kPlugInsMenuId);
  appendmenu(GetMenuHandle(kPlugInsMenuId), "Before");
  const int16_t id = AddPluginMenuItem("Empty");
  ASSERT_EQ(id, 149);
  // The pop works on the top of the stack, so the folder's menu has to be pushed first. As it is
  // still empty, popping it disposes of it and deletes its item in the parent, which goes from two
  // items to one.
  PushPluginMenuID(id);
  EXPECT_EQ(Items(kPlugInsMenuId), 2);
  EXPECT_EQ(PopPluginMenu(), 0);
  EXPECT_EQ(GetMenuHandle(149), nullptr);
  ASSERT_EQ(Items(kPlugInsMenuId), 1);
  EXPECT_EQ(ItemText(kPlugInsMenuId, 1), "Before");
  EXPECT_EQ(PopPluginMenu(), -1);  // the root stays
}

// An empty table answers 0. With the answers 0, 0, 5, 0 the run ends at code 2 and hands back its
// 5; code 3 is not called.
TEST_F(Dispatch, RunAllStopsAtTheFirstNonZeroAnswer) {
  EXPECT_EQ(RunAllPlugIns(), 0);
  SetPlugInMenuIdRange(149, 199);
  AddFunctionEntries(int16_t(qv_AddPlugInMenu("Tools")), {0, 0, 5, 0});
  EXPECT_EQ(RunAllPlugIns(), 5);
  EXPECT_EQ(gCalls, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(Dispatch, MenuChoicesInPlugInMenusAreAlwaysTaken) {
  SetPlugInMenuIdRange(149, 199);
  CreatePlugInsMenu();
  AddFunctionEntries(int16_t(qv_AddPlugInMenu("Tools")), {0, 3});
  AddFunctionEntries(kPlugInsMenuId, {0});
  // The second call above cut the answers down to one, while Tools still has an entry with code 1.
  // Both answers must be back before that entry runs.
  gAnswers = {0, 3};
  EXPECT_TRUE(HandlePlugInMenuCommand(149, 2));
  EXPECT_EQ(gCalls, (std::vector<int32_t>{1}));
  // Item 1's entry removed: nothing runs, the choice is still taken.
  ASSERT_EQ(qv_RemovePlugInMenuEntry(0, 149, 1), 0);
  gCalls.clear();
  EXPECT_TRUE(HandlePlugInMenuCommand(149, 2));  // the last item moved up: nothing is there
  EXPECT_TRUE(gCalls.empty());
  EXPECT_TRUE(HandlePlugInMenuCommand(149, 1));
  EXPECT_EQ(gCalls, (std::vector<int32_t>{1}));
  gCalls.clear();
  // Item 9 does not exist and 199 has no menu, yet both menu ids count as plug-in menus, so the
  // choice is taken with nothing run. 148 and 200 lie just outside the range and 12 far from it,
  // so those choices are refused.
  EXPECT_TRUE(HandlePlugInMenuCommand(kPlugInsMenuId, 9));
  EXPECT_TRUE(HandlePlugInMenuCommand(199, 1));
  EXPECT_TRUE(gCalls.empty());
  EXPECT_FALSE(HandlePlugInMenuCommand(12, 1));
  EXPECT_FALSE(HandlePlugInMenuCommand(200, 1));
  EXPECT_FALSE(HandlePlugInMenuCommand(148, 1));
}

// An outer entry that calls an inner one, noting the current number and the flag around it.
struct Nest {
  // The start values differ from what the test expects: -9 is neither an entry number nor the -1
  // for none, and the two flags start reversed. A function that did not run therefore shows up.
  int32_t before = -9, after = -9, inner = -9;
  bool flagBefore = false, flagAfter = true;
} gNest;
int32_t Inner(int32_t) {
  gNest.inner = GetCurrentPlugIn();
  return 2;
}
// Inner has to be entry number 1 for this call to reach it. Adding 10 to its 2 gives 12, which
// shows that both ran and that the inner answer came back through the outer one.
int32_t Outer(int32_t) {
  gNest.before = GetCurrentPlugIn();
  gNest.flagBefore = bInWinDialog;
  const int32_t r = CallPlugInEntryImpl(1);
  gNest.after = GetCurrentPlugIn();
  gNest.flagAfter = bInWinDialog;
  return r + 10;
}

// The outer call makes 0 current and sets the flag; the inner one makes 1 current, then puts 0
// back but leaves the flag false. Code in Outer after the nested call thus runs with the flag
// already cleared.
TEST_F(Dispatch, NestedCallsRestoreTheCurrentNumberButNotTheFlag) {
  SetPlugInMenuIdRange(149, 199);
  const int32_t menu = qv_AddPlugInMenu("Tools");
  ASSERT_EQ(qv_AddPlugInMenuItem(0, menu, "Outer", 0, Outer, nullptr), 0);
  ASSERT_EQ(qv_AddPlugInMenuItem(0, menu, "Inner", 0, Inner, nullptr), 0);
  // With no plug-in running the call fails, yet it still writes -1 over the 5.
  int32_t index = 5;
  EXPECT_EQ(qv_GetCurPlugInEntry(&index), -1);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(DispatchPlugInCommand(0, nullptr), 12);
  EXPECT_EQ(gNest.before, 0);
  EXPECT_TRUE(gNest.flagBefore);
  EXPECT_EQ(gNest.inner, 1);
  EXPECT_EQ(gNest.after, 0);
  EXPECT_FALSE(gNest.flagAfter);
  EXPECT_EQ(GetCurrentPlugIn(), -1);
  EXPECT_FALSE(bInWinDialog);
  // A bad number calls nothing and changes nothing.
  bInWinDialog = true;
  EXPECT_EQ(DispatchPlugInCommand(2, nullptr), -1);
  EXPECT_EQ(CallPlugInEntryImpl(-1), -1);
  EXPECT_EQ(CallPlugInGetInfo(7, 1, 0, intptr_t(0)), -1);
  // Entry 0 exists, unlike the numbers tried before it, so this call reaches an entry. It has
  // functions of its own and answers -3, and the flag set by hand above is false afterwards.
  EXPECT_EQ(qv_CallPlugInGetInfoEntry(0, 1, 0, 0), -3);
  EXPECT_FALSE(bInWinDialog);
}

// Three entries are unloaded but two calls are noted, 0 and 2 in table order, because item 1 was
// added without an unload function.
TEST_F(Dispatch, UnloadCallsEveryUnloadOnceAndEmptiesTheTable) {
  SetPlugInMenuIdRange(149, 199);
  AddFunctionEntries(int16_t(qv_AddPlugInMenu("Tools")), {0, 0, 0});
  EXPECT_EQ(UnloadAllPlugIns(), 0);
  EXPECT_EQ(gUnloads, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(PlugInCount(), 0);
  EXPECT_EQ(DispatchPlugInCommand(0, nullptr), -1);
}

// A start-up run counts as true when the name is found and the plug-in answers 0. "Three" picks
// the first entry with that title, number 1 with code 11; without a number on the line, named gets
// 0.
TEST_F(Dispatch, LoadedPlugInsByNameAtStartUpAndUnloadedAtTheEnd) {
  AddPlugIn("named");
  AddPlugIn("three_entries");
  AddPlugIn("untitled");
  ASSERT_EQ(InitPlugInHost(), 0);
  struct Case {
    const char* line;
    bool ran;
    const char* record;
  };
  const Case cases[] = {
      {"-p NAMED.SO", true, "named dispatch 0\n"},   // the file name in another case
      {"-p named.so 42", true, "named dispatch 42\n"},
      {"-p Three", true, "three dispatch 11 as 1\n"},  // the title, exactly
      {"-p three", false, ""},
      {"-p untitled.so", false, "untitled dispatch 0\n"},  // it answers 7
      {"-p", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The record gathers lines over several calls, so it is removed before each case. A missing
    // record reads as an empty string, which is what the cases that call nothing expect.
    fs::remove(record_);
    OSKSetCommandLine(c.line);
    EXPECT_EQ(RunStartupPlugIn(), c.ran);
    EXPECT_EQ(Record(), c.record);
  }
  fs::remove(record_);
  EXPECT_EQ(UnloadAllPlugIns(), 0);
  EXPECT_EQ(Record(), "named unload 0\nthree unload 11\nthree unload 12\nthree unload 13\nuntitled unload 0\n");
  EXPECT_EQ(PlugInCount(), 0);
}

TEST_F(Dispatch, APlugInCallsAnotherThroughTheProgram) {
  AddPlugIn("caller");
  AddPlugIn("three_entries");
  ASSERT_EQ(InitPlugInHost(), 0);
  // During its initialisation no plug-in is current.
  EXPECT_EQ(Record(), "caller init current -1 -1 entry 0\n");
  // One entry for caller, number 0, and three for three_entries, numbers 1 to 3 with the codes 11
  // to 13.
  ASSERT_EQ(PlugInCount(), 4);
  fs::remove(record_);
  // Choosing caller's item makes it call entry 1. The inner line comes first in the record because
  // caller writes its own after that call returns, with 0 current again.
  EXPECT_TRUE(HandlePlugInMenuCommand(PlugInAt(0)->menuId, PlugInAt(0)->menuItem));
  EXPECT_EQ(Record(), "three dispatch 11 as 1\ncaller dispatch 21 as 0 called 1 answer 0 after 0\n");
  int32_t index = -1;
  // All three entries share the file name and the title, so the code decides: 12 is entry 2. A
  // null title or code is not compared.
  const int32_t second = 12;
  EXPECT_EQ(qv_FindPlugInEntry("three_entries.so", "Three", &second, &index), 0);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(qv_FindPlugInEntry((program_ / "Plugins" / "caller.so").c_str(), nullptr, nullptr, &index), 0);
  EXPECT_EQ(index, 0);
  // Unlike the start-up name, the file name must match in letter case here, and a path must be the
  // whole one, not its tail.
  EXPECT_EQ(qv_FindPlugInEntry("THREE_ENTRIES.so", nullptr, nullptr, &index), -1);
  EXPECT_EQ(qv_FindPlugInEntry("Plugins/caller.so", nullptr, nullptr, &index), -1);
}

TEST_F(Dispatch, APlugInRemovesItsOwnMenuWhileItRuns) {
  AddPlugIn("remover");
  ASSERT_EQ(InitPlugInHost(), 0);
  ASSERT_EQ(PlugInCount(), 2);
  // The id is read before the choice, because afterwards the table is empty and there is no entry
  // to ask.
  const int16_t menu = PlugInAt(0)->menuId;
  // The record line holds the answer of the removal, so the plug-in's code still runs after both
  // its entries have left the table.
  EXPECT_TRUE(HandlePlugInMenuCommand(menu, 1));
  EXPECT_EQ(Record(), "remover dispatch 31 removed menu 149: 0, still 0\n");
  EXPECT_EQ(PlugInCount(), 0);
  EXPECT_EQ(GetMenuHandle(menu), nullptr);
  // The menu is gone, but its id still belongs to the plug-in range, so the choice is taken.
  EXPECT_TRUE(HandlePlugInMenuCommand(menu, 1));
}

TEST_F(Dispatch, APlugInWithItsOwnItemsGetsThemAsUnknownDuringStartUp) {
  AddPlugIn("items");
  ASSERT_EQ(InitPlugInHost(), 0);
  EXPECT_EQ(Record(), "items menu 149 same 149\nitems command 0\nitems separator 0\nitems submenu 150\n");
  // The command and the separator, then the plug-in's own item in the Plug-ins menu.
  ASSERT_EQ(PlugInCount(), 3);
  EXPECT_STREQ(PlugInAt(0)->fileName, "Unknown");
  EXPECT_STREQ(PlugInAt(0)->title, "A/B!C");
  EXPECT_STREQ(PlugInAt(2)->title, "Items");
  EXPECT_EQ(PlugInAt(2)->menuId, kPlugInsMenuId);
  fs::remove(record_);
  EXPECT_TRUE(HandlePlugInMenuCommand(149, 1));
  // Entry 0 is the command the plug-in added with its own functions, and such an entry answers -3
  // to a request for information.
  EXPECT_EQ(CallPlugInGetInfo(0, 1, 0, intptr_t(0)), -3);
  EXPECT_EQ(UnloadAllPlugIns(), 0);
  EXPECT_EQ(Record(), "items item 5\nitems item unload 5\n");
}

// Every function the plug-in header declares is in the export table and in this program's
// dynamic symbol table, as it is in the program's.
TEST(PlugInExports, EveryDeclaredFunctionIsExported) {
  const std::string header = ReadText(KV_QV_PLUGIN_HEADER);
  // This matches names beginning with qv_, qvi_, qvit_ or QV_, or ending in MachineSimCallback,
  // that stand before an opening parenthesis. It reads plain text, so such a name in a comment of
  // the header counts as declared too.
  const std::regex decl(R"(\b(qv(?:it|i)?_\w+|QV_\w+|\w+MachineSimCallback)\s*\()");
  std::set<std::string> declared;
  for (std::sregex_iterator it(header.begin(), header.end(), decl), end; it != end; ++it)
    declared.insert((*it)[1].str());
  // An unreadable header gives an empty text and an empty set, and the symbol loop below would
  // then check nothing. One known name guards against that.
  ASSERT_GE(declared.count("qv_GetCurPlugInEntry"), 1u);
  size_t count = 0;
  const QvExport* rows = QvPluginExports(&count);
  std::set<std::string> listed;
  for (size_t i = 0; i < count; ++i) listed.insert(rows[i].name);
  // Comparing whole sets fails both for a declared function without a row and for a row without a
  // declaration.
  EXPECT_EQ(listed, declared);
  for (const std::string& name : declared) EXPECT_NE(dlsym(RTLD_DEFAULT, name.c_str()), nullptr) << name;
}

}  // namespace
}  // namespace plugintest
