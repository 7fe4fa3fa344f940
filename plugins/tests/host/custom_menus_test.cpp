// Plug-in items in the dialogs' pop-up menus: the number table and its records, the items' edits,
// the callbacks, the items on a toolbox menu and a choice among them, the exported front ends,
// and a pop-up the dialog toolkit tracks with them.
#include "plugins/host/custom_menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/menus.h"
#include "plugins/api/qv_plugin.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/tests/items_fixture.h"
#include "toolkit/toolkit_hooks.h"

namespace {

// One callback invocation as recorded by the test callbacks. fn tells which of them ran (1 for A,
// 2 for B, 3 for C, 4 for Rearranging), so comparing two vectors of these checks who was called,
// in what order and with what arguments.
struct Call {
  int32_t fn, menu, item;
  int64_t data;
  bool operator==(const Call&) const = default;
};
// Shared by all the callbacks, which are free functions and have no test object to write to. The
// fixtures empty it before and after a test, and a test that dispatches several times clears it
// between the steps it compares.
std::vector<Call> gCalls;

void CallbackA(int32_t menu, int32_t item, int64_t data) { gCalls.push_back({1, menu, item, data}); }
void CallbackB(int32_t menu, int32_t item, int64_t data) { gCalls.push_back({2, menu, item, data}); }
void CallbackC(int32_t menu, int32_t item, int64_t data) { gCalls.push_back({3, menu, item, data}); }

// Reads a menu's texts by position, 0 up to the count, so the result shows the order as well as
// the contents. An unlisted number counts as -1, the loop never runs and the result is empty. The
// buffer holds 254 characters and the terminating zero, the longest text the exported functions
// hand out.
std::vector<std::string> Texts(const CCustomAttribMenuManager& m, int32_t number) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < m.GetCustomMenuItemCount(number); ++i) {
    char text[255] = {};
    EXPECT_EQ(m.GetCustomMenuItem(number, i, nullptr, text, nullptr, nullptr, nullptr), 0);
    out.emplace_back(text);
  }
  return out;
}

// Reads from the toolbox menu rather than from the manager. Item numbers start at 1 here, whereas
// positions in the manager start at 0.
std::string ItemText(MenuHandle menu, int16_t item) {
  char text[256] = {};
  getmenuitemtext(menu, item, text);
  return text;
}

// Gives a test its own manager, so items and callbacks put on m vanish with the test. The toolbox
// menus are global state instead, and are therefore reset on both sides of the test.
class CustomMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    InitMenus();
  }
  void TearDown() override {
    InitMenus();
    gCalls.clear();
  }
  CCustomAttribMenuManager m;
};

}  // namespace

