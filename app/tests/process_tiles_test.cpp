// Drops on the process list: a kind tile of the CAM palette or a tool from the tool list on a
// process row, the dialog each drop opens (through recorded openers) and in which mode, the
// inserting drop, the option-key drop on every selected process, the tools dropped in a row, the
// custom processes, and the refusals with their alerts.
#include "app/process_tiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cam_palette.h"
#include "app/redo_all.h"
#include "app/tile_lists.h"
#include "document/op_services.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "platform/os.h"
#include "services/custom_op_registries.h"
#include "services/run_mode.h"
#include "solids/profiles/profile_marker_list.h"
#include "solids/profiles/profile_markers.h"
#include "tools/part/tool_list.h"
#include "ui/processdlg/proc_popups.h"

namespace {

// Drops tiles and tools on process rows by calling the drop functions directly, with no mouse
// involved. Two recording openers, one for mill and one for lathe, stand in for the dialogs and
// append an Opened value for each request, so a test compares the exact sequence of dialogs as
// well as the resulting process list. The fixture also replaces the tool status service and counts
// alerts through the message box log. These recordings are shared globals, so SetUp has to clear
// them before each test.
struct Opened {
  // In the expected values, mode 0 goes with new defaults, 1 with a tool put on a custom process
  // or one that had a tool, 2 with a kind tile on a process that had a kind, and 3 with opening a
  // process as it stands. The field previous holds the kind from before the drop, 5 if there was
  // none.
  int16_t process, mode, previous;
  bool lathe, suppressed;
  int32_t batch;
  // All six fields count, so comparing two vectors also checks the order of the openings and the
  // flags in force at each one.
  bool operator==(const Opened& o) const {
    return process == o.process && mode == o.mode && previous == o.previous && lathe == o.lathe &&
           suppressed == o.suppressed && batch == o.batch;
  }
};
// GoogleTest prints a mismatch through this operator; without it a failure would show only the
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Opened& o) {
  return os << "{" << o.process << " mode " << o.mode << " prev " << o.previous << (o.lathe ? " lathe" : " mill")
            << (o.suppressed ? " suppressed" : "") << " batch " << o.batch << "}";
}
// The opener lambdas capture nothing, so what they record has to live outside the fixture object.
std::vector<Opened> gOpened;
std::vector<std::pair<int32_t, int32_t>> gEvents;  // event, process

// The status hook in SetUp answers 1 for this tool, 2 for any other number above 0, and 0 for the
// rest.
constexpr int16_t kNotReadyTool = 7;

