// Lathe process lists through the lathe creator: which operations each list makes and in which
// order, what each kind of operation gets, and what the generators standing in for roughing,
// threading, drilling and the utility flows were asked.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/tests/lathe/lathe_ops_test_support.h"

using namespace lathetest;

namespace {

std::vector<std::pair<int32_t, int32_t>> gEvents;  // (event, first value) of plug-in callbacks
// Takes the place of the services' callEventCallbacks hook. It keeps the event number and its
// first value, leaves the out pointer untouched and answers true, so gEvents holds the calls in
// the order they were made.
bool RecordEvent(int32_t event, int32_t a, int32_t, int32_t*) {
  gEvents.emplace_back(event, a);
  return true;
}

// What CustomEvent8 answers and the number it writes. The table loop sets both before each run, so
// nothing carries over from one case to the next.
int32_t gCustomAnswer = 0;
int32_t gCustomExtra = 0;
// The second argument is an address passed as an integer: the count of extra operations is written
// through it, and the return value is the answer. With answer 0 and extra 3, the single threading
// process in the table ends up with 1 + 3 = 4 operations.
int32_t CustomEvent8(int32_t, int64_t b) {
  *reinterpret_cast<int32_t*>(static_cast<intptr_t>(b)) = gCustomExtra;
  return gCustomAnswer;
}

// One process for MakeAll. The default tool 10 is the fixture's lathe insert and 20 is its drill,
// so the tool number decides whether a case meets the kind of tool its operation needs.
struct Proc {
  int16_t n;
  int32_t kind;  // lathe kind; -1 a mill contour process
  int16_t tool = 10;
  std::function<void(trOpInfo&)> edit = nullptr;
  const char* customName = nullptr;
};

// kinds, status and toolpaths run parallel to the result list. An empty toolpaths or event8
// switches that check off, whereas an empty usage list and zero counts are real expectations:
// nothing may have been recorded.
struct Case {
  std::string name;
  std::vector<Proc> processes;
  bool utilityOnly = false;
  int32_t customAnswer = 0;
  int32_t customExtra = 0;
  // NoteItem counts a positive value down as the roughing, threading and drilling recorders run,
  // and requests the stop on reaching 0. With 1, the first thread trips it and the two processes
  // after it make nothing; -1 leaves the countdown idle.
  int16_t stopAfterItems = -1;
  bool noSelection = false;
  // Expected.
  std::vector<int32_t> kinds;    // lathe kind of each listed operation, in result order
  std::vector<int32_t> status;   // status of each listed operation after the run
  std::vector<bool> toolpaths;   // whether each has a toolpath (not checked when empty)
  size_t rough = 0, thread = 0, drill = 0, customDrill = 0;
  std::vector<std::string> usage;
  size_t alerts = 0;
  std::vector<int16_t> event8;   // processes plug-in event 8 was sent for
};

class LatheOpsTable : public LatheOpsTest {
 protected:
  void SetUp() override {
    LatheOpsTest::SetUp();
    if (HasFatalFailure()) return;
    gEvents.clear();
    // Changes one entry in a copy of the current hooks, so the others stay as the base fixture
    // left them. The base saved the whole set in its own SetUp and puts it back in its TearDown,
    // which is why nothing is restored here.
    OpServiceHooks hooks = GetOpServiceHooks();
    hooks.callEventCallbacks = &RecordEvent;
    SetOpServiceHooks(hooks);
  }
  void TearDown() override {
    gEvents.clear();
    LatheOpsTest::TearDown();
  }