TEST_F(CustomMenus, EveryTableRowNamesItsMenuAndEachMenuReportsItsLastRow) {
  // The 33 rows in table order (43 twice).
  const std::pair<int32_t, int32_t> rows[] = {
      {0, 301},  {1, 303},  {2, 304},  {3, 305},  {4, 306},  {5, 307},  {6, 308},  {7, 309},  {8, 310},
      {9, 311},  {10, 312}, {11, 313}, {12, 314}, {13, 315}, {14, 316}, {15, 317}, {43, 316}, {44, 317},
      {43, 316}, {45, 340}, {46, 341}, {49, 342}, {16, 318}, {17, 328}, {18, 330}, {19, 331}, {20, 332},
      {47, 331}, {48, 332}, {21, 334}, {22, 502}, {23, 503}, {42, 302}};
  ASSERT_EQ(std::size(rows), 33u);
  // The lookup by number is static and needs no manager. The count of 0 shows that a listed number
  // without items is still a valid one; an unlisted number gives -1 further down.
  for (const auto& [number, id] : rows) {
    EXPECT_EQ(CCustomAttribMenuManager::MenuIdOfNumber(number), id) << number;
    EXPECT_EQ(m.GetCustomMenuItemCount(number), 0) << number;
  }
  // One record per distinct menu id; a menu several numbers name reports the last of them.
  const std::pair<int32_t, int32_t> records[] = {
      {301, 0},  {302, 42}, {303, 1},  {304, 2},  {305, 3},  {306, 4},  {307, 5},  {308, 6},
      {309, 7},  {310, 8},  {311, 9},  {312, 10}, {313, 11}, {314, 12}, {315, 13}, {316, 43},
      {317, 44}, {318, 16}, {328, 17}, {330, 18}, {331, 47}, {332, 48}, {334, 21}, {340, 45},
      {341, 46}, {342, 49}, {502, 22}, {503, 23}};
  // Numbers 14 and 43 both lead to menu 316, and its record reports 43 because that row comes
  // later in the table. In the same way 317 reports 44 rather than 15, 331 reports 47 rather than
  // 19, and 332 reports 48 rather than 20. Callbacks are told this reported number, so the order
  // of the rows matters.
  for (const auto& [id, number] : records) {
    const CustomAttribMenu* r = m.MenuOfId(id);
    ASSERT_NE(r, nullptr) << id;
    EXPECT_EQ(r->menu_id, id);
    EXPECT_EQ(r->number, number) << id;
    // base_count stays 0 until AppendCustomMenuItems has put items on a toolbox menu.
    EXPECT_EQ(r->base_count, 0) << id;
    EXPECT_TRUE(r->items.empty()) << id;
  }
  EXPECT_EQ(m.MenuOfId(319), nullptr);
  // Numbers the table does not list: 50 ends it, so nothing after it is found either.
  for (int32_t number : {-1, 24, 30, 41, 50, 51, 1000}) {
    EXPECT_EQ(CCustomAttribMenuManager::MenuIdOfNumber(number), 0) << number;
    EXPECT_EQ(m.GetCustomMenuItemCount(number), -1) << number;
    EXPECT_EQ(m.AddCustomMenuItem(number, 0, "x", 1, 0, 1, 0), -1) << number;
    EXPECT_EQ(m.SetCustomMenuItem(number, 0, 1, "x", 1, 0, 0), -1) << number;
    EXPECT_EQ(m.GetCustomMenuItem(number, 0, nullptr, nullptr, nullptr, nullptr, nullptr), -1) << number;
    EXPECT_EQ(m.ClearCustomMenuItems(number), -1) << number;
    EXPECT_EQ(m.DeleteCustomMenuItem(number, 0, 1), -1) << number;
  }
  // Numbers that share a menu share its items.
  for (const auto& [a, b] : {std::pair{14, 43}, {15, 44}, {19, 47}, {20, 48}}) {
    // The four pairs lead to four different menus, so the count seen through the second number is
    // exactly 1 on each pass.
    ASSERT_EQ(m.AddCustomMenuItem(a, -1, "shared", 7, 0, 1, 0), 0);
    EXPECT_EQ(m.GetCustomMenuItemCount(b), 1) << a << "/" << b;
  }
}

// Any position is accepted: one outside the list appends instead of failing. Only an unlisted menu
// number makes an insertion fail.
TEST_F(CustomMenus, PositionsInsertOrAppend) {
  struct Case {
    int32_t position;
    const char* text;
    std::vector<std::string> after;
  };
  // The rows build on one another, as the menu is not cleared between them. Position 2, for
  // example, meets b, a, c, d, e and puts f before c, giving b, a, f, c, d, e. Reordering or
  // removing a row changes what the later ones must expect.
  const Case cases[] = {
      {0, "a", {"a"}},                    // position 0 on an empty menu appends
      {0, "b", {"b", "a"}},               // and on a menu with items inserts in front
      {-1, "c", {"b", "a", "c"}},         // below 0: appended
      {3, "d", {"b", "a", "c", "d"}},     // at the count: appended
      {9, "e", {"b", "a", "c", "d", "e"}},
      {2, "f", {"b", "a", "f", "c", "d", "e"}},
      {1, nullptr, {"b", "", "a", "f", "c", "d", "e"}},  // a null text is empty
  };
  for (const Case& c : cases) {
    ASSERT_EQ(m.AddCustomMenuItem(3, c.position, c.text, 1, 0, 1, 0), 0) << c.position;
    EXPECT_EQ(Texts(m, 3), c.after) << c.position;
  }
  EXPECT_EQ(m.GetCustomMenuItemCount(2), 0) << "another menu has none";
}