class ProcessTiles : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    gOpened.clear();
    gEvents.clear();
    // The suppression and batch flags are read at the moment of the call, since a drop may change
    // them again before it returns.
    SetProcessDialogOpener(false, [](int16_t p, int16_t m, int16_t k) {
      gOpened.push_back({p, m, k, false, DialogsSuppressed(), IsProcessBatch()});
    });
    SetProcessDialogOpener(true, [](int16_t p, int16_t m, int16_t k) {
      gOpened.push_back({p, m, k, true, DialogsSuppressed(), IsProcessBatch()});
    });
    OpServiceHooks ops;
    ops.getToolStatus = [](int32_t tool) { return tool == kNotReadyTool ? 1 : tool > 0 ? 2 : 0; };
    ops.callEventCallbacks = [](int32_t event, int32_t a, int32_t, int32_t*) {
      gEvents.emplace_back(event, a);
      return false;
    };
    SetOpServiceHooks(ops);
    GetCAMPalette().machineType = 0;
    // The silent setting is kept for TearDown and switched off. The log is emptied as well, so
    // Alerts() counts only what the test itself causes.
    savedSilentAlerts_ = qvi_GetSilent();
    qvi_SetSilent(0);
    OSKClearMessageBoxLog();
    ResetTileListRecords();
    // A tool flag left from an earlier test would join the tools a drop takes from the selection,
    // so the flags of tools 1 to 999 start at 0.
    for (int16_t t = 1; t <= 999; ++t) SetToolListFlags(t, 0);
  }
  void TearDown() override {
    qvi_SetSilent(savedSilentAlerts_);
    OSKClearMessageBoxLog();
    // Both recording openers are taken out again so that later tests do not write into gOpened.
    SetProcessDialogOpener(false, nullptr);
    SetProcessDialogOpener(true, nullptr);
    CustomOpEventCallbacks::ClearAll();
    GetCAMPalette().machineType = 0;
    SetCurrentProcess(0);
    for (int16_t t = 1; t <= 999; ++t) SetToolListFlags(t, 0);
    CreationTest::TearDown();
  }
  // A mill (or lathe) process of a kind, status and tool (0: none).
  static void Process(int16_t n, int32_t machine, int32_t kind, int32_t status, int16_t tool) {
    NewProcessSlot(n);
    SetProcessStatus(n, status);
    SetProcessMachineType(n, machine);
    SetProcessType(n, kind, true);
    // Without a tool the slot keeps what a new slot holds, which is why the tests check for a tool
    // number of at most 0 and not for exactly 0.
    if (tool > 0) SetProcessTool(n, tool);
  }
  static void SelectTools(std::initializer_list<int16_t> tools) {
    for (int16_t t : tools) SetToolListFlags(t, kTileSelected);
  }
  static void SelectProcesses(std::initializer_list<int16_t> processes) {
    for (int16_t n : processes) SetProcessFlag(n, kTileSelected);
  }
  static std::vector<int16_t> SelectedProcesses() {
    std::vector<int16_t> out;
    // Counting starts at 1, so a flag on slot 0 does not show up here; tests that set one check
    // the status of slot 0 separately.
    for (int16_t n = 1; n <= kMaxProcesses; ++n)
      if (GetProcessFlag(n) & kTileSelected) out.push_back(n);
    return out;
  }
  static size_t Alerts() { return OSKMessageBoxLog().size(); }
  int32_t savedSilentAlerts_ = 0;
};

TEST_F(ProcessTiles, TheKindTilesMapToTheKindsOfEachMachine) {
  // The machines differ at tiles 4 and 5. Tile 5 gives kind 3 on a mill but kind 4 on a lathe, and
  // tile 4 the reverse. Tiles 0 and 6 lie outside the range and give -1.
  const int32_t mill[] = {-1, 0, 1, 2, 4, 3, -1};
  const int32_t lathe[] = {-1, 0, 1, 2, 3, 4, -1};
  for (int16_t tile = 0; tile <= 6; ++tile) {
    EXPECT_EQ(KindOfProcessTile(tile, false), mill[tile]) << tile;
    EXPECT_EQ(KindOfProcessTile(tile, true), lathe[tile]) << tile;
  }
}

TEST_F(ProcessTiles, APocketTileOnAnEmptyRowMakesAProcessWithoutADialogAndAToolThenOpensIt) {
  ASSERT_TRUE(DropOnProcessTile(kKindTileSource, 3, 4, false));
  // Status 1 marks a process that still lacks something, here the tool; the tool drop below raises
  // it to 2.
  EXPECT_EQ(GetProcessStatus(4), 1);
  EXPECT_EQ(GetProcessMachineType(4), 0);
  EXPECT_EQ(GetMProcessType(4), 2);
  EXPECT_LE(GetProcessTool(4), 0);
  EXPECT_EQ(SelectedProcesses(), (std::vector<int16_t>{4}));
  EXPECT_TRUE(gOpened.empty());
  // A tool on that process: new defaults (mode 0) for the pocket dialog.
  ASSERT_TRUE(DropOnProcessTile(kToolTileSource, 3, 4, false));
  EXPECT_EQ(GetProcessTool(4), 3);
  EXPECT_EQ(GetProcessStatus(4), 2);
  EXPECT_EQ(gOpened, (std::vector<Opened>{{4, 0, 2, false, false, 0}}));
  EXPECT_EQ(Alerts(), 0u);
}