  void MakeAll(const std::vector<Proc>& ps) {
    for (const Proc& p : ps) {
      trOpInfo info = p.kind < 0 ? MillInfo(1) : LatheInfo(p.kind);
      // Edits and the custom name have to be in the record before MakeProcess receives it.
      if (p.edit) p.edit(info);
      if (p.customName) info.setCustomName(p.customName);
      MakeProcess(p.n, info, p.tool);
    }
  }
};

// Roughing of a type, cut down to radius 15 (the top of the bar).
auto Rough(int32_t type) {
  // The type is captured by value because the returned function runs later, in MakeAll, when the
  // argument of Rough is gone.
  return [type](trOpInfo& i) {
    i.set(OpInfoLathe::kRoughMethod, type);
    WriteLE<double>(i.bytes + 475, 15.0);
  };
}

TEST_F(LatheOpsTable, ProcessListsMakeTheirOperations) {
  const Case cases[] = {
      {.name = "contour",
       .processes = {{1, 0}},
       .kinds = {0},
       .status = {2},
       .usage = {"Lathe Contour"},
       .event8 = {1}},
      {.name = "turn roughing: the placeholder writes nothing",
       .processes = {{1, 1, 10, Rough(0)}},
       .kinds = {1},
       .status = {1},
       .rough = 1,
       .usage = {"Lathe Roughing -Turn Rough"}},
      {.name = "every roughing type names itself",
       .processes = {{1, 1, 10, Rough(1)}, {2, 1, 10, Rough(2)}, {3, 1, 10, Rough(3)},
                     {4, 1, 10, Rough(7)}},
       .kinds = {1, 1, 1, 1},
       .status = {1, 1, 1, 1},
       .rough = 4,
       .usage = {"Lathe Roughing -Plunge Rough", "Lathe Roughing -Pattern Shift",
                 "Lathe Roughing -Offset Rough", "Lathe Roughing -"}},
      {.name = "thread",
       .processes = {{1, 2}},
       .kinds = {2},
       .status = {2},
       .thread = 1,
       .usage = {"Lathe Threading"}},
      {.name = "drill with a mill tool",
       .processes = {{1, 3, 20}},
       .kinds = {3},
       .status = {2},
       .drill = 1,
       .usage = {"LatheDrill"}},
      {.name = "custom drill cycle",
       .processes = {{1, 3, 20, [](trOpInfo& i) { i.set(OpInfoLathe::kDrillCycle, int32_t(14)); }}},
       .kinds = {3},
       .status = {2},
       .customDrill = 1,
       .usage = {"LatheDrill"}},
      {.name = "utility: one operation per flow",
       .processes = {{1, 4}},
       .kinds = {4, 4},
       .status = {2, 2},
       .usage = {"Utility Op", "Utility Op"}},
      {.name = "contour, thread and drill in one list",
       .processes = {{1, 0}, {2, 2}, {3, 3, 20}},
       .kinds = {0, 2, 3},
       .status = {2, 2, 2},
       .thread = 1,
       .drill = 1,
       .usage = {"Lathe Contour", "Lathe Threading", "LatheDrill"},
       .event8 = {1, 2, 3}},
      {.name = "a contour with a mill tool alerts",
       .processes = {{1, 0, 20}},
       .kinds = {0},
       .status = {1},
       .alerts = 1},
      {.name = "roughing and threading with a mill tool alert",
       .processes = {{1, 1, 20, Rough(0)}, {2, 2, 20}},
       .kinds = {1, 2},
       .status = {1, 1},
       .alerts = 2},
      {.name = "a drill with a lathe tool alerts",
       .processes = {{1, 3, 10}},
       .kinds = {3},
       .status = {1},
       .alerts = 1},
      {.name = "nothing selected: contour and roughing stay empty without a word",
       .processes = {{1, 0}, {2, 1, 10, Rough(0)}},
       .noSelection = true,
       .kinds = {0, 1},
       .status = {1, 1}},
      {.name = "custom process answering 1: listed and refreshed, no toolpath made",
       .processes = {{1, 0, 10, nullptr, "MyTurn"}},
       .customAnswer = 1,
       .kinds = {0},
       .status = {2},
       .toolpaths = {false}},
      {.name = "custom process answering 2: no operation",
       .processes = {{1, 0, 10, nullptr, "MyTurn"}, {2, 2}},
       .customAnswer = 2,
       .kinds = {2},
       .status = {2},
       .thread = 1,
       .usage = {"Lathe Threading"}},
      {.name = "custom process with three extra operations",
       .processes = {{1, 2, 10, nullptr, "MyThread"}},
       .customExtra = 3,
       .kinds = {2, 2, 2, 2},
       .status = {2, 2, 2, 2},
       .thread = 4,
       .usage = {"Lathe Threading", "Lathe Threading", "Lathe Threading", "Lathe Threading"}},
      {.name = "only-utility pass over a mixed list",
       .processes = {{1, -1, 20}, {2, 0}, {3, 4}},
       .utilityOnly = true,
       .kinds = {4, 4},
       .status = {2, 2},
       .usage = {"Utility Op", "Utility Op"},
       .event8 = {3}},
      {.name = "a user stop ends the list between items",
       .processes = {{1, 2}, {2, 2}, {3, 2}},
       .stopAfterItems = 1,
       .kinds = {2},
       .status = {2},
       .thread = 1,
       .usage = {"Lathe Threading"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // gtest has already run SetUp once for the whole test. Taking that down and setting up again
    // gives each case a fresh part, and the calls stay paired: the last SetUp here is undone by
    // gtest's own TearDown.
    TearDown();
    SetUp();
    // A fatal failure inside SetUp only returns from SetUp, so it has to be asked for here before
    // the case goes on.
    ASSERT_FALSE(HasFatalFailure());
    StoreBar();
    MakeAll(c.processes);
    gCustomAnswer = c.customAnswer;
    gCustomExtra = c.customExtra;
    // Registered again for each case, since TearDown clears the callback registry.
    for (const char* name : {"MyTurn", "MyThread"})
      CustomOpEventCallbacks::Register(name, 8, &CustomEvent8);
    // Has to follow SetUp, which resets Calls() and refills the profile. The geometry builder
    // reads Profile() when it is called, so clearing it now makes the selection report a count of
    // 0.
    Calls().stopAfterItems = c.stopAfterItems;
    if (c.noSelection) Profile().clear();

    // Run passes in a list that already holds 999, so the size check below also catches a creator
    // that appends without emptying the list first.
    const std::vector<int16_t> result = Run(c.utilityOnly);

    // Fatal, because the loop indexes the expected vectors by result position.
    ASSERT_EQ(result.size(), c.kinds.size());
    for (size_t i = 0; i < result.size(); ++i) {
      SCOPED_TRACE(i);
      if (i > 0) EXPECT_LT(result[i - 1], result[i]);
      trOpInfo info;
      GetOpInfo(&info, result[i]);
      EXPECT_EQ(info.machineType(), 1);
      EXPECT_EQ(info.kind(), c.kinds[i]);
      // The table expects 1 for a wrong tool, for an empty selection and for roughing whose
      // recorder leaves the output empty. Threads and drills expect 2 although their recorders
      // write no moves either.
      EXPECT_EQ(GetOpStatus(result[i]), c.status[i]);
      if (!c.toolpaths.empty())
        EXPECT_EQ(StoredPathExists(kOpPathToolpath, GetOpDataIndex(result[i])), c.toolpaths[i]);
    }
    EXPECT_EQ(Calls().rough.size(), c.rough);
    EXPECT_EQ(Calls().thread.size(), c.thread);
    EXPECT_EQ(Calls().drill.size(), c.drill);
    EXPECT_EQ(Calls().customDrill.size(), c.customDrill);
    EXPECT_EQ(UsageRows(), c.usage);
    EXPECT_EQ(OSKMessageBoxLog().size(), c.alerts);
    if (!c.event8.empty()) {
      std::vector<int16_t> sent;
      for (const auto& [event, a] : gEvents)
        if (event == 8) sent.push_back(int16_t(a));
      EXPECT_EQ(sent, c.event8);
    }
    // Event 9 goes for every listed operation of a lathe list, none in the utility pass.
    size_t nines = 0;
    for (const auto& [event, a] : gEvents) nines += event == 9 ? 1 : 0;
    EXPECT_EQ(nines, c.utilityOnly ? 0u : result.size());
  }
}

TEST_F(LatheOpsTable, WorkItemsComeInOperationOrderWhateverTheProcessOrder) {
  MakeAll({{1, 2}, {2, 2}, {3, 2}});
  const std::vector<int16_t> first = Run();
  ASSERT_EQ(first, (std::vector<int16_t>{1, 2, 3}));
  // Process 1's operation moves behind the others; a second run with them selected reuses each
  // process's own operation, so the numbers run against the process order.
  SetOpenedFromGroupId(GetCurrentGroupId());
  // Process 1's operation becomes number 4, while those of processes 2 and 3 keep numbers 2 and 3.
  // Process order would therefore list operations 4, 2, 3; the expected list is 2, 3, 4, with
  // process 1 last.
  MoveOp(1, 4);
  for (int16_t op : {2, 3, 4}) SetOpTileSelected(op, true);
  std::vector<LatheOpWorkItem> work;
  // Called directly because the work items pair each operation with its process, which the
  // operation numbers returned by Run do not show.
  CollectLatheOpWork(work, false);
  ASSERT_EQ(work.size(), 3u);
  std::vector<int16_t> processes, ops;
  for (const LatheOpWorkItem& w : work) {
    processes.push_back(w.process);
    ops.push_back(w.op);
  }
  EXPECT_EQ(ops, (std::vector<int16_t>{2, 3, 4}));
  EXPECT_EQ(processes, (std::vector<int16_t>{2, 3, 1}));
}

}  // namespace