TEST_F(CustomMenus, ItemsAreSetReadAndDeletedByPositionOrCommandId) {
  // Two and Three share the command id 20 on purpose, so that a lookup by id has to choose between
  // them. Minus carries the id -1, which is also what a lookup without an id pointer searches for.
  ASSERT_EQ(m.AddCustomMenuItem(5, -1, "One", 10, 1, 0, 100), 0);
  ASSERT_EQ(m.AddCustomMenuItem(5, -1, "Two", 20, 0, 1, 200), 0);
  ASSERT_EQ(m.AddCustomMenuItem(5, -1, "Three", 20, 0, 1, 300), 0);
  ASSERT_EQ(m.AddCustomMenuItem(5, -1, "Minus", -1, 0, 1, 400), 0);
  // At a position of 0 or more the id is purely an output: row one passes 0 and gets 10 back. At a
  // negative position it is the search key, and which negative number is used makes no difference,
  // as -1 and -5 show.
  struct Read {
    int32_t position, command;  // command: what the in/out id holds before the call
    int32_t result;
    const char* text;
    int32_t commandOut;
    uint8_t enabled, marked;
    int64_t data;
  };
  const Read reads[] = {
      {0, 0, 0, "One", 10, 0, 1, 100},      // Add takes marked then enabled
      {1, 0, 0, "Two", 20, 1, 0, 200},
      {-1, 20, 0, "Two", 20, 1, 0, 200},    // the first item with the id
      {-5, 10, 0, "One", 10, 0, 1, 100},
      {-1, 99, -1, "", 99, 9, 9, -9},        // no item has it: nothing written
      {4, 0, -1, "", 0, 9, 9, -9},
  };
  for (const Read& r : reads) {
    int32_t command = r.command;
    char text[255] = {};
    // 9 and -9 are values no item here has, so a failed read that wrote to its outputs would be
    // noticed.
    uint8_t enabled = 9, marked = 9;
    int64_t data = -9;
    EXPECT_EQ(m.GetCustomMenuItem(5, r.position, &command, text, &enabled, &marked, &data), r.result) << r.position;
    EXPECT_STREQ(text, r.text) << r.position;
    EXPECT_EQ(command, r.commandOut) << r.position;
    EXPECT_EQ(enabled, r.enabled) << r.position;
    EXPECT_EQ(marked, r.marked) << r.position;
    EXPECT_EQ(data, r.data) << r.position;
  }
  // A null id pointer looks for the id -1.
  char text[255] = {};
  EXPECT_EQ(m.GetCustomMenuItem(5, -1, nullptr, text, nullptr, nullptr, nullptr), 0);
  EXPECT_STREQ(text, "Minus");

  // Set: enabled before marked; a null text keeps the text.
  EXPECT_EQ(m.SetCustomMenuItem(5, -1, 20, nullptr, 0, 1, 222), 0);
  int32_t command = 0;
  uint8_t enabled = 9, marked = 9;
  int64_t data = 0;
  ASSERT_EQ(m.GetCustomMenuItem(5, 1, &command, text, &enabled, &marked, &data), 0);
  EXPECT_STREQ(text, "Two");
  EXPECT_EQ(enabled, 0);
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(data, 222);
  // With a position given, the id is stored in the item instead of being searched for: Three
  // becomes Drei and its id changes from 20 to 30. The deletion by id 30 below relies on that.
  EXPECT_EQ(m.SetCustomMenuItem(5, 2, 30, "Drei", 1, 0, 333), 0);
  EXPECT_EQ(m.SetCustomMenuItem(5, 4, 30, "Nope", 1, 0, 0), -1);
  EXPECT_EQ(m.SetCustomMenuItem(5, -1, 77, "Nope", 1, 0, 0), -1);
  EXPECT_EQ(Texts(m, 5), (std::vector<std::string>{"One", "Two", "Drei", "Minus"}));

  // Delete: a missing id changes nothing; a matching id removes its first item.
  EXPECT_EQ(m.DeleteCustomMenuItem(5, -1, 55), -1);
  EXPECT_EQ(m.DeleteCustomMenuItem(5, 4, 0), -1);
  EXPECT_EQ(Texts(m, 5), (std::vector<std::string>{"One", "Two", "Drei", "Minus"}));
  // Now Drei and Trente both have the id 30. Deleting by that id takes Drei, the earlier of the
  // two, and leaves Trente.
  ASSERT_EQ(m.AddCustomMenuItem(5, -1, "Trente", 30, 0, 1, 0), 0);
  EXPECT_EQ(m.DeleteCustomMenuItem(5, -1, 30), 0);
  EXPECT_EQ(Texts(m, 5), (std::vector<std::string>{"One", "Two", "Minus", "Trente"}));
  EXPECT_EQ(m.DeleteCustomMenuItem(5, 0, 12345), 0) << "a position ignores the id";
  EXPECT_EQ(Texts(m, 5), (std::vector<std::string>{"Two", "Minus", "Trente"}));
  EXPECT_EQ(m.ClearCustomMenuItems(5), 0);
  EXPECT_EQ(m.GetCustomMenuItemCount(5), 0);
}

