// The synchronisation chart end to end on the shipped two-flow mill-turn: two operations in each
// flow with stored toolpaths, replayed by the program iterator with a clock that charges every
// step its length at a feed of 10 and links framed as the machine's calculators frame them. The chart is opened from the program's own resource files;
// a placement made with the mouse is checked against a fresh run-time estimate of the iterator,
// undone, and a placement that would make the flows wait on each other is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/actions_palette.h"
#include "app/context/delete_selected.h"
#include "app/globals.h"
#include "app/selection_buttons.h"
#include "app/event_pending.h"
#include "app/help_tips_wiring.h"
#include "app/idle.h"
#include "app/load_time_hooks.h"
#include "app/sync_chart_wiring.h"
#include "app/tile_drawing.h"
#include "app/tile_lists.h"
#include "document/op_kinds.h"
#include "document/op_tile_list_state.h"
#include "document/palette_refresh.h"
#include "tools/part/tool_dlg_bridge.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/op_texts.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "document/processes.h"
#include "ui/dialogs/balloon_help.h"
#include "ui/dialogs/checker.h"
#include "ui/framework/tooltips.h"
#include "ui/syncchart/sync_item_list.h"
#include "document/undo/list_undo_states.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/tooltips.h"
#include "platform/windows.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/api/ui/ui_services.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolpaths/lathe/run_time.h"
#include "machine/interop/interop_writers.h"
#include "ui/syncchart/sync_chart.h"
#include "ui/syncchart/sync_chart_hooks.h"

using namespace replaytest;

namespace {

double LengthAtFeed(ProgItr&, FlowInfo& f) { return f.StepFeat.length() / 10.0; }

// The shipped calculators' framing of a link (operation end, last sync position, first sync
// position, operation start) with the sync points the machine's own calculators write there: the
// end syncs (positions 0 and 1) after the operation's end, 2 and 3 at the sync positions, the
// start syncs (4 and 5) before the next operation's start.
class SyncingLink : public InterOpCalc {
 public:
  SyncingLink(ProgItr* itr, int32_t flow) : itr_(itr), flow_(flow) {}
  void LinkOps(const FlowMachinePos& exit, int16_t, MachRot&, const FlowMachinePos& entry, int16_t, MachRot&,
               CPath& result) override {
    Write(&exit.pos, &entry.pos, result);
  }
  void RetractFromOp(const FlowMachinePos& exit, int16_t, MachRot&, const FlowMachinePos*, CPath& result) override {
    Write(&exit.pos, nullptr, result);
  }
  void ApproachToOp(const FlowMachinePos& entry, int16_t, MachRot&, const FlowMachinePos&, CPath& result) override {
    Write(nullptr, &entry.pos, result);
  }

