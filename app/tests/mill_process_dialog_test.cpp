// The mill process opener: the defaults sections it loads for each kind and mode (read through
// a defaults store of the test), the process it makes current, the refusals, a plug-in that
// shows its own dialog, and the kind without a dialog.
#include "app/mill_process_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/cam_palette.h"
#include "app/redo_all.h"
#include "app/tile_lists.h"
#include "app/window_table.h"
#include "document/feat_heights.h"
#include "document/op_info.h"
#include "document/processes.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "geometry/machine_def_seam.h"
#include "platform/os.h"
#include "services/custom_op_registries.h"
#include "services/run_mode.h"
#include "toolkit/toolkit_hooks.h"

namespace {

std::vector<int16_t> gSections;
std::vector<std::pair<int16_t, int16_t>> gBuilt;  // process, mode
bool gLathePart = false;

class MillOpener : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    gSections.clear();
    gBuilt.clear();
    gLathePart = false;
    SetMillDefaultsLoader([](trOpInfo&, int16_t section) {
      gSections.push_back(section);
      return int32_t(0);
    });
    for (int32_t k = 0; k < 5; ++k) {
      saved_[k] = GetMillDialogBuilder(k);
      RegisterMillDialogBuilder(k, [](int16_t p, int16_t m) { gBuilt.emplace_back(p, m); });
    }
    MachineDefHooks m;
    m.isLathePart = [] { return gLathePart; };
    SetMachineDefHooks(m);
    savedSilentAlerts_ = qvi_GetSilent();
    qvi_SetSilent(0);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    qvi_SetSilent(savedSilentAlerts_);
    OSKClearMessageBoxLog();
    SetMachineDefHooks(MachineDefHooks{});
    for (int32_t k = 0; k < 5; ++k) RegisterMillDialogBuilder(k, saved_[k]);
    SetMillDefaultsLoader(nullptr);
    CustomOpEventCallbacks::ClearAll();
    SetCurrentProcess(0);
    CreationTest::TearDown();
  }
  // A selected mill process of a kind with a style in the fields the opener reads.
  static void Process(int16_t n, int32_t kind, int32_t style = 0, int32_t status = 2) {
    trOpInfo info = Info(0, kind, uint8_t(n));
    info.set(OpInfoField<int32_t>{3109}, 0);  // a drilling cycle of the list
    if (kind == 2) info.set(OpInfoField<int32_t>{3346}, style);
    if (kind == 4) info.set(OpInfoField<int32_t>{492}, style);
    if (kind == 1 || kind == 2) info.set(OpInfoField<int16_t>{3201}, int16_t(0));
    NewProcessSlot(n);
    SetProcessStatus(n, status);
    SetProcessTool(n, 3);
    SetProcessOpInfo(n, info);
  }
  MillDialogBuilder saved_[5] = {};
  int32_t savedSilentAlerts_ = 0;
};