// Registering a callback a second time neither adds a second entry nor keeps its old place. A, B,
// A leaves B with 2 followed by A with 3, so a plug-in that registers again moves behind the
// others and hears of a choice once.
TEST_F(CustomMenus, ACallbackIsRegisteredOnceAtTheEndWithItsLastUserData) {
  MenuHandle menu = newmenu(309, "Attr");
  appendmenu(menu, "Own");
  ASSERT_EQ(m.AddCustomMenuItem(7, -1, "Plug", 1, 0, 1, 0), 0);
  // The items must be appended before a choice is dispatched, because this step notes how many
  // entries the menu has of its own. With one own entry the separator is 2 and the plug-in item is
  // 3, which the callbacks are told as item 1.
  m.AppendCustomMenuItems(menu, 309);
  EXPECT_EQ(m.SetCustomMenuCallback(CallbackA, 1), 0);
  EXPECT_EQ(m.SetCustomMenuCallback(CallbackB, 2), 0);
  EXPECT_EQ(m.SetCustomMenuCallback(CallbackA, 3), 0);
  ASSERT_TRUE(m.DispatchCustomMenuChoice(309, 3));
  EXPECT_EQ(gCalls, (std::vector<Call>{{2, 7, 1, 2}, {1, 7, 1, 3}}));
  EXPECT_EQ(m.RemoveCustomMenuCallback(CallbackB), 0);
  EXPECT_EQ(m.RemoveCustomMenuCallback(CallbackB), -1);
  EXPECT_EQ(m.RemoveCustomMenuCallback(CallbackC), -1);
  gCalls.clear();
  ASSERT_TRUE(m.DispatchCustomMenuChoice(309, 3));
  EXPECT_EQ(gCalls, (std::vector<Call>{{1, 7, 1, 3}}));
  DisposeMenu(menu);
}

namespace {
// Lets Rearranging reach the manager under test. It must be set before a dispatch that calls
// Rearranging, and it is reset at the end because the manager it points to dies with the test.
CCustomAttribMenuManager* gWalked = nullptr;
// Takes B off and puts C on while the walk that called it runs.
void Rearranging(int32_t menu, int32_t item, int64_t data) {
  gCalls.push_back({4, menu, item, data});
  gWalked->RemoveCustomMenuCallback(CallbackB);
  gWalked->SetCustomMenuCallback(CallbackC, 30);
}
}  // namespace