// The utility markers follow the drop: built when they come to apply, released when they stop.
bool gMarkersBefore = false, gMarkersAfter = false;
// Counts the questions so that the hook can give the first one the state before the drop and later
// ones the state after it.
int gMarkerAsks = 0;
std::vector<std::string> gMarkerCalls;

TEST_F(ProcessTiles, TheUtilityMarkersAreBuiltOrReleasedAsTheDropChangesWhetherTheyApply) {
  const ProcMarkerHooks saved = GetProcMarkerHooks();
  ProcMarkerHooks m;
  // Asked before the drop and after it.
  m.utilMarkersApply = [] { return gMarkerAsks++ == 0 ? gMarkersBefore : gMarkersAfter; };
  m.rebuildUtilMarkers = [] { gMarkerCalls.push_back("rebuild"); };
  m.releaseUtilMarkers = [] { gMarkerCalls.push_back("release"); };
  SetProcMarkerHooks(m);
  struct Case {
    bool before, after;
    std::vector<std::string> calls;
  };
  // Only a change leads to a call; when the answer is the same before and after, neither hook may
  // run.
  const Case cases[] = {
      {false, true, {"rebuild"}},
      {true, false, {"release"}},
      {true, true, {}},
      {false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " -> " + std::to_string(c.after));
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    Process(2, 0, 1, 1, 3);
    gMarkersBefore = c.before;
    gMarkersAfter = c.after;
    gMarkerAsks = 0;
    gMarkerCalls.clear();
    ASSERT_TRUE(DropOnProcessTile(kKindTileSource, 3, 2, false));
    // Exactly two questions are expected. A third would also get the answer for after the drop, so
    // the recorded calls alone might not reveal it.
    EXPECT_EQ(gMarkerAsks, 2);
    EXPECT_EQ(gMarkerCalls, c.calls);
  }
  SetProcMarkerHooks(saved);
}

// A drop refreshes the profile markers: with the profiler off they are not in use, so their
// list is emptied and the geometry window redrawn.
int gGeoInvalidations = 0;
TEST_F(ProcessTiles, ADropRefreshesTheProfileMarkers) {
  const MarkerViewHooks saved = GetMarkerViewHooks();
  // Starting from a copy of the present hooks replaces only the redraw and leaves the others
  // working.
  MarkerViewHooks view = saved;
  view.invalidate = [] { ++gGeoInvalidations; };
  SetMarkerViewHooks(view);
  ASSERT_FALSE(ProfilerMarkersEnabled());
  Process(2, 0, 1, 1, 3);
  // Set to zero after the process is made, so that only redraws caused by the drop are counted.
  gGeoInvalidations = 0;
  ASSERT_TRUE(DropOnProcessTile(kKindTileSource, 3, 2, false));
  EXPECT_GT(gGeoInvalidations, 0);
  EXPECT_TRUE(IsMarkerListEmpty());
  SetMarkerViewHooks(saved);
}