 private:
  static void Rapid(const TPt3d& a, const TPt3d& b, CPath& out) {
    CFeature f;
    f.set_type(kFeatRapid);
    f.set_start(a);
    f.set_end(b);
    out.append(f);
  }
  static void Mark(const char* name, CPath& out) {
    CFeature m;
    out.append(MakeMarkerFeature(name, m));
  }
  void Write(const TPt3d* exit, const TPt3d* entry, CPath& out) {
    if (exit) {
      const int16_t op = InterOpSvc::GetCurOpInst(itr_, flow_).op;
      Mark("MRK.PI.InterOp Op End", out);
      WriteOpEndSyncs(op, out);
      Rapid(*exit, TPt3d{exit->x, exit->y, 2}, out);
      Mark("MRK.PI.InterOp Last Synch Pos", out);
      WriteOpSyncPoint(op, 2, out);
    }
    if (entry) {
      const int16_t op = InterOpSvc::GetNextOpInst(itr_, flow_).op;
      Mark("MRK.PI.InterOp First Synch Pos", out);
      WriteOpSyncPoint(op, 3, out);
      Rapid(TPt3d{entry->x, entry->y, 2}, *entry, out);
      WriteOpStartSyncs(op, out);
      Mark("MRK.PI.InterOp Op Start", out);
    }
  }
  ProgItr* itr_;
  int32_t flow_;
};
int16_t gImages = -1;

class SyncChartE2E : public ReplayTest {
 protected:
  // The chart opened as the program opens it, the program's files over the part as at start-up.
  CSync* OpenChart() {
    UseResFile(lang_);
    OpenSyncChart();
    return GetSyncChart();
  }
  void SetUp() override {
    ReplayTest::SetUp();
    if (HasFatalFailure()) return;
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    FlushEvents(everyEvent, 0);
    SetMouseState(::Point{0, 0}, false);
    SetKeyModifiers(0);
    ClearWindowTable();
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    savedApp_ = refnums.appRefNum;
    refnums.appRefNum = program_;  // the chart's 'WIND' is the program's own
    gImages = images_ = openresfile(KV_PROGRAM_DIR "/../Res/images.rsc", fsRdPerm);
    ASSERT_GT(images_, 0);
    lang_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(lang_, 0);
    savedStrings_ = refnums.lumStrRefNum;
    refnums.lumStrRefNum = lang_;
    ToolkitHooks t = GetToolkitHooks();
    savedToolkit_ = t;
    t.imagesFile = [] { return gImages; };
    SetToolkitHooks(t);
    UseMachine("millturn_2flow.mtk");
    ASSERT_EQ(MachDefQuery::FlowCount(), 2);
    MillTool(1, 1, 1);
    MillTool(2, 2, 1);
    SetInterOpCalcFactory([](ProgItr* itr, int32_t flow, bool) -> std::unique_ptr<InterOpCalc> {
      return std::make_unique<SyncingLink>(itr, flow);
    });
    ProgItr::SetStepTimeHook(&LengthAtFeed);
    // Flow 1: 1 cuts 10, 2 cuts 1; flow 2: 3 cuts 0.5, 4 cuts 2: unsynchronised, 4 starts while 1
    // still cuts.
    OpWithPath(1, Blank(1, 0), 1, {Move(kFeatLine, {1, 0, 0}, {1, 0, -10})});
    OpWithPath(2, Blank(1, 0), 1, {Move(kFeatLine, {1, 0, 0}, {1, 0, -1})});
    OpWithPath(3, Blank(1, 0), 2, {Move(kFeatLine, {0.8, 0, 0}, {0.8, 0, -0.5})});
    OpWithPath(4, Blank(1, 0), 2, {Move(kFeatLine, {0.8, 0, 0}, {0.8, 0, -2})});
    for (int16_t op = 1; op <= 4; ++op) ASSERT_EQ(GetOpFlow(op), op <= 2 ? 1 : 2) << op;
    RegisterDocumentUndoStates();
    ResetUndoManager();
    savedEvents_ = GetEventPendingHooks();
    savedTiles_ = GetTileListHooks();
    savedTools_ = GetToolDlgBridgeHooks();
    savedPalettes_ = GetPaletteRefreshHooks();
    savedKinds_ = GetOpKindHooks();
    savedHelp_ = GetHelpBalloonHooks();
    savedDelete_ = GetDeleteSelectedHooks();
    savedButtons_ = GetSelectionButtonHooks();
    savedManaged_ = GetManagedWindowHooks();
    WireSyncChart();
    UndoRefreshHooks refresh = GetUndoRefreshHooks();
    savedRefresh_ = refresh;
    // The actions palette's chart item is on while the chart is open.
    refresh.query = [](const char* name, int32_t a) {
      return std::string(name) == "TKIsItemEnabled" && a == 15 && GetSyncChart() != nullptr;
    };
    SetUndoRefreshHooks(refresh);
    OSKClearMessageBoxLog();
    SetScriptRunning(false);
  }
  void TearDown() override {
    // The window objects go with their windows (the shell's closer is not installed here).
    for (int16_t n = 0; n < kNoWindow; ++n)
      if (CWind* object = WindowObjectOf(n)) delete object;
    for (int16_t n = 0; n < kNoWindow; ++n)
      if (GetWindowOfNumber(n)) CloseSlotWindow(n);
    ClearWindowTable();
    SetSyncChartLinks(SyncChartLinkHooks{});
    SetSyncChartHooks(SyncChartHooks{});
    RegisterActionsWindowOpener(kSyncChartWindow, nullptr);
    SetEventPendingHooks(savedEvents_);
    SetTileListHooks(savedTiles_);
    SetToolDlgBridgeHooks(savedTools_);
    SetPaletteRefreshHooks(savedPalettes_);
    SetOpKindHooks(savedKinds_);
    SetHelpBalloonHooks(savedHelp_);
    SetDeleteSelectedHooks(savedDelete_);
    SetSelectionButtonHooks(savedButtons_);
    SetManagedWindowHooks(savedManaged_);
    SetUndoRefreshHooks(savedRefresh_);
    ResetUndoManager();
    SetToolkitHooks(savedToolkit_);
    ProgItr::SetStepTimeHook(nullptr);
    SetInterOpCalcFactory(nullptr);
    refnums.appRefNum = savedApp_;
    refnums.lumStrRefNum = savedStrings_;
    for (int16_t f : {lang_, images_, program_})
      if (f > 0) CloseResFile(f);
    ReplayTest::TearDown();
  }
  // A point of an operation's block in the chart's window: its top or bottom quarter.
  static ::Point BlockPoint(CSync* c, int16_t op, bool top) {
    int32_t f = -1, i = -1;
    EXPECT_TRUE(c->List().FindItemOfOp(op, &f, &i)) << op;
    const SyncItem* it = c->List().Item(f, i);
    double scale = c->Bank().scale;
    Rect r{};
    EXPECT_TRUE(SyncBlockRect(f, it->start, it->end, scale, r));
    const int16_t q = int16_t((r.bottom - r.top) / 4);
    return ::Point{int16_t(top ? r.top + q : r.bottom - q), int16_t((r.left + r.right) / 2)};
  }
  static void ClickAt(CSync* c, ::Point local) {
    SetPort(c->GetWindow());
    ::Point p = local;
    LocalToGlobal(&p);
    SetMouseState(p, false);
    EventRecord e{};
    e.what = mouseDown;
    e.where = p;
    c->Click(e);
  }
  static void Place(CSync* c) {
    const Rect r = c->Control(kSyncCtlPlace)->GetRect();
    ClickAt(c, ::Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)});
  }
  // The Machining item of op in a fresh estimate of the iterator.
  static RTBlockInfo Machining(int16_t op) {
    RTCalcParams p;
    p.syncs = 1;
    p.choice = 1;
    RunTimeCalc info;
    BuildRunTimeInfo(info, p);
    for (const RTBlockInfo& b : info.items)
      if (b.key.phase == kRunMachining && b.key.from.op == op) return b;
    ADD_FAILURE() << "no Machining item of " << op;
    return RTBlockInfo{};
  }

  int16_t program_ = -1, images_ = -1, lang_ = -1, savedApp_ = -1, savedStrings_ = -1;
  ToolkitHooks savedToolkit_;
  UndoRefreshHooks savedRefresh_;
  EventPendingHooks savedEvents_;
  TileListHooks savedTiles_;
  ToolDlgBridgeHooks savedTools_;
  PaletteRefreshHooks savedPalettes_;
  OpKindHooks savedKinds_;
  HelpBalloonHooks savedHelp_;
  DeleteSelectedHooks savedDelete_;
  SelectionButtonHooks savedButtons_;
  ManagedWindowHooks savedManaged_;
};

