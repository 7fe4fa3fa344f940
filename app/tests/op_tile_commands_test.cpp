// The operation tile menu's commands: which operation they act on, what they open, the redo of
// the selected operations' groups, and the find callback.
#include "app/op_tile_commands.h"

#include "document/op_kinds.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "document/undo_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls in the order the hooks made them, each as a name and a number such as "edit 1". Tests
// compare the whole list, so an extra, missing or reordered call fails.
std::vector<std::string> gCalls;
bool gManagerTakes = false;

void Record(const std::string& what, int32_t v) { gCalls.push_back(what + " " + std::to_string(v)); }

// Replaces the hooks a command can reach with recorders, so a command shows up as text in gCalls
// and no window is needed.
class OpTileCommands : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    gCalls.clear();
    gManagerTakes = false;
    OpTileCommandHooks h;
    // Reads the global at each call, so a test can change the answer after SetUp has installed the
    // hooks.
    h.managerTakes = [](int32_t, int16_t) { return gManagerTakes; };
    h.editOp = [](int16_t op) { Record("edit", op); };
    h.openUtilMarkers = [](int16_t op) { Record("markers", op); };
    h.openToolTile = [](int32_t tool) { Record("tool", tool); };
    h.toggleDisplayBarItem5 = [] { Record("bar", 5); };
    h.redoAllOperations = [](int32_t mode) { Record("redo all", mode); };
    h.openMoveTo = [](int16_t op) { Record("move to", op); };
    h.openFind = [](int16_t op) { Record("find", op); };
    h.openOpProcessGroup = [](int16_t op) {
      Record("open group of", op);
      return true;  // a custom type handled it: nothing is created
    };
    SetOpTileCommandHooks(h);
    OpKindHooks k;
    // Operation 2 differs from the target 1 used in most rows, so falling back to the mouse shows
    // in the recorded number.
    k.opUnderMouse = [] { return int16_t(2); };
    SetOpKindHooks(k);
    OpServiceHooks s;
    // Tool 7 alone has a nonzero status, which is what lets command 3 open it for operation 1 and
    // do nothing for operation 2 with tool 3.
    s.getToolStatus = [](int32_t tool) { return tool == 7 ? int32_t(2) : int32_t(0); };
    s.callEventCallbacks = [](int32_t event, int32_t a, int32_t, int32_t*) {
      if (event == 38) Record("event 38", a);
      return false;
    };
    SetOpServiceHooks(s);
    UndoCommandHooks undo;
    // No test expects an "undo" entry, so an undo step pushed by a command would fail its
    // comparison.
    undo.pushUndoState = [](int32_t kind) { Record("undo", kind); };
    SetUndoCommandHooks(undo);
  }
  void TearDown() override {
    SetOpTileCommandHooks({});
    SetOpKindHooks({});
    SetUndoCommandHooks(UndoCommandHooks{});
    // The hooks and the menu target outlive the fixture, so they are put back for the next test.
    SetOpMenuTarget(-1);
    CreationTest::TearDown();
  }
};

TEST_F(OpTileCommands, EachCommandActsOnTheMenusOperation) {
  MakeOp(1, Info(0, 1), 7);
  MakeOp(2, Info(0, 1), 3);
  struct Case {
    int32_t command;
    int16_t target;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {1, 1, {"edit 1"}},
      {1, -1, {"edit 2"}},  // no target: the tile under the mouse
      {2, 1, {"markers 1"}},
      {3, 1, {"tool 7"}},
      {3, 2, {}},  // tool 3 does not exist
      {8, 1, {"redo all 0"}},
      {10, 1, {"move to 1"}},
      {11, 2, {"find 2"}},
      {4, 1, {}},
      {6, 1, {}},
      {9, 1, {}},
      {5, 1, {"bar 5"}},  // nothing selected: no geometry, no undo step
  };
  for (const Case& c : cases) {
    gCalls.clear();
    SetOpMenuTarget(c.target);
    HandleOpTileCommand(c.command, false);
    EXPECT_EQ(gCalls, c.calls) << "command " << c.command << " target " << c.target;
  }
}

TEST_F(OpTileCommands, ManagersTakeTheCommandFirstUnlessSkipped) {
  MakeOp(1, Info(0, 1), 7);
  SetOpMenuTarget(1);
  // The flag stays true for both calls below, so the second reaches the edit only through its true
  // argument.
  gManagerTakes = true;
  HandleOpTileCommand(1, false);
  EXPECT_TRUE(gCalls.empty());
  HandleOpTileCommand(1, true);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"edit 1"}));
}

TEST_F(OpTileCommands, RedoingTheSelectedGroupsSelectsTheFirstOnesGroup) {
  MakeOp(1, Info(0, 1), 7, 500);
  MakeOp(2, Info(0, 1), 7, 600);
  MakeOp(3, Info(0, 1), 7, 500);
  MakeOp(4, Info(0, 1), 7, 600);
  // Operation 2 is in group 600 (2 and 4) and operation 3 in group 500 (1 and 3). The groups are
  // opened through 1 and then 2, though 2 comes first in the selection.
  SelectOnly({2, 3});
  HandleOpTileCommand(7, false);
  // Asked first; each group opened once, through its first operation; announced at the end.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"event 38 101", "open group of 1",
                                              "open group of 2", "event 38 201"}));
  EXPECT_EQ(GetOpCreationRunMode(), 2);
  // The first selected operation (2) belongs to group 600: its operations end up selected.
  EXPECT_FALSE(IsOpTileSelected(1));
  EXPECT_TRUE(IsOpTileSelected(2));
  EXPECT_FALSE(IsOpTileSelected(3));
  EXPECT_TRUE(IsOpTileSelected(4));
  EXPECT_EQ(GetCurrentOp(), 2);
}

TEST_F(OpTileCommands, TheFindCallback) {
  // Without a tileMenuHandled hook the answer is the command less one: 5 gives 4, and 1 gives 0
  // after opening the find with -1 for the operation.
  EXPECT_EQ(OpTileFindCallback(0, 5), 4);
  EXPECT_EQ(OpTileFindCallback(0, 3), 2);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(OpTileFindCallback(0, 1), 0);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"find -1"}));
  // Starting from the installed hooks keeps the openFind recorder, so the empty gCalls below still
  // means something.
  OpTileCommandHooks h = GetOpTileCommandHooks();
  h.tileMenuHandled = [](int32_t, int32_t command, int64_t* answer) {
    *answer = 40 + command;
    return true;
  };
  SetOpTileCommandHooks(h);
  gCalls.clear();
  // The hook's answer, 40 + 2, comes back unchanged, with no one taken off.
  EXPECT_EQ(OpTileFindCallback(0, 2), 42);
  EXPECT_TRUE(gCalls.empty());
}

}  // namespace
