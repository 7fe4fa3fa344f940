// The synchronisation chart window over a small two-flow part: its layout numbers, its pixels,
// the clicks that select and place sync points, undo of a placement and the refusal of one that
// would make the flows wait on each other. The timing is the test's own: each operation's
// Machining record from a table, each sync id at its operation's start or end.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_kinds.h"
#include "document/op_tile_list_state.h"
#include "document/op_persist.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/partio/dlog_defaults.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/undo/list_undo_states.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "pathdata/store/path_tables.h"
#include "platform/os.h"
#include "services/run_mode.h"
#include "toolkit/tests/wind_dlog_support.h"
#include "ui/syncchart/sync_chart.h"
#include "ui/syncchart/sync_chart_hooks.h"
#include "ui/framework/tooltips.h"
#include "services/port_utils.h"
#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "ui/dialogs/balloon_help.h"
#include "display/tests/support/image_compare.h"
#include "services/plugin_registries.h"

namespace {

// Operation: flow, start and end in seconds.
struct TimedOp {
  int16_t op;
  int32_t flow;
  double start, end;
};
std::vector<TimedOp> gOps;
std::vector<SyncCheckerLine> gLines;

void Timing(RunTimeCalc& out) {
  out = RunTimeCalc{};
  double last = 0;
  for (const TimedOp& t : gOps) {
    if (GetOpStatus(t.op) == 0) continue;
    RTBlockInfo r;
    r.key.phase = kRunMachining;
    r.key.from.op = t.op;
    r.key.to.op = 0;
    r.start = t.start / 60;
    r.end = t.end / 60;
    out.items.push_back(r);
    last = std::max(last, t.end);
    for (int32_t pos : {4, 5, 0, 1})
      if (const int32_t id = GetOpSync(t.op, pos))
        out.syncs.push_back(SyncTime{id, 0, (pos >= 4 ? t.start : t.end) / 60});
  }
  out.syncs.push_back(SyncTime{-1, 0, last / 60});
}
void Collect(const SyncCheckerLine& l) { gLines.push_back(l); }
void RedTile(const Rect& r, int16_t) {
  const RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  PaintRect(&r);
}

class SyncChartTest : public tktest::WindowObjectTest {
 protected:
  void SetUp() override {
    WindowObjectTest::SetUp();
    if (HasFatalFailure()) return;
    OSKClearMessageBoxLog();
    SetScriptRunning(false);
    createresfile((dir_ + "part.kvx").c_str());
    part_ = openresfile((dir_ + "part.kvx").c_str(), fsRdWrPerm);
    ASSERT_GT(part_, 0);
    refnums.docRefNum = part_;
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
    OpServiceHooks hooks;
    hooks.flowCount = MachDefQuery::FlowCount;
    SetOpServiceHooks(hooks);
    Machine(2);
    UseResFile(file_);
    // 623 pixels of chart under the 114 of the bands and above the scroll bar.
    AddWind(kSyncChartWind, Rect{44, 40, int16_t(44 + 114 + 623 + 16), 246}, false);
    for (int16_t id : {20004, 20005, 20060, 20046, 20047, 20058, 20048, 20049, 20059, 20050, 20051, 20056, 20052,
                       20053, 20057, 20032, 20033, 20030, 20031, 20061, 20062, 20006, 20007, 20063, 20064, 20065,
                       20066, 20067, 20068, 20069, 20070})
      AddPicture(id, 22, 20, 0xDCDCDC);
    AddPicture(20054, 50, 20, 0xFFFFFF);
    AddPicture(20055, 50, 20, 0xFFFFFF);
    for (int16_t id : {20071, 20072, 20073, 20074}) AddPicture(id, 16, 16, 0xFFFFFF);
    std::vector<std::string> texts;
    for (int i = 1; i <= 43; ++i) texts.push_back("s" + std::to_string(i));
    Add("STR#", kSyncChartStrings, EncodeStrList(texts));
    savedDefaults_ = refnums.defaultRefNum;
    refnums.defaultRefNum = file_;
    savedStrings_ = refnums.lumStrRefNum;
    refnums.lumStrRefNum = file_;
    gLines.clear();
    SetSyncCheckerSink(Collect);
    SetSyncEstimateSource(Timing);
    RegisterDocumentUndoStates();
    ResetUndoManager();
    InstallSyncChart();
    UndoRefreshHooks refresh;
    refresh.query = [](const char* name, int32_t a) { return std::string(name) == "TKIsItemEnabled" && a == 15; };
    SetUndoRefreshHooks(refresh);
    // Flow 1: 1 (0 to 60 s), 2 (60 to 300 s); flow 2: 3 (0 to 50 s), 4 (60 to 90 s), 5 (90 to 100 s).
    gOps = {{1, 1, 0, 60}, {2, 1, 60, 300}, {3, 2, 0, 50}, {4, 2, 60, 90}, {5, 2, 90, 100}};
    for (const TimedOp& t : gOps) MakeOp(t.op, t.flow);
  }
  void TearDown() override {
    if (GetWindowOfNumber(kSyncChartWindow)) CloseSlotWindow(kSyncChartWindow);
    SetSyncChartLinks(SyncChartLinkHooks{});
    SetSyncChartHooks(SyncChartHooks{});
    SetSyncWindowHold(nullptr);
    SetUndoRefreshHooks(UndoRefreshHooks{});
    ResetUndoManager();
    SetSyncCheckerSink(nullptr);
    SetSyncEstimateSource(nullptr);
    SetOpServiceHooks(OpServiceHooks{});
    SetCurrentMachineDef(CMachDef{});
    DisposeOpList();
    DisposeProcessList();
    DisposeProcessGroups();
    ResetPathTables();
    if (part_ > 0) CloseResFile(part_);
    refnums.docRefNum = -1;
    refnums.defaultRefNum = savedDefaults_;
    refnums.lumStrRefNum = savedStrings_;
    WindowObjectTest::TearDown();
  }
  static void Machine(int32_t flows) {
    CMachDef d;
    d.set_flows(flows);
    SetCurrentMachineDef(d);
  }
  static void MakeOp(int16_t op, int32_t flow) {
    ASSERT_TRUE(NewOp(op));
    SetOpStatus(op, 2);
    trOpInfo info{};
    info.setMachineType(1);
    info.setKind(4);
    info.set(OpInfoLathe::kUtilityFlow, flow);
    SetOpInfo(op, info);
  }
  // The stored settings of window 201 (made first when there are none).
  static void StoreSettings(const SyncChartSettings& s) {
    DlogDefaults d(kSyncChartWindow);
    d.ForceEngV();
    SyncChartSettings scratch = s;
    d.Load(&scratch, sizeof scratch);
    ASSERT_EQ(d.Save(&s, sizeof s), 0);
    d.Load(&scratch, sizeof scratch);
    ASSERT_EQ(std::memcmp(&scratch, &s, sizeof s), 0);
  }
  static CSync* Open() {
    OpenSyncChart();
    return GetSyncChart();
  }
  // A click at a window point with the button already up again.
  static void ClickAt(CSync* c, int16_t h, int16_t v, int16_t modifiers = 0) {
    SetPort(c->GetWindow());
    Point p{v, h};
    LocalToGlobal(&p);
    SetMouseState(p, false);
    EventRecord e{};
    e.what = mouseDown;
    e.where = p;
    e.modifiers = modifiers;
    c->Click(e);
  }
  static void ClickControl(CSync* c, int16_t n) {
    ASSERT_NE(c->Control(n), nullptr);
    const Rect r = c->Control(n)->GetRect();
    ClickAt(c, int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2));
  }
  static uint32_t Px(CSync* c, int16_t h, int16_t v) {
    SetPort(c->GetWindow());
    RGBColor col{};
    GetCPixel(h, v, &col);
    return uint32_t(col.red >> 8) << 16 | uint32_t(col.green >> 8) << 8 | uint32_t(col.blue >> 8);
  }
  // The item of an operation in its flow.
  static const SyncItem* ItemOf(CSync* c, int16_t op) {
    int32_t f, i;
    return c->List().FindItemOfOp(op, &f, &i) ? c->List().Item(f, i) : nullptr;
  }
  int16_t part_ = -1, savedDefaults_ = -1, savedStrings_ = -1;
};

