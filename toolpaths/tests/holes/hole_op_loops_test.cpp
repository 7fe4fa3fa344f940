// The creation loops of the hole and face-mill classes: events, custom processes, the creators
// by process kind, abort, and the run of the creation driver over them.
#include "toolpaths/holes/hole_op_loops.h"

#include "document/op_tile_list_state.h"
#include "document/opcreate/creation_run.h"
#include "document/process_groups.h"
#include "geometry/workgroups.h"
#include "platform/os.h"
#include "services/custom_op_registries.h"
#include "platform/util.h"
#include "toolpaths/tests/holes/holes_test_support.h"

#include <string>
#include <utility>

namespace {

using holetest::HolePartTest;

// An event number with its first argument: the process number for 8, the operation number for 9.
// The defaulted comparison lets whole logs be compared with EXPECT_EQ.
struct Event {
  int32_t event, a;
  bool operator==(const Event&) const = default;
};
// One log for the program's events and the custom callbacks' entries, so that their relative order
// can be checked.
std::vector<Event> gEvents;
int16_t gAbortAt = -1;  // the process during which the user stops the run
// What custom event 8 returns. In the face-mill loop 1 lets the operations be made and 2 makes
// none.
int32_t gCustomAnswer = 0;
// The count custom event 8 writes back, which comes on top of the first operation: 3 gives 4
// operations.
int32_t gExtraOps = 0;

const char* const kCustom = "LoopTestFace";

class HoleOpLoops : public HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    gEvents.clear();
    gAbortAt = -1;
    gCustomAnswer = 0;
    gExtraOps = 0;
    OpServiceHooks hooks;
    hooks.getMTlRad = [](int32_t) { return 0.1; };
    // The abort is raised inside event 8, before the operation of that process exists, so a test
    // can see whether the loop still finishes the process it has begun.
    hooks.callEventCallbacks = [](int32_t event, int32_t a, int32_t, int32_t*) {
      // The loops' own events; the process and operation tables fire others as they change.
      if (event == 8 || event == 9) gEvents.push_back({event, a});
      if (event == 8 && a == gAbortAt) SetOpCreationAborted(true);
      return false;
    };
    SetOpServiceHooks(hooks);
    CustomOpEventCallbacks::ClearAll();
    // Emptied here so that an alert found by a test was raised by that test.
    OSKClearMessageBoxLog();
  }
  // The custom callbacks and the creators are registered program-wide and would otherwise stay in
  // force for the next test.
  void TearDown() override {
    CustomOpEventCallbacks::ClearAll();
    ClearOpCreators();
    HolePartTest::TearDown();
  }

  static std::vector<int32_t> EventsOf(int32_t event) {
    std::vector<int32_t> out;
    for (const Event& e : gEvents)
      if (e.event == event) out.push_back(e.a);
    return out;
  }
  // The custom name is the key the callbacks are registered under; an info with another name would
  // not reach them.
  static trOpInfo CustomInfo(int32_t kind) {
    trOpInfo info = MillInfo(kind);
    info.setCustomName(kCustom);
    return info;
  }
  // Custom event 8 answers gCustomAnswer and writes the extra count; events 8 and 37 are logged
  // (as 1008 and 1037) among the program's own events.
  static void RegisterCustom() {
    CustomOpEventCallbacks::Register(kCustom, 8, [](int32_t a, int64_t b) {
      gEvents.push_back({1008, a});
      // b carries the address of the caller's counter as an integer, or 0 when the caller has
      // none, as in the hole loop; writing without this test would go through a null pointer.
      if (b != 0) *reinterpret_cast<int32_t*>(static_cast<intptr_t>(b)) = gExtraOps;
      return gCustomAnswer;
    });
    CustomOpEventCallbacks::Register(kCustom, 37, [](int32_t a, int64_t) {
      gEvents.push_back({1037, a});
      return int32_t(0);
    });
  }
  // Counts the slots in use among operations 1 to 200; a higher number would go unnoticed.
  static int CountOps() {
    int n = 0;
    for (int16_t op = 1; op <= 200; ++op) n += GetOpStatus(op) != 0 ? 1 : 0;
    return n;
  }
};

TEST_F(HoleOpLoops, WithoutASelectedProcessTheDriversReturnNothingAndFireNoEvent) {
  MakeProcess(1, MillInfo(0));
  SetProcessStatus(1, 1);  // in the list, not selected
  for (auto driver : {CreateHoleOps, CreateFaceMillOps}) {
    // Filled beforehand to show that the driver empties the vector even when it returns without
    // work.
    std::vector<int16_t> result = {7, 8};
    driver(result);
    EXPECT_TRUE(result.empty());
  }
  EXPECT_TRUE(gEvents.empty());
  EXPECT_EQ(CountOps(), 0);
}

