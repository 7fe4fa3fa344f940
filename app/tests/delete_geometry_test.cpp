// Deleting workgroups, the workgroup walker's whole-workgroup rule, and deleting the selected
// geometry with its redraw budget, its solid warning and its undo step, on a new part.
#include "app/context/connect_selection.h"
#include "app/context/delete_geometry.h"
#include "app/context/delete_wg.h"
#include "app/current_context.h"
#include "delete_fixture.h"
#include "document/op_services.h"
#include "geometry/joins.h"
#include "services/plugin_registries.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "services/custom_op_registries.h"
#include "ui/markers/util_markers.h"
#include "ui/spreadsheet/sheet_snapshots.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cmath>
#include <string>
#include <vector>

namespace deltest {
namespace {

// Exercises workgroup deletion, the workgroup walker, the deletion of selected geometry and the
// connecting of selected entities on a real part opened by the DeletionPart set-up. Tests put
// entities in the shared selection list, run one command, then read back the live records, the
// selection, the message box log and the undo history. Hooks, window table slots and the selection
// outlive a test, so what a test replaces is put back or cleared. Headless boxes answer Cancel
// unless an answer was queued before the command.
GeoRef PointAt(double x, double y) {
  trPoint p{};
  p.x = x;
  p.y = y;
  p.cs = GetCurCS();
  p.ref1 = p.ref2 = kNoGeoRef;
  return GeoRef{CreatePoint(GetCurWG(), p, false, false), kGeoPoint};
}

using DeleteWG = DeletionPart;

TEST_F(DeleteWG, DeletingTheCurrentWorkgroupMakesTheOtherCurrentAndUndoesAsOneStep) {
  PointAt(1, 1);
  ASSERT_EQ(GetCurWG(), wg1_);
  // The second argument asks for undo states, the third suppresses the question to the user.
  DeleteWorkgroup(wg1_, true, true);
  EXPECT_EQ(GetWGListCount(), 1);
  EXPECT_EQ(GetCurWG(), wg2_);
  EXPECT_TRUE(Boxes().empty()) << "silent";
  UndoLastStep();
  EXPECT_EQ(GetWGListCount(), 2);
  // Index 0 means no such workgroup, so a non-zero index shows that wg1_ came back under its own
  // number.
  EXPECT_NE(WGNumberToIndex(wg1_), 0);
  // One undo has used up the history, so the states pushed by the deletion were grouped.
  EXPECT_FALSE(CanUndo());
}

TEST_F(DeleteWG, TheOnlyWorkgroupStays) {
  DeleteWorkgroup(wg2_, true, true);
  ASSERT_EQ(GetWGListCount(), 1);
  ASSERT_TRUE(CanUndo());
  // Drops the step left by deleting wg2_. The history is then empty, and the CanUndo at the end
  // can only report what the refused deletion recorded.
  CommitUndoStates();
  // Not silent, yet no box is expected: the refusal for a last workgroup comes before the
  // question.
  DeleteWorkgroup(wg1_, true, false);
  EXPECT_EQ(GetWGListCount(), 1);
  EXPECT_EQ(GetCurWG(), wg1_);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(CanUndo());
}

TEST_F(DeleteWG, TheQuestionNamesTheWorkgroupAndCancelKeepsIt) {
  DeleteWorkgroup(wg2_, true, false);  // headless boxes answer Cancel
  EXPECT_EQ(GetWGListCount(), 2);
  EXPECT_FALSE(CanUndo());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "[] Delete workgroup " + std::to_string(wg2_) + "?");
  // Answers the next box only, so it must be queued before the call that asks.
  OSKQueueMessageBoxAnswer(kIDOK);
  DeleteWorkgroup(wg2_, true, false);
  EXPECT_EQ(GetWGListCount(), 1);
  EXPECT_EQ(GetCurWG(), wg1_) << "another workgroup went: the current one stays";
}

// Undo calls in the order they were made: a state as its kind in decimal text, a group's ends as
// "begin" and "end".
std::vector<std::string> gUndoCalls;

TEST_F(DeleteWG, ItsTwoUndoStatesFormAGroupOfTheirOwnUnlessOneIsOpen) {
  for (const bool open : {false, true}) {
    ASSERT_EQ(GetWGListCount(), 2);
    // The test's own group is opened before the recorder goes in and closed after it comes out, so
    // its two ends go to the manager and cannot appear in gUndoCalls.
    if (open) OpenUndoGroup();
    gUndoCalls.clear();
    UndoCommandHooks recorder;
    recorder.pushUndoState = [](int32_t kind) { gUndoCalls.push_back(std::to_string(kind)); };
    recorder.beginMultipleUndo = [] { gUndoCalls.push_back("begin"); };
    recorder.endMultipleUndo = [] { gUndoCalls.push_back("end"); };
    SetUndoCommandHooks(recorder);
    DeleteWorkgroup(wg2_, true, true);
    SetUndoCommandHooks(UndoCommandHooks{});  // the manager again
    if (open) CloseUndoGroup();
    const std::vector<std::string> want =
        open ? std::vector<std::string>{"10", "9"} : std::vector<std::string>{"begin", "10", "9", "end"};
    EXPECT_EQ(gUndoCalls, want);
    // The workgroup comes back for the next case.
    wg2_ = NewWorkgroup(nullptr);
  }
  // Without the reset flag nothing is recorded.
  gUndoCalls.clear();
  UndoCommandHooks recorder;
  recorder.pushUndoState = [](int32_t kind) { gUndoCalls.push_back(std::to_string(kind)); };
  SetUndoCommandHooks(recorder);
  DeleteWorkgroup(wg2_, false, true);
  SetUndoCommandHooks(UndoCommandHooks{});
  EXPECT_TRUE(gUndoCalls.empty());
  // The workgroup still goes; only the recording depends on the flag.
  EXPECT_EQ(GetWGListCount(), 1);
}

TEST_F(DeleteWG, TheWalkerSelectsAWorkgroupWholeUpToOneHundredEntities) {
  struct Case {
    int points;
    int selected;
  };
  // The limit is inclusive: 100 points are selected whole, while 101 give an empty selection and
  // not the first 100.
  for (const Case c : {Case{100, 100}, Case{101, 0}}) {
    ASSERT_TRUE(SetCurWG(wg2_));
    // Empties wg2_ of the previous case's points so that it holds exactly c.points entities. Slots
    // count from 1, hence the inclusive bound.
    for (int32_t s = 1; s <= GetGeoSlotCount(kGeoPoint); ++s) DeleteGeo(MakeGeoRef(s, kGeoPoint), false, false, true);
    for (int i = 0; i < c.points; ++i) PointAt(i, 0);
    // Starting from wg1_ makes the walker switch workgroups by itself and gives End a workgroup to
    // return to.
    ASSERT_TRUE(SetCurWG(wg1_));
    EXPECT_EQ(WGEntityCountAtMost(wg2_, 100), c.points <= 100);
    GetGeoSelectList().Clear(false);
    WGWalker walker;
    walker.CollectAll({0, 1, 2});
    std::vector<int16_t> visited;
    // Stays -1 if the walker does not stop at wg2_, which tells that failure from a stop with
    // nothing selected.
    int selectedInWG2 = -1;
    while (walker.Next(true)) {
      visited.push_back(walker.Current());
      EXPECT_EQ(GetCurWG(), walker.Current());
      // Read during the walk, while wg2_ is the current stop; the selection is cleared before the
      // walk is ended.
      if (walker.Current() == wg2_) selectedInWG2 = GetGeoSelectList().Count();
    }
    EXPECT_EQ(visited, (std::vector<int16_t>{wg1_, wg2_}));
    EXPECT_EQ(selectedInWG2, c.selected) << c.points;
    GetGeoSelectList().Clear(false);
    walker.End();
    EXPECT_EQ(GetCurWG(), wg1_);
  }
}

// The deletion's clock and screen: each call of the clock moves it on by a step.
uint32_t gTick = 0, gTickStep = 0;
// Entities and solid boxes share the first counter; whole-window repaints have the second.
int gInvalidated = 0, gRepaints = 0;

// Replaces the deletion's clock and redraw calls with a clock the test steps and two counters, so
// that the redraw budget can be checked without real time or a screen.
class DeleteGeometry : public DeletionPart {
 protected:
  void SetUp() override {
    DeletionPart::SetUp();
    // A failed ASSERT in the base set-up only returns from that function, so without this check
    // the hooks would go in over a half-made part.
    if (HasFatalFailure()) return;
    gTick = 0;
    gTickStep = 0;
    gInvalidated = gRepaints = 0;
    DeleteGeometryHooks h;
    // The step is added before the value is returned: with a step of 40 the looks read 40, 80,
    // 120. A step of 0 stops the clock.
    h.tickCount = [] { return gTick += gTickStep; };
    h.invalEntity = [](const GeoRef&) { ++gInvalidated; };
    h.invalSolidBox = [](int32_t) { ++gInvalidated; };
    h.repaintGeoWindow = [] { ++gRepaints; };
    SetDeleteGeometryHooks(h);
  }
  void TearDown() override {
    SetDeleteGeometryHooks(DeleteGeometryHooks{});
    DeletionPart::TearDown();
  }
  // Makes unit lines at y = 0, 1, 2 and so on, so that no two coincide, and selects each. The refs
  // are returned because the deletion empties the selection, and the test still has to ask whether
  // each line is live.
  std::vector<GeoRef> SelectLines(int n) {
    std::vector<GeoRef> lines;
    for (int i = 0; i < n; ++i) {
      lines.push_back(LineIn(GetCurCS(), 0, i, 1, i));
      GetGeoSelectList().Add(lines.back(), false);
    }
    return lines;
  }
};

TEST_F(DeleteGeometry, PerEntityInvalidationStopsAtTheTickBudgetAndOneRepaintEndsIt) {
  struct Case {
    uint32_t step;  // ticks per look at the clock
    int invalidated, repaints;
  };
  // 40 ticks a look: entities at 40 and 80 are invalidated, the one at 120 spends the budget.
  for (const Case c : {Case{0, 5, 0}, Case{40, 2, 1}, Case{200, 0, 1}}) {
    const std::vector<GeoRef> lines = SelectLines(5);
    gTick = 0;
    gTickStep = c.step;
    gInvalidated = gRepaints = 0;
    DeleteSelectedGeometry();
    // The budget limits the redrawing, not the deletion: all five lines go however fast the clock
    // runs.
    for (const GeoRef& l : lines) EXPECT_FALSE(IsValidGeo(l));
    // With a stopped clock all five lines are invalidated singly and no repaint is needed. At 200
    // ticks a look the first line is already over the budget, so none is invalidated and one
    // repaint covers them all.
    EXPECT_EQ(gInvalidated, c.invalidated) << c.step;
    EXPECT_EQ(gRepaints, c.repaints) << c.step;
    EXPECT_TRUE(GetGeoSelectList().Empty());
  }
}

int32_t MarkersApplyForGuide(int32_t, int64_t) { return 1; }  // event 31: markers apply

TEST_F(DeleteGeometry, ShownUtilityMarkersAreHiddenAndTheirTableFreed) {
  // A custom process the markers apply for, selected; the markers built from a selected line.
  ClearProcessList();
  InitProcessList();
  NewProcessSlot(2);
  SetProcessStatus(2, 2);
  SetProcessTool(2, 1);
  trOpInfo info = ProcessOpInfo(2);
  // The callback is registered under a custom name, so this name and the one given to Register
  // must match for the markers to apply.
  info.setCustomName("Guide");
  SetProcessOpInfo(2, info);
  ASSERT_TRUE(CustomOpEventCallbacks::Register("Guide", 31, MarkersApplyForGuide));
  const UtilMarkerServiceHooks saved = GetUtilMarkerServiceHooks();
  // Static, so that the hook's lambda can read it without a capture and follow each change made in
  // the loop.
  static bool displayOn = false;
  UtilMarkerServiceHooks markers = saved;
  markers.markerDisplayOn = [] { return displayOn; };
  SetUtilMarkerServiceHooks(markers);
  // With the marker display off nothing is shown, and the table stays.
  for (const bool on : {true, false}) {
    displayOn = on;
    const std::vector<GeoRef> lines = SelectLines(1);
    RebuildUtilMarkers();
    ASSERT_TRUE(UtilMarkerTableExists());
    ASSERT_EQ(UtilMarkersShown(), on);
    DeleteSelectedGeometry();
    EXPECT_FALSE(IsValidGeo(lines[0]));
    EXPECT_EQ(UtilMarkerTableExists(), !on) << on;
    if (on) EXPECT_EQ(UtilMarkerShapeCount(), 0);
  }
  // The round with the display off leaves its marker table standing, so it is freed here.
  ResetUtilMarkers();
  SetUtilMarkerServiceHooks(saved);
  CustomOpEventCallbacks::Clear("Guide", 31);
  DisposeProcessList();
  DisposeProcessGroups();
}

TEST_F(DeleteGeometry, TheAllSelectedFlagDeletesAtOnceWithoutTheWalk) {
  const std::vector<GeoRef> lines = SelectLines(3);
  GetGeoSelectList().SetAllSelected(1);
  gTickStep = 1;
  DeleteSelectedGeometry();
  for (const GeoRef& l : lines) EXPECT_FALSE(IsValidGeo(l));
  // Three lines at one tick a look would stay well within the budget and count three
  // invalidations, so zero shows that the entity by entity path was not taken.
  EXPECT_EQ(gInvalidated, 0);
  EXPECT_EQ(gRepaints, 0);
  EXPECT_TRUE(GetGeoSelectList().Empty());
  // The short path must record its undo step as the walk does.
  UndoLastStep();
  for (const GeoRef& l : lines) EXPECT_TRUE(IsValidGeo(l));
}

TEST_F(DeleteGeometry, TheUndoKindFollowsTheSpreadsheetAndNothingSelectedRecordsNothing) {
  // Runs first, while the history is still empty, so that CanUndo speaks for this call alone.
  DeleteSelectedGeometry();
  EXPECT_FALSE(CanUndo());
  struct Case {
    bool spreadsheet;
    int32_t kind;
  };
  for (const Case c : {Case{false, 10}, Case{true, 15}}) {
    Rect b{40, 40, 140, 240};
    WindowPtr sheet = c.spreadsheet ? NewCWindow(nullptr, &b, nullptr, false, plainDBox, nullptr, false, 0) : nullptr;
    // Slot 7 decides the undo kind: null gives 10, an open window 15.
    gWindowTable[7].window = sheet;
    SelectLines(1);
    DeleteSelectedGeometry();
    EXPECT_EQ(UndoManagerLastKind(), c.kind);
    // The slot is cleared before the window is disposed, so the table keeps no pointer to a freed
    // window.
    gWindowTable[7].window = nullptr;
    if (sheet) DisposeWindow(sheet);
  }
}

TEST_F(DeleteGeometry, TheOpenSpreadsheetIsEmptiedAndUndoBringsItsRowsBack) {
  InstallSheetUndoHooks();
  Rect b{40, 40, 140, 240};
  WindowPtr sheet = NewCWindow(nullptr, &b, nullptr, false, plainDBox, nullptr, false, 0);
  gWindowTable[7].window = sheet;
  InitSpreadRows();
  // InitSpreadRows leaves one row, so two inserts make three, numbered 0 to 2. Row 1 gets a type
  // other than line to show that undo restores contents as well as the count.
  ASSERT_TRUE(InsertSpreadRowRecord(1));
  ASSERT_TRUE(InsertSpreadRowRecord(2));
  SetSpreadRowType(1, eSprCWArc);
  SelectLines(2);
  DeleteSelectedGeometry();
  EXPECT_EQ(UndoManagerLastKind(), 15);
  // An emptied spreadsheet still holds one row, a line, and not zero rows.
  EXPECT_EQ(GetSpreadRowCount(), 1);
  EXPECT_EQ(GetSpreadRowType(0), eSprLine);
  UndoLastStep();
  EXPECT_EQ(GetSpreadRowCount(), 3);
  EXPECT_EQ(GetSpreadRowType(1), eSprCWArc);
  gWindowTable[7].window = nullptr;
  DisposeWindow(sheet);
  DisposeSpreadRows();
  SetSheetUndoHooks(SheetUndoHooks{});
}

TEST_F(DeleteGeometry, ASolidNoOperationMadeIsDeletedOnlyAfterTheWarning) {
  SetDisplayBarItem(6, 1);  // whole solids
  struct Case {
    int32_t type;
    int answer;
    bool warned, deleted;
  };
  const Case cases[] = {
      {30, kIDCANCEL, true, false},
      {30, kIDOK, true, true},
      {2, kIDCANCEL, false, true},  // a plain body kind needs no warning
  };
  for (const Case& c : cases) {
    const int32_t solid = SolidIn(GetCurCS(), -1, c.type);
    GetSolidSelectList().Add(solid, 1, kSolidListFace, false);  // one face of it
    OSKClearMessageBoxLog();
    // In the last case no box should appear: the solid goes although the queued answer is Cancel.
    OSKQueueMessageBoxAnswer(c.answer);
    // Cancel is checked for leaving the history as it was, which holds whether or not a step was
    // there before.
    const bool couldUndo = CanUndo();
    DeleteSelectedGeometry();
    EXPECT_EQ(!Boxes().empty(), c.warned) << c.type;
    if (c.warned && !Boxes().empty()) {
      EXPECT_EQ(Boxes()[0],
                "[] Some of the selected solids were not made by a geometry operation of this part and cannot "
                "be made again from it. Delete them anyway?");
    }
    // One selected face is enough for the whole solid to go.
    EXPECT_EQ(!IsSolidLive(solid), c.deleted) << c.type;
    if (!c.deleted) EXPECT_EQ(CanUndo(), couldUndo) << "the warning's Cancel records nothing";
    GetSolidSelectList().ClearQuiet();
  }
}

using ConnectTest = DeletionPart;

TEST_F(ConnectTest, TwoCrossingLinesGetTheirIntersectionPoint) {
  // The lines y = 0 and x = 0.5 cross inside both spans, at (0.5, 0).
  const GeoRef a = LineIn(cs1_, -1, 0, 1, 0), b = LineIn(cs1_, 0.5, -1, 0.5, 1);
  GetGeoSelectList().Add(a, false);
  GetGeoSelectList().Add(b, false);
  const int32_t before = CountLivePoints(GetCurWG());
  EXPECT_EQ(ConnectSelection(), 0);
  ASSERT_EQ(CountLivePoints(GetCurWG()), before + 1);
  // The new point is the live one at the crossing.
  int atCrossing = 0;
  // Slots of deleted points remain in the range, so each is tested for validity before its record
  // is read. The tolerance allows for rounding in the computed crossing.
  for (int32_t s = 1; s <= GetPointCount(false); ++s) {
    trPoint p;
    if (IsValidGeo(MakeGeoRef(s, kGeoPoint)) && GetPointRecord(s, false, p) && std::fabs(p.x - 0.5) < 1e-12 &&
        std::fabs(p.y) < 1e-12)
      ++atCrossing;
  }
  EXPECT_EQ(atCrossing, 1);
  EXPECT_TRUE(GetGeoSelectList().Empty());
}

TEST_F(ConnectTest, APointBetweenTwoEntitiesJoinsThemThroughIt) {
  // The first line ends and the second starts at (1, 0), exactly where the point is placed.
  const GeoRef a = LineIn(cs1_, 0, 0, 1, 0), b = LineIn(cs1_, 1, 0, 1, 1);
  const GeoRef corner = PointAt(1, 0);
  for (const GeoRef& r : {a, corner, b}) GetGeoSelectList().Add(r, false);
  ConnectSelection();
  EXPECT_TRUE(GetGeoSelectList().Empty());
  // Both lines now end at the point: each holds it as one of its joins.
  EXPECT_NE(FindJoinEnd(a, corner), 0);
  // FindJoinEnd gives 0 when the entity holds no join to the other, so non-zero means joined.
  EXPECT_NE(FindJoinEnd(b, corner), 0);
  UndoLastStep();
  EXPECT_EQ(FindJoinEnd(a, corner), 0);
}

std::vector<void*> gSelectionHeard;
void HearSelection(void* argument, int32_t) { gSelectionHeard.push_back(argument); }

TEST_F(ConnectTest, PlugInsHearTheEmptiedSelectionOnceAConnectionWasMade) {
  const GeoRef a = LineIn(cs1_, -1, 0, 1, 0), b = LineIn(cs1_, 0.5, -1, 0.5, 1);
  ASSERT_TRUE(AddSelectionCallback(0, HearSelection));
  gSelectionHeard.clear();
  ConnectSelection();  // nothing selected: nothing changed, nothing told
  EXPECT_TRUE(gSelectionHeard.empty());
  GetGeoSelectList().Add(a, false);
  GetGeoSelectList().Add(b, false);
  ConnectSelection();
  RemoveSelectionCallback(0, HearSelection);
  // One call with a null argument, although two entities left the selection.
  EXPECT_EQ(gSelectionHeard, std::vector<void*>{nullptr});
}

TEST_F(ConnectTest, NothingSelectedIsNothingAndOtherMixesOnlyClear) {
  EXPECT_EQ(ConnectSelection(), 0);
  EXPECT_FALSE(CanUndo());
  // Four entities with two points match no case.
  const GeoRef a = LineIn(cs1_, 0, 0, 1, 0), b = LineIn(cs1_, 0, 1, 1, 1);
  const GeoRef p = PointAt(5, 5), q = PointAt(6, 6);
  for (const GeoRef& r : {a, b, p, q}) GetGeoSelectList().Add(r, false);
  const int32_t points = CountLivePoints(GetCurWG());
  ConnectSelection();
  // A mix that matches no case still loses its selection, but gains no point and no undo step.
  EXPECT_TRUE(GetGeoSelectList().Empty());
  EXPECT_EQ(CountLivePoints(GetCurWG()), points);
  EXPECT_FALSE(CanUndo());
}

}  // namespace
}  // namespace deltest