TEST_F(CustomMenus, AWalkCallsTheCallbacksListedWhenItBegan) {
  gWalked = &m;
  MenuHandle menu = newmenu(310, "Attr");
  appendmenu(menu, "Own");
  ASSERT_EQ(m.AddCustomMenuItem(8, -1, "Plug", 1, 0, 1, 0), 0);
  m.AppendCustomMenuItems(menu, 310);
  // Rearranging has to come before B in the list: B is then still waiting for its turn when it is
  // taken off, which is the case being tested.
  m.SetCustomMenuCallback(Rearranging, 40);
  m.SetCustomMenuCallback(CallbackB, 20);
  ASSERT_TRUE(m.DispatchCustomMenuChoice(310, 3));
  EXPECT_EQ(gCalls, (std::vector<Call>{{4, 8, 1, 40}, {2, 8, 1, 20}}))
      << "the removed callback is still called, the added one waits";
  gCalls.clear();
  ASSERT_TRUE(m.DispatchCustomMenuChoice(310, 3));
  // The second walk starts with Rearranging and C. Rearranging removes B in vain and registers C
  // again while this walk runs, yet C is called exactly once.
  EXPECT_EQ(gCalls, (std::vector<Call>{{4, 8, 1, 40}, {3, 8, 1, 30}}));
  gWalked = nullptr;
  DisposeMenu(menu);
}

TEST_F(CustomMenus, TheItemsFollowASeparatorAndAChoiceAmongThemGoesToTheCallbacks) {
  MenuHandle menu = newmenu(316, "Attr");
  // appendmenu splits its text at semicolons, so this makes three entries. The plug-in items must
  // not be read that way, or a title such as the one below would fall apart and lose its bracket.
  appendmenu(menu, "Own 1;Own 2;Own 3");
  ASSERT_EQ(m.AddCustomMenuItem(43, -1, "Ticked;(x", 1, 1, 1, 0), 0);  // literal, metacharacters too
  ASSERT_EQ(m.AddCustomMenuItem(43, -1, "Off", 2, 0, 0, 0), 0);
  ASSERT_EQ(m.AddCustomMenuItem(43, -1, "", 3, 0, 1, 0), 0);
  m.SetCustomMenuCallback(CallbackA, 5);
  m.AppendCustomMenuItems(menu, 316);
  // Three own entries, the separator and three plug-in items make 7. An item with an empty text
  // still takes up an entry, so the numbers of the entries stay in step with the manager's
  // positions.
  ASSERT_EQ(CountMenuItems(menu), 7);
  EXPECT_EQ(m.MenuOfId(316)->base_count, 3);
  const std::vector<std::string> texts = {"Own 1", "Own 2", "Own 3", "-", "Ticked;(x", "Off", ""};
  const bool enabled[] = {true, true, true, true, true, false, true};
  const int16_t marks[] = {noMark, noMark, noMark, noMark, checkMark, noMark, noMark};
  for (int16_t i = 1; i <= 7; ++i) {
    EXPECT_EQ(ItemText(menu, i), texts[size_t(i - 1)]) << i;
    EXPECT_EQ(IsMenuItemEnabled(menu, i), enabled[i - 1]) << i;
    int16_t mark = -1;
    GetItemMark(menu, i, &mark);
    EXPECT_EQ(mark, marks[i - 1]) << i;
  }
  struct Case {
    int32_t chosen;
    bool taken;
    int32_t item;  // told to the callbacks
  };
  // With a base count of 3, entries up to 3 are the menu's own and are left to the caller. The
  // separator, 4, counts as a plug-in choice and is told as item 0; entry 5 is told as 5 - 3 - 1 =
  // 1 and entry 7 as 3. Callbacks therefore count items from 1, unlike positions.
  const Case cases[] = {{0, false, 0}, {1, false, 0}, {3, false, 0}, {4, true, 0}, {5, true, 1}, {7, true, 3}};
  for (const Case& c : cases) {
    gCalls.clear();
    EXPECT_EQ(m.DispatchCustomMenuChoice(316, c.chosen), c.taken) << c.chosen;
    const std::vector<Call> want =
        c.taken ? std::vector<Call>{{1, 43, c.item, 5}} : std::vector<Call>{};
    EXPECT_EQ(gCalls, want) << c.chosen << ": the menu reports the last number naming it";
  }
  EXPECT_FALSE(m.DispatchCustomMenuChoice(317, 5)) << "a menu without items";
  EXPECT_FALSE(m.DispatchCustomMenuChoice(999, 5)) << "a menu the table does not name";

  // All items gone: the next pop-up has no separator and no choice is the plug-ins'.
  MenuHandle again = newmenu(316, "Attr");
  appendmenu(again, "Own 1;Own 2;Own 3");
  ASSERT_EQ(m.ClearCustomMenuItems(14), 0);
  m.AppendCustomMenuItems(again, 316);
  EXPECT_EQ(CountMenuItems(again), 3);
  gCalls.clear();
  EXPECT_FALSE(m.DispatchCustomMenuChoice(316, 4));
  EXPECT_TRUE(gCalls.empty());
  DisposeMenu(menu);
  DisposeMenu(again);
}

