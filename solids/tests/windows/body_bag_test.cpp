// The body bag's rows and stashed flags, its defaults, its part life (rows rebuilt at open,
// emptied at close) and its plug-in API answers, on the test kit's modeller.
#include "solids/windows/body_bag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/undo/undo_manager.h"
#include "platform/memory.h"
#include "platform/toolbox_util.h"
#include "services/res_access.h"
#include "solids/build/solid_history.h"
#include "solids/table/modeller_library.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/windows/solid_delete.h"

namespace {

// What the bag's view hooks recorded and the answers they give. With the defaults there is no
// plug-in, the display bar shows solids, a delete is refused and no rebuild runs; a test changes a
// field to steer the next call.
struct Seen {
  std::vector<int16_t> drawn;
  std::vector<int32_t> messages;
  bool plugin = false;
  bool displayOn = true;
  bool confirm = false;
  bool rebuilding = false;
  int confirmAsked = 0;
};
// The hooks are lambdas without captures, so they reach the running test's record through this
// pointer. It must be set before any hook can run.
Seen* gSeen = nullptr;

// Runs each test on a new part with the test kit's modeller, and with hooks that record into seen_
// instead of touching a window.
class BodyBagTest : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    InstallSolidTable();
    // The hook tables go back to their defaults before InstallBodyBag runs. Resetting them
    // afterwards would wipe whatever the bag had put into them.
    SetSolidTableHooks(SolidTableHooks{});
    ResetSolidHistoryState();
    SetSolidHistoryHooks(SolidHistoryHooks{});
    SetModellerDatabaseHooks(ModellerDatabaseHooks{});
    ClearBagRows();
    InstallBodyBag();
    gSeen = &seen_;
    BodyBagViewHooks v;
    v.drawRow = [](int16_t row, bool) { gSeen->drawn.push_back(row); };
    v.pluginPresent = [] { return gSeen->plugin; };
    // Keeps the message number alone; the arguments are dropped and the answer is 0.
    v.pluginMessage = [](int32_t msg, int32_t, int32_t, void*) {
      gSeen->messages.push_back(msg);
      return 0;
    };
    v.displayBarSolidsOn = [] { return gSeen->displayOn; };
    v.confirmDelete = [] {
      ++gSeen->confirmAsked;
      return gSeen->confirm;
    };
    v.isRebuilding = [] { return gSeen->rebuilding; };
    SetBodyBagViewHooks(v);
    // The part is made last, with the hooks already in place, because its flow also sets up the
    // bag's defaults and grid. The save test reopens the part under this name.
    ASSERT_TRUE(NewPart("bag.ekvx"));
    ASSERT_TRUE(SolidTableLoaded());
  }
  // The base class finishes while the hooks and gSeen are still valid. The view hooks are cleared
  // before gSeen becomes null, since they use it without a check.
  void TearDown() override {
    parttest::PartFlowTest::TearDown();
    SetBodyBagViewHooks(BodyBagViewHooks{});
    SetSolidTableLoadedProc(nullptr);
    SetModellerDatabaseHooks(ModellerDatabaseHooks{});
    SetSolidHistoryHooks(SolidHistoryHooks{});
    ResetSolidHistoryState();
    ClearBagRows();
    DisposeBagGrid();
    gSeen = nullptr;
    if (IsModellerLoaded()) BiDatabaseClose();
    ResetModellerScale();
  }
  // Adds a small block with its own modeller body and returns its number in the list. Numbers
  // start at 1 in the new part, so tests name solids by plain numbers after a few calls.
  static int32_t Add(const char* name = "s") {
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03}));
    r.cs = 1;
    return AddSolidToList(r, name);
  }
  // The solid in each row, counted from row 1. A freed row in the middle reads as 0, so {5, 0, 9}
  // means that row 2 is empty.
  static std::vector<int32_t> Rows() {
    std::vector<int32_t> out;
    for (int16_t r = 1; r <= GetBagRowCount(); ++r) out.push_back(GetBagRowSolid(r));
    return out;
  }
  static bool Stashed(int32_t s) { return GetSolidRecPtr(s)->stashed != 0; }
  Seen seen_;
};

