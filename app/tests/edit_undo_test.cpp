// Edit > Undo and Edit > Redo (commands 16 and 141) over the operation table, headless.
#include "app/menu_commands.h"
#include "app/menu_tables.h"
#include "app/undo_hooks.h"
#include "app/tests/tile_click_support.h"
#include "app_test_support.h"
#include "document/op_persist.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/processes.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "pathdata/store/path_tables.h"
#include "platform/menus.h"
#include "services/res_access.h"
#include "services/progress.h"
#include "services/run_mode.h"

#include <memory>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace apptest {
namespace {

using Ops = std::map<int16_t, int16_t>;  // number -> tool

class EditUndoTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    qvi_SetSilent(0);
    ResetUndoManager();
    RegisterUndoStateFactories();
    InstallUndoHooks();
    MakeResFile(root_ + "lang.rsc", {{FourCC("MEFU"), 3, TableBytes({16, 141, 0})}});
    refnums.lumStrRefNum = openresfile((root_ + "lang.rsc").c_str(), fsRdPerm);
    ASSERT_GT(refnums.lumStrRefNum, 0);
    LoadMenuCommandTables();
    for (int16_t id : {3, 200, 201}) AddMenu(id, "Undo;Redo");
    createresfile((root_ + "part.kvx").c_str());
    refnums.docRefNum = openresfile((root_ + "part.kvx").c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.docRefNum, 0);
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
    InitProcessList();
    ResetOpTileModel();
    // The operations made here use tools of no tool table: a tool table that a whole program run
    // of this process left wired would find none and read them as incomplete.
    savedOps_ = GetOpServiceHooks();
    OpServiceHooks ops = savedOps_;
    ops.getToolStatus = nullptr;
    SetOpServiceHooks(ops);
  }

  void TearDown() override {
    SetOpServiceHooks(savedOps_);
    CommitUndoStates();
    ResetUndoManager();
    // A test may replace or remove a kind's factory: the program's own come back for the tests
    // that run after it in this process.
    RegisterUndoStateFactories();
    SetUndoRefreshHooks(UndoRefreshHooks{});
    DisposeOpList();
    DisposeProcessList();
    ResetPathTables();
    ResetOpTileModel();
    for (int16_t id : menus_) {
      if (MenuHandle m = GetMenuHandle(id)) {
        DeleteMenu(id);
        DisposeMenu(m);
      }
    }
    zmk_close_all_resfiles();
    refnums.docRefNum = -1;
    refnums.lumStrRefNum = -1;
    AppTest::TearDown();
  }

  void AddMenu(int16_t id, const char* items) {
    MenuHandle m = newmenu(id, "M");
    appendmenu(m, items);
    InsertMenu(m, 0);
    menus_.push_back(id);
  }

  OpServiceHooks savedOps_;

  static void Menu(int16_t item) { DoMenuCommand((3 << 16) | item, false, false, false); }

  static bool ItemEnabled(int16_t item) { return IsMenuItemEnabled(GetMenuHandle(3), item); }

  static void MakeOp(int16_t op, int16_t tool) { tiletest::MakeOps({{op, tool}}); }

  static Ops Live() {
    Ops ops;
    for (int16_t op = 1; op <= 20; ++op)
      if (GetOpStatus(op) != 0) ops[op] = int16_t(GetOpTool(op));
    return ops;
  }

  static void CheckSlots() {
    std::set<int16_t> owned;
    for (int16_t op = 1; op <= 20; ++op) {
      if (GetOpStatus(op) == 0) continue;
      OpRecord r;
      ASSERT_TRUE(owned.insert(GetOpDataIndex(op)).second);
      ASSERT_TRUE(GetOpSlotRecord(GetOpDataIndex(op), r) && !r.isFree());
    }
    std::vector<int16_t> held;
    CollectUndoOpSlots(held);
    for (int16_t s : held) {
      OpRecord r;
      ASSERT_TRUE(GetOpSlotRecord(s, r) && !r.isFree()) << s;
    }
  }

  std::vector<int16_t> menus_;
};

TEST_F(EditUndoTest, TheEditMenuUndoesAndRedoesASequenceOfOperationActions) {
  UpdateMenus();
  EXPECT_FALSE(ItemEnabled(1));
  std::vector<Ops> before;
  auto act = [&](int32_t kind, auto&& body) {
    before.push_back(Live());
    PushUndoState(kind);
    body();
  };
  act(5, [] { MakeOp(1, 3); });
  EXPECT_TRUE(ItemEnabled(1));  // the menu follows every push
  EXPECT_FALSE(ItemEnabled(2));
  act(5, [] { MakeOp(2, 4); });
  act(5, [] { KillOp(1); });
  act(6, [] { MoveOp(2, 7); });
  act(5, [] { SetOpTool(7, 9); });
  const Ops last = Live();
  for (size_t i = before.size(); i-- > 0;) {
    Menu(1);
    ASSERT_EQ(Live(), before[i]) << "undo to " << i;
    CheckSlots();
  }
  EXPECT_FALSE(CanUndo());
  for (size_t i = 1; i < before.size(); ++i) {
    Menu(2);
    ASSERT_EQ(Live(), before[i]) << "redo to " << i;
    CheckSlots();
  }
  Menu(2);
  EXPECT_EQ(Live(), last);
  EXPECT_FALSE(CanRedo());
  Menu(2);  // nothing left to redo: nothing changes
  EXPECT_EQ(Live(), last);
}

TEST_F(EditUndoTest, ASolidOperationGuardRevertsOnlyTheStepItRecorded) {
  // A start-up run earlier in this process registers the workgroup state under kind 10: the
  // first guard below must meet a kind without a state.
  UndoStateFactoryRegistry::Remove(10);
  PushUndoState(5);
  MakeOp(1, 3);
  {
    UndoGuard guard;
    UndoGuardBegin(&guard);  // kind 10 has no state yet: nothing is recorded
  }                          // left early: the earlier step must stay
  EXPECT_EQ(UndoHistoryCount(), 1);
  EXPECT_EQ(GetOpStatus(1), 2);

  UndoStateFactoryRegistry::Register(10, [] { return std::make_unique<UndoState>(10, "Test"); });
  {
    UndoGuard guard;
    UndoGuardBegin(&guard);
    EXPECT_EQ(UndoHistoryCount(), 2);
  }
  UndoStateFactoryRegistry::Remove(10);
  EXPECT_EQ(UndoHistoryCount(), 1);
  EXPECT_FALSE(CanRedo());
  EXPECT_EQ(GetOpStatus(1), 2);
}

}  // namespace
}  // namespace apptest
