// The tile lists as plug-ins show, hide and read them: the actions palette's items 3 and 4 in a
// test dialog of window 2, the rows of a list through the shell's hooks, and the statuses of
// processes in the store.
#include "plugins/api/ui/tile_api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/actions_palette_standin.h"
#include "plugins/api/api_app_info.h"
#include "plugins/api/api_tool_lists.h"
#include "platform/events.h"
#include "ui/framework/tile_listeners.h"
#include "document/processes.h"
#include "plugins/api/qv_plugin.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/actions_pal.h"

namespace {

int& gToggles = kvtest::ActionsPaletteToggles();

class TileApi : public testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    palette_.Open();
    // A fatal assertion inside Open only leaves Open, so SetUp has to ask for it before going on.
    if (HasFatalFailure()) return;
    savedTiles_ = GetTileApiHooks();
  }
  void TearDown() override {
    SetTileApiHooks(savedTiles_);
    palette_.Close();
    InitWindows();
    QDShutdown();
  }
  kvtest::ActionsPaletteStandIn palette_;
  TileApiHooks savedTiles_;
};

TEST_F(TileApi, ShowingAndHidingSwitchesTheItemOnlyWhenItDiffers) {
  int32_t shown = -1;
  // A null result pointer gives -2 even for types 3 and -1, so it is tested before the type; with
  // a valid pointer type 3 gives -1.
  for (int32_t type : {0, 1, 2, 3, -1}) EXPECT_EQ(qv_TileListShown(type, nullptr), -2) << type;
  EXPECT_EQ(qv_TileListShown(3, &shown), -1);
  ASSERT_EQ(qv_ShowTileList(2), 0);  // the operation list: item 4, with the process list
  EXPECT_EQ(gToggles, 1);
  // Types 1 and 2 share item 4, so showing the operation list reports the process list as shown
  // too, while type 0 on item 3 stays off.
  ASSERT_EQ(qv_TileListShown(1, &shown), 0);
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(qv_TileListShown(0, &shown), 0);
  EXPECT_EQ(shown, 0);
  ASSERT_EQ(qv_ShowTileList(1), 0);  // on already
  EXPECT_EQ(gToggles, 1);
  ASSERT_EQ(qv_HideTileList(1), 0);  // hides the operation list too
  ASSERT_EQ(qv_TileListShown(2, &shown), 0);
  EXPECT_EQ(shown, 0);
  ASSERT_EQ(qv_ShowTileList(0), 0);
  EXPECT_EQ(TKGetItemValue(kActionsPalWindow, 3), 1);
  // Three switches so far: item 4 on, item 4 off, item 3 on. Showing type 1 while item 4 was
  // already on added none, and the refused types below add none either.
  EXPECT_EQ(gToggles, 3);
  EXPECT_EQ(qv_ShowTileList(3), -1);
  EXPECT_EQ(qv_HideTileList(-1), -1);
  EXPECT_EQ(gToggles, 3);
}

TEST_F(TileApi, RowsAndNumbersComeFromTheListsAndStatusesFromTheStore) {
  TileApiHooks h;
  // The answers reveal which window was asked. Type 1 must ask window 5 to get 7 rows, as any
  // other gives 12. Type 2 must ask window 3: row 3 gives 3 + 40 - 1 = 42, where another window
  // would give 2.
  h.rows = [](int32_t window) { return window == 5 ? int32_t(7) : int32_t(12); };
  h.rowToNumber = [](int32_t window, int32_t row) { return row + (window == 3 ? 40 : 0) - 1; };
  SetTileApiHooks(h);
  int32_t v = -1;
  ASSERT_EQ(qv_GetTileListSize(1, &v), 0);
  EXPECT_EQ(v, 7);
  ASSERT_EQ(qv_GetTileListValue(2, 3, &v), 0);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(qv_GetTileListSize(3, &v), -1);
  EXPECT_EQ(qv_GetTileListValue(-1, 1, &v), -1);
  // Ranges: tools 1 to 999, processes 1 to 99, operations 1 to 16,000.
  struct Case {
    int32_t type, number, result;
  } ranges[] = {{0, 0, -2}, {0, 999, 0}, {0, 1000, -2}, {1, 99, 0}, {1, 100, -2},
                {2, 16000, 0}, {2, 16001, -2}, {2, -3, -2}, {3, 1, -1}};
  // An unknown type gives -1, a number outside its type's range -2. Number 0 is refused for tools,
  // and a number in range succeeds.
  for (const Case& c : ranges) EXPECT_EQ(qv_GetTileStatus(c.type, c.number, &v), c.result) << c.type << " " << c.number;
  InitProcessList();
  NewProcessSlot(4);
  SetProcessStatus(4, 2);
  ASSERT_EQ(qv_GetTileStatus(1, 4, &v), 0);
  // Only the low two bits of the stored status are handed out. The check against 0 keeps two equal
  // zeros from passing; process 5, which was never made, succeeds with 0.
  EXPECT_EQ(v, GetProcessStatus(4) & 3);
  EXPECT_NE(v, 0);  // an entry exists there
  ASSERT_EQ(qv_GetTileStatus(1, 5, &v), 0);
  EXPECT_EQ(v, 0);
  // TearDown does not touch the process store, so the status is put back here.
  SetProcessStatus(4, 0);
}