TEST_F(BodyBagTest, FreedRowsAreReusedAndEmptyRowsAtTheEndDropped) {
  for (int i = 0; i < 11; ++i) Add();
  BagSolid(5, false);
  BagSolid(7, false);
  BagSolid(9, false);
  EXPECT_EQ(Rows(), (std::vector<int32_t>{5, 7, 9}));
  // RestoreBagRow takes a row, not a solid. Solid 7 sits in row 2, hence the lookup first.
  RestoreBagRow(FindBaggedSolid(7));
  EXPECT_FALSE(Stashed(7));
  EXPECT_EQ(Rows(), (std::vector<int32_t>{5, 0, 9}));
  EXPECT_FALSE(IsBagRowLive(2));
  BagSolid(11, false);
  // The new solid fills the gap in row 2 instead of opening row 4.
  EXPECT_EQ(FindBaggedSolid(11), 2);
  RestoreBagRow(FindBaggedSolid(9));
  // Solid 9 was in row 3, the last one, so the count falls from 3 to 2 instead of leaving an empty
  // row.
  EXPECT_EQ(GetBagRowCount(), 2);
  EXPECT_EQ(Rows(), (std::vector<int32_t>{5, 11}));
  EXPECT_TRUE(IsBagRowLive(1) && IsBagRowLive(2));
  // Restoring the last ones empties the rows altogether.
  RestoreBagRow(2);
  RestoreBagRow(1);
  EXPECT_EQ(GetBagRowCount(), 0);
}

TEST_F(BodyBagTest, BaggingABaggedSolidChangesNothing) {
  Add();
  // The second solid, so its number is 2 while its row is 1; mixing up the two would show.
  const int32_t s = Add();
  BagSolid(s, false);
  GetSolidRecPtr(s)->thumbRect[2] = 40;  // the window placed its icon
  GetSolidRecPtr(s)->thumbRect[3] = 40;
  // The whole table is compared, so a second bagging that reset the icon's place would fail here.
  const std::vector<uint8_t> table = CaptureSolidTable();
  const size_t drawn = seen_.drawn.size();
  BagSolid(s, false);
  EXPECT_EQ(CaptureSolidTable(), table);
  EXPECT_EQ(Rows(), (std::vector<int32_t>{s}));
  EXPECT_EQ(seen_.drawn.size(), drawn);
}

TEST_F(BodyBagTest, RestoringAnEmptyOrMissingRowAndDuringARebuild) {
  for (int i = 0; i < 3; ++i) Add();
  BagSolid(1, false);
  BagSolid(3, false);
  RestoreBagRow(1);  // row 1 empty, row 2 still holds 3
  const int32_t beeps = GetSysBeepCount();
  RestoreBagRow(1);
  // An empty row within the count beeps. Rows 0 and 9 lie outside the two rows and are ignored
  // silently.
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  RestoreBagRow(0);
  RestoreBagRow(9);
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  seen_.rebuilding = true;
  RestoreBagRow(2);
  // A restore during a rebuild does nothing and is not queued: the same call has to be made again
  // afterwards.
  EXPECT_TRUE(Stashed(3));
  seen_.rebuilding = false;
  RestoreBagRow(2);
  EXPECT_FALSE(Stashed(3));
}

TEST_F(BodyBagTest, ThePluginIsToldAndAnUnplacedIconGetsTheDefaultSize) {
  Add();
  seen_.plugin = true;
  CreateBagGrid(true);
  // No plug-in was present while SetUp made the part, so the one message here comes from this grid
  // creation.
  EXPECT_EQ(seen_.messages, (std::vector<int32_t>{4098}));
  // The default icon rectangle of the bag's defaults, not the grid's.
  int16_t rect[4] = {0, 0, 64, 64};
  SetBagGridIconRect(rect);
  BagSolid(1, false);
  const SolidRec* r = GetSolidRecPtr(1);
  EXPECT_EQ(int16_t(r->thumbRect[2]), 70);
  EXPECT_EQ(int16_t(r->thumbRect[3]), 70);
  EXPECT_EQ(seen_.messages.back(), 4100);
  RemoveFromBag(1);
  EXPECT_EQ(seen_.messages.back(), 4100);
  EXPECT_FALSE(Stashed(1));
}

TEST_F(BodyBagTest, APartWithBaggedSolidsKeepsThemAcrossSaveAndOpen) {
  for (int i = 0; i < 4; ++i) Add();
  BagSolid(3, false);
  BagSolid(1, false);
  SolidRec* three = GetSolidRecPtr(3);
  const int16_t placed[4] = {10, 20, 60, 90};  // top, left, bottom, right
  std::memcpy(three->thumbRect, placed, sizeof placed);
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  ClearBagRows();  // the modeller database's close is not part of this fixture
  ASSERT_TRUE(Open("bag.ekvx"));
  EXPECT_TRUE(Stashed(1));
  EXPECT_TRUE(Stashed(3));
  EXPECT_FALSE(Stashed(2));
  // Solid 3 was bagged first, yet the place of its icon comes back unchanged even though its row
  // does not.
  EXPECT_EQ(std::memcmp(GetSolidRecPtr(3)->thumbRect, placed, sizeof placed), 0);
  // Rows in solid order; the first bagged solid (1) has no icon yet: icons of 78 by 78.
  EXPECT_EQ(Rows(), (std::vector<int32_t>{1, 3}));
  int16_t icon[4];
  GetBagGridIconRect(icon);
  EXPECT_EQ(icon[2], 78);
  EXPECT_EQ(icon[3], 78);
}