TEST_F(ProcessTiles, ADropOpensTheDialogInTheModeThatFits) {
  struct Case {
    const char* what;
    int32_t machine, kind;   // the process before the drop; kind 5 none
    int16_t tool;            // its tool before (0 none)
    bool custom;
    int32_t source;
    int16_t dropped;         // the tool or the tile
    int32_t paletteMachine;
    // Left empty where the process still lacks a kind or a tool after the drop, because then no
    // dialog may open.
    std::vector<Opened> opened;
    int32_t kindAfter, machineAfter, statusAfter;
  };
  // A contour tile on a pocket with tool 3 finds kind 2 and leaves kind 1, so it opens in mode 2
  // with previous 2. A lathe tile on a mill process counts as a fresh start: mode 0 and previous
  // 5, although the mill process had kind 2. The lathe utility tile is complete without a tool and
  // reaches status 2 at once.
  const Case cases[] = {
      {"tool on a kind without tool", 0, 1, 0, false, kToolTileSource, 4, 0, {{9, 0, 1, false, false, 0}}, 1, 0, 2},
      {"tool on a kind with a tool", 0, 1, 2, false, kToolTileSource, 4, 0, {{9, 1, 1, false, false, 0}}, 1, 0, 2},
      {"tool on a custom kind", 0, 2, 0, true, kToolTileSource, 4, 0, {{9, 1, 2, false, false, 0}}, 2, 0, 2},
      {"tool on no kind", 0, 5, 0, false, kToolTileSource, 4, 0, {}, 5, 0, 1},
      {"contour tile on a pocket with a tool", 0, 2, 3, false, kKindTileSource, 2, 0, {{9, 2, 2, false, false, 0}}, 1, 0, 2},
      {"pocket tile on a pocket with a tool", 0, 2, 3, false, kKindTileSource, 3, 0, {{9, 2, 2, false, false, 0}}, 2, 0, 2},
      {"drill tile on no kind with a tool", 0, 5, 3, false, kKindTileSource, 1, 0, {{9, 0, 5, false, false, 0}}, 0, 0, 2},
      {"thread mill tile", 0, 1, 3, false, kKindTileSource, 5, 0, {{9, 2, 1, false, false, 0}}, 3, 0, 2},
      {"lathe rough tile without a tool", 1, 5, 0, false, kKindTileSource, 2, 1, {}, 1, 1, 1},
      {"lathe utility tile without a tool", 1, 5, 0, false, kKindTileSource, 5, 1, {{9, 0, 5, true, false, 0}}, 4, 1, 2},
      {"lathe thread tile with a tool", 1, 1, 6, false, kKindTileSource, 3, 1, {{9, 2, 1, true, false, 0}}, 2, 1, 2},
      {"lathe tile on a mill process", 0, 2, 6, false, kKindTileSource, 4, 1, {{9, 0, 5, true, false, 0}}, 3, 1, 2},
  };
  for (const Case& c : cases) {
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    gOpened.clear();
    // The tile number alone does not name a kind; the palette's machine type decides whether the
    // mill or the lathe mapping applies, so it is set before the drop.
    GetCAMPalette().machineType = c.paletteMachine;
    Process(9, c.machine, c.kind, 1, c.tool);
    if (c.custom) {
      // The record is changed in a local copy and has to be stored back before the process counts
      // as custom.
      trOpInfo info = ProcessOpInfo(9);
      info.setCustomName("Engrave");
      SetProcessOpInfo(9, info);
    }
    EXPECT_TRUE(DropOnProcessTile(c.source, c.dropped, 9, false)) << c.what;
    EXPECT_EQ(gOpened, c.opened) << c.what;
    EXPECT_EQ(GetMProcessType(9), c.kindAfter) << c.what;
    EXPECT_EQ(GetProcessMachineType(9), c.machineAfter) << c.what;
    EXPECT_EQ(GetProcessStatus(9), c.statusAfter) << c.what;
  }
  EXPECT_EQ(Alerts(), 0u);
}

TEST_F(ProcessTiles, AChangedKindLosesTheCustomDataAndACustomProcessItsType) {
  Process(5, 0, 2, 1, 3);
  const uint8_t block[4] = {1, 2, 3, 4};
  // Both kinds of custom block are filled, because a change of kind has to remove the one as well
  // as the other.
  SetProcessCustomData(5, 4, block);
  SetProcessCustomDataExBlock(5, 4, block);
  ASSERT_TRUE(DropOnProcessTile(kKindTileSource, 2, 5, false));  // contour on a pocket
  EXPECT_EQ(GetProcessCustomDataSize(5), 0);
  EXPECT_EQ(GetProcessCustomDataExHandle(5), nullptr);
  // The same kind again keeps the blocks.
  SetProcessCustomData(5, 4, block);
  ASSERT_TRUE(DropOnProcessTile(kKindTileSource, 2, 5, false));
  EXPECT_EQ(GetProcessCustomDataSize(5), 4);
  // A custom process given a standard kind is a standard process of that kind.
  trOpInfo info = ProcessOpInfo(5);
  info.setCustomName("Engrave");
  SetProcessOpInfo(5, info);
  // The kind is 1 both before and after this drop. The block goes because the process stops being
  // custom, not because its kind changes.
  ASSERT_TRUE(DropOnProcessTile(kKindTileSource, 2, 5, false));
  EXPECT_EQ(ProcessOpInfo(5).customName(), "");
  EXPECT_EQ(GetProcessCustomDataSize(5), 0);
  EXPECT_EQ(GetMProcessType(5), 1);
}