// Tile-event procedures that write down who was called with what; the extended ones answer what
// their user data says.
std::vector<std::string> gCalls;
// Logs the action, the value and the int behind the user data, or -1 for null data, which shows
// whose registration was used.
int32_t PlainA(qv_tile_event* e, void* data) {
  gCalls.push_back("A " + std::to_string(e->action) + " " + std::to_string(e->value) + " " +
                   std::to_string(data ? *static_cast<int*>(data) : -1));
  return 0;  // ignored: a plain procedure cannot stop the others
}
int32_t PlainB(qv_tile_event* e, void*) {
  gCalls.push_back("B " + std::to_string(e->action));
  return 1;
}
// The user data must point to an int that outlives the registration, because it is read without a
// null test and becomes the answer.
int32_t ExtC(qv_tile_event_ex* e, void* data) {
  gCalls.push_back("C " + std::to_string(e->action));
  return *static_cast<int*>(data);
}

class TileEvents : public testing::Test {
 protected:
  void SetUp() override {
    ClearSelectionListeners();
    gCalls.clear();
  }
  void TearDown() override { ClearSelectionListeners(); }
};

TEST_F(TileEvents, ARegisteredProcedureKeepsOneEntryAtTheEndWithItsLastData) {
  int first = 1, second = 2, goOn = 1;
  ASSERT_EQ(qv_SetTileEventCallback(PlainA, &first), 0);
  ASSERT_EQ(qv_SetTileEventCallback(PlainB, nullptr), 0);
  // Registering PlainA again replaces its data and moves it behind PlainB, so the count stays 2
  // and the log below starts with B.
  ASSERT_EQ(qv_SetTileEventCallback(PlainA, &second), 0);
  ASSERT_EQ(SelectionListenerCount(), 2);
  EXPECT_EQ(SelectionListenerAt(1).callback, reinterpret_cast<TileListenerAnyProc>(PlainA));
  EXPECT_EQ(SelectionListenerAt(1).context, &second);
  // The second argument arrives as the action and the fourth as the value, so PlainA logs "A 0 1
  // 2", the last number coming from second.
  NotifySelectionListeners(0, 0, 5, 1, nullptr);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"B 0", "A 0 1 2"}));
  // Registered as extended, a plain procedure changes kind and moves to the end.
  ASSERT_EQ(qv_SetTileEventExCallback(reinterpret_cast<qv_tile_event_ex_proc>(PlainB), &goOn), 0);
  ASSERT_EQ(SelectionListenerCount(), 2);
  // PlainB was first and is now last. Nothing is notified after this point, so the cast pointer is
  // compared but not called through the other type.
  EXPECT_EQ(SelectionListenerAt(1).callback, reinterpret_cast<TileListenerAnyProc>(PlainB));
  EXPECT_EQ(SelectionListenerAt(1).newerKind, kTileListenerRecordEx);
  // Null procedures are refused; removing one without an entry gives -1.
  EXPECT_EQ(qv_SetTileEventCallback(nullptr, nullptr), -1);
  EXPECT_EQ(qv_SetTileEventExCallback(nullptr, nullptr), -1);
  EXPECT_EQ(qv_RemoveTileEventCallback(reinterpret_cast<void*>(PlainA)), 0);
  EXPECT_EQ(qv_RemoveTileEventCallback(reinterpret_cast<void*>(PlainA)), -1);
  EXPECT_EQ(qv_RemoveTileEventCallback(nullptr), -1);
  EXPECT_EQ(SelectionListenerCount(), 1);
}