TEST_F(BodyBagTest, TheFirstPlacedIconSetsTheGridMovedToTheOrigin) {
  for (int i = 0; i < 2; ++i) Add();
  BagSolid(1, false);
  BagSolid(2, false);
  const int16_t placed[4] = {10, 20, 60, 90};
  std::memcpy(GetSolidRecPtr(2)->thumbRect, placed, sizeof placed);
  RestoreBagRow(1);  // rows {0, 2}: the rebuild starts afresh from the flags
  ASSERT_EQ(Rows(), (std::vector<int32_t>{0, 2}));
  // Solid 2 is now the first bagged solid. Its rectangle 10, 20, 60, 90 is moved to the origin,
  // giving a height of 60 - 10 = 50 and a width of 90 - 20 = 70.
  RebuildBagAtOpen();
  int16_t icon[4];
  GetBagGridIconRect(icon);
  EXPECT_EQ(icon[0], 0);
  EXPECT_EQ(icon[1], 0);
  EXPECT_EQ(icon[2], 50);
  EXPECT_EQ(icon[3], 70);
  EXPECT_EQ(Rows(), (std::vector<int32_t>{2}));
  // The gap is gone, so solid 2 is drawn in row 1 and no longer in row 2.
  EXPECT_EQ(seen_.drawn.back(), 1);
}

TEST_F(BodyBagTest, RowsAreEmptiedWithThePartsDatabase) {
  Add();
  BagSolid(1, false);
  ASSERT_NE(GetModellerDatabaseHooks().emptyBodyBagRows, nullptr);
  // Calls the hook directly, without closing the database. It removes the grid as well as the
  // rows.
  GetModellerDatabaseHooks().emptyBodyBagRows();
  EXPECT_EQ(GetBagRowCount(), 0);
  EXPECT_FALSE(BagGridExists());
}

TEST_F(BodyBagTest, DefaultsAreMadeWhenMissingAndStoredBack) {
  // The new part's flow made the record and the grid.
  EXPECT_TRUE(BagGridExists());
  Handle h = GetUserDefaultsRes(FourCC("EngV"), kBagDefaultsId);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(GetHandleSize(h), 9);
  const uint8_t want[9] = {1, 0, 0, 0, 0, 70, 0, 70, 0};
  // Compared byte for byte, so the stored layout is fixed as well as the values.
  EXPECT_EQ(std::memcmp(*h, want, 9), 0);
  CreateBagGrid(false);
  const int16_t rect[4] = {0, 0, 90, 100};
  SetBagGridIconRect(rect);
  // Storing takes the flag and rectangle from the live grid: false comes back as keepArranged 0,
  // and the new size replaces 70 by 70.
  StoreBagDefaults();
  const BagDefaults d = LoadBagDefaults();
  EXPECT_EQ(d.keepArranged, 0);
  EXPECT_EQ(d.iconRect[2], 90);
  EXPECT_EQ(d.iconRect[3], 100);
}

TEST_F(BodyBagTest, ADeletedSolidGoesDormantAndLeavesTheSelectionAndTheBag) {
  for (int i = 0; i < 3; ++i) Add();
  BagSolid(2, false);
  GetSolidSelectList().AddBody(1, false);
  GetSolidSelectList().AddBody(3, false);
  GetSolidRecPtr(1)->selected = 1;
  // Neither 0 nor 4 names one of the three solids, so both are refused with -1.
  EXPECT_EQ(qv_DeleteSol(0, false), -1);
  EXPECT_EQ(qv_DeleteSol(4, false), -1);

  EXPECT_EQ(qv_DeleteSol(1, true), 0);
  EXPECT_EQ(GetSolidStatus(1), 3);
  EXPECT_EQ(GetSolidRecPtr(1)->selected, 0);
  EXPECT_FALSE(GetSolidSelectList().HasBody(1));
  EXPECT_TRUE(GetSolidSelectList().HasBody(3));  // the rest of the selection stays
  EXPECT_EQ(qv_DeleteSol(1, false), -1);         // dormant: no longer live

  EXPECT_EQ(qv_DeleteSol(2, false), 0);
  EXPECT_FALSE(Stashed(2));
  // Rows count from 1, so 0 means that the solid is in no row.
  EXPECT_EQ(FindBaggedSolid(2), 0);
  EXPECT_EQ(GetSolidStatus(3), 0);
}