TEST_F(SyncChartE2E, APlacementMakesTheSecondFlowWaitAndUndoAndADeadLockTakeItBack) {
  // Without a sync, flow 2's second operation starts before flow 1's first one ends.
  ASSERT_LT(double(Machining(4).start), double(Machining(1).end));
  CSync* c = OpenChart();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->Built());
  ASSERT_EQ(c->List().FlowCount(), 2);
  ClickAt(c, BlockPoint(c, 1, false));  // the end of flow 1's first operation
  ClickAt(c, BlockPoint(c, 4, true));   // the start of flow 2's second
  Place(c);
  const int32_t id = GetOpSync(1, 1);
  ASSERT_GT(id, 0);
  EXPECT_EQ(GetOpSync(4, 4), id);
  for (int16_t op : {2, 3}) EXPECT_EQ(GetOpSync(op, 1) + GetOpSync(op, 4), 0) << op;
  EXPECT_GE(double(Machining(4).start), double(Machining(1).end) - 1e-9) << "flow 2 waits at the sync";

  UndoLastStep();
  EXPECT_EQ(GetOpSync(1, 1), 0);
  EXPECT_EQ(GetOpSync(4, 4), 0);
  int32_t f = -1, i = -1;
  ASSERT_TRUE(c->List().FindItemOfOp(1, &f, &i));
  EXPECT_EQ(+c->List().Item(f, i)->slots[1].id, 0);

  // Placed again, then the other way round between 2's start and 3's end: refused.
  ClickAt(c, BlockPoint(c, 1, false));
  ClickAt(c, BlockPoint(c, 4, true));
  Place(c);
  const int32_t again = GetOpSync(1, 1);
  ASSERT_GT(again, 0);
  OSKClearMessageBoxLog();
  ClickAt(c, BlockPoint(c, 2, true));
  ClickAt(c, BlockPoint(c, 3, false));
  Place(c);
  EXPECT_EQ(GetOpSync(2, 4), 0);
  EXPECT_EQ(GetOpSync(3, 1), 0);
  EXPECT_EQ(GetOpSync(1, 1), again);
  EXPECT_EQ(GetOpSync(4, 4), again);
  ASSERT_FALSE(OSKMessageBoxLog().empty()) << "the alert";
  ASSERT_FALSE(SyncChartString(8).empty());
  EXPECT_NE(OSKMessageBoxLog().back().text.find(SyncChartString(8)), std::string::npos)
      << OSKMessageBoxLog().back().text;
}

}  // namespace

namespace {

// A click on an operation in the chart's operation order selects it alone in the operation
// list; a double-click opens it, which closes the open process dialogs.
TEST_F(SyncChartE2E, ADoubleClickInTheOrderSelectsAndOpensTheOperation) {
  CSync* c = OpenChart();
  ASSERT_NE(c, nullptr);
  c->EnterMode(kSyncModeOrder);
  ResetOpTileModel();
  SetOpTileSelected(1, true);
  const ::Point at = BlockPoint(c, 3, true);
  ASSERT_EQ(c->OpAt(at), 3) << at.h << "," << at.v;
  // An open process dialog (window 70) that opening an operation closes.
  UseResFile(lang_);
  ASSERT_NE(NewWindowSlot(132, 70, false), nullptr);
  ClickAt(c, at);
  EXPECT_FALSE(IsOpTileSelected(1)) << "one click: the chart's selection alone";
  EXPECT_TRUE(IsOpTileSelected(3));
  EXPECT_NE(GetWindowOfNumber(70), nullptr) << "one click opens nothing";
  ClickAt(c, at);
  EXPECT_EQ(GetWindowOfNumber(70), nullptr) << "the double-click opened the operation";
  ResetOpTileModel();
}

}  // namespace