TEST_F(ProcessTiles, AKindOnAProcessWhoseToolIsNotReadyIsRefused) {
  Process(6, 0, 2, 1, kNotReadyTool);
  // The refusal must come before anything is written: the pocket kind and status 1 remain, no
  // dialog opens and one alert is raised.
  EXPECT_FALSE(DropOnProcessTile(kKindTileSource, 2, 6, false));
  EXPECT_EQ(GetMProcessType(6), 2);
  EXPECT_EQ(GetProcessStatus(6), 1);
  EXPECT_TRUE(gOpened.empty());
  EXPECT_EQ(Alerts(), 1u);
}

TEST_F(ProcessTiles, DropsOutsideTheListOrOfUnknownTilesChangeNothing) {
  Process(3, 0, 1, 1, 0);
  // Rows 0, 100 and -1 lie outside the list, tile 6 maps to no kind, and 8 is neither the tool
  // source nor the kind tile source.
  EXPECT_FALSE(DropOnProcessTile(kKindTileSource, 2, 0, false));
  EXPECT_FALSE(DropOnProcessTile(kKindTileSource, 2, 100, false));
  EXPECT_FALSE(DropOnProcessTile(kToolTileSource, 3, -1, false));
  EXPECT_FALSE(DropOnProcessTile(kKindTileSource, 6, 3, false));
  EXPECT_FALSE(DropOnProcessTile(8, 3, 3, false));
  EXPECT_EQ(GetProcessStatus(0), 0);
  EXPECT_EQ(GetMProcessType(3), 1);
  EXPECT_LE(GetProcessTool(3), 0);
  // The other slots are checked too, so a refused drop cannot have made a process somewhere else.
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (n != 3) EXPECT_EQ(GetProcessStatus(n), 0) << n;
  EXPECT_TRUE(gOpened.empty());
}

TEST_F(ProcessTiles, AnInsertingDropMovesTheFollowingProcessesDownUnlessTheListIsFull) {
  Process(4, 0, 1, 1, 3);
  Process(5, 0, 2, 1, 3);
  Process(7, 0, 4, 1, 3);
  // Slot 6 is the first gap from the target on. Process 5 moves to 6 and process 4 to 5, which
  // frees 4 for the drill process, while 7 stays where it is.
  ASSERT_TRUE(DropOnProcessTile(kKindTileSource, 1, 4, true));  // a drill process at 4
  EXPECT_EQ(GetMProcessType(4), 0);
  EXPECT_EQ(GetMProcessType(5), 1);
  EXPECT_EQ(GetMProcessType(6), 2);
  EXPECT_EQ(GetMProcessType(7), 4);  // beyond the first gap nothing moved
  // Every slot from the target on in use: nothing is inserted and nothing changes.
  for (int16_t n = 8; n <= kMaxProcesses; ++n) Process(n, 0, 3, 1, 3);
  // Slots 1 to 3 are still free, but a gap above the target does not help, since processes only
  // move down. This refusal raises no alert.
  EXPECT_FALSE(DropOnProcessTile(kKindTileSource, 3, 8, true));
  EXPECT_EQ(GetMProcessType(8), 3);
  EXPECT_EQ(GetMProcessType(99), 3);
  EXPECT_EQ(Alerts(), 0u);
}