TEST_F(MillOpener, DefaultsSectionsByKindAndMode) {
  struct Case {
    int32_t kind, style;
    int16_t mode, previous;
    std::vector<int16_t> sections;
  };
  const Case cases[] = {
      {0, 0, 0, 0, {0}},      {0, 0, 1, 0, {}},        {0, 0, 2, 1, {0}},       {0, 0, 2, 0, {}},
      {0, 0, 3, 0, {}},       {1, 0, 0, 0, {1}},       {1, 0, 1, 0, {}},        {1, 0, 2, 2, {1}},
      {1, 0, 3, 0, {}},       {2, 3, 0, 0, {2, 6}},    {2, 2, 0, 0, {2, 5}},    {2, 1, 0, 0, {2, 4}},
      {2, 0, 2, 1, {2, 4}},   {2, 3, 2, 2, {}},        {2, 3, 1, 0, {}},        {2, 3, 3, 0, {}},
      {3, 0, 0, 0, {3}},      {3, 0, 1, 0, {}},        {3, 0, 2, 0, {3}},       {3, 0, 3, 0, {}},
      {4, 2, 0, 0, {17, 23}}, {4, 3, 2, 1, {17, 24}},  {4, 0, 0, 0, {17, 22}},  {4, 0, 1, 0, {}},
  };
  for (const Case& c : cases) {
    Process(4, c.kind, c.style);
    gSections.clear();
    gBuilt.clear();
    SetCurrentProcess(0);
    OpenMillProcessDialog(4, c.mode, c.previous);
    EXPECT_EQ(gSections, c.sections) << "kind " << c.kind << " style " << c.style << " mode " << c.mode;
    EXPECT_EQ(gBuilt, (std::vector<std::pair<int16_t, int16_t>>{{4, c.mode}})) << "kind " << c.kind;
    EXPECT_EQ(GetCurrentProcess(), 4);
  }
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

// The step rule on a contour and a pocket of Z top 0, bottom -0.8, bottom stock 0.1 and a step
// of 0.25: one cut takes the whole depth as its step and the depth less the stock as its cut
// when the kind changed; a tool assigned stores nothing for one cut, and no cut changes nothing.
TEST_F(MillOpener, ASingleCutTakesTheWholeDepthAsItsStep) {
  struct Case {
    int32_t kind;
    int16_t mode, cuts;
    double step, cut;
  };
  const Case cases[] = {{1, 2, 1, 0.8, 0.7}, {2, 2, 1, 0.8, 0.7}, {1, 1, 1, 0.25, 0.3},
                        {1, 2, 0, 0.25, 0.3}, {2, 1, 0, 0.25, 0.3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " mode " + std::to_string(c.mode) + " cuts " + std::to_string(c.cuts));
    Process(4, c.kind);
    trOpInfo info = ProcessOpInfo(4);
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoMill::kBottomZ, -0.8);
    info.set(OpInfoCut::kZStock, 0.1);
    info.set(OpInfoCut::kDepthStep, 0.25);
    info.set(OpInfoCut::kCutDepth, 0.3);
    info.set(OpInfoCut::kDepthCuts, uint16_t(c.cuts));
    SetProcessOpInfo(4, info);
    SetCurrentProcess(0);
    OpenMillProcessDialog(4, c.mode, int16_t(c.kind == 1 ? 2 : 1));
    const trOpInfo after = ProcessOpInfo(4);
    EXPECT_NEAR(after.get(OpInfoCut::kDepthStep), c.step, 1e-12);
    EXPECT_NEAR(after.get(OpInfoCut::kCutDepth), c.cut, 1e-12);
  }
}

TEST_F(MillOpener, TheOpenedProcessIsTheOneSelectedInTheList) {
  // The list shows its rows from item 3 on, scrolled to index 2.
  ResetTileListRecords();
  TileList& list = GetTileList(5);
  list.firstItem = 3;
  list.lastItem = 7;
  list.firstVisible = 2;
  Process(4, 1);
  Process(6, 1);
  for (int16_t n : {4, 6}) SetProcessFlag(n, 0);
  OpenMillProcessDialog(6, 3, 1);
  EXPECT_TRUE(GetProcessFlag(6) & kTileSelected);
  EXPECT_FALSE(GetProcessFlag(4) & kTileSelected);
  ResetTileListRecords();
}

TEST_F(MillOpener, ANewProcessLosesItsCustomType) {
  Process(2, 1);
  trOpInfo info = ProcessOpInfo(2);
  info.setCustomName("Engrave");
  SetProcessOpInfo(2, info);
  OpenMillProcessDialog(2, 3, 1);
  EXPECT_EQ(ProcessOpInfo(2).customName(), "Engrave");  // as it stands
  OpenMillProcessDialog(2, 0, 1);
  EXPECT_EQ(ProcessOpInfo(2).customName(), "");
}

TEST_F(MillOpener, AProcessThatIsNotSelectedOpensNothing) {
  Process(3, 0, 0, 1);
  SetCurrentProcess(7);
  OpenMillProcessDialog(3, 3, 0);
  EXPECT_TRUE(gBuilt.empty());
  EXPECT_TRUE(gSections.empty());
  EXPECT_EQ(GetCurrentProcess(), 7);
  OpenMillProcessDialog(9, 3, 0);  // no such process
  EXPECT_TRUE(gBuilt.empty());
  EXPECT_EQ(GetCurrentProcess(), 7);
}

