#pragma once
// The operation and process fixture with an empty undo history, the program's own undo states
// and empty tile lists; the history is committed and forgotten after each test.
#include "../ops_fixture.h"
#include "document/op_tile_list_state.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"

namespace undotest {

class UndoOpsTest : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    ResetUndoManager();
    RegisterUndoStateFactories();
    InitProcessList();
    ResetOpTileModel();
  }
  void TearDown() override {
    CommitUndoStates();
    ResetUndoManager();
    SetUndoRefreshHooks(UndoRefreshHooks{});
    SetFileIOPrefsLoader(nullptr);
    ResetOpTileModel();
    OpsTest::TearDown();
  }
};

}  // namespace undotest
