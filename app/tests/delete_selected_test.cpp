// The one Delete command over each list of a new part: the operations with a plug-in's veto, the
// tools with their question, the synchronisation chart, the plug-in interface's kinds, and the
// process list's Cut; each delete one undoable step.
#include "app/context/delete_selected.h"
#include "delete_fixture.h"
#include "document/op_kinds.h"
#include "document/op_services.h"
#include "app/window_helpers.h"
#include "app/tile_lists.h"
#include "app/window_openers.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/processes/process_transfer.h"
#include "services/plugin_registries.h"
#include "tools/part/tool_list.h"
#include "services/custom_op_registries.h"
#include "solids/profiles/profile_markers.h"
#include "ui/dlogmodules/dlog_modules.h"
#include "ui/markers/util_markers.h"

#include <string>
#include <vector>

namespace deltest {
namespace {

// Drives the Delete command by putting a list's number in gFrontWorkWindow (3 operations, 4 tools,
// 5 processes, 201 the chart), marking items in that list's own selection and calling
// DeleteSelected. DeleteWithUndo instead takes the list from its argument. Tests then read
// statuses, boxes and undo history, along with side effects on markers, dialogs and plug-in
// callbacks. The callback here vetoes by returning 1 for operation 2 on event 32. Callbacks and
// hooks outlast a test, so they are removed again.
int32_t KeepOperationTwo(int32_t op, int64_t) { return op == 2 ? 1 : 0; }

class DeleteSelectedTest : public DeletionPart {
 protected:
  void TearDown() override {
    // Done here and not in the test, so that the veto is also lifted when an ASSERT ends the test
    // early.
    qv_ClearOpEventCallBack(32, KeepOperationTwo);
    // The process list and the group it opened go with the test, or the next fixture's
    // InitProcessList finds a group current and makes no list.
    DisposeProcessList();
    DisposeProcessGroups();
    DeletionPart::TearDown();
  }
  // Gives the live operations in ascending order, so results compare directly with literal lists.
  // It looks at numbers 1 to 10 only; a test using higher ones would not see them.
  static std::vector<int16_t> LiveOps() {
    std::vector<int16_t> ops;
    for (int16_t op = 1; op <= 10; ++op)
      if (GetOpStatus(op) != 0) ops.push_back(op);
    return ops;
  }
};

TEST_F(DeleteSelectedTest, APlugInKeepsTheOperationItVetoesAndTheOthersGoInOneStep) {
  for (int16_t op : {1, 2, 3}) {
    MakeOp(op, cs1_);
    SetOpTileSelected(op, true);
  }
  ASSERT_EQ(qv_SetOpEventCallBack(32, KeepOperationTwo), 0);
  gFrontWorkWindow = 3;
  DeleteSelected(1);
  // Operations 1 and 3 go, so a veto holds back its own operation and does not stop the rest of
  // the delete.
  EXPECT_EQ(LiveOps(), std::vector<int16_t>{2});
  UndoLastStep();
  EXPECT_EQ(LiveOps(), (std::vector<int16_t>{1, 2, 3}));
  EXPECT_FALSE(CanUndo()) << "one step for the whole delete";
}

int32_t MarkersApply(int32_t, int64_t) { return 1; }  // event 31: markers apply

TEST_F(DeleteSelectedTest, MarkersThatNoLongerApplyAfterTheDeleteAreHidden) {
  struct Case {
    int16_t deleted;
    bool shownAfter;
  };
  // Process 2 is the custom process the markers apply for; process 3 a plain one.
  const Case cases[] = {{2, false}, {3, true}};
  ASSERT_TRUE(CustomOpEventCallbacks::Register("Guide", 31, MarkersApply));
  // The process list is rebuilt for each case because the case before has deleted one of its two
  // processes.
  for (const Case& c : cases) {
    ClearProcessList();
    InitProcessList();
    for (int16_t p : {2, 3}) {
      NewProcessSlot(p);
      SetProcessStatus(p, 2);
      SetProcessTool(p, 1);  // a process with a ready tool is a live one
    }
    trOpInfo info = ProcessOpInfo(2);
    info.setCustomName("Guide");
    SetProcessOpInfo(2, info);
    // Checked before the delete, or hidden markers afterwards could simply mean that they had not
    // applied at all.
    ASSERT_TRUE(UtilMarkersApply());
    ResizeUtilMarkerTable(1);
    ShowUtilMarkers(true);
    ASSERT_TRUE(UtilMarkerEntry0()->slot[kStartPointMarker].shown);
    SetProcessFlag(c.deleted, kTileSelected);
    gFrontWorkWindow = 5;
    DeleteSelected(1);
    EXPECT_EQ(GetProcessStatus(c.deleted), 0) << c.deleted;
    // Fetched only after the delete, which may free the table; null then means that there is no
    // entry left.
    const UtilMarkerEntry* e = UtilMarkerEntry0();
    if (c.shownAfter) {
      ASSERT_NE(e, nullptr) << c.deleted;
      EXPECT_TRUE(e->slot[kStartPointMarker].shown) << c.deleted;
    } else {
      // Hidden, and their table freed with their shapes.
      EXPECT_EQ(e, nullptr) << c.deleted;
      EXPECT_FALSE(UtilMarkerTableExists()) << c.deleted;
      EXPECT_EQ(UtilMarkerShapeCount(), 0) << c.deleted;
    }
  }
  CustomOpEventCallbacks::Clear("Guide", 31);
  // The last case keeps its markers shown, so their table is freed here.
  ResizeUtilMarkerTable(0);
}

int gProfileRedraws = 0;

TEST_F(DeleteSelectedTest, DeletingProcessesRefreshesTheProfileMarkersWithARedraw) {
  // The hooks are copied and only invalidate is replaced, so the view's other calls keep working
  // as wired.
  const MarkerViewHooks saved = GetMarkerViewHooks();
  MarkerViewHooks view = saved;
  view.invalidate = [] { ++gProfileRedraws; };
  SetMarkerViewHooks(view);
  struct Case {
    int16_t front;
    int redraws;
  };
  // The process list's delete; the tool list's and the operation list's leave the profile
  // markers alone.
  const Case cases[] = {{5, 1}, {4, 0}, {3, 0}};
  for (const Case& c : cases) {
    ClearProcessList();
    InitProcessList();
    NewProcessSlot(2);
    SetProcessStatus(2, 2);
    SetProcessTool(2, 1);
    SetProcessFlag(2, kTileSelected);
    gProfileRedraws = 0;
    gFrontWorkWindow = c.front;
    DeleteSelected(1);
    // Process 2 is selected in all three rounds, but only the process list in front makes the
    // command delete it.
    EXPECT_EQ(GetProcessStatus(2) == 0, c.front == 5) << c.front;
    // With the profiler off the markers are cleared and the geometry window redrawn once.
    EXPECT_EQ(gProfileRedraws, c.redraws) << c.front;
  }
  SetMarkerViewHooks(saved);
}

TEST_F(DeleteSelectedTest, TheUtilityMarkerDialogShowingADeletedOperationCloses) {
  // The markers module of the dialog modules' tests.
  SetDlogModuleFolder(std::string(KV_TEST_PLUGIN_DIR) + "../ui/test_dlog_modules/full");
  struct Case {
    int16_t shown;
    bool upAfter;
  };
  // Operations 2 and 3 are deleted; 4 stays.
  const Case cases[] = {{2, false}, {3, false}, {4, true}};
  for (const Case& c : cases) {
    // Operations 2 and 3 went in the round before and are made again; 4 has survived and is left
    // as it is.
    for (int16_t op : {2, 3, 4})
      if (GetOpStatus(op) == 0) MakeOp(op, cs1_);
    SetOpTileSelected(2, true);
    SetOpTileSelected(3, true);
    SetOpTileSelected(4, false);
    ASSERT_TRUE(CallDlogModule(kAuxMarkerModule, 0, c.shown, 1)) << c.shown;
    // Confirms that the dialog is up for this operation before the delete, without which a closed
    // dialog afterwards would prove nothing.
    ASSERT_TRUE(CallDlogModule(kAuxMarkerModule, 5, c.shown, 0)) << c.shown;
    gFrontWorkWindow = 3;
    DeleteSelected(1);
    EXPECT_EQ(LiveOps(), std::vector<int16_t>{4}) << c.shown;
    // With operation 0, message 5 asks whether the dialog is up at all; with a number, whether it
    // shows that operation.
    EXPECT_EQ(CallDlogModule(kAuxMarkerModule, 5, 0, 0), c.upAfter) << c.shown;
    if (c.upAfter) EXPECT_TRUE(CallDlogModule(kAuxMarkerModule, 5, c.shown, 0)) << "still showing its own";
    CallDlogModule(kAuxMarkerModule, 2, 0, 0);
  }
  DestroyAllDlogModules();
  SetDlogModuleFolder("");
}

std::vector<int32_t> gOpDataClosed;
int32_t NoteOpDataClosed(int32_t op, int64_t) {
  gOpDataClosed.push_back(op);
  return 0;
}

TEST_F(DeleteSelectedTest, DeletingTheOperationShownInItsDataWindowClosesTheWindowAndTellsPlugIns) {
  struct Case {
    int16_t shown;
    bool childOfOne;             // operation 3 is a child of selected operation 1
    std::vector<int32_t> heard;  // event 30
    int16_t shownAfter;
    bool windowOpenAfter;
    std::vector<int16_t> left;
  };
  const Case cases[] = {
      {2, false, {2}, 0, false, {3}},  // a deleted operation's window closes
      {3, false, {}, 3, true, {3}},    // another operation's window stays
      {3, true, {3}, 0, false, {}},    // one that went with a selected one closes too
  };
  // Kept so that the parent and child answers of one case do not reach the next.
  const OpKindHooks savedKinds = GetOpKindHooks();
  for (const Case& c : cases) {
    OpKindHooks kinds = savedKinds;
    if (c.childOfOne) {
      // Operation 1 answers 50 as a parent and operation 3 answers 50 as a child, the others 0.
      // The shared number ties 3 to 1, so deleting 1 takes 3 along although 3 is not selected.
      kinds.isParentOp = [](int16_t op) { return op == 1 ? int16_t(50) : int16_t(0); };
      kinds.isChildOp = [](int16_t op) { return op == 3 ? int16_t(50) : int16_t(0); };
    }
    SetOpKindHooks(kinds);
    for (int16_t op : {1, 2, 3}) MakeOp(op, cs1_);
    SetOpTileSelected(1, true);
    SetOpTileSelected(2, true);
    Rect r{40, 40, 80, 120};
    WindowSlotOf(kOpDataWindow)->window =
        NewCWindow(nullptr, &r, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    // The window and the number of the operation shown in it are separate state, so both are set
    // up here and both are checked after the delete.
    SetOpDataWindowOp(c.shown);
    gOpDataClosed.clear();
    ASSERT_EQ(qv_SetOpEventCallBack(30, NoteOpDataClosed), 0);
    gFrontWorkWindow = 3;
    DeleteSelected(1);
    // The callback and the kinds come off before the clean-up below, which closes a window and
    // kills an operation itself.
    qv_ClearOpEventCallBack(30, NoteOpDataClosed);
    SetOpKindHooks(savedKinds);
    EXPECT_EQ(LiveOps(), c.left) << c.shown;
    EXPECT_EQ(gOpDataClosed, c.heard) << c.shown;
    EXPECT_EQ(GetOpDataWindowOp(), c.shownAfter);
    EXPECT_EQ(GetWindowOfNumber(kOpDataWindow) != nullptr, c.windowOpenAfter) << c.shown;
    CloseWindowByNumber(kOpDataWindow);
    SetOpDataWindowOp(0);
    // Operation 3 survives the first two cases; killing it lets each round start with three new
    // operations.
    if (GetOpStatus(3) != 0) KillOp(3);
    ResetOpTileModel();
  }
}

TEST_F(DeleteSelectedTest, TheChartInFrontWithNothingSelectedInItDoesNothing) {
  MakeOp(1, cs1_);
  SetOpTileSelected(1, true);  // selected in the operation list, not in the chart
  // The chart has a selection of its own. If the command fell back on the operation list,
  // operation 1 would go.
  gFrontWorkWindow = 201;
  DeleteSelected(1);
  EXPECT_EQ(LiveOps(), std::vector<int16_t>{1});
  EXPECT_FALSE(CanUndo());
}

TEST_F(DeleteSelectedTest, AToolUsedByAnOperationIsDeletedOnlyAfterTheQuestion) {
  // MakeOp gives the operation tool 1, the tool selected next, which is what brings up the
  // question.
  MakeOp(1, cs1_);
  SetToolSelected(1, true);
  gFrontWorkWindow = 4;
  DeleteSelected(1);  // headless boxes answer Cancel
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0],
            "[] Some of the selected tools are used by operations. Deleting a tool deletes its operations too. "
            "Delete the selected tools?");
  EXPECT_EQ(GetToolStatus(1), 2);
  EXPECT_EQ(LiveOps(), std::vector<int16_t>{1});
  EXPECT_FALSE(CanUndo());