TEST(SyncChartLayout, TheNumbersOfTheColumnsBlocksAndAxis) {
  EXPECT_EQ(SyncChartWidthFor(1), 158);
  EXPECT_EQ(SyncChartWidthFor(2), 206);
  EXPECT_EQ(SyncChartWidthFor(3), 270);
  SyncViewBank b;
  EXPECT_FALSE(FitSyncScale(4e-5, 623, b));
  EXPECT_EQ(b.scale, 0) << "a zero total leaves the bank";
  ASSERT_TRUE(FitSyncScale(300, 623, b));
  EXPECT_DOUBLE_EQ(b.scale, 2);
  EXPECT_DOUBLE_EQ(b.smallest, 1.0 / 30);
  double scale = 2;
  Rect r{};
  ASSERT_TRUE(SyncBlockRect(1, 60, 90, scale, r));
  EXPECT_EQ(r.left, kSyncLeft + 72);
  EXPECT_EQ(r.right, kSyncLeft + 118);
  EXPECT_EQ(r.top, 234);
  EXPECT_EQ(r.bottom, 294);
  // A start beyond 30,000 pixels lowers the scale; an end beyond 32,767 is not drawn.
  scale = 2;
  EXPECT_EQ(SyncTimeY(20000, scale), 114 + 30000);
  EXPECT_DOUBLE_EQ(scale, 1.5);
  scale = 1;
  EXPECT_FALSE(SyncBlockRect(0, 100, 40000, scale, r));
  // Ticks every 10 s at 2 pixels a second, labelled in minutes and seconds.
  EXPECT_EQ(SyncAxisStep(2), 100);
  const auto ticks = SyncAxisTicks(2, 300, 400);
  ASSERT_GE(ticks.size(), 3u);
  EXPECT_EQ(ticks[1].y, 114 + 20);
  EXPECT_EQ(ticks[1].label, "00:10");
  EXPECT_EQ(ticks[2].label, "00:20");
  EXPECT_EQ(ticks[1].length, 8);
  // At a scale where 20 / scale is below 1 every tenth is a tick and only seconds are labelled.
  EXPECT_EQ(SyncAxisStep(40), 1);
  const auto fine = SyncAxisTicks(40, 300, 114 + 100);
  ASSERT_GT(fine.size(), 11u);
  EXPECT_EQ(fine[5].label, "");
  EXPECT_EQ(fine[10].label, "00:01");
  EXPECT_EQ(fine[10].y, 114 + 40);
  struct Step {
    double scale;
    int32_t b;
  } steps[] = {{40, 1}, {20, 10}, {10, 50}, {4, 50}, {1, 300}, {0.5, 600}, {0.1, 3000}, {0.01, 30000}, {0.001, 60000}};
  for (const Step& s : steps) EXPECT_EQ(SyncAxisStep(s.scale), s.b) << s.scale;
  EXPECT_EQ(SyncAxisTicks(0.01, 6000, 32000)[1].length, 4) << "short ticks on a long axis";
}

TEST_F(SyncChartTest, TwoFlowsOpenAt206PixelsAndFitTheTotal) {
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->Built());
  EXPECT_EQ(c->GetWindow()->portRect.right - c->GetWindow()->portRect.left, 206);
  EXPECT_EQ(c->ChartHeight(), 623);
  EXPECT_DOUBLE_EQ(c->Bank().scale, 2);
  EXPECT_EQ(c->Mode(), kSyncModeSyncs);
  const SyncItem* four = ItemOf(c, 4);
  ASSERT_NE(four, nullptr);
  EXPECT_DOUBLE_EQ(+four->start, 60);
  EXPECT_DOUBLE_EQ(+four->end, 90);
  for (int16_t n = 5; n <= 10; ++n) EXPECT_TRUE(c->Control(n)->IsPresent()) << n;
  EXPECT_FALSE(c->Control(kSyncCtlApply)->Hit(Point{int16_t(c->Control(14)->GetRect().top + 2),
                                                     int16_t(c->Control(14)->GetRect().left + 2)}))
      << "Apply is hidden";
}

TEST_F(SyncChartTest, OneFlowOpensInOrderModeWithoutTheSyncButtons) {
  Machine(1);
  for (int16_t op : {3, 4, 5}) KillOp(op);
  SyncChartSettings saved;
  saved.mode = kSyncModeSpindle;
  StoreSettings(saved);
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Mode(), kSyncModeOrder);
  EXPECT_EQ(c->GetWindow()->portRect.right - c->GetWindow()->portRect.left, 158);
  for (int16_t n : {5, 6, 7, 8, 9, 10}) {
    const Rect r = c->Control(n)->GetRect();
    EXPECT_FALSE(c->Control(n)->Hit(Point{int16_t(r.top + 2), int16_t(r.left + 2)})) << n;
  }
  EXPECT_FALSE(c->Control(2)->IsEnabled());
}

TEST_F(SyncChartTest, AnotherFlowCountKeepsTheNewWidthAndSavesTheCount) {
  Machine(3);
  MakeOp(6, 3);
  gOps.push_back({6, 3, 0, 30});
  DlogDefaults d(kSyncChartWindow);
  d.ForceEngV();
  struct Case {
    int16_t savedFlows, savedWidth;
    int16_t width;
  } cases[] = {{3, 230, 230}, {2, 230, 270}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.savedFlows);
    SyncChartSettings s;
    s.flowCount = k.savedFlows;
    s.width = k.savedWidth;
    StoreSettings(s);
    CSync* c = Open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetWindow()->portRect.right - c->GetWindow()->portRect.left, k.width);
    EXPECT_EQ(c->Settings().flowCount, 3);
    CloseSlotWindow(kSyncChartWindow);
    SyncChartSettings after;
    d.Load(&after, sizeof after);
    EXPECT_EQ(after.flowCount, 3);
    EXPECT_EQ(after.width, k.width);
  }
}