namespace {

// The exported functions work on the program's one manager: every test leaves it empty.
class CustomMenuExports : public CustomMenus {
 protected:
  // Clears through the manager itself, not the exported functions. 14, 15, 19 and 20 need no
  // mention, since 43, 44, 47 and 48 empty the same menus. Taking off a callback that is not
  // registered just gives -1, so the loop suits tests that registered none.
  void TearDown() override {
    for (int32_t n : {0, 1, 2, 3, 4, 5, 16, 21, 23, 42, 43, 44, 45, 46, 47, 48, 49})
      GetCustomAttribMenuManager().ClearCustomMenuItems(n);
    for (auto fn : {CallbackA, CallbackB, CallbackC}) qv_RemoveCustomMenuCallback(fn);
    CustomMenus::TearDown();
  }
};

}  // namespace

TEST_F(CustomMenuExports, RefusedNumbersGiveMinusOneExceptToTheCallbackFunctions) {
  // 14, 15, 19, 20 and 22 are in the manager's table, so their refusal comes from the exported
  // functions. The numbers 24 to 41 are not in the table and would fail in the manager as well.
  std::vector<int32_t> refused = {14, 15, 19, 20, 22};
  for (int32_t n = 24; n <= 41; ++n) refused.push_back(n);
  for (int32_t n : refused) {
    EXPECT_EQ(qv_AddCustomMenuItem(n, -1, "x", 1, 0, 1, 0), -1) << n;
    EXPECT_EQ(qv_SetCustomMenuItem(n, 0, 1, "x", 1, 0, 0), -1) << n;
    EXPECT_EQ(qv_GetCustomMenuItem(n, 0, nullptr, nullptr, nullptr, nullptr, nullptr), -1) << n;
    EXPECT_EQ(qv_GetCustomMenuItemCount(n), -1) << n;
    EXPECT_EQ(qv_DelCustomMenuItem(n, -2, 0), -1) << n;
  }
  EXPECT_EQ(GetCustomAttribMenuManager().GetCustomMenuItemCount(14), 0) << "nothing reached the manager";
  // The numbers that share those menus are open to plug-ins.
  for (int32_t n : {16, 21, 23, 43, 44, 47, 48}) {
    EXPECT_EQ(qv_AddCustomMenuItem(n, -1, "x", 1, 0, 1, 0), 0) << n;
    EXPECT_EQ(qv_GetCustomMenuItemCount(n), 1) << n;
  }
  EXPECT_EQ(qv_GetCustomMenuItemCount(50), -1) << "unlisted";
  EXPECT_EQ(qv_SetCustomMenuCallback(CallbackA, 1), 0);
  EXPECT_EQ(qv_RemoveCustomMenuCallback(CallbackA), 0);
  EXPECT_EQ(qv_RemoveCustomMenuCallback(CallbackA), -1);
}