TEST_F(ProcessTiles, ACustomProcessTakesAToolOnlyWhenItMovesTools) {
  Process(2, 1, 4, 1, 0);
  trOpInfo info = ProcessOpInfo(2);
  info.setCustomName("Probe");
  SetProcessOpInfo(2, info);
  EXPECT_FALSE(CanDropToolOnProcessRow(2));
  EXPECT_EQ(Alerts(), 1u);
  SelectTools({3});
  // The result is the number of processes that took a tool, so a refusal of the only one gives 0.
  EXPECT_EQ(DropSelectedToolsOnProcesses(2, false), 0);
  EXPECT_LE(GetProcessTool(2), 0);
  EXPECT_TRUE(gOpened.empty());
  // A standard process and a number above 0 always may; 0 and beyond the list never.
  Process(3, 0, 1, 1, 0);
  // The refusals above left alerts in the log; it is emptied so that the final count covers only
  // the four questions that follow.
  OSKClearMessageBoxLog();
  EXPECT_TRUE(CanDropToolOnProcessRow(3));
  EXPECT_TRUE(CanDropToolOnProcessRow(40));
  EXPECT_FALSE(CanDropToolOnProcessRow(0));
  EXPECT_FALSE(CanDropToolOnProcessRow(100));
  EXPECT_EQ(Alerts(), 0u);
}

TEST_F(ProcessTiles, ThreeToolsOnTheRowOfSlot98MakeProcessesIn98And99Only) {
  SelectTools({1, 2, 4});
  // Tools 1 and 2 take slots 98 and 99. Tool 4 would need slot 100, so it is left out, and the
  // result is 2 instead of 3.
  EXPECT_EQ(DropSelectedToolsOnProcesses(98, false), 2);
  EXPECT_EQ(GetProcessTool(98), 1);
  EXPECT_EQ(GetProcessTool(99), 2);
  for (int16_t n = 1; n <= 97; ++n) EXPECT_EQ(GetProcessStatus(n), 0) << n;
  // The walk must not run on into slot 0 once the list has ended.
  EXPECT_EQ(GetProcessStatus(0), 0);
  // No process got a dialog: both rows the drop made are selected.
  EXPECT_EQ(SelectedProcesses(), (std::vector<int16_t>{98, 99}));
  EXPECT_TRUE(gOpened.empty());
}

TEST_F(ProcessTiles, AToolThatIsNotReadyStopsTheWalk) {
  SelectTools({2, kNotReadyTool, 8});
  // Tool 2 goes to slot 10, then tool 7 is refused at slot 11. Tool 8 is ready but is not tried,
  // so slot 12 stays empty as well.
  EXPECT_EQ(DropSelectedToolsOnProcesses(10, false), 1);
  EXPECT_EQ(GetProcessTool(10), 2);
  EXPECT_EQ(GetProcessStatus(11), 0);
  EXPECT_EQ(GetProcessStatus(12), 0);
  EXPECT_EQ(Alerts(), 1u);
}

TEST_F(ProcessTiles, ToolsOnProcessesWithKindsOpenTheFirstNewOneOnly) {
  Process(20, 0, 1, 1, 0);
  Process(21, 0, 2, 1, 0);
  SelectTools({3, 4});
  // Processes 20 and 21 already have kinds, so each tool completes its process and asks for a
  // dialog, unlike a drop on empty rows.
  EXPECT_EQ(DropSelectedToolsOnProcesses(20, false), 2);
  EXPECT_EQ(GetProcessTool(20), 3);
  EXPECT_EQ(GetProcessTool(21), 4);
  // Each drop prepares its process without a dialog; then the first one opens as it stands.
  EXPECT_EQ(gOpened, (std::vector<Opened>{{20, 0, 1, false, true, 0}, {21, 0, 2, false, true, 0},
                                          {20, 3, 1, false, false, 0}}));
  // The suppression has to be lifted again after the walk, or later dialogs would stay suppressed
  // too.
  EXPECT_FALSE(DialogsSuppressed());
}

