// Loading the process group of an operation from its tile, end to end over a part with two
// process groups, and the circle-size selection over a workgroup's circles.
#include "app/current_context.h"
#include "document/cur_op_refresh.h"
#include "app/op_tile_commands.h"
#include "app/shell_windows_wiring.h"
#include "app/tile_lists.h"
#include "app/utility_windows.h"
#include "app/event_pending.h"
#include "app/pending_calls.h"
#include "app/window_table.h"
#include "platform/windows.h"
#include "services/run_mode.h"
#include "document/op_kinds.h"
#include "document/process_groups.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/plane_geom.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "services/plugin_registries.h"

#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/slots/window_slot_ops.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int32_t> gEvents;
std::vector<int16_t> gWGs;

class OpProcessGroupLoad : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    // A whole-program run earlier in the process leaves the machine's stock fit wired; these
    // parts have no stock, and an empty stock box stops the regeneration with its alert.
    savedStock_ = GetStockFitHooks();
    SetStockFitHooks({});
    ResetPluginRegistries();
    ResetTileListRecords();
    ClearSelectionListeners();
    // A test before may leave a process group current, and the process list is not made afresh
    // while one is: these tests start from no group and an empty list.
    ClearProcessList();
    WireShellWindows();
    gEvents.clear();
    gWGs.clear();
    CurrentContextHooks c;
    c.changeCurWG = [](int16_t wg) { gWGs.push_back(wg); };
    SetCurrentContextHooks(c);
  }
  void TearDown() override {
    SetCurrentContextHooks({});
    SetWindowTableHooks({});
    SetPendingCallHooks({});
    SetEventPendingHooks({});
    SetOpTileCommandHooks({});
    SetOpKindHooks({});
    SetCurOpRefresh(nullptr);
    ClearSelectionListeners();
    ResetPluginRegistries();
    SetOpMenuTarget(-1);
    SetStockFitHooks(savedStock_);
    CreationTest::TearDown();
  }
  StockFitHooks savedStock_;
  // Operations 1 and 2 made by a process group of process 1; operation 3 by another group.
  void MakeTwoGroups() {
    MakeProcess(1, 3, 1.5);
    opcreatetest::OpsPerProcess()[1] = 2;
    CreateOpsForProcessGroup();
    ASSERT_EQ(ExistingOps(), (std::vector<int16_t>{1, 2}));
    CloseCurrentGroup();
    ClearProcessList();
    opcreatetest::OpsPerProcess().clear();
    DeselectAllTiles();
    MakeProcess(1, 4, 7.5);
    CreateOpsForProcessGroup();
    ASSERT_EQ(ExistingOps(), (std::vector<int16_t>{1, 2, 3}));
    ASSERT_EQ(GetOpProcessID(1), GetOpProcessID(2));
    ASSERT_NE(GetOpProcessID(3), GetOpProcessID(1));
    ClearProcessList();
    DeselectAllTiles();
  }
};

TEST_F(OpProcessGroupLoad, ClickingATileLoadsTheGroupThatMadeIt) {
  ASSERT_NO_FATAL_FAILURE(MakeTwoGroups());
  AddEventCallback(0, [](int32_t op, int64_t) {
    gEvents.push_back(0 * 100 + op);
    return int32_t(0);
  });
  AddEventCallback(12, [](int32_t op, int64_t) {
    gEvents.push_back(12 * 100 + op);
    return int32_t(0);
  });
  TileList& ops = GetTileList(3);
  ops.firstVisible = 1;
  ops.firstItem = 1;
  ops.lastItem = 10;
  SelectTile(ops, 1, false, false);
  ClickTileRow(ops, 3, false, false);
  EXPECT_FALSE(LoadOpProcessGroup(3));
  EXPECT_FALSE(IsOpTileSelected(1));
  EXPECT_FALSE(IsOpTileSelected(2));
  EXPECT_TRUE(IsOpTileSelected(3));
  EXPECT_EQ(GetCurrentOp(), 3);
  EXPECT_EQ(gWGs, (std::vector<int16_t>{GetOpWorkgroup(3)}));
  EXPECT_EQ(GetOpenedFromGroupId(), GetOpProcessID(3));
  ASSERT_EQ(GetProcessStatus(1), 2);
  trOpInfo info;
  GetProcessOpInfo(&info, 1);
  EXPECT_DOUBLE_EQ(info.get(OpInfoCommon::kClearance0), 7.5);
  EXPECT_EQ(GetCurrentProcess(), 0);
  EXPECT_EQ(gEvents, (std::vector<int32_t>{3, 1203}));

  // The tile menu's command 7 regenerates that group: the unlocked clearance comes back.
  trOpInfo op3;
  GetOpInfo(&op3, 3);
  op3.set(OpInfoCommon::kClearance1, 20.0);
  SetOpInfo(3, op3);
  SetOpMenuTarget(3);
  HandleOpTileCommand(7, false);
  EXPECT_EQ(ExistingOps(), (std::vector<int16_t>{1, 2, 3}));
  EXPECT_DOUBLE_EQ(InfoDouble(3, OpInfoCommon::kClearance1), 8.5);
  EXPECT_DOUBLE_EQ(InfoDouble(1, OpInfoCommon::kClearance1), 2.5);
  EXPECT_TRUE(IsOpTileSelected(3));
  EXPECT_FALSE(IsOpTileSelected(1));
}