TEST_F(SyncChartTest, TheChartDrawsBlocksSyncLinesAndEndMarks) {
  SetOpSync(1, 1, 7);  // the end of 1 and the start of 4 meet
  SetOpSync(4, 4, 7);
  SyncChartLinkHooks links;
  links.drawOpTile = RedTile;
  SetSyncChartLinks(links);
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  c->DrawContent(true);
  // Operation 4: 60 pixels high, its tile; operation 5: 20 pixels, a plain grey box in black.
  EXPECT_EQ(Px(c, 135, 264), 0xFF0000u);
  EXPECT_EQ(Px(c, 135, 294 + 10), 0xBEBEBEu);
  EXPECT_EQ(Px(c, 112, 294), 0x000000u) << "the small block's frame";
  // The sync line at 60 s in blue, from flow 1's block to flow 2's, two pixels thick.
  for (int16_t v : {234, 235}) EXPECT_EQ(Px(c, 100, v), 0x0000FFu) << v;
  EXPECT_NE(Px(c, 100, 237), 0x0000FFu);
  // The end mark at 300 s: green, framed in black, 6 pixels beyond the last block.
  EXPECT_EQ(Px(c, 70, 715), 0x00FF00u);
  EXPECT_EQ(Px(c, 42, 715), 0x000000u);
  EXPECT_NE(Px(c, 41, 715), 0x00FF00u);
  // The time axis: a tick at 10 s.
  EXPECT_EQ(Px(c, kSyncAxisX - 4, 134), 0x000000u);
}

TEST_F(SyncChartTest, HalfClicksSelectDeselectAndMoveTheSelection) {
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  const SyncItem* one = ItemOf(c, 1);  // 114 to 234
  ClickAt(c, 70, 200);
  EXPECT_EQ(+one->selected, 1);
  EXPECT_EQ(+one->selEnd, 0) << "the bottom half is the end";
  ClickAt(c, 70, 200);
  EXPECT_EQ(+one->selected, 0) << "the selected half again deselects";
  ClickAt(c, 70, 150);
  EXPECT_EQ(+one->selEnd, 1);
  ClickAt(c, 70, 200);
  EXPECT_EQ(+one->selected, 1);
  EXPECT_EQ(+one->selEnd, 0) << "the other half takes the selection";
  EXPECT_EQ(c->List().SelectedCount(0), 1);
}

TEST_F(SyncChartTest, APlacementIsWrittenUndoneAndADeadLockRefused) {
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  ClickAt(c, 70, 200);   // flow 1: the end of 1
  ClickAt(c, 135, 240);  // flow 2: the start of 4
  ClickControl(c, kSyncCtlPlace);
  const int32_t id = GetOpSync(1, 1);
  ASSERT_GT(id, 0);
  EXPECT_EQ(GetOpSync(4, 4), id);
  ASSERT_NE(LatestUndoStep(), nullptr);
  EXPECT_EQ(LatestUndoStep()->Kind(), 20);
  UndoLastStep();
  EXPECT_EQ(GetOpSync(1, 1), 0);
  EXPECT_EQ(GetOpSync(4, 4), 0);
  EXPECT_EQ(+ItemOf(c, 1)->slots[1].id, 0);
  EXPECT_EQ(+ItemOf(c, 4)->slots[4].id, 0);
  // Again, then a second point the other way round: flow 1 waits at 1's end before 2's start,
  // flow 2 at 3's end before 4's start.
  ClickAt(c, 70, 200);
  ClickAt(c, 135, 240);
  ClickControl(c, kSyncCtlPlace);
  const int32_t first = GetOpSync(1, 1);
  ASSERT_GT(first, 0);
  OSKClearMessageBoxLog();
  ClickAt(c, 70, 300);   // the start of 2
  ClickAt(c, 135, 200);  // the end of 3
  ClickControl(c, kSyncCtlPlace);
  EXPECT_EQ(GetOpSync(2, 4), 0) << "refused";
  EXPECT_EQ(GetOpSync(3, 1), 0);
  EXPECT_EQ(GetOpSync(1, 1), first);
  EXPECT_EQ(GetOpSync(4, 4), first);
  EXPECT_EQ(+ItemOf(c, 2)->slots[4].id, 0);
  ASSERT_FALSE(OSKMessageBoxLog().empty());
  EXPECT_NE(OSKMessageBoxLog().back().text.find("s8"), std::string::npos) << OSKMessageBoxLog().back().text;
}

TEST_F(SyncChartTest, ZoomStepsMultiplyByTheFactorAndStopAtTheSmallestScale) {
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  const double fit = c->Bank().scale;
  ClickControl(c, kSyncCtlZoomIn);
  EXPECT_DOUBLE_EQ(c->Bank().scale, fit * 1.25);
  ClickControl(c, kSyncCtlZoomOut);
  EXPECT_DOUBLE_EQ(c->Bank().scale, fit);
  int steps = 0;
  while (c->ZoomStep(false)) ++steps;
  EXPECT_GT(steps, 0);
  EXPECT_GE(c->Bank().scale, c->Bank().smallest);
  EXPECT_LT(c->Bank().scale / 1.25, c->Bank().smallest);
}

}  // namespace

namespace {

// The operations the operation list has selected.
std::vector<int16_t> Copied() {
  std::vector<int16_t> out;
  for (int16_t op = 1; op <= 5; ++op)
    if (IsOpTileSelected(op)) out.push_back(op);
  return out;
}

TEST_F(SyncChartTest, OrderModeClicksSelectRangesAndCopyTheSelection) {
  ResetOpTileModel();
  SetOpTileSelected(2, true);
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  ClickControl(c, 2);
  ASSERT_EQ(c->Mode(), kSyncModeOrder);
  EXPECT_EQ(+ItemOf(c, 2)->selected, 1) << "entering the mode takes the operation list's selection";
  ClickAt(c, 135, 150);  // 3
  EXPECT_EQ(Copied(), (std::vector<int16_t>{3}));
  ClickAt(c, 135, 300, shiftKey);  // 3 to 5
  EXPECT_EQ(Copied(), (std::vector<int16_t>{3, 4, 5}));
  ClickAt(c, 135, 264, cmdKey);  // 4 off
  EXPECT_EQ(Copied(), (std::vector<int16_t>{3, 5}));
  ClickAt(c, 70, 150);  // a plain click: 1 alone
  EXPECT_EQ(Copied(), (std::vector<int16_t>{1}));
  EXPECT_EQ(c->LastClickedOp(), 1);
  EXPECT_EQ(GetOpKindHooks().syncChartOp(), 1) << "the chart's operation in mode 2";
  c->SelectAll();
  EXPECT_EQ(Copied(), (std::vector<int16_t>{1, 2, 3, 4, 5}));
  ResetOpTileModel();
}

TEST_F(SyncChartTest, SpindleModeMakesTheOperationsThatCannotOwnTheSpeedOwnersOnTheNextWrite) {
  for (int16_t op = 1; op <= 5; ++op) ASSERT_FALSE(GetOpUseSpindleRPM(op));
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  ASSERT_FALSE(c->Control(3)->IsEnabled()) << "no operation spins a lathe work piece";
  c->EnterMode(kSyncModeSpindle);
  EXPECT_EQ(+ItemOf(c, 1)->spindle, 1) << "a lathe utility operation cannot own the speed";
  EXPECT_FALSE(GetOpUseSpindleRPM(1)) << "written only with the next edit";
  c->SelectAll();
  for (int16_t op = 1; op <= 5; ++op) EXPECT_TRUE(GetOpUseSpindleRPM(op)) << op;
}

TEST_F(SyncChartTest, ChangeBlocksAreLabelledByTheirKind) {
  Add("STR#", kChangeLabelStrings, EncodeStrList({"TGC", "Part", "Start"}));
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  // Flow 1's operations become two mill operations with tools 7 and 9 (a utility has none).
  for (int16_t op : {7, 8}) {
    ASSERT_TRUE(NewOp(op));
    SetOpStatus(op, 2);
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(1);
    SetOpInfo(op, info);
    SetOpTool(op, op == 7 ? 7 : 9);
  }
  c->List().Item(0, 2)->op = 7;
  c->List().Item(0, 6)->op = 8;
  // Flow 1: 0 leading change, 1 move in, 2 operation 1, 3 move out, 4 change, 5 move in, 6 operation 2.
  struct Case {
    int32_t item, label;
    const char* text;
  } cases[] = {{4, 3, "T7->9"}, {0, 3, "->T7"}, {4, 15, "M<->L"}, {4, 14, "TGC"}, {0, 17, "Start"},
               {4, 17, "Part"}, {4, 9, "1"}, {4, 11, "2"}, {4, 7, ""}, {4, 18, ""}, {4, 16, ""}};
  for (const Case& k : cases) {
    c->List().Item(0, k.item)->label = k.label;
    EXPECT_EQ(c->ChangeLabel(0, k.item), k.text) << k.label;
  }
  EXPECT_EQ(c->ChangeLabel(0, 2), "") << "an operation has no change label";
}

}  // namespace