namespace {

std::u16string Comment(int16_t op) {
  std::vector<char16_t> text(size_t(std::max<int32_t>(GetOpCommentLength(op), 1)), 0);
  GetOpCommentW(text.data(), op);
  return std::u16string(text.data());
}

// The flow's operations in chart order.
std::vector<int16_t> FlowOrder(CSync* c, int32_t flow) {
  std::vector<int16_t> ops;
  for (int32_t i = 0; i < c->List().ItemCount(flow); ++i)
    if (const SyncItem* it = c->List().Item(flow, i); it->kind == kSyncItemOp) ops.push_back(it->op);
  return ops;
}

// In the operation order an operation dragged within its flow moves in the operation list; the
// program's Undo puts the list back. The expected lists are worked out by hand from the list's
// move: the dragged tile lifted out and put in at the target, the tiles from there on shifted
// into the first empty slot after it.
TEST_F(SyncChartE2E, DraggingAnOperationInTheOrderMovesItInTheOperationListAndUndoPutsItBack) {
  struct Case {
    const char* what;
    int16_t dragged;
    int16_t onto;   // the block whose edge takes the drop
    bool below;     // on its bottom edge (after it), else on its top edge (before it)
    std::vector<std::u16string> slots;  // the comments of slots 3 to 5 after the move
    std::vector<int16_t> flow2;         // flow 2 in the chart after the move
  } cases[] = {
      {"3 just under 4, the flow's last", 3, 4, true, {u"", u"four", u"three"}, {4, 5}},
      {"4 onto the top of 3", 4, 3, false, {u"four", u"three", u""}, {3, 4}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetOpComment("three", 3);
    SetOpComment("four", 4);
    CSync* c = OpenChart();
    ASSERT_NE(c, nullptr);
    c->EnterMode(kSyncModeOrder);
    ResetOpTileModel();
    ResetUndoManager();
    ASSERT_EQ(FlowOrder(c, 1), (std::vector<int16_t>{3, 4}));
    const ::Point from = BlockPoint(c, k.dragged, true);
    const Rect onto = c->OpRect(k.onto);
    const ::Point to{int16_t(k.below ? onto.bottom + 3 : onto.top + 2), int16_t((onto.left + onto.right) / 2)};
    ASSERT_LT(to.v, c->GetWindow()->portRect.bottom - 16) << "inside the chart";
    SetPort(c->GetWindow());
    ::Point a = from, b = to;
    LocalToGlobal(&a);
    LocalToGlobal(&b);
    ClearQueuedMouseStates();
    for (int i = 0; i < 2; ++i) QueueMouseState(a, true);
    for (int i = 0; i < 8; ++i) QueueMouseState(b, true);
    QueueMouseState(b, false);
    EventRecord e{};
    e.what = mouseDown;
    e.where = a;
    c->Click(e);
    ClearQueuedMouseStates();
    SetMouseState(b, false);

    for (int16_t slot = 3; slot <= 5; ++slot) {
      const std::u16string& want = k.slots[size_t(slot - 3)];
      EXPECT_EQ(GetOpStatus(slot) != 0, !want.empty()) << "slot " << slot;
      if (!want.empty()) {
        EXPECT_TRUE(Comment(slot) == want) << "slot " << slot;
        EXPECT_EQ(GetOpFlow(slot), 2) << "slot " << slot;
      }
    }
    EXPECT_EQ(FlowOrder(c, 1), k.flow2);
    EXPECT_TRUE(Comment(1).empty() && Comment(2).empty()) << "flow 1 stays where it was";

    UndoLastStep();
    EXPECT_TRUE(Comment(3) == u"three");
    EXPECT_TRUE(Comment(4) == u"four");
    EXPECT_EQ(GetOpStatus(5), 0);
    EXPECT_EQ(FlowOrder(c, 1), (std::vector<int16_t>{3, 4})) << "the chart shows the list put back";
    // The object goes with its window (the shell's closer is not installed here).
    delete c;
    if (GetWindowOfNumber(kSyncChartWindow)) CloseSlotWindow(kSyncChartWindow);
    ResetOpTileModel();
  }
}

// The checker's "select the operation" line (which selects the operation alone in the list and
// then calls the chart's link) shows the operation and lights the process that made it.
TEST_F(SyncChartE2E, TheCheckersSelectLinkLightsTheProcessThatMadeTheOperation) {
  InitProcessList();
  NewProcessSlot(2);
  SetProcessStatus(2, 1);
  SetProcessItem(2, 7);
  NewProcessSlot(3);
  SetProcessStatus(3, 1);
  SetProcessItem(3, 8);
  SetOpProcessItem(4, 7);
  TileList& processes = GetTileList(5);
  SelectTile(processes, 3, false, false);
  ASSERT_NE(SyncChartLinks().selectOp, nullptr);
  SyncChartLinks().selectOp(4);
  EXPECT_NE(GetTileFlags(processes, 2) & kTileSelected, 0);
  EXPECT_EQ(GetTileFlags(processes, 3) & kTileSelected, 0) << "the process alone";
  EXPECT_EQ(GetCurrentProcess(), 2);
  DeselectAllTiles(processes);
  DisposeProcessList();
}

}  // namespace

namespace {

// Over a block of the chart the idle cursor is the program's start or end cursor of the half
// under the mouse.
TEST_F(SyncChartE2E, OverABlockTheIdleCursorShowsTheEndAClickTakes) {
  CSync* c = OpenChart();
  ASSERT_NE(c, nullptr);
  c->EnterMode(kSyncModeSyncs);  // the mode that clicks a block's ends
  for (auto [top, id] : {std::pair<bool, int16_t>{true, kSyncCursorStart}, {false, kSyncCursorEnd}}) {
    SCOPED_TRACE(top);
    SetCursor(GetArrowCursor());
    SetPort(c->GetWindow());
    ::Point p = BlockPoint(c, 1, top);
    LocalToGlobal(&p);
    AdjustCursor(kSyncChartWindow, p, inContent);
    UseResFile(program_);
    CursHandle h = GetCursor(id);
    ASSERT_TRUE(h && *h) << "the program's cursor " << id;
    Cursor now{};
    ZMKXGetCurrentCursor(&now);
    EXPECT_EQ(std::memcmp(now.data, (*h)->data, sizeof now.data), 0);
    EXPECT_NE(std::memcmp(now.data, GetArrowCursor()->data, sizeof now.data), 0);
  }
}

}  // namespace

namespace {

uint32_t WindowPixel(CSync* c, ::Point local) {
  SetPort(c->GetWindow());
  RGBColor col{};
  GetCPixel(local.h, local.v, &col);
  return uint32_t(col.red >> 8) << 16 | uint32_t(col.green >> 8) << 8 | uint32_t(col.blue >> 8);
}

// The four points of a block's owner frame: the middle of each side, 3 pixels in from the
// block's edge (the frame is 2 pixels wide inside the tile lists' own 1-pixel highlight).
std::vector<::Point> OwnerFramePoints(const Rect& r) {
  const int16_t h = int16_t((r.left + r.right) / 2), v = int16_t((r.top + r.bottom) / 2);
  return {::Point{v, int16_t(r.left + 3)}, ::Point{v, int16_t(r.right - 4)}, ::Point{int16_t(r.top + 4), h},
          ::Point{int16_t(r.bottom - 4), h}};
}

// In the spindle-speed mode an operation clicked as the owner of its work piece's speed is drawn
// with the owner's frame in the lists' highlight colour; an operation that does not own it, and a
// selected operation of the operation order, have none.
TEST_F(SyncChartE2E, AnOwnerOfTheSpindleSpeedIsFramedInTheSpindleMode) {
  CSync* c = OpenChart();
  ASSERT_NE(c, nullptr);
  c->EnterMode(kSyncModeSpindle);
  for (int16_t op = 1; op <= 4; ++op) ASSERT_FALSE(GetOpUseSpindleRPM(op)) << op;
  ClickAt(c, BlockPoint(c, 1, true));
  ASSERT_TRUE(GetOpUseSpindleRPM(1)) << "the click makes 1 the owner";
  for (int16_t op = 2; op <= 4; ++op) EXPECT_FALSE(GetOpUseSpindleRPM(op)) << op;
  c->DrawContent(false);
  ASSERT_GT(c->OpRect(1).bottom - c->OpRect(1).top, 12);
  int32_t others = 0;
  for (int16_t op = 1; op <= 4; ++op) {
    const Rect r = c->OpRect(op);
    if (r.bottom - r.top <= 12) continue;  // too short for a frame inside the highlight
    others += op != 1;
    for (const ::Point& p : OwnerFramePoints(r)) {
      const uint32_t px = WindowPixel(c, p);
      if (op == 1) EXPECT_EQ(px, kTileHiliteRGB) << "owner 1 at " << p.h << "," << p.v;
      else EXPECT_NE(px, kTileHiliteRGB) << op << " at " << p.h << "," << p.v;
    }
  }
  ASSERT_GT(others, 0) << "a block of an operation that does not own the speed was looked at";

  // A second click gives the speed up again, and the frame goes.
  ClickAt(c, BlockPoint(c, 1, true));
  ASSERT_FALSE(GetOpUseSpindleRPM(1));
  c->DrawContent(false);
  for (const ::Point& p : OwnerFramePoints(c->OpRect(1))) EXPECT_NE(WindowPixel(c, p), kTileHiliteRGB);

  // Selected in the operation order it is highlighted, not framed as an owner.
  c->EnterMode(kSyncModeOrder);
  ResetOpTileModel();
  ClickAt(c, BlockPoint(c, 1, true));
  ASSERT_TRUE(IsOpTileSelected(1));
  c->DrawContent(false);
  const Rect r = c->OpRect(1);
  EXPECT_EQ(WindowPixel(c, ::Point{int16_t((r.top + r.bottom) / 2), int16_t(r.left + 2)}), 0x000000u)
      << "the lists' highlight: dark on the left";
  for (const ::Point& p : OwnerFramePoints(r)) EXPECT_NE(WindowPixel(c, p), kTileHiliteRGB);
  ResetOpTileModel();
}

}  // namespace

namespace {

// What the balloon test wires for itself, put back whatever way the test ends.
struct HelpWiringGuard {
  HelpWiringGuard() : tips(GetTooltipHooks()), help(GetHelpBalloonHooks()), savedPrompt(refnums.promptRefNum) {}
  ~HelpWiringGuard() {
    SetBalloonHelp(false, false);
    ResetBalloonHelpState();
    SetBalloonHelpHooks(BalloonHelpHooks{});
    SetTooltipHooks(tips);
    SetHelpBalloonHooks(help);
    refnums.promptRefNum = savedPrompt;
    if (prompt > 0) CloseResFile(prompt);
  }
  TooltipHooks tips;
  HelpBalloonHooks help;
  int16_t savedPrompt;
  int16_t prompt = -1;
};

// With balloon help on, the balloon the chart shows over a block stays through the program's
// idle passes while the mouse is on the block, resting or moving (shown once, then kept), and
// goes once the mouse rests on the chart where no block is.
TEST_F(SyncChartE2E, TheBlocksBalloonStaysThroughTheIdlePassesWhileTheMouseIsOnTheBlock) {
  HelpWiringGuard guard;
  guard.prompt = openresfile(KV_PROGRAM_DIR "/../Res/prompt.rsc", fsRdPerm);
  ASSERT_GT(guard.prompt, 0);
  refnums.promptRefNum = guard.prompt;
  std::string want;
  ASSERT_TRUE(Get1StringInFile(guard.prompt, 20199, &want));
  ASSERT_FALSE(want.empty());
  WireHelpTips();
  SetBalloonHelp(true, false);
  ResetBalloonHelpState();

  CSync* c = OpenChart();
  ASSERT_NE(c, nullptr);
  c->DrawContent(false);
  SetPort(c->GetWindow());
  ::Point on = BlockPoint(c, 1, true);
  ASSERT_EQ(c->OpAt(on), 1);
  LocalToGlobal(&on);
  SetMouseState(on, false);
  const int32_t shows = ZMKXGetBalloonShowCount(0);
  for (int pass = 1; pass <= 3; ++pass) {
    DoIdle();
    ZMKXBalloonShown b;
    ASSERT_TRUE(ZMKXGetShownBalloon(0, &b)) << "after idle pass " << pass;
    EXPECT_EQ(b.text, want) << pass;
    EXPECT_EQ(GetBalloonState().window, kSyncChartWindow) << pass;
    EXPECT_EQ(GetBalloonState().item, kSyncBlockHelpItem) << pass;
  }
  EXPECT_EQ(ZMKXGetBalloonShowCount(0) - shows, 1) << "shown once and kept, not hidden and shown again";

  // The mouse moves on within the block, off the balloon's tail: the balloon stays where it is,
  // as an item's balloon does while the mouse moves within the item.
  SetPort(c->GetWindow());
  const Rect block = c->OpRect(1);
  ::Point within{int16_t(block.bottom - 6), int16_t(block.left + 6)};
  LocalToGlobal(&within);
  ASSERT_FALSE(ZMKXIsInBalloon(within));
  SetMouseState(within, false);
  for (int pass = 1; pass <= 2; ++pass) {
    DoIdle();
    EXPECT_TRUE(ZMKXGetShownBalloon(0, nullptr)) << "moved within the block, idle pass " << pass;
  }
  EXPECT_EQ(ZMKXGetBalloonShowCount(0) - shows, 1) << "the same balloon, not hidden and shown again";

  // Below flow 2's last block, above the scroll bar: chart, but no block.
  SetPort(c->GetWindow());
  const Rect last = c->OpRect(4);
  ::Point off{int16_t(c->GetWindow()->portRect.bottom - 24), int16_t((last.left + last.right) / 2)};
  ASSERT_GT(off.v, last.bottom);
  ASSERT_LT(c->OpAt(off), 1);
  LocalToGlobal(&off);
  SetMouseState(off, false);
  DoIdle();
  EXPECT_FALSE(ZMKXGetShownBalloon(0, nullptr)) << "the mouse left the blocks";
}

}  // namespace

namespace {

// With the chart in front the program's Delete takes the operations selected in its operation
// order, and the chart shows what is left; with sync ends selected it deletes nothing.
TEST_F(SyncChartE2E, DeleteWithTheChartInFrontTakesTheOperationsSelectedInItsOrder) {
  const int16_t front = gFrontWorkWindow;
  CSync* c = OpenChart();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(GetSelectionButtonHooks().syncChartCanDelete, nullptr);
  gFrontWorkWindow = kSyncChartWindow;

  c->EnterMode(kSyncModeSyncs);
  ClickAt(c, BlockPoint(c, 3, true));  // the start of 3: a sync end, no operation
  EXPECT_FALSE(GetSelectionButtonHooks().syncChartCanDelete());
  DeleteSelected(1);
  for (int16_t op = 1; op <= 4; ++op) EXPECT_NE(GetOpStatus(op), 0) << op;

  c->EnterMode(kSyncModeOrder);
  ResetOpTileModel();
  ClickAt(c, BlockPoint(c, 3, true));
  ASSERT_TRUE(IsOpTileSelected(3));
  EXPECT_TRUE(GetSelectionButtonHooks().syncChartCanDelete());
  DeleteSelected(1);
  gFrontWorkWindow = front;
  EXPECT_EQ(GetOpStatus(3), 0);
  for (int16_t op : {1, 2, 4}) EXPECT_NE(GetOpStatus(op), 0) << op;
  EXPECT_EQ(FlowOrder(c, 0), (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(FlowOrder(c, 1), (std::vector<int16_t>{4})) << "the chart shows the list without 3";
  ResetOpTileModel();
}

// Sync ids written into the operations behind the chart's back show in it once a plug-in asks
// for the chart's refresh or an undo step of the operation list names it.
TEST_F(SyncChartE2E, ThePluginsAndTheUndoStepsRefreshTheChartFromTheOperations) {
  const struct {
    const char* who;
    void (*refresh)();
  } callers[] = {
      {"qv_UpdateSyncDlog", [] { qv_UpdateSyncDlog(); }},
      {"the undo's refresh by name", [] { UndoRefresh("UpdateSyncWindow"); }},
  };
  CSync* c = OpenChart();
  ASSERT_NE(c, nullptr);
  for (const auto& k : callers) {
    SCOPED_TRACE(k.who);
    const int32_t id = NewOpSyncID();
    SetOpSync(1, 1, id);
    SetOpSync(4, 4, id);
    int32_t f = -1, i = -1;
    ASSERT_TRUE(c->List().FindItemOfOp(1, &f, &i));
    EXPECT_EQ(+c->List().Item(f, i)->slots[1].id, 0) << "not seen before the refresh";
    k.refresh();
    ASSERT_TRUE(c->List().FindItemOfOp(1, &f, &i));
    EXPECT_EQ(+c->List().Item(f, i)->slots[1].id, id);
    ASSERT_TRUE(c->List().FindItemOfOp(4, &f, &i));
    EXPECT_EQ(+c->List().Item(f, i)->slots[4].id, id);
    SetOpSync(1, 1, 0);
    SetOpSync(4, 4, 0);
    k.refresh();
  }
}

}  // namespace

namespace {

// The mill-turn with a sub spindle facing the main one, both reached by both turrets: 1 and 3
// work on the main spindle (work piece 1), 2 and 4 on the sub spindle (work piece 2), and 1 and 4
// own their spindle's speed. 3 cuts 3 here, so that every block is tall enough for its frame.
class SyncChartTwoSpindles : public SyncChartE2E {
 protected:
  void SetUp() override {
    SyncChartE2E::SetUp();
    if (HasFatalFailure()) return;
    CMachDef d;
    ASSERT_TRUE(d.read_from_file(KV_APP_TEST_DATA "/millturn_2flow_sub_spindle.mtk")) << d.last_error();
    SetCurrentMachineDef(d);
    ASSERT_EQ(GetWPCount(), 2);
    CPath p;
    ASSERT_TRUE(p.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(3))), false, 1, 0));
    p.clear();
    p.append(Move(kFeatLine, {0.8, 0, 0}, {0.8, 0, -3}));
    ASSERT_TRUE(p.close());
    for (int16_t op : {2, 4}) SetOpCS(op, WPStdCS(2, kStdXZ));
    for (int16_t op = 1; op <= 4; ++op) ASSERT_EQ(GetCSWorkpiece(GetOpCS(op)), op % 2 ? 1 : 2) << op;
    SetOpUseSpindleRPM(1, true);
    SetOpUseSpindleRPM(4, true);
  }
  static void Press(CSync* c, int16_t control) {
    const Rect r = c->Control(control)->GetRect();
    ClickAt(c, ::Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)});
  }
  static const SyncItem* ItemOf(CSync* c, int16_t op) {
    int32_t f = -1, i = -1;
    if (!c->List().FindItemOfOp(op, &f, &i)) return nullptr;
    return c->List().Item(f, i);
  }
  // The operations shown as the current work piece's owners, read back from the chart's items
  // and from the owner frame in the window's port.
  static std::vector<int16_t> MarkedOwners(CSync* c) {
    std::vector<int16_t> marked;
    for (int16_t op = 1; op <= 4; ++op) {
      const SyncItem* it = ItemOf(c, op);
      EXPECT_NE(it, nullptr) << op;
      if (it && it->selected) marked.push_back(op);
    }
    c->DrawContent(false);
    for (int16_t op = 1; op <= 4; ++op) {
      const Rect r = c->OpRect(op);
      if (r.bottom - r.top <= 12) {
        ADD_FAILURE() << op << " is too short for its frame to be looked at";
        continue;
      }
      const bool framed = std::find(marked.begin(), marked.end(), op) != marked.end();
      for (const ::Point& p : OwnerFramePoints(r))
        EXPECT_EQ(WindowPixel(c, p) == kTileHiliteRGB, framed) << op << " at " << p.h << "," << p.v;
    }
    return marked;
  }
  // The pixels of the hatching laid over a block of another work piece's operation.
  static int32_t HatchPixels(CSync* c, int16_t op) {
    const Rect r = c->OpRect(op);
    int32_t n = 0;
    for (int16_t v = int16_t(r.top + 1); v < r.bottom - 1; ++v)
      for (int16_t h = int16_t(r.left + 1); h < r.right - 1; ++h) n += WindowPixel(c, ::Point{v, h}) == 0x737373u;
    return n;
  }
};