// Every opening that gets past the checks ends by showing the material items again (when a
// custom material database is installed); a refused or unrepaired process does not.
TEST_F(MillOpener, AnOpeningEndsByRefreshingTheMaterialDisplay) {
  static int refreshes = 0;
  static bool installed = true;
  const WindowTableHooks saved = GetWindowTableHooks();
  WindowTableHooks h = saved;
  h.customMaterialInstalled = [] { return installed; };
  h.refreshMaterialDisplay = [] { ++refreshes; };
  SetWindowTableHooks(h);
  struct Case {
    const char* what;
    int32_t status;
    bool lathePart, installed, noBuilder;
    int refreshes;
  };
  const Case cases[] = {{"opened", 2, false, true, false, 1},     {"kind without a builder", 2, false, true, true, 1},
                        {"no custom database", 2, false, false, false, 0}, {"not selected", 1, false, true, false, 0},
                        {"repair failed", 2, true, true, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Process(4, 1, 0, c.status);
    gLathePart = c.lathePart;
    installed = c.installed;
    refreshes = 0;
    if (c.noBuilder) RegisterMillDialogBuilder(1, nullptr);
    OpenMillProcessDialog(4, 3, 1);
    EXPECT_EQ(refreshes, c.refreshes);
    RegisterMillDialogBuilder(1, [](int16_t p, int16_t m) { gBuilt.emplace_back(p, m); });
  }
  SetWindowTableHooks(saved);
}

TEST_F(MillOpener, AFailedRepairLeavesNoCurrentProcess) {
  gLathePart = true;  // a mill process on a lathe part cannot be repaired
  Process(5, 1);
  OpenMillProcessDialog(5, 0, 1);
  EXPECT_EQ(GetCurrentProcess(), 0);
  EXPECT_TRUE(gBuilt.empty());
  EXPECT_TRUE(gSections.empty());
  EXPECT_EQ(OSKMessageBoxLog().size(), size_t(1));
}

TEST_F(MillOpener, APluginShowsItsOwnDialog) {
  Process(6, 1);
  trOpInfo info = ProcessOpInfo(6);
  info.setCustomName("Engrave");
  SetProcessOpInfo(6, info);
  ASSERT_TRUE(CustomOpEventCallbacks::Register("Engrave", 7, [](int32_t, int64_t) { return int32_t(1); }));
  OpenMillProcessDialog(6, 3, 1);
  EXPECT_TRUE(gBuilt.empty());
  EXPECT_EQ(GetCurrentProcess(), 6);
  // A callback that answers 0 leaves the dialog to the program.
  CustomOpEventCallbacks::ClearAll();
  ASSERT_TRUE(CustomOpEventCallbacks::Register("Engrave", 7, [](int32_t, int64_t) { return int32_t(0); }));
  OpenMillProcessDialog(6, 3, 1);
  EXPECT_EQ(gBuilt, (std::vector<std::pair<int16_t, int16_t>>{{6, 3}}));
}

TEST_F(MillOpener, SuppressedDialogsAndKindsWithoutABuilder) {
  Process(8, 4);
  SetDialogSuppression(true);
  OpenMillProcessDialog(8, 0, 4);
  SetDialogSuppression(false);
  EXPECT_TRUE(gBuilt.empty());
  EXPECT_EQ(gSections, (std::vector<int16_t>{17, 22}));  // the record is still prepared
  RegisterMillDialogBuilder(4, nullptr);
  OpenMillProcessDialog(8, 3, 4);
  EXPECT_TRUE(gBuilt.empty());
  EXPECT_EQ(GetCurrentProcess(), 8);
}

// A new contour, pocket or surface process takes the heights block, the workgroup and its use
// from the first other selected process of those kinds; nothing else of the record, and nothing
// for an existing process, a kind that stayed, another kind or an unselected lender.
TEST_F(MillOpener, ANewProcessTakesTheHeightsOfAnotherSelectedProcess) {
  constexpr int16_t kNew = 4;
  // A lender in slot n: its own heights, workgroup and CS choice.
  auto lender = [](int16_t n, int32_t kind, int32_t status) {
    Process(n, kind, 0, status);
    trOpInfo info = ProcessOpInfo(n);
    trFeatHeights h{};
    GetFeatHeights(&h, info);
    h.cp1Incr = n == 2 ? 2.5 : 1.5;
    h.depth = n == 2 ? -0.75 : -0.25;
    h.csMode = 2;
    h.csAttr.set(u"Side");
    PutFeatHeights(info, h);
    info.set(OpInfoMill::WorkgroupField(info), uint16_t(n * 10));
    info.set(OpInfoMill::kRebuildFromWG, uint8_t(1));
    info.set(OpInfoMill::kTopZ, 7.0);
    SetProcessOpInfo(n, info);
  };
  struct Case {
    const char* what;
    int32_t kind2, status2, kind6, status6;  // status 0: no process in the slot
    int32_t kind;
    int16_t mode, previous;
    int16_t from;  // the lender, 0 none
  };
  const Case cases[] = {
      {"no other process", 0, 0, 0, 0, 1, 0, 1, 0},
      {"a selected drilling process", 0, 2, 0, 0, 1, 0, 1, 0},
      {"a selected pocket", 2, 2, 0, 0, 1, 0, 1, 2},
      {"an unselected pocket, a selected surface after it", 2, 1, 4, 2, 1, 0, 1, 6},
      {"the first of two", 1, 2, 2, 2, 2, 0, 2, 2},
      {"drilling first, a contour after it", 0, 2, 1, 2, 4, 0, 4, 6},
      {"a surface lends to a pocket", 4, 2, 0, 0, 2, 0, 2, 2},
      {"an existing process", 2, 2, 0, 0, 1, 1, 1, 0},
      {"an existing process shown again", 2, 2, 0, 0, 1, 3, 1, 0},
      {"the kind changed", 2, 2, 0, 0, 1, 2, 2, 2},
      {"the kind stayed", 2, 2, 0, 0, 1, 2, 1, 0},
      {"a new drilling process", 2, 2, 0, 0, 0, 0, 0, 0},
      {"a new thread milling process", 2, 2, 0, 0, 3, 0, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    Process(kNew, c.kind);
    trOpInfo mine = ProcessOpInfo(kNew);
    trFeatHeights h{};
    GetFeatHeights(&h, mine);
    h.cp1Incr = 9;
    h.depth = 9;
    h.csMode = 1;
    PutFeatHeights(mine, h);
    mine.set(OpInfoMill::WorkgroupField(mine), uint16_t(44));
    mine.set(OpInfoMill::kTopZ, -3.0);
    SetProcessOpInfo(kNew, mine);
    if (c.status2) lender(2, c.kind2, c.status2);
    if (c.status6) lender(6, c.kind6, c.status6);
    SetCurrentProcess(0);
    OpenMillProcessDialog(kNew, c.mode, c.previous);
    const trOpInfo after = ProcessOpInfo(kNew);
    GetFeatHeights(&h, after);
    if (c.from) {
      EXPECT_DOUBLE_EQ(double(h.cp1Incr), c.from == 2 ? 2.5 : 1.5);
      EXPECT_DOUBLE_EQ(double(h.depth), c.from == 2 ? -0.75 : -0.25);
      EXPECT_EQ(int32_t(h.csMode), 2);
      EXPECT_EQ(h.csAttr.get(), u"Side");
      EXPECT_EQ(after.get(OpInfoMill::WorkgroupField(after)), c.from * 10);
      EXPECT_EQ(after.get(OpInfoMill::kRebuildFromWG), 1);
    } else {
      EXPECT_DOUBLE_EQ(double(h.cp1Incr), 9);
      EXPECT_DOUBLE_EQ(double(h.depth), 9);
      EXPECT_EQ(int32_t(h.csMode), 1);
      // A new process's workgroup is the one its preparation gives, never a lender's.
      const uint16_t wg = after.get(OpInfoMill::WorkgroupField(after));
      EXPECT_NE(wg, 20);
      EXPECT_NE(wg, 60);
      if (c.mode != 0) EXPECT_EQ(wg, 44);
    }
    EXPECT_DOUBLE_EQ(after.get(OpInfoMill::kTopZ), -3.0) << "nothing outside the heights block";
    EXPECT_EQ(after.kind(), c.kind);
  }
}

std::vector<int16_t> gClosed;

// Opening another process's dialog closes the entry palettes of the one before; showing the
// current process again leaves them.
TEST_F(MillOpener, AnotherProcessesDialogClosesTheEntryPalettes) {
  const ToolkitHooks saved = GetToolkitHooks();
  ToolkitHooks tk = saved;
  tk.closeWindowByNumber = [](int16_t w) { gClosed.push_back(w); };
  SetToolkitHooks(tk);
  Process(3, 2);
  Process(4, 2);
  SetCurrentProcess(3);
  gClosed.clear();
  OpenMillProcessDialog(4, 3, 2);
  EXPECT_EQ(gClosed, (std::vector<int16_t>{61, 62, 63, 373, 203}));
  gClosed.clear();
  OpenMillProcessDialog(4, 3, 2);
  EXPECT_TRUE(gClosed.empty());
  SetToolkitHooks(saved);
}

TEST_F(MillOpener, TheShellOpensMillProcessesThroughIt) {
  InstallMillProcessDialogs();
  Process(2, 3);
  OpenProcessDialog(2, 3, 3);
  EXPECT_EQ(gBuilt, (std::vector<std::pair<int16_t, int16_t>>{{2, 3}}));
}

}  // namespace