namespace {

TEST_F(SyncChartTest, TheTooltipsSeeCellsHeadersAndControls) {
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  const TooltipHooks& tips = GetTooltipHooks();
  ASSERT_NE(tips.syncChartHitTest, nullptr);
  struct Case {
    int16_t h, v;
    int16_t kind, op;
  } cases[] = {{135, 264, 0, 4}, {70, 150, 0, 1}, {100, 150, 1, -1}, {70, 100, 2, -1}, {135, 320, 1, -1}};
  for (const Case& k : cases) {
    const Point p{k.v, k.h};
    EXPECT_EQ(tips.syncChartHitTest(p), k.kind) << k.h << "," << k.v;
    EXPECT_EQ(tips.syncChartCellOp(p), k.op) << k.h << "," << k.v;
  }
  const Rect four = tips.syncChartCellRect(4);
  EXPECT_EQ(four.top, 234);
  EXPECT_EQ(four.left, 112);
  const Rect place = c->Control(kSyncCtlPlace)->GetRect();
  const Point inPlace{int16_t(place.top + 3), int16_t(place.left + 3)};
  EXPECT_EQ(tips.syncChartItemAt(inPlace), kSyncCtlPlace);
  EXPECT_EQ(tips.syncChartItemRect(kSyncCtlPlace).left, place.left);
  EXPECT_EQ(SyncChartHover(inPlace), kSyncCtlPlace);
  EXPECT_EQ(SyncChartHover(Point{264, 135}), 1);
  EXPECT_EQ(SyncChartHover(Point{150, 100}), 0);
}

TEST_F(SyncChartTest, ScrollingMovesTheBlocksAndTheZoomBoxTogglesTheTallSize) {
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  ClickControl(c, kSyncCtlZoomIn);
  ClickControl(c, kSyncCtlZoomIn);
  ASSERT_GT(GetControlMaximum(c->GetScrollBar(true)), 0) << "a zoomed chart scrolls";
  const Rect before = c->OpRect(4);
  ScrollSyncChartLine(true);
  EXPECT_GT(c->GetScrollValue(true), 0);
  const Rect after = c->OpRect(4);
  EXPECT_EQ(before.top - after.top, c->GetScrollValue(true));
  SyncHit hit;
  const Point inside{int16_t((after.top + after.bottom) / 2 - 5), int16_t(after.left + 5)};
  ASSERT_TRUE(c->HitItem(kSyncItemOp, inside, hit)) << "the hit test follows the scroll";
  EXPECT_EQ(c->List().Item(hit.flow, hit.item)->op, 4);
  const int16_t height = int16_t(c->GetWindow()->portRect.bottom - c->GetWindow()->portRect.top);
  c->Zoom(inZoomOut, Point{});
  Rect screen{};
  GetMainDeviceBounds(&screen);
  EXPECT_EQ(c->GetWindow()->portRect.bottom - c->GetWindow()->portRect.top, screen.bottom - screen.top - 48);
  c->Zoom(inZoomIn, Point{});
  EXPECT_EQ(c->GetWindow()->portRect.bottom - c->GetWindow()->portRect.top, height);
}

}  // namespace

namespace {

// The whole window of a two-flow chart with one sync point, its controls from the test's plain
// pictures, against the golden picture.
TEST_F(SyncChartTest, ATwoFlowChartLooksAsItsGolden) {
  SetOpSync(1, 1, 7);
  SetOpSync(4, 4, 7);
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  c->DrawContent(true);
  SetPort(c->GetWindow());
  EXPECT_EQ(kvimage::CompareWithGolden(kvimage::FromPort(c->GetWindow()), "sync_chart_two_flows.png", {8, 0.002}), "");
}

}  // namespace