// The spindle-speed mode is entered through its radio; the selector then names the current work
// piece, and each step of it marks the owners of the new work piece and hatches the others.
TEST_F(SyncChartTwoSpindles, SteppingTheWorkPieceMarksItsOwnersAgain) {
  CSync* c = OpenChart();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->Control(kSyncModeSpindle)->IsEnabled()) << "a spindle both flows reach";
  Press(c, kSyncModeSpindle);
  ASSERT_EQ(c->Mode(), kSyncModeSpindle);
  for (int16_t n : {kSyncCtlPrevWP, kSyncCtlNextWP}) EXPECT_TRUE(c->Control(n)->IsEnabled()) << n;
  const struct {
    int16_t press;  // 0: none, the mode just entered
    const char* title;
    std::vector<int16_t> owners;
    std::vector<int16_t> hatched;
  } steps[] = {
      {0, "1:Main spindle", {1}, {2, 4}},
      {kSyncCtlNextWP, "2:Sub spindle", {4}, {1, 3}},
      {kSyncCtlNextWP, "1:Main spindle", {1}, {2, 4}},  // round past the last
      {kSyncCtlPrevWP, "2:Sub spindle", {4}, {1, 3}},   // and back past the first
      {kSyncCtlPrevWP, "1:Main spindle", {1}, {2, 4}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.title);
    if (s.press) Press(c, s.press);
    EXPECT_STREQ(c->Control(kSyncCtlWPName)->GetTitle(), s.title);
    EXPECT_EQ(MarkedOwners(c), s.owners);
    for (int16_t op = 1; op <= 4; ++op) {
      const bool other = std::find(s.hatched.begin(), s.hatched.end(), op) != s.hatched.end();
      if (other) EXPECT_GT(HatchPixels(c, op), 20) << op << " is another work piece's";
      else EXPECT_EQ(HatchPixels(c, op), 0) << op << " is the current work piece's";
    }
  }
  // Stepping changes what is shown, not who owns the speed.
  for (int16_t op = 1; op <= 4; ++op) EXPECT_EQ(GetOpUseSpindleRPM(op), op == 1 || op == 4) << op;
}