TEST_F(BodyBagTest, PluginApiAnswers) {
  Add();
  Add();
  // Solid 2 stays in the list but is no longer live. The API answers -1 for a number outside the
  // list and -2 for one inside it without a live solid.
  SetSolidStatus(2, 2);
  EXPECT_EQ(qv_BagSolid(0), -1);
  EXPECT_EQ(qv_BagSolid(SolidCount() + 1), -1);
  EXPECT_EQ(qv_BagSolid(3), -2);  // a free slot of the list
  EXPECT_EQ(qv_BagSolidEx(2, false), -2);
  EXPECT_EQ(qv_UnBagSolid(2), -2);
  EXPECT_EQ(qv_BagSolid(1), 0);
  EXPECT_TRUE(Stashed(1));
  // Bagging a bagged solid, like unbagging a free one below, counts as success.
  EXPECT_EQ(qv_BagSolid(1), 0);
  EXPECT_EQ(qv_UnBagSolid(1), 0);
  EXPECT_FALSE(Stashed(1));
  EXPECT_EQ(qv_UnBagSolid(1), 0);
  EXPECT_EQ(qv_DoZizaRov(true), 0);
  EXPECT_FALSE(qv_IsZizaRovOpen());  // no window and no plug-in
}

TEST_F(BodyBagTest, BaggingTheSelection) {
  for (int i = 0; i < 3; ++i) Add();
  seen_.displayOn = false;
  GetSolidRecPtr(2)->selected = 1;
  BagSelectedSolids(true);
  // With the display bar's solids off, the command leaves even a selected solid alone.
  EXPECT_FALSE(Stashed(2));
  seen_.displayOn = true;
  GetSolidRecPtr(2)->selected = 0;
  const int32_t beeps = GetSysBeepCount();
  BagSelectedSolids(true);
  // With the display on but nothing selected, it beeps.
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  GetSolidRecPtr(1)->selected = GetSolidRecPtr(3)->selected = 1;
  BagSelectedSolids(true);
  EXPECT_EQ(Rows(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(GetSolidRecPtr(1)->selected, 0);
  // Bagging cleared the selected flag, so solid 3 must be selected again before it can be taken
  // out.
  GetSolidRecPtr(3)->selected = 1;
  UnbagSelectedSolids();
  EXPECT_EQ(Rows(), (std::vector<int32_t>{1}));
}

TEST_F(BodyBagTest, DeletingBaggedSolidsAsksFirstForAnUnusedDerivedSolid) {
  for (int i = 0; i < 3; ++i) Add();
  // A base solid goes without a question.
  MarkSolidImported(3);
  BagSolid(3, false);
  GetSolidRecPtr(3)->selected = 1;
  DeleteBaggedSelection();
  EXPECT_EQ(seen_.confirmAsked, 0);
  EXPECT_EQ(GetSolidStatus(3), 2);
  // A round that no other solid uses asks once.
  RecordRound(1, 2, 0.1, 0, nullptr);
  BagSolid(1, false);
  GetSolidRecPtr(1)->selected = 1;
  seen_.confirm = false;
  DeleteBaggedSelection();
  EXPECT_EQ(seen_.confirmAsked, 1);
  EXPECT_EQ(GetSolidStatus(1), 0);
  // A refusal leaves the solid live, bagged and still selected, which is why the next call needs
  // no new selection.
  EXPECT_TRUE(Stashed(1));
  seen_.confirm = true;
  DeleteBaggedSelection();
  EXPECT_EQ(GetSolidStatus(1), 2);
  EXPECT_EQ(GetBagRowCount(), 0);
}

TEST_F(BodyBagTest, ACommitGivesTheEditedSolidBackFromTheBag) {
  const int32_t s = Add("edited");
  RecordSphere(s, 0, 0, 0, 1);
  BagSolid(s, false);
  SetEditSolid(true, s);
  SolidRec result = NewSolidRec();
  result.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {0.05, 0.05, 0.05}));
  int32_t out = 0;
  ASSERT_TRUE(CommitSolidResult(result, &out, -1, -1, -1, nullptr));
  // The result replaces the edited solid under its own number instead of adding a new one, and the
  // commit also takes it out of the bag.
  EXPECT_EQ(out, s);
  EXPECT_FALSE(Stashed(s));
  EXPECT_EQ(GetBagRowCount(), 0);
}

}  // namespace