namespace {

// A held press on a sync line, 11 ticks still, then a move to where the button is let go.
void DragFrom(CSync* c, Point from, Point to) {
  SetPort(c->GetWindow());
  Point a = from, b = to;
  LocalToGlobal(&a);
  LocalToGlobal(&b);
  ClearQueuedMouseStates();
  for (int i = 0; i < 13; ++i) QueueMouseState(a, true);
  QueueMouseState(b, true);
  QueueMouseState(b, false);
  EventRecord e{};
  e.what = mouseDown;
  e.where = a;
  c->Click(e);
  ClearQueuedMouseStates();
  SetMouseState(b, false);
}

TEST_F(SyncChartTest, ASyncEndIsMovedWithinItsFlowOnly) {
  struct Case {
    const char* what;
    Point to;
    int16_t op;   // where flow 2's end now is: operation and position; 0 unmoved
    int32_t pos;
  } cases[] = {
      {"onto the start of 5", {298, 135}, 5, 4},
      {"onto the other half of its own block", {285, 135}, 4, 1},
      {"onto a block of the other flow", {150, 70}, 0, 0},
      {"onto the same end", {240, 135}, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (int16_t op = 1; op <= 5; ++op)
      for (int32_t p : {1, 4}) SetOpSync(op, p, 0);
    SetOpSync(1, 1, 7);
    SetOpSync(4, 4, 7);
    CSync* c = Open();
    ASSERT_NE(c, nullptr);
    DragFrom(c, Point{236, 135}, k.to);  // flow 2's column, 2 pixels below the line at 60 s
    if (k.op == 0) {
      EXPECT_EQ(GetOpSync(1, 1), 7);
      EXPECT_EQ(GetOpSync(4, 4), 7);
    } else {
      const int32_t id = GetOpSync(k.op, k.pos);
      EXPECT_GT(id, 7) << "a new id";
      EXPECT_EQ(GetOpSync(1, 1), id) << "the other participant follows";
      if (k.op != 4 || k.pos != 4) EXPECT_EQ(GetOpSync(4, 4), 0) << "the old end is gone";
    }
    CloseSlotWindow(kSyncChartWindow);
  }
}

}  // namespace

namespace {

TEST_F(SyncChartTest, GrowKeepsTheRightControlsAtTheirDistanceFromTheRightEdge) {
  Machine(3);
  MakeOp(6, 3);
  gOps.push_back({6, 3, 0, 30});
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  const int16_t width = int16_t(c->GetWindow()->portRect.right);
  ASSERT_EQ(width, 270);
  auto gap = [&](int16_t n) { return c->GetWindow()->portRect.right - c->Control(n)->GetRect().right; };
  const int before[] = {gap(4), gap(11), gap(12), gap(13), gap(15), gap(16)};
  EXPECT_EQ(before[1], 18) << "the zoom out button 18 pixels in from the right";
  const int16_t leftOf5 = c->Control(kSyncCtlRemove)->GetRect().left;
  // Narrower by 40 pixels: the grow box dragged to the left.
  SetPort(c->GetWindow());
  Point from{int16_t(c->GetWindow()->portRect.bottom - 4), int16_t(width - 4)};
  LocalToGlobal(&from);
  const Point to{from.v, int16_t(from.h - 40)};
  ClearQueuedMouseStates();
  QueueMouseState(from, true);
  QueueMouseState(to, true);
  QueueMouseState(to, false);
  EventRecord e{};
  e.what = mouseDown;
  e.where = from;
  c->Grow(e);
  ClearQueuedMouseStates();
  EXPECT_EQ(c->GetWindow()->portRect.right, width - 40);
  const int after[] = {gap(4), gap(11), gap(12), gap(13), gap(15), gap(16)};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(after[i], before[i]) << i;
  EXPECT_EQ(c->Control(kSyncCtlRemove)->GetRect().left, leftOf5) << "the left controls stay";
}

int32_t gMacroCalls = 0;
std::vector<std::pair<int32_t, int32_t>> gMacro;
int32_t Macro(int32_t id, int32_t y) {
  ++gMacroCalls;
  if (id == 0) return 0;  // take the pass
  gMacro.push_back({id, y});
  return 0;
}

TEST_F(SyncChartTest, TheMacroCallbackHearsEveryDrawnPointAndTheEndOfEachPass) {
  SetOpSync(1, 1, 7);
  SetOpSync(4, 4, 7);
  ASSERT_EQ(qv_AddNamedCallback("cbMacroSyncData", reinterpret_cast<NamedCallbackProc>(&Macro)), 0);
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  gMacro.clear();
  gMacroCalls = 0;
  c->DrawContent(true);
  qv_RemoveNamedCallback("cbMacroSyncData");
  EXPECT_EQ(gMacroCalls, 5) << "(0, problems) and (-1, 0) per pass, and the one point";
  EXPECT_EQ(gMacro, (std::vector<std::pair<int32_t, int32_t>>{{-1, 0}, {7, 234}, {-1, 0}}));
}

}  // namespace

namespace {

int16_t gOpened = -1;

TEST_F(SyncChartTest, ADoubleClickInTheOperationOrderOpensTheOperation) {
  SyncChartLinkHooks links;
  links.openOp = [](int16_t op) { gOpened = op; };
  SetSyncChartLinks(links);
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  c->EnterMode(kSyncModeOrder);
  gOpened = -1;
  ClickAt(c, 135, 264);  // 4
  EXPECT_EQ(gOpened, -1) << "one click selects";
  ClickAt(c, 135, 300);  // 5
  EXPECT_EQ(gOpened, -1) << "another operation's click is no double-click";
  ClickAt(c, 135, 300);
  EXPECT_EQ(gOpened, 5);
}

}  // namespace

namespace {

TEST_F(SyncChartTest, ASettingsRecordOfAnotherSizeIsReplacedByTheDefaults) {
  std::vector<uint8_t> stale(40, 0);
  stale[0] = 3;  // mode 3 in a record that is not the chart's
  Add("EngV", kSyncChartWindow, stale);
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Mode(), kSyncModeSyncs);
  CloseSlotWindow(kSyncChartWindow);
  Handle h = nullptr;
  ASSERT_EQ(GetResFromFile(file_, FourCC("EngV"), kSyncChartWindow, true, &h), noErr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 88);
}

}  // namespace