TEST_F(ProcessTiles, WithTheOptionKeyTheFirstToolGoesToEverySelectedProcessHighestFirst) {
  Process(3, 0, 1, 1, 0);
  Process(8, 0, 2, 1, 0);
  Process(50, 0, 4, 1, 0);
  SelectProcesses({3, 8, 50});
  SetProcessFlag(0, kTileSelected);  // a byte left on the parking slot is no process
  SelectTools({5, 6});
  // Tool 5 is the first selected tool and goes to all three processes; tool 6 is not used. The
  // result counts processes, not tools.
  EXPECT_EQ(DropSelectedToolsOnProcesses(8, true), 3);
  for (int16_t n : {3, 8, 50}) EXPECT_EQ(GetProcessTool(n), 5) << n;
  EXPECT_EQ(GetProcessStatus(0), 0);
  // The batch flag stays up until the lowest selected process.
  EXPECT_EQ(gOpened, (std::vector<Opened>{{50, 0, 4, false, false, 1}, {8, 0, 2, false, false, 1},
                                          {3, 0, 1, false, false, 0}}));
  // The flag is already down when process 3 opens, and it must still be down after the call.
  EXPECT_EQ(IsProcessBatch(), 0);
}

TEST_F(ProcessTiles, AKindTileWithTheOptionKeyGoesToEverySelectedProcess) {
  Process(2, 0, 1, 1, 3);
  Process(9, 0, 1, 1, 0);
  SelectProcesses({2, 9});
  SetProcessFlag(0, kTileSelected);
  // Both processes become pockets, but only process 2 has a tool, so it alone gets a dialog.
  AssignDroppedPaletteTile(9, false, true, 3);  // the pocket tile
  EXPECT_EQ(GetMProcessType(2), 2);
  EXPECT_EQ(GetMProcessType(9), 2);
  EXPECT_EQ(GetProcessStatus(0), 0);
  EXPECT_EQ(gOpened, (std::vector<Opened>{{2, 2, 1, false, false, 0}}));
  // Without the option key only the target takes the kind.
  AssignDroppedPaletteTile(2, false, false, 2);
  EXPECT_EQ(GetMProcessType(2), 1);
  EXPECT_EQ(GetMProcessType(9), 2);
}

TEST_F(ProcessTiles, ACustomTileWithTheOptionKeyIsAssignedFrom99DownTo1) {
  Process(3, 0, 1, 1, 0);
  Process(7, 0, 1, 1, 0);
  SelectProcesses({3, 7});
  SetProcessFlag(0, kTileSelected);
  // Static, so that the hook below can reach it without a capture; it therefore has to be cleared
  // by hand.
  static std::vector<std::pair<int16_t, int32_t>> gBatch;
  gBatch.clear();
  OpServiceHooks ops;
  ops.callEventCallbacks = [](int32_t event, int32_t a, int32_t, int32_t*) {
    // Other events pass by unrecorded. For event 24 the first argument is the process, and the
    // batch flag is read while the callback runs.
    if (event == 24) gBatch.emplace_back(int16_t(a), IsProcessBatch());
    return false;
  };
  SetOpServiceHooks(ops);
  // The target is row 3, yet process 7 comes first because the order runs from the highest slot.
  // The batch flag is 1 while another process follows and 0 for the last one.
  DropOnSelectedProcesses(-100, 3, false, true);
  EXPECT_EQ(gBatch, (std::vector<std::pair<int16_t, int32_t>>{{7, 1}, {3, 0}}));
  // Without the option key the target row alone is selected and assigned.
  gBatch.clear();
  // Process 3 was selected as well; this drop takes the selection from it and leaves only the
  // target.
  DropOnSelectedProcesses(-100, 7, false, false);
  EXPECT_EQ(gBatch, (std::vector<std::pair<int16_t, int32_t>>{{7, 0}}));
  EXPECT_EQ(SelectedProcesses(), (std::vector<int16_t>{7}));
}

TEST_F(ProcessTiles, OpeningByIndexIsForSelectedProcessesOnly) {
  Process(4, 0, 1, 1, 3);
  Process(5, 1, 2, 2, 3);
  // This test sets no selection flag. Process 4 has status 1 and opens nothing, while process 5
  // has status 2 and opens as it stands, in mode 3 and through the lathe opener.
  OpenProcessDialogByIndex(4);
  EXPECT_TRUE(gOpened.empty());
  OpenProcessDialogByIndex(5);
  EXPECT_EQ(gOpened, (std::vector<Opened>{{5, 3, 2, true, false, 0}}));
}

}  // namespace
