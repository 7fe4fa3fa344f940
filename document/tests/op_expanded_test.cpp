// The expanded-operation set: without an option only the postable list is built; with one a
// private copy of the table is made, swapped in and out, and killed without touching the
// document's table, its stored paths or its resources.
#include "ops_fixture.h"

#include <string>
#include <vector>

#include "document/op_expanded.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/partio/part_document.h"
#include "document/undo/undo_manager.h"
#include "pathdata/store/op_paths.h"

namespace {

int gBuilt = 0, gCleared = 0, gExpanded = 0;
bool gFullForm = false;

class ExpandedOps : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    saved_ = GetExpandedOpHooks();
    gBuilt = gCleared = gExpanded = 0;
    ExpandedOpHooks h;
    h.buildPostableList = [] { ++gBuilt; };
    h.clearPostableList = [] { ++gCleared; };
    SetExpandedOpHooks(h);
    MakeOp(1, Info(0, 1, 1), 4);
    MakeOp(2, Info(0, 2, 2), 5);
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start({0, 0, 0});
    f.set_end({1, 2, 3});
    WriteOpPath(1, {f});
    SetOpTileSelected(2, true);
    SetPartChanged(false);
  }
  void TearDown() override {
    KillExpOps();
    SetPostExpandOptionsOverride(nullptr, nullptr);
    SetExpandedOpHooks(saved_);
    DeselectAllTiles();
    OpsTest::TearDown();
  }
  static std::string Bytes(Handle h) {
    return h ? std::string(*h, size_t(GetHandleSize(h))) : std::string();
  }
  ExpandedOpHooks saved_;
};

TEST_F(ExpandedOps, WithoutAnOptionOnlyThePostableListIsBuilt) {
  CreateExpOps();
  EXPECT_EQ(gBuilt, 1);
  EXPECT_FALSE(HasExpOpSet());
  const std::string before = Bytes(GetOpListState().list);
  SwapExpOps(1);  // no set: ignored
  EXPECT_FALSE(ExpOpsSwappedIn());
  EXPECT_EQ(Bytes(GetOpListState().list), before);
}

TEST_F(ExpandedOps, ASetIsSwappedInAndOutAndKilledLeavingTheTableAsItWas) {
  const bool on = true;
  SetPostExpandOptionsOverride(nullptr, &on);
  ExpandedOpHooks h = GetExpandedOpHooks();
  // A split of one operation into a second piece: the expansion makes a new operation in the
  // swapped-in table with its own stored path.
  h.expandForPosting = [](bool fullForm) {
    ++gExpanded;
    gFullForm = fullForm;
    trOpInfo info;
    GetOpInfo(&info, 1);
    MakeOp(3, info, 4);
    CFeature f;
    f.set_type(kFeatLine);
    f.set_end({5, 0, 0});
    WriteOpPath(3, {f});
  };
  SetExpandedOpHooks(h);
  SetLastUndoKind(5);
  const std::string list = Bytes(GetOpListState().list);
  const std::string data = Bytes(GetOpListState().data);
  const int16_t slotCount = GetOpListState().slotCount;

  CreateExpOps();
  ASSERT_TRUE(HasExpOpSet());
  EXPECT_EQ(gExpanded, 1);
  EXPECT_TRUE(gFullForm) << "the first option clear asks for the full form";
  EXPECT_FALSE(ExpOpsSwappedIn());
  // The document's table is untouched by the expansion.
  EXPECT_EQ(Bytes(GetOpListState().list), list);
  EXPECT_EQ(GetOpStatus(3), 0);

  SwapExpOps(1);
  EXPECT_TRUE(ExpOpsSwappedIn());
  EXPECT_EQ(GetLastUndoKind(), 0);
  EXPECT_EQ(GetOpStatus(3), 2);
  EXPECT_TRUE(IsOpTileSelected(2));
  SwapExpOps(1);  // twice the same way: nothing
  EXPECT_EQ(GetOpStatus(3), 2);
  SwapExpOps(0);
  EXPECT_EQ(GetLastUndoKind(), 5);
  EXPECT_EQ(GetOpStatus(3), 0);
  SwapExpOps(0);
  EXPECT_EQ(GetOpStatus(3), 0);

  KillExpOps();
  EXPECT_FALSE(HasExpOpSet());
  EXPECT_EQ(Bytes(GetOpListState().list), list);
  EXPECT_EQ(Bytes(GetOpListState().data), data);
  EXPECT_EQ(GetOpListState().slotCount, slotCount);
  EXPECT_FALSE(IsPartChanged());
  EXPECT_TRUE(IsOpTileSelected(2));
  // Operation 1's stored path, shared by both tables, survives the kill.
  CPath path;
  ASSERT_TRUE(path.open_ex(0, GetOpDataIndex(1), false, 0, 0));
  EXPECT_EQ(path.count(), 1);
  path.close();
}

TEST_F(ExpandedOps, ASecondCreationReplacesTheSet) {
  const bool on = true, off = false;
  SetPostExpandOptionsOverride(&on, &off);
  CreateExpOps();
  ASSERT_TRUE(HasExpOpSet());
  EXPECT_EQ(gBuilt, 1) << "without an expansion the copy lists every operation for itself";
  CreateExpOps();
  EXPECT_TRUE(HasExpOpSet());
  EXPECT_EQ(gCleared, 2) << "each creation first kills the set it replaces";
  KillExpOps();
  EXPECT_FALSE(HasExpOpSet());
}

}  // namespace