namespace {

// Operations are dragged within their flow. Flow 2's blocks at 2 pixels a second: 3 from 114
// to 214, 4 from 234 to 294, 5 from 294 to 314, its column from x 104 to 168.
TEST_F(SyncChartTest, ADraggedOperationFindsItsDropTargetsInItsOwnFlowOnly) {
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  c->EnterMode(kSyncModeOrder);
  struct Case {
    const char* what;
    Point at;
    int16_t code;
    int16_t position;  // for code 3
  } cases[] = {
      {"above the chart scrolls up", {100, 135}, 1, 0},
      {"below it scrolls down", {740, 135}, 2, 0},
      {"over the other flow's column", {240, 70}, 0, 0},
      {"in the middle of a block", {160, 135}, 0, 0},
      {"above the first block", {113, 135}, 3, 3},
      {"near the top edge of 4", {236, 135}, 3, 4},
      {"near the bottom edge of 3", {219, 135}, 3, 4},
      {"near 4's bottom (5's top): after 4", {297, 135}, 3, 5},
      {"near the bottom edge of 5", {312, 110}, 3, 6},
      {"below the last block", {400, 160}, 3, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const SyncDrop d = c->OpDropTarget(4, k.at);
    EXPECT_EQ(d.code, k.code);
    if (k.code == 3) EXPECT_EQ(c->DropPosition(d), k.position);
  }
  // Flow 1's operation 1 takes no drop in flow 2's column, and does in its own.
  EXPECT_EQ(c->OpDropTarget(1, Point{240, 135}).code, 0);
  EXPECT_EQ(c->DropPosition(c->OpDropTarget(1, Point{720, 70})), 3) << "after 2";
}

struct MoveCall {
  int16_t from, to;
  bool force;
};
std::vector<MoveCall> gMoves;
bool RecordMove(int16_t from, int16_t to, bool force) {
  gMoves.push_back({from, to, force});
  return true;
}

// A press held still at from for `still` polls, a move to `to` held for `held` polls, the
// release there.
void DragOp(CSync* c, Point from, Point to, int held, int still = 2, int16_t modifiers = 0) {
  SetPort(c->GetWindow());
  Point a = from, b = to;
  LocalToGlobal(&a);
  LocalToGlobal(&b);
  ClearQueuedMouseStates();
  for (int i = 0; i < still; ++i) QueueMouseState(a, true);
  for (int i = 0; i < held; ++i) QueueMouseState(b, true);
  QueueMouseState(b, false);
  EventRecord e{};
  e.what = mouseDown;
  e.where = a;
  e.modifiers = modifiers;
  c->Click(e);
  ClearQueuedMouseStates();
  SetMouseState(b, false);
}

TEST_F(SyncChartTest, ADropMovesTheSelectedOperationsThroughTheOperationList) {
  struct Case {
    const char* what;
    Point from, to;
    int held;
    std::vector<MoveCall> moves;
  } cases[] = {
      {"4 below the last block: after 5, an empty slot", {264, 135}, {400, 135}, 8, {{4, 6, false}}},
      {"5 onto the top of 4: before 4, a taken slot", {304, 135}, {236, 135}, 8, {{5, 4, true}}},
      {"1 below 2 in flow 1", {150, 70}, {720, 70}, 8, {{1, 3, true}}},
      {"4 over flow 1's column", {264, 135}, {400, 70}, 8, {}},
      {"4 let go outside the window", {264, 135}, {400, 300}, 8, {}},
      {"4 let go within 6 ticks", {264, 135}, {400, 135}, 2, {}},
      {"4 after 3: its own place", {264, 135}, {216, 135}, 8, {}},
  };
  SyncChartLinkHooks links;
  links.moveOps = RecordMove;
  SetSyncChartLinks(links);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ResetOpTileModel();
    CSync* c = Open();
    ASSERT_NE(c, nullptr);
    c->EnterMode(kSyncModeOrder);
    gMoves.clear();
    ResetUndoManager();
    DragOp(c, k.from, k.to, k.held);
    ASSERT_EQ(gMoves.size(), k.moves.size());
    for (size_t i = 0; i < gMoves.size(); ++i) {
      EXPECT_EQ(gMoves[i].from, k.moves[i].from);
      EXPECT_EQ(gMoves[i].to, k.moves[i].to);
      EXPECT_EQ(gMoves[i].force, k.moves[i].force);
    }
    const int16_t dragged = c->OpAt(k.from) > 0 ? c->OpAt(k.from) : int16_t(0);
    EXPECT_EQ(GetCurrentOp(), dragged) << "the dragged operation is current";
    if (std::string(k.what).find("own place") != std::string::npos) {
      ASSERT_NE(LatestUndoStep(), nullptr) << "a drop on its own place is still a step";
      EXPECT_EQ(LatestUndoStep()->Kind(), 20);
    }
    CloseSlotWindow(kSyncChartWindow);
  }
  // A plain click on a selected block that moves nothing selects it alone.
  ResetOpTileModel();
  SetOpTileSelected(3, true);
  SetOpTileSelected(4, true);
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  c->EnterMode(kSyncModeOrder);
  gMoves.clear();
  DragOp(c, Point{264, 135}, Point{264, 135}, 8);
  EXPECT_TRUE(gMoves.empty());
  EXPECT_EQ(Copied(), (std::vector<int16_t>{4}));
  ResetOpTileModel();
}

// The outline of what is dragged shows over the chart while the button is held, and is gone
// after the release.
CSync* gPumped = nullptr;
Point gSampleAt{};
std::vector<uint32_t> gSamples;
void SamplePixel(bool) {
  if (!gPumped || QueuedMouseStatesLeft() != 2) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(gPumped->GetWindow());
  RGBColor col{};
  GetCPixel(gSampleAt.h, gSampleAt.v, &col);
  SetPort(saved);
  gSamples.push_back(uint32_t(col.red >> 8) << 16 | uint32_t(col.green >> 8) << 8 | uint32_t(col.blue >> 8));
}

TEST_F(SyncChartTest, TheDraggedBlocksFollowTheMouseAsOutlines) {
  struct Case {
    const char* what;
    int16_t mode;
    Point from, to;
    Point edge;  // a point of the moved outline's top edge
  } cases[] = {
      // 4 (112..158 by 234..294) moved down by 66: its top edge at y 300.
      {"an operation in the order", kSyncModeOrder, {264, 135}, {330, 135}, {300, 130}},
      // flow 2's end of the sync at 60 s grabbed on its line: 4's block moved down by 100.
      {"a sync end", kSyncModeSyncs, {236, 135}, {336, 135}, {334, 130}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (int16_t op = 1; op <= 5; ++op)
      for (int32_t p : {1, 4}) SetOpSync(op, p, 0);
    SetOpSync(1, 1, 7);
    SetOpSync(4, 4, 7);
    CSync* c = Open();
    ASSERT_NE(c, nullptr);
    c->EnterMode(k.mode);
    c->DrawContent(false);
    const uint32_t before = Px(c, k.edge.h, k.edge.v);
    gPumped = c;
    gSampleAt = k.edge;
    gSamples.clear();
    SetEventSourcePump(SamplePixel);
    DragOp(c, k.from, k.to, 14, k.mode == kSyncModeSyncs ? 13 : 2);
    SetEventSourcePump(nullptr);
    gPumped = nullptr;
    ASSERT_FALSE(gSamples.empty()) << "the drag ran while the button was held";
    EXPECT_EQ(gSamples.front(), before ^ 0xFFFFFFu) << "the outline inverts the chart under it";
    EXPECT_EQ(Px(c, k.edge.h, k.edge.v), before) << "and is taken off after";
    CloseSlotWindow(kSyncChartWindow);
  }
}

// Command-Z in the chart is the program's Undo; a plain z is not.
TEST_F(SyncChartTest, CommandZUndoesTheLastPlacement) {
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(FrontWindow(), c->GetWindow());
  ClickAt(c, 70, 200);
  ClickAt(c, 135, 240);
  ClickControl(c, kSyncCtlPlace);
  ASSERT_GT(GetOpSync(1, 1), 0);
  EventRecord e{};
  e.what = keyDown;
  e.message = 'z';
  EXPECT_FALSE(c->Key('z', e));
  EXPECT_GT(GetOpSync(1, 1), 0) << "no command key: nothing undone";
  e.modifiers = cmdKey;
  EXPECT_FALSE(c->Key('z', e)) << "the key is passed on";
  EXPECT_EQ(GetOpSync(1, 1), 0);
  EXPECT_EQ(GetOpSync(4, 4), 0);
}

// While an undo swaps the chart's list the chart is silent; afterwards it has its flag back and
// shows what the operations hold.
void (*gSwap)(std::vector<uint8_t>&) = nullptr;
std::vector<bool> gSilentInSwap;
void WatchedSwap(std::vector<uint8_t>& held) {
  if (CSync* c = GetSyncChart()) gSilentInSwap.push_back(c->Silent());
  gSwap(held);
}

TEST_F(SyncChartTest, AnUndoHoldsTheChartSilentWhileItSwaps) {
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  ASSERT_FALSE(c->Silent());
  SyncChartHooks hooks = GetSyncChartHooks();
  gSwap = hooks.swapData;
  hooks.swapData = WatchedSwap;
  SetSyncChartHooks(hooks);
  gSilentInSwap.clear();
  ClickAt(c, 70, 200);
  ClickAt(c, 135, 240);
  ClickControl(c, kSyncCtlPlace);
  ASSERT_GT(GetOpSync(1, 1), 0);
  UndoLastStep();
  ASSERT_EQ(gSilentInSwap.size(), 1u);
  EXPECT_TRUE(gSilentInSwap[0]);
  EXPECT_FALSE(c->Silent());
  EXPECT_EQ(+ItemOf(c, 1)->slots[1].id, 0);
  RedoNextStep();
  ASSERT_EQ(gSilentInSwap.size(), 2u);
  EXPECT_TRUE(gSilentInSwap[1]);
  EXPECT_FALSE(c->Silent());
  EXPECT_GT(+ItemOf(c, 1)->slots[1].id, 0) << "the redo rebuilt the chart";
}

// Over a block the cursor shows the end a click takes, and with balloon help on the block's
// balloon is shown.
TEST_F(SyncChartTest, HoveringABlockShowsItsEndAndTheBalloon) {
  // Two cursors told apart by their first byte, and the balloon's text.
  for (auto [id, first] : {std::pair<int16_t, uint8_t>{kSyncCursorStart, 0x11}, {kSyncCursorEnd, 0x22}}) {
    std::vector<uint8_t> curs(68, 0);
    curs[0] = first;
    std::fill(curs.begin() + 32, curs.begin() + 64, uint8_t(0xFF));
    Add("CURS", id, curs);
  }
  const std::string help = "blocks";
  std::vector<uint8_t> str{uint8_t(help.size())};
  str.insert(str.end(), help.begin(), help.end());
  Add("STR ", int16_t(kSyncBlockHelpItem + 100 * kSyncChartWindow), str);
  const int16_t savedPrompt = refnums.promptRefNum;
  refnums.promptRefNum = file_;
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  struct Case {
    Point at;
    int32_t answer;
    uint8_t cursorByte;  // 0: the arrow
  } cases[] = {
      {{240, 135}, 1, 0x11},  // the top half of 4
      {{290, 135}, 1, 0x22},  // its bottom half
      {{160, 100}, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.at.v);
    SetCursor(GetArrowCursor());
    EXPECT_EQ(SyncChartHover(k.at), k.answer);
    Cursor now{};
    ZMKXGetCurrentCursor(&now);
    EXPECT_EQ(now.data[0], k.cursorByte ? k.cursorByte : GetArrowCursor()->data[0]);
  }
  EXPECT_NE(GetBalloonState().window, kSyncChartWindow) << "balloon help off";
  TooltipHooks tips = GetTooltipHooks();
  tips.balloonHelpOn = [] { return true; };
  SetTooltipHooks(tips);
  EXPECT_EQ(SyncChartHover(Point{240, 135}), 1);
  EXPECT_EQ(GetBalloonState().window, kSyncChartWindow);
  EXPECT_EQ(GetBalloonState().item, kSyncBlockHelpItem);
  tips.balloonHelpOn = nullptr;
  SetTooltipHooks(tips);
  HideBalloonHelp(0);
  refnums.promptRefNum = savedPrompt;
}

}  // namespace

namespace {

// The header band: the plate of the current mode along the top of each column, the clock over
// the axis, the separators in the toolkit's shadow (14) and light face (13); the mode strip is a raised panel
// in the toolkit's face (11), light (13) and dark (16) colours.
TEST_F(SyncChartTest, TheHeaderBandShowsTheModesPlateTheClockAndTheToolkitsColours) {
  const uint32_t plates[3] = {0x02ABEA, 0x28AA3C, 0xF08C14};
  for (int16_t m = 0; m < 3; ++m) AddPicture(int16_t(kSyncModePlate + m), 62, 4, plates[m]);
  AddPicture(20002, 16, 16, 0x112233);
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  for (int16_t mode : {kSyncModeSyncs, kSyncModeOrder, kSyncModeSpindle}) {
    SCOPED_TRACE(mode);
    c->EnterMode(mode);
    c->DrawContent(false);
    EXPECT_EQ(Px(c, 71, 92), plates[mode - 1]) << "flow 1's column";
    EXPECT_EQ(Px(c, 135, 93), plates[mode - 1]) << "flow 2's column";
  }
  EXPECT_EQ(Px(c, 18, 100), 0x112233u) << "the clock";
  auto colour = [](int16_t n) {
    const RGBColor k = ZmkColor(n);
    return uint32_t(k.red >> 8) << 16 | uint32_t(k.green >> 8) << 8 | uint32_t(k.blue >> 8);
  };
  EXPECT_EQ(Px(c, 102, 100), colour(14)) << "the separator's shadow";
  EXPECT_EQ(Px(c, 103, 100), colour(13)) << "and its light line";
  EXPECT_EQ(Px(c, 120, 10), colour(11)) << "the strip's face";
  EXPECT_EQ(Px(c, 120, 0), colour(13)) << "its top edge";
  EXPECT_EQ(Px(c, 120, 23), colour(16)) << "its bottom edge";
}

struct Highlight {
  Rect r;
  bool owner;
};
std::vector<Highlight> gHighlights;
void RecordHighlight(const Rect& r, bool owner) { gHighlights.push_back({r, owner}); }

// A selected block is handed to the tile lists' highlight: in mode 1 its selected half grown by
// 2 pixels, in modes 2 and 3 the whole block; only an operation that can own the speed gets the
// owner's look.
TEST_F(SyncChartTest, SelectedBlocksAreHighlightedAsTheirModeSays) {
  SyncChartLinkHooks links;
  links.drawSelection = RecordHighlight;
  SetSyncChartLinks(links);
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  auto drawn = [&] {
    gHighlights.clear();
    c->DrawContent(false);
    return gHighlights;
  };
  ClickAt(c, 135, 240);  // the start of 4 (x 112 to 158, y 234 to 294)
  std::vector<Highlight> h = drawn();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].r.top, 232);
  EXPECT_EQ(h[0].r.left, 110);
  EXPECT_EQ(h[0].r.bottom, 266);
  EXPECT_EQ(h[0].r.right, 160);
  EXPECT_FALSE(h[0].owner);
  ClickAt(c, 135, 290);  // its end
  h = drawn();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].r.top, 262);
  EXPECT_EQ(h[0].r.bottom, 296);
  c->EnterMode(kSyncModeOrder);
  ClickAt(c, 135, 240);
  h = drawn();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].r.top, 234);
  EXPECT_EQ(h[0].r.left, 112);
  EXPECT_EQ(h[0].r.bottom, 294);
  EXPECT_EQ(h[0].r.right, 158);
  c->EnterMode(kSyncModeSpindle);
  c->SelectAll();
  h = drawn();
  EXPECT_EQ(h.size(), 5u);
  for (const Highlight& x : h) EXPECT_FALSE(x.owner) << "lathe utility operations cannot own the speed";
  ResetOpTileModel();
}

}  // namespace