TEST_F(TileEvents, OnlyAnExtendedProcedureAnsweringZeroStopsTheLaterOnes) {
  int stop = 0, goOn = 1, data = 9;
  struct Case {
    int* answer;
    std::vector<std::string> calls;
  } cases[] = {{&stop, {"A 8 4 9", "C 8"}}, {&goOn, {"A 8 4 9", "C 8", "B 8"}}};
  // Both cases register A, C, B. PlainA's 0 does not end the round; ExtC's 0 does, so B is missing
  // from the first log and present in the second.
  for (const Case& c : cases) {
    ClearSelectionListeners();
    gCalls.clear();
    qv_SetTileEventCallback(PlainA, &data);  // answers 0, ignored
    qv_SetTileEventExCallback(ExtC, c.answer);
    qv_SetTileEventCallback(PlainB, nullptr);
    NotifySelectionListeners(2, 8, 3, 4, nullptr);
    EXPECT_EQ(gCalls, c.calls) << *c.answer;
  }
}

// For action 7 the record's extra field carries the address of an int32_t as an integer, or 0 when
// there is none. The colour is written through it, and the answer 1 lets later procedures run.
int32_t Colour(qv_tile_event_ex* e, void*) {
  if (e->action == 7 && e->extra) *reinterpret_cast<int32_t*>(static_cast<intptr_t>(e->extra)) = 0x00336699;
  return 1;
}

TEST_F(TileEvents, AnExtendedProcedureGivesADrawnTileItsMarkerColour) {
  ASSERT_EQ(qv_SetTileEventExCallback(Colour, nullptr), 0);
  int32_t colour = -1;
  NotifySelectionListeners(1, 7, 2, 0, &colour);
  EXPECT_EQ(colour, 0x00336699);
}

TEST_F(TileApi, WithoutTheShellsListsNothingMovesAndNoTypeButTheThreeIsTaken) {
  // Unset hooks: no number can be opened, the rest reaches nothing and reports its code.
  SetTileApiHooks(TileApiHooks{});
  // A valid type gets past the type test and fails with -3 for want of a number, unlike the -1 of
  // the unknown types below.
  EXPECT_EQ(qv_InsertTile(1, 4), -3);
  // 1 << 16 has its low 16 bits clear, so a type cut to 16 bits would pass for type 0.
  for (int32_t type : {3, -1, 1 << 16}) {
    SCOPED_TRACE(type);
    int32_t v = 5;
    EXPECT_EQ(qv_GetTileSelect(type, 1, &v), -1);
    EXPECT_EQ(qv_SetTileSelect(type, 1, 1), -1);
    EXPECT_EQ(qv_InsertTile(type, 1), -1);
    EXPECT_EQ(qv_MoveTile(type, 1, 2, 0), -1);
    EXPECT_EQ(qv_RedrawTile(type, 1), -1);
    EXPECT_EQ(qv_RedrawTiles(type), -1);
    EXPECT_EQ(qv_SetTileListStart(type, 1), -1);
    EXPECT_EQ(qv_ScrollTileListEx(type, 1, 2), -1);
    EXPECT_EQ(qv_ScrollTileList(type, 1), -1);
    EXPECT_EQ(v, 5);
  }
  EXPECT_EQ(gToggles, 0);
}

std::vector<EventRecord> gKeys;
// Stores a copy of the record, so the test can look at it after the dispatch has returned.
bool TakeKey(EventRecord* e) {
  gKeys.push_back(*e);
  return false;
}

TEST(RunCommandTableEntryExport, RunsTheEntrysCommandKey) {
  const ApiAppHooks saved = GetApiAppHooks();
  // Starts from the saved hooks so that only the dispatch is replaced.
  ApiAppHooks hooks = saved;
  hooks.dispatchEvent = TakeKey;
  SetApiAppHooks(hooks);
  gKeys.clear();
  // The table has entries 0 and 1, which makes 2 the first index outside it. Entry 1 holds 'n' and
  // must arrive as a key-down event with the command modifier.
  CmdTable table(2);
  table[1].value1 = 'n';
  EXPECT_EQ(qv_RunCMDTableEntry(nullptr, 0), -1);
  EXPECT_EQ(qv_RunCMDTableEntry(&table, 2), -1);
  EXPECT_EQ(qv_RunCMDTableEntry(&table, -1), -1);
  EXPECT_TRUE(gKeys.empty());
  ASSERT_EQ(qv_RunCMDTableEntry(&table, 1), 0);
  ASSERT_EQ(gKeys.size(), 1u);
  EXPECT_EQ(gKeys[0].what, keyDown);
  EXPECT_EQ(gKeys[0].message, 'n');
  EXPECT_EQ(gKeys[0].modifiers, cmdKey);
  SetApiAppHooks(saved);
}

}  // namespace