  // Cancel has left the tool selected, so the second call needs only a new answer.
  OSKQueueMessageBoxAnswer(kIDOK);
  DeleteSelected(1);
  EXPECT_EQ(GetToolStatus(1), 0);
  EXPECT_TRUE(LiveOps().empty()) << "its operation goes with it";
  // Tool and operation went in the same step, so one undo must bring back both.
  UndoLastStep();
  EXPECT_EQ(GetToolStatus(1), 2);
  EXPECT_EQ(LiveOps(), std::vector<int16_t>{1});
  EXPECT_FALSE(CanUndo());
}

TEST_F(DeleteSelectedTest, TheInterfaceKindPicksTheListForTheCallOnly) {
  const GeoRef line = LineIn(cs1_, 0, 0, 1, 0);
  GetGeoSelectList().Add(line, false);
  MakeOp(1, cs1_);
  SetOpTileSelected(1, true);
  gFrontWorkWindow = 4;  // the tool list in front
  struct Case {
    int32_t kind;
    int32_t answer;
    bool lineGone, opGone;
  };
  // Kinds 7 and -1 are refused with -1 and delete nothing. Kind 6 takes the geometry and kind 0
  // the operations, though the tool list is in front. Nothing is made again between rows, so the
  // line counts as gone in the last row too.
  const Case cases[] = {{7, -1, false, false}, {-1, -1, false, false}, {6, 0, true, false}, {0, 0, true, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(DeleteWithUndo(c.kind), c.answer) << c.kind;
    EXPECT_EQ(!IsValidGeo(line), c.lineGone) << c.kind;
    EXPECT_EQ(GetOpStatus(1) == 0, c.opGone) << c.kind;
    // The front work window must read 4 again after a refused kind as well as after a delete.
    EXPECT_EQ(gFrontWorkWindow, 4) << c.kind;
  }
}

int gMaterialsDeleted = 0;

TEST_F(DeleteSelectedTest, TheWorkgroupListDeletesTheCurrentWorkgroupAfterAskingAndTheCalculatorItsEntry) {
  // Starts from the wired hooks and replaces one, so the workgroup deletion still runs for real.
  DeleteSelectedHooks hooks = GetDeleteSelectedHooks();
  hooks.deleteSelectedMaterial = [] { ++gMaterialsDeleted; };
  SetDeleteSelectedHooks(hooks);
  gMaterialsDeleted = 0;
  ASSERT_EQ(GetCurWG(), wg1_);
  OSKQueueMessageBoxAnswer(kIDOK);
  // Kind 4 means the workgroup list and asks first, hence the OK queued above; kind 3 below means
  // the calculator.
  EXPECT_EQ(DeleteWithUndo(4), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "[] Delete workgroup " + std::to_string(wg1_) + "?");
  EXPECT_EQ(WGNumberToIndex(wg1_), 0) << "the current workgroup went";
  EXPECT_EQ(GetCurWG(), wg2_);
  EXPECT_EQ(gMaterialsDeleted, 0);
  EXPECT_EQ(DeleteWithUndo(3), 0);
  EXPECT_EQ(gMaterialsDeleted, 1);
  EXPECT_EQ(GetWGListCount(), 1) << "the calculator's delete touches no workgroup";
}

std::vector<int32_t> gClosedProcesses;
int32_t NoteClosedProcess(int32_t process, int64_t) {
  gClosedProcesses.push_back(process);
  return 0;
}

TEST_F(DeleteSelectedTest, DeletingTheCurrentProcessClosesItsDialogsAndTellsPlugInsOnce) {
  ClearProcessList();
  InitProcessList();
  for (int16_t p : {2, 3, 4}) {
    NewProcessSlot(p);
    SetProcessStatus(p, 1);
  }
  ASSERT_EQ(GetProcessStatus(3), 1);
  SetProcessFlag(3, kTileSelected);
  SetProcessFlag(4, kTileSelected);
  // Processes 3 and 4 are both deleted, but only 3 is current, so event 27 must be heard once, for
  // 3.
  SetCurrentProcess(3);
  gLastOpenedProcess = 3;
  gClosedProcesses.clear();
  ASSERT_EQ(qv_SetOpEventCallBack(27, NoteClosedProcess), 0);
  gFrontWorkWindow = 5;
  DeleteSelected(1);
  qv_ClearOpEventCallBack(27, NoteClosedProcess);
  EXPECT_EQ(GetProcessStatus(2), 1);
  EXPECT_EQ(GetProcessStatus(3), 0);
  EXPECT_EQ(GetProcessStatus(4), 0);
  EXPECT_EQ(gClosedProcesses, std::vector<int32_t>{3});
  // The two variables mark "none" differently: -1 for the last opened process, 0 for the current
  // one.
  EXPECT_EQ(gLastOpenedProcess, -1);
  EXPECT_EQ(GetCurrentProcess(), 0);
  UndoLastStep();
  EXPECT_EQ(GetProcessStatus(3), 1);
  EXPECT_EQ(GetProcessStatus(4), 1);
  EXPECT_FALSE(CanUndo());
}

TEST_F(DeleteSelectedTest, TheProcessListsCutDeletesThroughTheProcessBranch) {
  // No process is selected: the Cut records the process deletion's step and deletes nothing else.
  MakeOp(1, cs1_);
  SetOpTileSelected(1, true);
  // The operation list stays in front during the Cut, which must aim at the process list by itself
  // and leave this number at 3 afterwards.
  gFrontWorkWindow = 3;
  CutProcessesToClipboard();
  EXPECT_EQ(GetOpStatus(1) != 0, true) << "the selected operation is not the process list's";
  EXPECT_EQ(UndoManagerLastKind(), 7);
  EXPECT_EQ(gFrontWorkWindow, 3);
}

}  // namespace
}  // namespace deltest