namespace {

// The chart is drawn into its buffers and then copied: while it is being drawn again the window
// still shows the last picture (the end mark of flow 2 stays green under the blocks being drawn).
CSync* gDrawing = nullptr;
std::vector<uint32_t> gSeenWhileDrawing;
void SampleWhileDrawing(const Rect& r, int16_t op) {
  RedTile(r, op);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(gDrawing->GetWindow());
  RGBColor col{};
  GetCPixel(135, 715, &col);
  SetPort(saved);
  gSeenWhileDrawing.push_back(uint32_t(col.red >> 8) << 16 | uint32_t(col.green >> 8) << 8 | uint32_t(col.blue >> 8));
}

TEST_F(SyncChartTest, TheWindowKeepsItsLastPictureUntilTheNewOneIsCopiedIn) {
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  c->DrawContent(false);
  ASSERT_EQ(Px(c, 135, 715), 0x00FF00u) << "flow 2's end mark at 300 s";
  SyncChartLinkHooks links;
  links.drawOpTile = SampleWhileDrawing;
  SetSyncChartLinks(links);
  gDrawing = c;
  gSeenWhileDrawing.clear();
  c->DrawContent(false);
  gDrawing = nullptr;
  ASSERT_FALSE(gSeenWhileDrawing.empty());
  for (uint32_t px : gSeenWhileDrawing) EXPECT_EQ(px, 0x00FF00u);
  EXPECT_EQ(Px(c, 135, 715), 0x00FF00u);
  EXPECT_EQ(Px(c, 135, 150), 0xFF0000u) << "the tile drawn into the buffer arrived";
}

}  // namespace