TEST_F(OpProcessGroupLoad, AMissingOperationChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(MakeTwoGroups());
  AddEventCallback(0, [](int32_t op, int64_t) {
    gEvents.push_back(op);
    return int32_t(0);
  });
  SelectTile(GetTileList(3), 2, false, false);
  EXPECT_FALSE(LoadOpProcessGroup(9));
  EXPECT_FALSE(LoadOpProcessGroup(0));
  EXPECT_TRUE(IsOpTileSelected(2));
  EXPECT_TRUE(gEvents.empty());
  EXPECT_TRUE(gWGs.empty());
  EXPECT_EQ(FirstProcessWithStatus(), -1);  // the list was cleared
  MakeProcess(4);
  EXPECT_EQ(FirstProcessWithStatus(), 4);
}

TEST_F(OpProcessGroupLoad, APlugInThatHandlesACustomOperationEndsTheLoad) {
  ASSERT_NO_FATAL_FAILURE(MakeTwoGroups());
  trOpInfo info;
  GetOpInfo(&info, 3);
  info.setCustomName("acme.probe");
  SetOpInfo(3, info);
  OpServiceHooks s = GetOpServiceHooks();
  s.customTypeEvent = [](const char* name, int32_t event, int32_t, int32_t, int32_t* answer) {
    if (std::string(name) != "acme.probe") return false;
    if (answer && event == 0) *answer = 1;
    return true;
  };
  SetOpServiceHooks(s);
  EXPECT_TRUE(LoadOpProcessGroup(3));
  EXPECT_FALSE(IsOpTileSelected(3));  // nothing was loaded by the shell
  EXPECT_TRUE(gWGs.empty());
}

TEST_F(OpProcessGroupLoad, TheOperationStoreRedrawsAndForgetsItsTilesThroughTheLists) {
  ASSERT_NO_FATAL_FAILURE(MakeTwoGroups());
  static std::vector<std::string> drawn;
  drawn.clear();
  TileListHooks h;
  h.drawTile = [](int32_t w, int16_t index, int16_t, bool selected, bool) {
    drawn.push_back(std::to_string(w) + ":" + std::to_string(index) + (selected ? " on" : " off"));
  };
  SetTileListHooks(h);
  const Rect r{100, 100, 400, 300};
  gWindowTable[3].window = NewCWindow(nullptr, &r, nullptr, true, documentProc, kFirstWindowOfClass(), false, 0);
  TileList& ops = GetTileList(3);
  ops.firstItem = 1;
  ops.lastItem = 10;
  qvi_SetSilent(0);
  SelectTile(ops, 2, false, false);
  drawn.clear();
  SetOpTool(2, 9);  // the tool shows on the tile
  EXPECT_EQ(drawn, (std::vector<std::string>{"3:2 on"}));
  KillOp(2);  // a killed operation leaves no selection behind
  EXPECT_FALSE(IsOpTileSelected(2));
  EXPECT_EQ(GetOpTileAnchor(), -1);
  DisposeWindow(gWindowTable[3].window);
  gWindowTable[3].window = nullptr;
  SetTileListHooks({});
  qvi_SetSilent(1);
  // The window made the drawing core set itself up: it ends with the test.
  zmk_windows_exit();
  QDShutdown();
}

class CircleSize : public geotest::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    ASSERT_GE(wg_, 1);
    // Window 83 opens from the program's own dialog 211.
    keepRes_ = CurResFile();
    savedApp_ = refnums.appRefNum;
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    refnums.appRefNum = program_;
    WindowTableHooks t;
    t.openDialogWindow = [](int16_t dlog, int16_t window) { return NewDlogWindow(dlog, window, false); };
    SetWindowTableHooks(t);
  }
  void TearDown() override {
    TKCloseDialog(83);
    if (gWindowTable[83].itemRecords) DisposeHandle(gWindowTable[83].itemRecords);
    gWindowTable[83].itemRecords = nullptr;
    SetWindowTableHooks({});
    if (program_ > 0) CloseResFile(program_);
    if (keepRes_ > 0) UseResFile(keepRes_);
    refnums.appRefNum = savedApp_;
    QDShutdown();  // the dialogs' screen, made at the first dialog
    SetPartUnits(true);
    GeoTest::TearDown();
  }
  int16_t keepRes_ = 0, savedApp_ = 0, program_ = 0;
  int32_t Circle(double r) {
    trCircle c{};
    c.radius = r;
    c.dir = 1;
    return CreateCircle(wg_, c, false);
  }
  static bool Selected(int32_t slot) { return IsGeoSelected(GeoRef{slot, 2}, false); }
  int16_t wg_ = -1;
};

TEST_F(CircleSize, CirclesWithinTheUnitToleranceOfTheRadius) {
  SetPartUnits(true);
  const int32_t exact = Circle(0.5), near = Circle(0.50004), below = Circle(0.49996);
  const int32_t off = Circle(0.5001), under = Circle(0.4999);
  OpenCircleSizeSelect(true);
  SetItemRealValue(83, 2, 0.5);
  HandleCircleSizeItem(2);  // only item 1 acts
  EXPECT_FALSE(Selected(exact));
  HandleCircleSizeItem(1);
  EXPECT_TRUE(Selected(exact));
  EXPECT_TRUE(Selected(near));
  EXPECT_TRUE(Selected(below));
  EXPECT_FALSE(Selected(off));
  EXPECT_FALSE(Selected(under));
  SetGeoSelected(GeoRef{off, 2}, true, false);
  OpenCircleSizeSelect(false);
  HandleCircleSizeItem(1);
  EXPECT_FALSE(Selected(exact));
  EXPECT_FALSE(Selected(near));
  EXPECT_TRUE(Selected(off));  // outside the range: left as it was
  // A metric part's tolerance is 0.00127.
  SetPartUnits(false);
  const int32_t mm = Circle(12.701);
  OpenCircleSizeSelect(true);
  SetItemRealValue(83, 2, 12.7);
  HandleCircleSizeItem(1);
  EXPECT_TRUE(Selected(mm));
}

}  // namespace