// The limit is tried from both sides: 300 characters come back as 254, while a text of exactly 254
// is returned whole.
TEST_F(CustomMenuExports, TextsAreCutAt254AndPositionMinusTwoClearsTheMenu) {
  const std::string longText(300, 'w'), cut(254, 'w');
  struct Case {
    std::string text;
    std::string kept;
  };
  const Case cases[] = {{longText, cut}, {std::string(254, 'k'), std::string(254, 'k')}, {"short", "short"}, {"", ""}};
  for (const Case& c : cases) {
    ASSERT_EQ(qv_DelCustomMenuItem(2, -2, 0), 0);
    ASSERT_EQ(qv_AddCustomMenuItem(2, 0, c.text.c_str(), 9, 0, 1, 0), 0);
    char text[255];
    // Filling the buffer with z makes a missing terminating zero visible: the string read back
    // would then run on past the expected text.
    std::memset(text, 'z', sizeof text);
    int32_t command = 9;
    ASSERT_EQ(qv_GetCustomMenuItem(2, -1, &command, text, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(text), c.kept) << c.text.size();
    // Set stores the text as it comes, at the same length.
    ASSERT_EQ(qv_SetCustomMenuItem(2, 0, 9, c.text.c_str(), 1, 0, 0), 0);
    std::memset(text, 'z', sizeof text);
    ASSERT_EQ(qv_GetCustomMenuItem(2, 0, nullptr, text, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(text), c.kept) << c.text.size();
  }
  // The last case left one item with an empty text and the id 9. Adding a and b makes three,
  // deleting id 2 leaves two, and deleting it again finds nothing.
  ASSERT_EQ(qv_AddCustomMenuItem(2, -1, "a", 1, 0, 1, 0), 0);
  ASSERT_EQ(qv_AddCustomMenuItem(2, -1, "b", 2, 0, 1, 0), 0);
  EXPECT_EQ(qv_DelCustomMenuItem(2, -1, 2), 0) << "another negative position deletes by id";
  EXPECT_EQ(qv_GetCustomMenuItemCount(2), 2);
  EXPECT_EQ(qv_DelCustomMenuItem(2, -1, 2), -1);
  EXPECT_EQ(qv_DelCustomMenuItem(2, -2, 0), 0);
  EXPECT_EQ(qv_GetCustomMenuItemCount(2), 0);
  EXPECT_EQ(qv_DelCustomMenuItem(2, -2, 0), 0) << "clearing an empty menu";
}

namespace {

// A dialog's pop-up on menu 316, tracked by the toolkit with the program's hooks to the manager.
class TrackedCustomPopUp : public items_test::ItemsTest {
 protected:
  // The menu resource has to be in the file before the pop-up is set up from it. The hooks are
  // read, changed in three places and written back, so the ones the base fixture relies on stay as
  // they are.
  void SetUp() override {
    ItemsTest::SetUp();
    gCalls.clear();
    file_.Add("MENU", 316, items_test::MenuBytes(316, "Attr", 3));
    ToolkitHooks h = GetToolkitHooks();
    h.appendCustomMenuItems = AppendCustomMenuItems;
    h.dispatchCustomMenuChoice = DispatchCustomMenuChoice;
    h.journalPopUpChoice = [](int16_t, int16_t, int16_t entry) { journal.push_back(entry); };
    SetToolkitHooks(h);
    journal.clear();
    TKInitPopUp(true, 316, 2, items_test::kWin, 9, 0, true);
  }
  // The exported functions and the hooks share the program's one manager, which outlives the
  // fixture. Items or callbacks left there would turn up in later tests.
  void TearDown() override {
    GetCustomAttribMenuManager().ClearCustomMenuItems(43);
    qv_RemoveCustomMenuCallback(CallbackA);
    gCalls.clear();
    ItemsTest::TearDown();
  }
  // Static because the journaling hook is a lambda that captures nothing and so has no fixture
  // object to write to.
  static inline std::vector<int16_t> journal;
};

}  // namespace

TEST_F(TrackedCustomPopUp, APlugInItemsChoiceIsTheirsAndTheMenuKeepsItsOwnItems) {
  ASSERT_EQ(qv_AddCustomMenuItem(43, -1, "Plug A", 1, 0, 1, 0), 0);
  ASSERT_EQ(qv_AddCustomMenuItem(43, -1, "Plug B", 2, 0, 1, 0), 0);
  ASSERT_EQ(qv_SetCustomMenuCallback(CallbackA, 77), 0);
  MenuHandle menu = TKGetPopUpMenu(items_test::kWin, 9);
  ASSERT_NE(menu, nullptr);
  struct Case {
    int16_t entry;  // queued for menu 316
    int16_t answer, selection;
    std::vector<Call> calls;
  };
  // Entries 4 to 6 are the separator and the two plug-in items behind three own entries. A choice
  // among them answers 0 and leaves the selection at 2, so the dialog sees no change while the
  // callback is told. The own entry comes last because it moves the selection to 3, which would
  // alter what the other rows expect.
  const Case cases[] = {
      {6, 0, 2, {{1, 43, 2, 77}}},  // the second plug-in item
      {4, 0, 2, {{1, 43, 0, 77}}},  // the separator
      {3, 3, 3, {}},                // an own entry stays an ordinary choice
  };
  for (const Case& c : cases) {
    gCalls.clear();
    journal.clear();
    // The choice is queued before tracking starts, which then picks it up as if the user had made
    // it.
    PostMenuChoice(316, c.entry);
    EXPECT_EQ(TKTrackPopUp(items_test::kWin, 9, false, nullptr), c.answer) << c.entry;
    EXPECT_EQ(TKGetPopUpValue(items_test::kWin, 9), c.selection) << c.entry;
    EXPECT_EQ(gCalls, c.calls) << c.entry;
    EXPECT_EQ(journal, std::vector<int16_t>{c.entry}) << "the entry is journaled to replay the choice";
    EXPECT_EQ(CountMenuItems(menu), 3) << "the plug-in items are taken off after the pop-up";
  }
  // Without plug-in items the menu pops up as it is: entry 4 does not exist.
  GetCustomAttribMenuManager().ClearCustomMenuItems(43);
  gCalls.clear();
  PostMenuChoice(316, 4);
  EXPECT_EQ(TKTrackPopUp(items_test::kWin, 9, false, nullptr), 0);
  EXPECT_TRUE(gCalls.empty());
}

namespace {
// Carries the current case's entry into the script hook, whose lambda captures nothing.
int16_t gScriptEntry = 0;
}  // namespace

TEST_F(TrackedCustomPopUp, AScriptsLineChoosesAPlugInItemAsTheUserWould) {
  ASSERT_EQ(qv_AddCustomMenuItem(43, -1, "Plug A", 1, 0, 1, 0), 0);
  ASSERT_EQ(qv_SetCustomMenuCallback(CallbackA, 8), 0);
  ToolkitHooks h = GetToolkitHooks();
  h.isScript = [] { return true; };
  h.scriptPopUpChoice = [](int16_t, int16_t* entry) {
    *entry = gScriptEntry;
    return true;
  };
  SetToolkitHooks(h);
  struct Case {
    int16_t entry;
    int16_t answer, selection;
    std::vector<Call> calls;
  };
  // One plug-in item makes five entries, so 5 is told to the callback as item 1 and the selection
  // stays at 2. The last row expects the selection 1 because the row before it chose entry 1; an
  // entry past the end changes nothing and reaches no callback.
  const Case cases[] = {{5, 0, 2, {{1, 43, 1, 8}}}, {1, 1, 1, {}}, {6, 0, 1, {}}};  // 6: no such entry
  for (const Case& c : cases) {
    gCalls.clear();
    journal.clear();
    gScriptEntry = c.entry;
    EXPECT_EQ(TKTrackPopUp(items_test::kWin, 9, false, nullptr), c.answer) << c.entry;
    EXPECT_EQ(TKGetPopUpValue(items_test::kWin, 9), c.selection) << c.entry;
    EXPECT_EQ(gCalls, c.calls) << c.entry;
    EXPECT_EQ(CountMenuItems(TKGetPopUpMenu(items_test::kWin, 9)), 3) << c.entry;
  }
}