// Both processes work on the same selection, one point and one circle, so each operation's pattern
// source holds two entries.
TEST_F(HoleOpLoops, DrillingAndThreadMillingProcessesEachGiveAnAnnouncedOperation) {
  Select(Point({1, 2, 0}));
  Select(Circle({4, 2, 0}, 0.375, 1));
  MakeProcess(1, MillInfo(0, 1.5, 0.2));
  MakeProcess(2, ThreadInfo());
  std::vector<int16_t> result;
  CreateHoleOps(result);
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(OpPath(result[0], kOpPathPatternSource).size(), 2u);
  EXPECT_EQ(OpPath(result[1], kOpPathPatternSource).size(), 2u);
  trOpInfo drill;
  GetOpInfo(&drill, result[0]);
  EXPECT_EQ(drill.kind(), 0);
  EXPECT_DOUBLE_EQ(drill.get(OpInfoCommon::kClearance0), 1.5);
  EXPECT_DOUBLE_EQ(drill.get(OpInfoCommon::kClearance1), 0.2);
  trOpInfo thread;
  GetOpInfo(&thread, result[1]);
  EXPECT_EQ(thread.kind(), 3);
  EXPECT_EQ(EventsOf(8), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(EventsOf(9), (std::vector<int32_t>{result[0], result[1]}));
  // The events 8 of the processes come before the events 9 of their operations.
  EXPECT_EQ(gEvents[1], (Event{8, 2}));
}

// Event 8 is fired for each selected process whether or not its kind leads to an operation; event
// 9 needs an operation to announce.
TEST_F(HoleOpLoops, OtherProcessKindsCreateNothingAndRaiseNoAlert) {
  Select(Point({1, 2, 0}));
  MakeProcess(1, MillInfo(1));  // contour
  MakeProcess(2, MillInfo(4));
  std::vector<int16_t> result;
  CreateHoleOps(result);
  EXPECT_TRUE(result.empty());
  EXPECT_EQ(EventsOf(8), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(EventsOf(9).empty());
  EXPECT_EQ(CountOps(), 0);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

// With the stop raised in event 8 of process 2, that process still gives its operation and process
// 3 is never started: two operations, and events 8 for 1 and 2 only.
TEST_F(HoleOpLoops, AnAbortDuringProcessKKeepsTheOperationsOfTheFirstK) {
  Select(Point({1, 2, 0}));
  for (int16_t p = 1; p <= 3; ++p) MakeProcess(p, ThreadInfo());
  gAbortAt = 2;
  std::vector<int16_t> result;
  CreateHoleOps(result);
  EXPECT_EQ(result.size(), 2u);
  EXPECT_EQ(EventsOf(8), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(CountOps(), 2);
}

TEST_F(HoleOpLoops, ACustomFaceMillProcessMakesItsOperationsThenHearsEvent37) {
  RegisterCustom();
  MakeProcess(1, CustomInfo(2));
  struct Case {
    int32_t answer, extra;
    size_t ops;
  };
  // Answer 1 makes 1 + extra operations, so 4 and then 1; answer 2 makes none although 3 was
  // written to the counter. Event 37 is heard in all three cases.
  for (const Case c : {Case{1, 3, 4}, Case{2, 3, 0}, Case{1, 0, 1}}) {
    gEvents.clear();
    gCustomAnswer = c.answer;
    gExtraOps = c.extra;
    std::vector<int16_t> result;
    CreateFaceMillOps(result);
    EXPECT_EQ(result.size(), c.ops) << c.answer << " " << c.extra;
    for (int16_t op : result) {
      trOpInfo info;
      GetOpInfo(&info, op);
      EXPECT_EQ(info.customName(), kCustom);
    }
    // Custom event 37 follows the operations the loop made, before their announcements.
    std::vector<Event> order;
    // The number of events 9 changes with the case, so they are left out here and counted
    // separately below.
    for (const Event& e : gEvents)
      if (e.event != 9) order.push_back(e);
    EXPECT_EQ(order, (std::vector<Event>{{8, 1}, {1008, 1}, {1037, 1}}));
    EXPECT_EQ(EventsOf(9).size(), c.ops);
    // Removed so that the operations of one case do not stay in the table for the next.
    for (int16_t op : result) KillOp(op);
  }
}

TEST_F(HoleOpLoops, EachProcessIsShownByNumberWhileItsOperationsAreMade) {
  // Static, so that the hook's lambda can reach it without a capture; it therefore has to be
  // cleared at the start of each run.
  static std::vector<std::string> shown;
  shown.clear();
  std::vector<std::string> texts(35);
  texts[34] = "Making process ";
  // The list is added while the language file is the current resource file; the part's file is
  // made current again before any process is made.
  UseResFile(langRef_);
  addresource(StrList(texts), FourCC("STR#"), 911, "");
  UseResFile(partRef_);
  UtHookProgress = [](double, const char* text) {
    // Repeated calls with an unchanged text count once; only a change of text adds an entry.
    if (shown.empty() || shown.back() != text) shown.push_back(text);
  };
  // Contour processes make no operation, so the text must come from the loop over the processes.
  // The numbers 4 and 7 tell the process number apart from its position in the list.
  MakeProcess(4, MillInfo(1));
  MakeProcess(7, MillInfo(1));
  std::vector<int16_t> result;
  CreateHoleOps(result);
  // The hook is global and must not outlive this test.
  UtHookProgress = nullptr;
  std::vector<std::string> named;
  for (const std::string& t : shown)
    if (!t.empty()) named.push_back(t);
  EXPECT_EQ(named, (std::vector<std::string>{"Making process 4", "Making process 7"}));
}

TEST_F(HoleOpLoops, ACustomHoleProcessAnsweringOneMakesOneOperation) {
  RegisterCustom();
  MakeProcess(1, CustomInfo(0));
  gCustomAnswer = 1;
  gExtraOps = 5;  // the hole loop passes no counter
  std::vector<int16_t> result;
  CreateHoleOps(result);
  EXPECT_EQ(result.size(), 1u);
  EXPECT_TRUE(EventsOf(1037).empty());
}

// A list holding only drilling is dropped before any event is fired. Once a face-mill process
// joins it, the whole list runs, the drilling process included.
TEST_F(HoleOpLoops, TheFaceMillClassPrunesDrillingOnlyListsAndStampsItsGroup) {
  MakeProcess(1, MillInfo(0));
  std::vector<int16_t> result;
  CreateFaceMillOps(result);
  EXPECT_TRUE(result.empty());
  EXPECT_TRUE(gEvents.empty());

  MakeProcess(2, MillInfo(2));  // a face-mill process without any boundary source
  CreateFaceMillOps(result);
  ASSERT_EQ(result.size(), 2u);  // the drilling operation (no hole: status 1) and the face one
  for (int16_t op : result) {
    EXPECT_EQ(GetOpStatus(op), 1);
    // What is stored as the operation's process ID is the number of the process group, not that of
    // the process.
    EXPECT_EQ(GetOpProcessID(op), GetCurrentGroupId());
  }
}

TEST_F(HoleOpLoops, TheInstallerRegistersTheDriversForClassesZeroThreeAndFour) {
  Select(Point({1, 2, 0}));
  MakeProcess(1, ThreadInfo());
  InstallHoleOpCreators();
  std::vector<int16_t> ops;
  RedoHoleOps(ops);
  EXPECT_EQ(ops.size(), 1u);
  // The size stays 1 on each pass because the results replace those of the call before and are not
  // appended.
  for (int16_t c : {3, 4}) {
    RedoFaceMillOps(ops, c);
    EXPECT_EQ(ops.size(), 1u) << c;  // the thread-milling process again
  }
}

}  // namespace

namespace {

using holetest::HolePartTest;

// Do It over a part with points and circles: the run of the creation driver through the
// registered class drivers, kept across save and reopen and regenerated in place.
class HoleOpsRun : public HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    OpServiceHooks hooks;
    hooks.getMTlRad = [](int32_t) { return 0.1; };
    SetOpServiceHooks(hooks);
    qvi_SetSilent(1);
    ResetOpTileModel();
    // Cleared first so that only the creators installed on the next line take part in the run.
    ClearOpCreators();
    InstallHoleOpCreators();
  }
  void TearDown() override {
    ClearOpCreators();
    ResetOpTileModel();
    HolePartTest::TearDown();
  }
  static std::vector<int16_t> Existing() {
    std::vector<int16_t> ops;
    for (int16_t op = 1; op <= 40; ++op)
      if (GetOpStoredStatus(op) != 0) ops.push_back(op);
    return ops;
  }
  // The part written whole (geometry, coordinate systems, paths, operations) and opened again;
  // the processes come back with their group.
  void SaveAndReopen() {
    // Everything is written before anything is disposed of; the tables released below are the
    // source of these saves.
    ASSERT_TRUE(SaveWorkgroups());
    SaveCSList();
    ASSERT_TRUE(SaveOpList());
    SavePathTables();
    DisposeOpList();
    DisposeProcessList();
    DisposeProcessGroups();
    ResetPathTables();
    DeselectCurCS();
    ReleaseCSNames();
    ClosePartFile();
    OpenPart();
    ASSERT_TRUE(LoadWorkgroupTable());
    LoadCSList();
    // The coordinate system can be made current only after the list has been loaded again.
    ASSERT_TRUE(SetCurCS(cs_, false));
    SetCurOpCS(uint16_t(cs_));
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
    InitProcessList();
  }
};

TEST_F(HoleOpsRun, DoItMakesDrillingAndThreadMillingOperationsThatSurviveAndRegenerate) {
  const GeoRef a = Point({1, 2, 0}), b = Point({3, 2, -0.25});
  Select(a);
  Select(b);
  Select(Circle({5, 2, 0}, 0.375, 1));
  MakeProcess(1, MillInfo(0, 1.5, 0.2));
  MakeProcess(2, ThreadInfo());
  CreateOpsForProcessGroup();
  ASSERT_EQ(Existing(), (std::vector<int16_t>{1, 2}));
  // Kept now because the process list is disposed of on reopening, and the group number is what
  // brings the processes back.
  const int16_t group = GetOpProcessID(1);
  struct Expect {
    int16_t op;
    int32_t kind;
  };
  // Operation 1 must stay the drilling one and 2 the thread-milling one at every stage; only the
  // number of holes differs, 3 with the circle and 2 without it.
  auto check = [&](const char* when, size_t holes) {
    for (const Expect e : {Expect{1, 0}, Expect{2, 3}}) {
      SCOPED_TRACE(std::string(when) + " op " + std::to_string(e.op));
      EXPECT_EQ(GetOpStatus(e.op), 2);
      trOpInfo info;
      GetOpInfo(&info, e.op);
      EXPECT_EQ(info.kind(), e.kind);
      EXPECT_EQ(OpPath(e.op, kOpPathPatternSource).size(), holes);
      EXPECT_FALSE(OpPath(e.op, kOpPathToolpath).empty());
    }
  };
  check("created", 3);

  // A failed ASSERT inside the helper only leaves the helper; this wrapper ends the test as well.
  ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
  ASSERT_EQ(Existing(), (std::vector<int16_t>{1, 2}));
  check("reopened", 3);

  OpenProcessGroup(group);
  // The drivers take only selected processes, status 2, so the regeneration below depends on the
  // group opening with both selected.
  ASSERT_EQ(GetProcessStatus(1), 2);
  ASSERT_EQ(GetProcessStatus(2), 2);
  DeselectAllTiles();
  // The selected tiles are the operations to be rebuilt: afterwards the numbers are still 1 and 2,
  // with no 3 or 4 added.
  SetOpTileSelected(1, true);
  SetOpTileSelected(2, true);
  // The circle no longer selected: the operations are rebuilt over the two points.
  GetGeoSelectList().Clear(false);
  Select(a);
  Select(b);
  CreateOpsForProcessGroup();
  ASSERT_EQ(Existing(), (std::vector<int16_t>{1, 2}));
  check("regenerated", 2);
}

TEST_F(HoleOpsRun, AFaceMillProcessInTheRunGivesOneOperationWithStatusOne) {
  Select(Point({1, 2, 0}));
  MakeProcess(1, MillInfo(0, 1.5, 0.2));
  MakeProcess(2, ThreadInfo());
  MakeProcess(3, MillInfo(2));
  CreateOpsForProcessGroup();
  // Exactly three operations: the face-mill process does not cause the drilling and thread-milling
  // ones to be made a second time.
  ASSERT_EQ(Existing(), (std::vector<int16_t>{1, 2, 3}));
  EXPECT_EQ(GetOpStatus(1), 2);
  EXPECT_EQ(GetOpStatus(2), 2);
  trOpInfo info;
  GetOpInfo(&info, 3);
  EXPECT_EQ(info.kind(), 2);
  // No boundary source was given, so the operation exists with status 1 and an empty toolpath,
  // while the two with a toolpath have status 2.
  EXPECT_EQ(GetOpStatus(3), 1);
  EXPECT_TRUE(OpPath(3, kOpPathToolpath).empty());
}

}  // namespace