// In the spindle-speed mode only the current work piece's operations answer a click or Select All;
// a click on another work piece's operation changes nothing.
TEST_F(SyncChartTwoSpindles, OnlyTheCurrentWorkPiecesOperationsCanBeMadeOwners) {
  CSync* c = OpenChart();
  ASSERT_NE(c, nullptr);
  Press(c, kSyncModeSpindle);
  ASSERT_EQ(c->Mode(), kSyncModeSpindle);
  auto owners = [] {
    std::vector<int16_t> v;
    for (int16_t op = 1; op <= 4; ++op)
      if (GetOpUseSpindleRPM(op)) v.push_back(op);
    return v;
  };
  // The main spindle's: 2 is the sub spindle's and answers nothing, 3 becomes an owner.
  ClickAt(c, BlockPoint(c, 2, true));
  EXPECT_EQ(owners(), (std::vector<int16_t>{1, 4}));
  EXPECT_FALSE(ItemOf(c, 2)->selected);
  ClickAt(c, BlockPoint(c, 3, true));
  EXPECT_EQ(owners(), (std::vector<int16_t>{1, 3, 4}));
  EXPECT_EQ(MarkedOwners(c), (std::vector<int16_t>{1, 3}));
  // A click on 1, still the main spindle's, gives its speed up; one on 4 does nothing.
  ClickAt(c, BlockPoint(c, 1, true));
  ClickAt(c, BlockPoint(c, 4, true));
  EXPECT_EQ(owners(), (std::vector<int16_t>{3, 4}));

  // On the sub spindle 2 answers, and 3 no longer does.
  Press(c, kSyncCtlNextWP);
  ASSERT_STREQ(c->Control(kSyncCtlWPName)->GetTitle(), "2:Sub spindle");
  ClickAt(c, BlockPoint(c, 3, true));
  EXPECT_EQ(owners(), (std::vector<int16_t>{3, 4}));
  ClickAt(c, BlockPoint(c, 4, true));
  EXPECT_EQ(owners(), (std::vector<int16_t>{3}));
  EXPECT_EQ(MarkedOwners(c), (std::vector<int16_t>{}));

  // The program's Select All with the chart in front takes the sub spindle's operations only.
  const int16_t front = gFrontWorkWindow;
  gFrontWorkWindow = kSyncChartWindow;
  SelectAllInFrontList();
  gFrontWorkWindow = front;
  EXPECT_EQ(owners(), (std::vector<int16_t>{2, 3, 4}));
  EXPECT_EQ(MarkedOwners(c), (std::vector<int16_t>{2, 4}));
}

}  // namespace