namespace {

// Held above the chart a dragged operation scrolls it up a line at a time, held below it down.
TEST_F(SyncChartTest, ADraggedOperationHeldAboveOrBelowTheChartScrollsIt) {
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  c->EnterMode(kSyncModeOrder);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(c->ZoomStep(true));
  for (int i = 0; i < 20; ++i) ScrollSyncChartLine(true);
  ControlHandle bar = c->GetScrollBar(true);
  ASSERT_NE(bar, nullptr);
  const int16_t start = GetControlValue(bar);
  ASSERT_GT(start, 0);
  const Rect two = c->OpRect(2);
  const Point on{int16_t(std::max<int32_t>(two.top, kSyncChartTop) + 40), 70};
  ASSERT_EQ(c->OpAt(on), 2);
  // Up and back to where it was pressed (no drop there): only the scrolling remains.
  SetPort(c->GetWindow());
  Point a = on, up{100, 70};
  LocalToGlobal(&a);
  LocalToGlobal(&up);
  ClearQueuedMouseStates();
  QueueMouseState(a, true);
  for (int i = 0; i < 5; ++i) QueueMouseState(up, true);
  QueueMouseState(up, false);
  EventRecord e{};
  e.what = mouseDown;
  e.where = a;
  c->Click(e);
  ClearQueuedMouseStates();
  SetMouseState(up, false);
  const int16_t afterUp = GetControlValue(bar);
  EXPECT_LT(afterUp, start);
  Point down{740, 70};
  const Point on2{int16_t(std::max<int32_t>(c->OpRect(2).top, kSyncChartTop) + 40), 70};
  ASSERT_EQ(c->OpAt(on2), 2);
  a = on2;
  LocalToGlobal(&a);
  LocalToGlobal(&down);
  ClearQueuedMouseStates();
  QueueMouseState(a, true);
  for (int i = 0; i < 5; ++i) QueueMouseState(down, true);
  QueueMouseState(down, false);
  e.where = a;
  c->Click(e);
  ClearQueuedMouseStates();
  SetMouseState(down, false);
  EXPECT_GT(GetControlValue(bar), afterUp);
}

}  // namespace

namespace {

// An anchor set before the flow lost items (the chart brought up to date after an operation
// went) reaches past its items: a shift-click selects what is there and nothing beyond.
TEST_F(SyncChartTest, AShiftClickFromAnAnchorPastTheFlowsItemsSelectsWhatIsThere) {
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  c->EnterMode(kSyncModeOrder);
  ClickAt(c, 135, 304);  // 5, the anchor of flow 2
  ASSERT_TRUE(ItemOf(c, 5)->selected);
  const int32_t before = c->List().ItemCount(1);
  SetOpStatus(5, 0);
  SetOpStatus(4, 0);
  UpdateSyncChartWindow();
  ASSERT_LT(c->List().ItemCount(1), before);
  ClickAt(c, 135, 150, shiftKey);  // 3
  EXPECT_TRUE(ItemOf(c, 3)->selected);
  EXPECT_EQ(c->List().SelectedCount(1), 1);
  EXPECT_TRUE(IsOpTileSelected(3));
  ResetOpTileModel();
}

}  // namespace

namespace {

// The check boxes of the layout: the schematic one lays every operation out for one unit of the
// estimate (a minute) one after the other, and back to the estimated times; each flag is saved at once in the
// settings record and shown by its box.
TEST_F(SyncChartTest, TheLayoutBoxesSwitchTheTimesAndSaveTheirFlags) {
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  auto saved = [] {
    DlogDefaults d(kSyncChartWindow);
    d.ForceEngV();
    SyncChartSettings s;
    d.Load(&s, sizeof s);
    return s;
  };
  ASSERT_DOUBLE_EQ(+ItemOf(c, 4)->start, 60);
  ClickControl(c, kSyncCtlSchematic);
  EXPECT_EQ(saved().schematic, 1);
  EXPECT_TRUE(c->Control(kSyncCtlSchematic)->IsPressed());
  // Flow 2 in the schematic layout: 3, 4 and 5 sixty seconds each, one after the other.
  for (auto [op, start] : {std::pair<int16_t, double>{3, 0}, {4, 60}, {5, 120}}) {
    EXPECT_NEAR(+ItemOf(c, op)->start, start, 1e-9) << op;
    EXPECT_NEAR(+ItemOf(c, op)->end, start + 60, 1e-9) << op;
  }
  ClickControl(c, kSyncCtlSchematic);
  EXPECT_EQ(saved().schematic, 0);
  EXPECT_FALSE(c->Control(kSyncCtlSchematic)->IsPressed());
  EXPECT_DOUBLE_EQ(+ItemOf(c, 4)->start, 60) << "the estimated times again";
  EXPECT_DOUBLE_EQ(+ItemOf(c, 4)->end, 90);

  ClickControl(c, kSyncCtlChanges);
  EXPECT_EQ(saved().showChanges, 1);
  EXPECT_TRUE(c->Control(kSyncCtlChanges)->IsPressed());
  ClickControl(c, kSyncCtlChanges);
  EXPECT_EQ(saved().showChanges, 0);
}

}  // namespace

namespace {

// The remove control takes the sync point at the selected end out of every flow that shares it,
// as one undo step.
TEST_F(SyncChartTest, TheRemoveControlTakesTheSelectedEndsPointOutOfBothFlows) {
  CSync* c = Open();
  ASSERT_NE(c, nullptr);
  ClickAt(c, 70, 200);   // flow 1: the end of 1
  ClickAt(c, 135, 240);  // flow 2: the start of 4
  ClickControl(c, kSyncCtlPlace);
  const int32_t id = GetOpSync(1, 1);
  ASSERT_GT(id, 0);
  ASSERT_EQ(GetOpSync(4, 4), id);
  c->List().ClearSelection();
  ClickAt(c, 135, 258);  // the start of 4 alone, away from its sync mark
  ASSERT_EQ(c->List().SelectedCount(1), 1);
  ResetUndoManager();
  ClickControl(c, kSyncCtlRemove);
  EXPECT_EQ(GetOpSync(4, 4), 0);
  EXPECT_EQ(GetOpSync(1, 1), 0) << "the point left in one flow alone goes too";
  EXPECT_EQ(+ItemOf(c, 1)->slots[1].id, 0);
  ASSERT_NE(LatestUndoStep(), nullptr);
  EXPECT_EQ(LatestUndoStep()->Kind(), 20);
  UndoLastStep();
  EXPECT_EQ(GetOpSync(1, 1), id);
  EXPECT_EQ(GetOpSync(4, 4), id);
}

}  // namespace
