// Processes made by plug-ins on the demo part. The creators, the copy, the delete (with a custom
// type that keeps its process), the clear and the close run on the part the demo builder makes,
// with the program's process defaults and counting event callbacks. End to end, the test
// plug-in "api_process.so", loaded through the plug-in table, empties the process list, makes a
// pocket process on the part's end mill around the outer chain of the pocket selected here,
// asks for its speed and feeds and makes its operation; its answers equal a golden file, the part
// is posted for LinuxCNC and LinuxCNC's interpreter reads one pocket operation more than in the
// demo part's own program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/defaults/process_sections.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/opcreate/creation_run.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/select_list.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/regions/selected_shapes.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "plugins/api/api_op_support.h"
#include "solids/selection/solid_list.h"
#include "post/flow/emulation/plugin_post_services.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "geometry/entity_access.h"
#include "document/opcreate/pocket_from_api.h"
#include "plugins/api/api_pocket_path.h"
#include "plugins/api/qv_exports.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/host/plugin_loading.h"
#include "plugins/host/plugin_menus.h"
#include "plugins/host/plugin_table.h"
#include "document/partio/file_locations.h"
#include "post/run/posting_bridge.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "plugins/script/script_commands.h"
#include "services/plugin_registries.h"
#include "toolkit/items/dlog_items.h"
#include "ui/dialogs/post_form.h"
#include "post/run/posting_run.h"
#include "post/tests/e2e/solid_part_posting.h"
#include "tools/part/tool_table.h"
#include "samples/demo_part/demo_part.h"
#include "services/folders.h"
#include "services/res_access.h"
#include "tools/classes/mill_tool.h"
#include "tools/material/material_callbacks.h"
#include "tools/material/material_db.h"
#include "tools/material/material_records.h"
#include "tools/tests/material/material_test_home.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/holes/hole_op_loops.h"
#include "toolpaths/pocket/pocket_creation.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/region_offset.h"

using namespace nccheck;

namespace {

using namespace DemoPart;
namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;
constexpr double kSurfaceSpeed = 600;  // feet per minute
constexpr double kChipLoad = 0.002;    // inch per tooth
constexpr int16_t kEndMill = 1;

// The process groups keep the shapes they were made from, as the document layer of the program
// stores them.
Handle StoreGroupList(ResType type) {
  Handle h = nullptr;
  if (type != FourCC("pshp")) return nullptr;
  if (BuildSelectedShapes(&h, true, false, false, false, true, false, false, false) < 1) {
    if (h) DisposeHandle(h);
    return nullptr;
  }
  return h;
}

// Counted reports: (event, process) to the operation-event callbacks, and (name, event,
// process) to the custom-operation callbacks; a custom type "KEEP" keeps its process (event 25).
std::vector<std::pair<int32_t, int32_t>> gEvents;
std::vector<std::string> gCustomEvents;
bool gDialogsOpen = false;
bool CountEvent(int32_t event, int32_t a, int32_t, int32_t*) {
  gEvents.push_back({event, a});
  return true;
}
bool CountCustomEvent(const char* name, int32_t event, int32_t a, int32_t, int32_t* answer) {
  gCustomEvents.push_back(std::string(name) + " " + std::to_string(event) + " " + std::to_string(a));
  if (std::strcmp(name, "KEEP") == 0) {
    if (answer) *answer = event == 25 ? 1 : 0;
    return true;
  }
  return false;
}

bool gCreateAsync = true;
bool MakeGroupOps(bool async) {
  gCreateAsync = async;
  CreateOpsForProcessGroup();
  return true;
}

CuttingDataRow AluminiumRow() {
  CuttingDataRow r{};
  SetFieldText(r.kind, sizeof r.kind, " 3");
  SetFieldText(r.hardness, sizeof r.hardness, "95 BHN");
  SetFieldText(r.toolMaterial, sizeof r.toolMaterial, " 2");
  FormatFixedNumber(0.1, r.depth, sizeof r.depth);
  FormatFixedNumber(0.25, r.diameter, sizeof r.diameter);
  FormatFixedNumber(kSurfaceSpeed, r.speed, sizeof r.speed);
  FormatFixedNumber(kChipLoad, r.chipLoad, sizeof r.chipLoad);
  return r;
}

template <class T>
T InfoAt(const trOpInfo& info, size_t offset) {
  T v;
  std::memcpy(&v, info.bytes + offset, sizeof v);
  return v;
}

class ApiProcessDemoPart : public e2etest::SolidPartPosting {
 protected:
  void SetUp() override {
    ContourPartTest::SetUp();
    StartMill();
    if (HasFatalFailure()) return;
    StartCreators();
    OpServiceHooks ops = GetOpServiceHooks();
    ops.buildGroupList = StoreGroupList;
    SetOpServiceHooks(ops);
    StartPosting("BRACKET.KVP");
    // The program's process defaults: a defaults file of the test's own, which the first load
    // fills with the factory sections.
    createresfile((dir_ + "sysdef.rsc").c_str());
    defaults_ = openresfile((dir_ + "sysdef.rsc").c_str(), fsRdWrPerm);
    ASSERT_GT(defaults_, 0);
    refnums.defaultRefNum = defaults_;
    home_.Open("kvapiproc");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(OpenMaterialDB());
    savedApi_ = GetApiProcessHooks();
    ApiProcessHooks api;
    api.createOpsForCurrentGroup = MakeGroupOps;
    SetApiProcessHooks(api);
    gEvents.clear();
    gCustomEvents.clear();
    gDialogsOpen = false;
    SetPartUnits(true);
    Builder builder(wg_, true);
    ASSERT_TRUE(builder.Build(true)) << builder.Error();
    toolTable_ = builder.ToolTable();
  }
  void TearDown() override {
    SetApiProcessHooks(savedApi_);
    CloseMaterialDB();
    home_.Close();
    refnums.defaultRefNum = -1;
    EndPosting();
    EndCreators();
    EndMill();
    ContourPartTest::TearDown();
  }
  static void CountEvents() {
    OpServiceHooks ops = GetOpServiceHooks();
    ops.callEventCallbacks = CountEvent;
    ops.customTypeEvent = CountCustomEvent;
    ops.processDialogsOpen = [] { return gDialogsOpen; };
    SetOpServiceHooks(ops);
  }
  static trOpInfo Record(int16_t n) {
    ProcessRecord r{};
    EXPECT_TRUE(GetProcessRecord(&r, n));
    return r.info;
  }
  static int32_t Status(int16_t n) { return GetProcessEntry(n) >> 14; }
  // The tool the record holds (a lathe utility process reports none without its custom data).
  static int16_t RecordTool(int16_t n) {
    ProcessRecord r{};
    EXPECT_TRUE(GetProcessRecord(&r, n));
    return r.tool;
  }
  static int16_t Slot(int16_t n) { return int16_t(GetProcessEntry(n) & 0x3fff); }

  // The stored shapes of the demo pocket's group: the outer chain's first entity, the one whose
  // start lies outside the island.
  static GeoRef PocketOuterChainEntity() {
    for (int16_t op : ExistingOps()) {
      trOpInfo info{};
      if (!GetOpInfo(&info, op) || info.kind() != 2) continue;
      Handle shapes = GetDocRes(FourCC("pshp"), GetOpProcessID(op), true);
      if (!shapes || !*shapes) return kNoGeoRef;
      Handle copy = shapes;
      if (HandToHand(&copy) != noErr) return kNoGeoRef;
      GeoRef found = kNoGeoRef;
      for (const trShapeRec& rec : ShapeListRecords(copy)) {
        const double x = rec.startPt[0], y = rec.startPt[1];
        const bool onIsland = x > 6.4 && x < 7.6 && y > 4.9 && y < 6.1;
        if (!onIsland) found = rec.firstGeo;
      }
      DisposeHandle(copy);
      return found;
    }
    return kNoGeoRef;
  }
  // The interpreter's comments of the pocket operations of the posted part.
  int PostedPockets(bool* skipped) {
    qvi_SetSilent(0);
    const std::vector<std::string> lines = posttest::PostHeadless(settings_);
    EXPECT_GT(lines.size(), 4u);
    const std::string table = dir_ + "tools.tbl";
    std::ofstream(table) << toolTable_;
    const Interpreted run = RunRs274(dir_ + "PART.NC", table);
    if (run.status == 77) {
      *skipped = true;
      return 0;
    }
    EXPECT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);
    int pockets = 0;
    for (const std::string& l : run.lines)
      if (l.find("COMMENT(\"OP ") != l.npos && l.find("POCKET") != l.npos) ++pockets;
    return pockets;
  }

  // Runs entry 0 of the plug-in `name`, loaded through the plug-in table from a program folder of
  // its own, with its answers recorded in `answersName`; gives the answers and the golden text.
  std::pair<std::string, std::string> RunPlugInEntry(const std::string& name, const std::string& answersName,
                                                     const char* goldenPath) {
    const fs::path program = fs::path(dir_) / "prog";
    fs::create_directories(program / "Plugins");
    fs::copy_file(std::string(KV_TEST_PLUGIN_DIR) + name, program / "Plugins" / name);
    const std::string answers = dir_ + answersName;
    setenv("KV_PLUGIN_RECORD", answers.c_str(), 1);
    SetProgramFolder((program.string() + "/").c_str());
    ResetPlugInTable();
    ResetPlugInMenus();
    InitMenus();
    EXPECT_EQ(InitPlugInHost(), 0);
    EXPECT_EQ(PlugInCount(), 1);
    EXPECT_EQ(qv_CallPlugInEntry(0), 0);
    ResetPlugInTable();
    ResetPlugInMenus();
    SetProgramFolder(nullptr);
    unsetenv("KV_PLUGIN_RECORD");
    std::stringstream golden, got;
    golden << std::ifstream(goldenPath).rdbuf();
    got << std::ifstream(answers).rdbuf();
    return {got.str(), golden.str()};
  }

  int16_t defaults_ = -1;
  std::string toolTable_;
  materialtest::TestHome home_;
  ApiProcessHooks savedApi_;
};

// The row of each creator: its function, the machine type and kind its record ends with, the
// defaults section it loads.
struct CreatorRow {
  const char* name;
  int32_t (*create)(int32_t, int32_t);
  int32_t machine, kind;
  int16_t section;
};
const CreatorRow kCreators[] = {
    {"drill", qv_CreateDrillProcess, 0, 0, 0},
    {"mill contour", qv_CreateMContourProcess, 0, 1, 1},
    {"pocket", qv_CreatePocketProcess, 0, 2, 2},
    {"thread mill", qv_CreateMThreadProcess, 0, 3, 3},
    {"surface", qv_CreateMSurfaceProcess, 0, 4, kSurfaceProcessSection},
    {"lathe contour", qv_CreateLContourProcess, 1, 0, 7},
    {"lathe rough", qv_CreateLRoughProcess, 1, 1, 8},
    {"lathe thread", qv_CreateLThreadProcess, 1, 2, 9},
    {"lathe drill", qv_CreateLDrillProcess, 1, 3, 10},
    {"lathe utility", qv_CreateLUtilityProcess, 1, 4, 26},
};

TEST_F(ApiProcessDemoPart, EachCreatorFillsItsSlotWithItsKindsDefaultsAndItsOwnBytes) {
  ASSERT_EQ(qv_ClearProcessList(), 0);
  int16_t n = 0;
  for (const CreatorRow& row : kCreators) {
    SCOPED_TRACE(row.name);
    ++n;
    ASSERT_EQ(row.create(n, kEndMill), 0);
    EXPECT_EQ(Status(n), 2);
    EXPECT_FALSE(IsProcessSlotFree(Slot(n)));
    EXPECT_EQ(RecordTool(n), kEndMill);
    const trOpInfo info = Record(n);
    EXPECT_EQ(info.machineType(), row.machine);
    EXPECT_EQ(info.kind(), row.kind);
    // The record is the section's defaults with the creator's own bytes: the same load made
    // here gives every other byte.
    trOpInfo expected = info;
    ASSERT_EQ(LoadProcessDefaults(expected, row.section), 0);
    if (row.section == 2) {
      const int32_t zero = 0;
      std::memcpy(expected.bytes + 3346, &zero, 4);
      ASSERT_EQ(LoadProcessDefaults(expected, 4), 0);
    }
    std::vector<size_t> own;
    if (row.machine == 0) own = {3522};
    if (row.machine == 0 && (row.kind == 1 || row.kind == 2)) own.push_back(3523);
    if (row.machine == 0 && row.kind == 4) own.insert(own.end(), {3300, 3301, 3302, 3303});
    if (row.machine == 1 && row.kind == 1) own.insert(own.end(), {767, 768, 769, 770, 771, 772, 773, 774});
    if (row.machine == 0) {
      EXPECT_EQ(info.bytes[3522], 0);
      if (row.kind == 1 || row.kind == 2) EXPECT_EQ(info.bytes[3523], 0);
    }
    for (size_t at : own) expected.bytes[at] = info.bytes[at];
    for (size_t at = 373; at < 377; ++at) expected.bytes[at] = info.bytes[at];  // the registered flag
    EXPECT_EQ(std::memcmp(info.bytes, expected.bytes, sizeof info.bytes), 0);
  }
  EXPECT_EQ(InfoAt<double>(Record(7), 767), 0.1);
  EXPECT_EQ(InfoAt<int32_t>(Record(3), 3346), 0);
  EXPECT_EQ(InfoAt<int32_t>(Record(5), 3300), 0);
}

TEST_F(ApiProcessDemoPart, ACreatorSwitchesTheCAMPaletteOnWhenItIsOff) {
  static std::vector<int16_t> toggled;
  static bool on = false;
  toggled.clear();
  ApiProcessHooks api = GetApiProcessHooks();
  api.actionsItemOn = [](int16_t item) { return item == 4 && on; };
  api.toggleActionsItem = [](int16_t item) {
    toggled.push_back(item);
    on = !on;
  };
  SetApiProcessHooks(api);
  ASSERT_EQ(qv_CreatePocketProcess(1, kEndMill), 0);
  ASSERT_EQ(qv_CreateDrillProcess(2, 3), 0);
  EXPECT_EQ(toggled, std::vector<int16_t>{4});
  // A refused creation does not get that far.
  on = false;
  EXPECT_EQ(qv_CreateDrillProcess(3, 9), -1);
  EXPECT_EQ(toggled, std::vector<int16_t>{4});
}

TEST_F(ApiProcessDemoPart, ToolChecksAndProcessNumbers) {
  ASSERT_EQ(qv_ClearProcessList(), 0);
  // A pocket without a tool is made; one on a tool that does not exist is not.
  ASSERT_EQ(qv_CreatePocketProcess(1, 0), 0);
  EXPECT_EQ(Status(1), 2);
  EXPECT_EQ(GetProcessTool(1), -1);
  EXPECT_EQ(GetProcessStatus(1), 1) << "no tool: not ready to make operations";
  EXPECT_EQ(qv_CreatePocketProcess(2, 9), -1);
  EXPECT_EQ(Status(2), 0);
  // The thread mill needs its tool; the lathe utility takes a missing one as none.
  EXPECT_EQ(qv_CreateMThreadProcess(3, 0), -1);
  EXPECT_EQ(Status(3), 0);
  ASSERT_EQ(qv_CreateLUtilityProcess(4, 9), 0);
  EXPECT_EQ(Status(4), 2);
  EXPECT_EQ(RecordTool(4), -1);
  EXPECT_EQ(Record(4).kind(), 4);
  // Outside 1 to 99 nothing is made by any creator.
  for (int32_t bad : {0, 100, -7, 40000})
    for (const CreatorRow& row : kCreators) EXPECT_EQ(row.create(bad, kEndMill), -1) << row.name << " " << bad;
  EXPECT_EQ(Status(0), 0);
  // A second creation on a process keeps its slot and replaces its kind.
  const int16_t slot = Slot(1);
  ASSERT_EQ(qv_CreateMContourProcess(1, kEndMill), 0);
  EXPECT_EQ(Slot(1), slot);
  EXPECT_EQ(Record(1).kind(), 1);
  EXPECT_EQ(GetProcessTool(1), kEndMill);
}

TEST_F(ApiProcessDemoPart, CopiesGoOnlyFromAnExistingProcessToAFreeOne) {
  ASSERT_EQ(qv_ClearProcessList(), 0);
  ASSERT_EQ(qv_CreatePocketProcess(1, kEndMill), 0);
  ASSERT_EQ(qv_CreateDrillProcess(2, 3), 0);
  const trOpInfo one = Record(1), two = Record(2);
  // What a copy takes: the record as the process hands it out for the part's machine.
  const trOpInfo handedOut = ProcessOpInfo(1);
  EXPECT_EQ(qv_CopyProcess(1, 2), -1);
  EXPECT_EQ(std::memcmp(Record(2).bytes, two.bytes, sizeof two.bytes), 0);
  EXPECT_EQ(std::memcmp(Record(1).bytes, one.bytes, sizeof one.bytes), 0);
  EXPECT_EQ(GetProcessTool(2), 3);
  EXPECT_EQ(qv_CopyProcess(5, 6), -1);  // no source
  EXPECT_EQ(Status(6), 0);
  for (const auto& [from, to] : std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {1, 100}, {0, 7}, {100, 7}, {-7, 7}, {1, -7}})
    EXPECT_EQ(qv_CopyProcess(from, to), -1) << from << " to " << to;
  EXPECT_EQ(Status(0), 0);
  EXPECT_EQ(Status(7), 0);
  ASSERT_EQ(qv_CopyProcess(1, 7), 0);
  EXPECT_EQ(Status(7), 2);
  EXPECT_NE(Slot(7), Slot(1));
  EXPECT_EQ(GetProcessTool(7), kEndMill);
  EXPECT_EQ(std::memcmp(Record(7).bytes, handedOut.bytes, sizeof handedOut.bytes), 0);
}

TEST_F(ApiProcessDemoPart, DeletesClearsAndClosesReportTheirEvents) {
  ASSERT_EQ(qv_ClearProcessList(), 0);
  ASSERT_EQ(qv_CreatePocketProcess(1, kEndMill), 0);
  ASSERT_EQ(qv_CreateDrillProcess(2, 3), 0);
  ASSERT_EQ(qv_CreateMContourProcess(3, kEndMill), 0);
  // Process 3 is of a custom type that keeps its processes.
  trOpInfo custom = Record(3);
  custom.setCustomName("KEEP");
  SetProcessOpInfo(3, custom);
  ASSERT_EQ(GetProcessName(3), "KEEP");
  CountEvents();

  EXPECT_EQ(qv_DeleteProcess(-1), -1);
  EXPECT_EQ(qv_DeleteProcess(3), 0);
  EXPECT_EQ(Status(3), 2) << "the custom type kept it";
  EXPECT_EQ(qv_DeleteProcess(2), 0);
  EXPECT_EQ(GetProcessEntry(2) >> 14, 0);
  EXPECT_EQ(qv_DeleteProcess(150), 0);
  EXPECT_EQ(gEvents, (std::vector<std::pair<int32_t, int32_t>>{{25, 3}, {25, 2}}));

  // Closing with the dialog of process 1 open: the current process's custom types hear 35, the
  // shown process 27.
  gEvents.clear();
  gCustomEvents.clear();
  SetCurrentProcess(3);
  SetLastDialogProcess(1);
  gDialogsOpen = true;
  EXPECT_EQ(qv_CloseProcessDialogs(2), 0);
  EXPECT_EQ(gEvents, (std::vector<std::pair<int32_t, int32_t>>{{27, 1}}));
  ASSERT_GE(gCustomEvents.size(), 2u);
  EXPECT_EQ(gCustomEvents[0], "KEEP 35 3");
  EXPECT_EQ(gCustomEvents[1], " 35 3");
  EXPECT_EQ(GetLastDialogProcess(), 2);
  gDialogsOpen = false;

  // Clearing reports every process left and opens a new group; the process tiles and the CAM
  // palette's items follow.
  gEvents.clear();
  gCustomEvents.clear();
  static std::vector<std::string> refreshes;
  refreshes.clear();
  ApiProcessHooks api = GetApiProcessHooks();
  api.invalidateProcessTiles = [] { refreshes.push_back("tiles"); };
  api.updateCamPaletteItems = [] { refreshes.push_back("palette"); };
  SetApiProcessHooks(api);
  const int16_t group = GetCurrentGroupId();
  EXPECT_EQ(qv_ClearProcessList(), 0);
  EXPECT_EQ(refreshes, (std::vector<std::string>{"tiles", "palette"}));
  EXPECT_EQ(gEvents, (std::vector<std::pair<int32_t, int32_t>>{{25, 1}, {25, 3}}));
  EXPECT_NE(std::find(gCustomEvents.begin(), gCustomEvents.end(), "KEEP 25 3"), gCustomEvents.end());
  EXPECT_NE(std::find(gCustomEvents.begin(), gCustomEvents.end(), " 25 1"), gCustomEvents.end());
  EXPECT_NE(GetCurrentGroupId(), group);
  EXPECT_GT(GetCurrentGroupId(), 0);
  EXPECT_EQ(GetCurrentProcess(), 0);
  for (int16_t k = 0; k <= kMaxProcesses; ++k) EXPECT_EQ(GetProcessEntry(k) >> 14, 0) << k;
}

TEST_F(ApiProcessDemoPart, APlugInMakesAPocketOfItsOwnThatThePostWritesAndTheInterpreterReads) {
  ASSERT_NE(QvPluginExports(nullptr), nullptr);  // every export is linked for the plug-in
  bool skipped = false;
  const int demoPockets = PostedPockets(&skipped);
  if (skipped) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(demoPockets, 1);

  // The part's material and its row, the pocket's end mill with four flutes.
  const int16_t family = AddFamily("Aluminium of the test");
  ASSERT_GE(family, 0);
  ASSERT_GE(AddCuttingDataRow(FindFamily("Aluminium of the test"),
                              AddAlloy(FindFamily("Aluminium of the test"), "6061"), AluminiumRow(), ""),
            0);
  SetPartMaterialNames("Aluminium of the test", "6061", "95 BHN");
  QVTools::QV_MillTool* mill = QVTools::GetMillTool(kEndMill);
  ASSERT_NE(mill, nullptr);
  mill->SetNumFlutes(4);

  // The outer chain of the demo pocket, selected through the geometry selection list.
  const GeoRef outer = PocketOuterChainEntity();
  ASSERT_NE(outer, kNoGeoRef);
  GetGeoSelectList().Clear(false);
  GetGeoSelectList().Add(outer, false);
  // No operation tile selected: the group's operations are made anew, none is replaced.
  DeselectAllTiles();
  const size_t before = ExistingOps().size();

  // The plug-in from a program folder of its own, through the plug-in table.
  const auto [got, golden] = RunPlugInEntry("api_process.so", "answers.txt", KV_API_PROCESS_GOLDEN);
  EXPECT_EQ(got, golden);
  EXPECT_FALSE(gCreateAsync) << "the plain form, not the asynchronous one";
  // The speed and feeds the golden file holds, by the plain formulas: 12 v / (pi d) turns, the
  // chip load of each of four flutes.
  const double rpm = std::floor(12 * kSurfaceSpeed / (kPi * 0.25) + 0.5);
  const double feed = std::floor(rpm * kChipLoad * 4 / 0.01 + 0.5) * 0.01;
  char line[160];
  std::snprintf(line, sizeof line, "feeds 0 speed %.0f feed %.2f second feed %.2f\n", rpm, feed, feed);
  EXPECT_NE(golden.find(line), std::string::npos) << line;

  const std::vector<int16_t> ops = ExistingOps();
  ASSERT_EQ(ops.size(), before + 1);
  trOpInfo made{};
  ASSERT_TRUE(GetOpInfo(&made, ops.back()));
  EXPECT_EQ(made.kind(), 2);
  EXPECT_EQ(GetOpTool(ops.back()), kEndMill);
  EXPECT_EQ(PostedPockets(&skipped), demoPockets + 1);
}

// A post callback that fails in the middle of the run, as a post's own error would.
int32_t FailingRecord(void*) { throw std::runtime_error("the record could not be written"); }

// A plug-in's posting run of the whole demo part with the part's post and NC file: one that ends
// well and is read by the interpreter, one that fails inside, one that cannot start.
TEST_F(ApiProcessDemoPart, APlugInsPostingRunTellsAFailureInsideFromARunThatEndedWell) {
  qvi_SetSilent(1);  // the failure goes to the script error file, not to a box
  RememberFileLoc(kMillPostSlot, std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
  RememberFileLoc(kProgramFileSlot, dir_ + "API.NC");
  ASSERT_EQ(qv_DoPosting(0), 0);
  ASSERT_TRUE(fs::exists(dir_ + "API.NC"));
  EXPECT_FALSE(bPostIsProcessing);  // nothing left for the idle loop to end
  const std::string table = dir_ + "tools.tbl";
  std::ofstream(table) << toolTable_;
  const Interpreted run = RunRs274(dir_ + "API.NC", table);
  if (run.status != 77) EXPECT_EQ(run.status, 0) << Joined(run.lines);

  ASSERT_EQ(qv_SetPostCallBack(3, &FailingRecord), 0);
  EXPECT_EQ(qv_DoPosting(0), -2);
  EXPECT_EQ(qv_ClearPostCallBack(3, &FailingRecord), 0);
  EXPECT_FALSE(bPostIsProcessing);

  RememberFileLoc(kMillPostSlot, dir_ + "missing.post");
  EXPECT_EQ(qv_DoPosting(0), -1);
  EXPECT_FALSE(bPostIsProcessing);
  qvi_SetSilent(0);
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The posting form made from the program's file, as the bridge's form.
class PostFormUp {
 public:
  PostFormUp() {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    savedApp_ = refnums.appRefNum;
    savedLanguage_ = refnums.lumStrRefNum;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    SetPostDialogForm(PostFormHooks());
  }
  ~PostFormUp() {
    ClosePostDialog();
    SetPostDialogForm(PostDialogForm{});
    refnums.appRefNum = savedApp_;
    refnums.lumStrRefNum = savedLanguage_;
    if (language_ > 0) CloseResFile(language_);
    if (program_ > 0) CloseResFile(program_);
    InitWindows();
  }
  bool Opened() const { return program_ > 0 && language_ > 0; }

 private:
  int16_t program_ = -1, language_ = -1, savedApp_ = -1, savedLanguage_ = -1;
};

// The idle loop's part of a run started from a script: stepped to its end, cleaned up, and an
// open form told.
void RunToItsEnd() {
  while (PostProcess(false)) {
  }
  KillPosting();
  PostDialogRunEnded();
}

// A plug-in's run and a script's run, each with the form closed and then with it up: the form's
// Post writes the same program, which the interpreter reads, and shows the run's end.
TEST_F(ApiProcessDemoPart, APlugInsAndAScriptsRunWithTheFormUpWriteTheProgramOfARunWithoutIt) {
  qvi_SetSilent(1);
  const std::string post = std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post";
  for (const char* sub : {"down", "up", "script-down", "script-up"}) fs::create_directories(dir_ + sub);
  // The plug-in's run with the part's remembered files.
  RememberFileLoc(kMillPostSlot, post);
  RememberFileLoc(kProgramFileSlot, dir_ + "down/PART.NC");
  ASSERT_EQ(qv_DoPosting(0), 0);
  const std::string reference = FileBytes(dir_ + "down/PART.NC");
  ASSERT_GT(reference.size(), 100u);

  const PostFormUp form;
  ASSERT_TRUE(form.Opened());
  ShowPostDialog();
  ASSERT_TRUE(PostDialogIsUp());
  // What the plug-in sets goes into the form's NC field; the run posts what the form shows.
  SetPostOutputFile(dir_ + "up/PART.NC");
  EXPECT_EQ(GetFileLocFilePath(kProgramFileSlot), dir_ + "down/PART.NC") << "kept until Post";
  ASSERT_EQ(qv_DoPosting(0), 0);
  EXPECT_FALSE(bPostIsProcessing);
  EXPECT_EQ(FileBytes(dir_ + "up/PART.NC"), reference);
  EXPECT_EQ(ProgressBarValue(), 100);
  EXPECT_EQ(PostFormStatus(), "Posted: " + dir_ + "up/PART.NC");
  EXPECT_TRUE(TKIsItemEnabled(kPostFormWindow, kPFPost));
  EXPECT_FALSE(TKIsItemEnabled(kPostFormWindow, kPFStop));
  // Post remembered the files it posted as the part's.
  EXPECT_EQ(GetFileLocFilePath(kProgramFileSlot), dir_ + "up/PART.NC");
  EXPECT_EQ(GetFileLocFilePath(kMillPostSlot), post);
  const std::string table = dir_ + "tools.tbl";
  std::ofstream(table) << toolTable_;
  const Interpreted run = RunRs274(dir_ + "up/PART.NC", table);
  if (run.status != 77) EXPECT_EQ(run.status, 0) << Joined(run.lines);

  // A script's lines, with the form closed and then up.
  for (const char* sub : {"script-down", "script-up"}) {
    SCOPED_TRACE(sub);
    const bool up = std::string(sub) == "script-up";
    if (up)
      ShowPostDialog();
    else
      ClosePostDialog();
    ASSERT_EQ(PostDialogIsUp(), up);
    const std::string nc = dir_ + sub + "/PART.NC";
    ASSERT_TRUE(PlayScriptFileLine("POST_FORMAT", post, 0));
    ASSERT_TRUE(PlayScriptFileLine("POST_PROGRAM", nc, 0));
    bool advance = true, exitFlag = false;
    RunScriptCommand("PROCESS_POST 0 COMMENTS 1", &advance, &exitFlag);
    ASSERT_TRUE(bPostIsProcessing);
    RunToItsEnd();
    ASSERT_TRUE(fs::exists(nc));
    if (up) {
      EXPECT_EQ(PostFormStatus(), "Posted: " + nc);
      EXPECT_EQ(FileBytes(nc), FileBytes(dir_ + "script-down/PART.NC"));
      const Interpreted scripted = RunRs274(nc, table);
      if (scripted.status != 77) EXPECT_EQ(scripted.status, 0) << Joined(scripted.lines);
    }
  }
  qvi_SetSilent(0);
  if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
}

// The demo's end mill cuts several operations: deleting it for a plug-in takes all of them and
// leaves the others.
TEST_F(ApiProcessDemoPart, DeletingAToolForAPlugInDeletesTheOperationsThatUseIt) {
  size_t withTool = 0, others = 0;
  for (int16_t op : ExistingOps()) (GetOpTool(op) == kEndMill ? withTool : others)++;
  ASSERT_GE(withTool, 2u);
  ASSERT_GE(others, 1u);
  EXPECT_EQ(qv_DeleteTool(999), -1);
  EXPECT_EQ(qv_DeleteTool(kEndMill), 0);
  EXPECT_EQ(GetPartToolStatus(kEndMill), 0);
  EXPECT_EQ(ExistingOps().size(), others);
  for (int16_t op : ExistingOps()) EXPECT_NE(GetOpTool(op), kEndMill);
  EXPECT_EQ(qv_DeleteTool(kEndMill), -1);  // gone already
}


// ---- The one-call pocket path ----

// What a plug-in's pocket call may not change: the tools, processes and operations in use, the
// live geometry of the workgroup and both selections.
struct PartState {
  std::vector<int32_t> tools, processes;
  std::vector<int16_t> ops;
  int32_t points = 0, lines = 0, circles = 0, curves = 0;
  std::vector<GeoRef> selected;
  std::vector<int32_t> solids;
  int32_t freeTool = 0;
  bool operator==(const PartState&) const = default;
};
PartState StateOf(int16_t wg) {
  PartState s;
  for (int32_t t = 1; t <= 999; ++t)
    if (GetPartToolStatus(t) != 0) s.tools.push_back(t);
  for (int16_t n = 1; n <= 99; ++n)
    if (GetProcessStatus(n) != 0) s.processes.push_back(n);
  for (int16_t op : EmulationOpIndexList()) s.ops.push_back(op);
  s.points = CountLivePoints(wg);
  s.lines = CountLiveLines(wg);
  s.circles = CountLiveCircles(wg);
  s.curves = CountLiveCurves(wg);
  GetGeoSelectList().CollectAll(s.selected);
  GetSolidSelectList().GetSolidsInOrder(s.solids);
  qv_GetFreeTool(&s.freeTool);
  return s;
}

// A flat pocket one unit deep under z 0, cut with a quarter-inch end mill.
QV_PocketOptions PocketOptions() {
  QV_PocketOptions o{};
  o.pocketKind = 1;
  o.toolRad = 0.125;
  o.param11 = 0.1;
  o.retractHeight = 0.5;
  o.clearance = 1.0;
  o.param9 = -0.25;
  o.param12 = 0.25;
  o.param13 = 0.25;
  o.levelA = o.levelB = 0.3;
  return o;
}

// Outer boxes given in order and one island inside the first, at z 0.
CPathRgn BoxRegion(const std::vector<CBox3d>& outers, const CBox3d* island) {
  CPathRgn r(1, 0.0);
  for (size_t i = 0; i < outers.size(); ++i) {
    r.add_box_shape(outers[i], 0, true);
    if (i == 0 && island) r.add_box_shape(*island, 0, false);
  }
  return r;
}
CBox3d Box(double x0, double y0, double x1, double y1) {
  CBox3d b;
  b.min = {x0, y0, 0};
  b.max = {x1, y1, 0};
  return b;
}

std::vector<CFeature> Elements(CPath& p) {
  std::vector<CFeature> out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f)) out.push_back(f);
  return out;
}

// The record of process 1 as the procedure sees it, just before the calculation.
struct SeenByProc {
  int calls = 0, what = 0;
  trOpInfo info{};
  int32_t kind = -1;
};
int32_t RecordProcess(int32_t what, void* data) {
  auto* seen = static_cast<SeenByProc*>(data);
  ++seen->calls;
  seen->what = what;
  seen->info = ProcessOpInfo(1);
  qv_GetProcInfoI(1, 215, &seen->kind);
  return 7;  // not used
}

class ApiPocketPath : public ApiProcessDemoPart {
 protected:
  void SetUp() override {
    ApiProcessDemoPart::SetUp();
    if (HasFatalFailure()) return;
    qvi_SetSilent(0);
    // The user's own selection: an entity of the demo pocket.
    userEntity_ = PocketOuterChainEntity();
    ASSERT_NE(userEntity_, kNoGeoRef);
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().Add(userEntity_, false);
    DeselectAllTiles();
  }
  GeoRef userEntity_ = kNoGeoRef;
};

TEST_F(ApiPocketPath, ARectangleWithAnIslandBecomesOnePathAndLeavesThePartAsItWas) {
  const CBox3d outer = Box(20, 0, 23, 2), island = Box(21.2, 0.7, 21.8, 1.3);
  CPathRgn region = BoxRegion({outer}, &island);
  QV_PocketOptions o = PocketOptions();
  // The process list is emptied by the call: compare with what is left after that.
  ASSERT_EQ(qv_ClearProcessList(), 0);
  const PartState before = StateOf(wg_);
  SeenByProc seen;
  void* out = nullptr;
  ASSERT_EQ(qv_CreatePocketPathEx(&o, &region, &out, RecordProcess, &seen), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(StateOf(wg_), before);
  EXPECT_EQ(qvi_GetSilent(), 0);
  EXPECT_FALSE(IsPocketFromApi());
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.what, 1);
  EXPECT_EQ(seen.kind, 1);
  // Equal levels, both flat: the first level decides both.
  EXPECT_EQ(InfoAt<uint8_t>(seen.info, 3563), 1);
  EXPECT_EQ(InfoAt<double>(seen.info, 3564), 0.3);
  EXPECT_EQ(InfoAt<double>(seen.info, 3636), 0.3);
  EXPECT_EQ(InfoAt<int32_t>(seen.info, 3555), 1);
  EXPECT_EQ(InfoAt<int32_t>(seen.info, 3559), 1);

  CPath* path = static_cast<CPath*>(out);
  const std::vector<CFeature> els = Elements(*path);
  // Every cut stays inside the boundary by the tool's radius and outside the island by as much.
  const double r = 0.125, tol = 1e-3;
  int cuts = 0;
  for (const CFeature& f : els) {
    if (f.type != kFeatLine && f.type != kFeatCircle) continue;
    for (const TPt3d& p : {f.start(), f.end()}) {
      if (p.z > -0.25 + tol) continue;  // entries and exits above the floor
      ++cuts;
      EXPECT_GE(p.x, outer.min.x + r - tol);
      EXPECT_LE(p.x, outer.max.x - r + tol);
      EXPECT_GE(p.y, outer.min.y + r - tol);
      EXPECT_LE(p.y, outer.max.y - r + tol);
      const bool inIsland = p.x > island.min.x - r + tol && p.x < island.max.x + r - tol &&
                            p.y > island.min.y - r + tol && p.y < island.max.y + r - tol;
      EXPECT_FALSE(inIsland) << p.x << " " << p.y;
    }
  }
  EXPECT_GT(cuts, 8);
  path->close();
  delete path;
}


// The operations the calculation makes for the temporary tool, seen before the call takes them
// away: their elements in list order.
std::vector<std::vector<CFeature>> gMadeOps;
std::vector<GeoRef> gSelectedInCalculation;
bool MakeAndRecordGroupOps(bool async) {
  GetGeoSelectList().CollectAll(gSelectedInCalculation);
  const bool made = MakeGroupOps(async);
  gMadeOps.clear();
  for (int16_t op : EmulationOpIndexList()) {
    if (GetOpTool(op) != uint16_t(GetProcessTool(1))) continue;
    std::vector<CFeature> els;
    const int16_t slot = GetOpDataIndex(op);
    if (slot >= 0 && StoredPathExists(0, slot)) {
      CPath p;
      p.open(0, slot);
      els = Elements(p);
      p.close();
    }
    gMadeOps.push_back(els);
  }
  return made;
}

TPt3d LastMotionEnd(const std::vector<CFeature>& els) {
  for (auto it = els.rbegin(); it != els.rend(); ++it)
    if (it->type == kFeatLine || it->type == kFeatRapid || it->type == kFeatCircle) return it->end();
  return {};
}
TPt3d FirstMotionStart(const std::vector<CFeature>& els) {
  for (const CFeature& f : els)
    if (f.type == kFeatLine || f.type == kFeatRapid || f.type == kFeatCircle) return f.start();
  return {};
}

// Two pockets far apart make two operations; the path joins them over the clearance plane and
// comes down to the retract height, which the clearance height caps.
TEST_F(ApiPocketPath, TwoOperationsAreJoinedByOneRetractRapid) {
  ApiProcessHooks api = GetApiProcessHooks();
  api.createOpsForCurrentGroup = MakeAndRecordGroupOps;
  SetApiProcessHooks(api);
  struct Case {
    double retract, clearance, down;
  } cases[] = {{0.5, 1.0, 0.5}, {2.0, 1.5, 1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.retract);
    CPathRgn region = BoxRegion({Box(20, 0, 22, 2), Box(30, 0, 32, 2)}, nullptr);
    QV_PocketOptions o = PocketOptions();
    o.retractHeight = c.retract;
    o.clearance = c.clearance;
    void* out = nullptr;
    gMadeOps.clear();
    ASSERT_EQ(qv_CreatePocketPath(&o, &region, &out), 0);
    ASSERT_EQ(gMadeOps.size(), 2u);
    CPath* path = static_cast<CPath*>(out);
    const std::vector<CFeature> els = Elements(*path);
    path->close();
    delete path;
    const size_t n1 = gMadeOps[0].size(), n2 = gMadeOps[1].size();
    ASSERT_GT(els.size(), n1 + n2);
    const std::vector<CFeature> link(els.begin() + long(n1), els.end() - long(n2));
    const TPt3d p = LastMotionEnd(gMadeOps[0]), q = FirstMotionStart(gMadeOps[1]);
    ASSERT_LT(q.z, c.down);
    ASSERT_GE(link.size(), 5u);
    const int32_t firstType = link.front().type;
    EXPECT_EQ(firstType, kFeatCTool);
    const int32_t opens = link.front().u.ctool.code, closes = link.back().u.ctool.code;
    EXPECT_EQ(opens, int32_t(RetractStartCT));
    EXPECT_EQ(closes, int32_t(RetractEndCT));
    std::vector<TPt3d> rapids, entry;
    for (const CFeature& f : link) {
      if (f.type == kFeatRapid) rapids.push_back(f.end());
      if (f.type == kFeatLine) entry = {f.start(), f.end()};
    }
    // Capped at the clearance height, the link does not come down before its entry move.
    std::vector<TPt3d> want = {{p.x, p.y, c.clearance}, {q.x, q.y, c.clearance}};
    if (c.down < c.clearance) want.push_back({q.x, q.y, c.down});
    ASSERT_EQ(rapids.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(rapids[i].x, want[i].x, 1e-9) << i;
      EXPECT_NEAR(rapids[i].y, want[i].y, 1e-9) << i;
      EXPECT_NEAR(rapids[i].z, want[i].z, 1e-9) << i;
    }
    ASSERT_EQ(entry.size(), 2u);
    EXPECT_NEAR(entry[0].z, c.down, 1e-9);
    EXPECT_NEAR(entry[1].x, q.x, 1e-9);
    EXPECT_NEAR(entry[1].y, q.y, 1e-9);
    EXPECT_NEAR(entry[1].z, q.z, 1e-9);
    // The second operation follows whole.
    EXPECT_NEAR(els.back().end().x, gMadeOps[1].back().end().x, 1e-12);
  }
}


// The level fields from the four level values: a flat level keeps its value at the first place
// with its int 1, a sloped one its value and second value at the second place with its int 0.
TEST(PocketLevelFields, EachLevelIsFlatOrSlopedByItsSecondValue) {
  struct Case {
    double a, b, c, d;
    uint8_t same;
    int32_t first, second;
  } cases[] = {
      {0.3, 0.3, 0, 0, 1, 1, 1},         // equal and flat
      {0.3, 0.3, 0.2, 0.2, 1, 0, 0},     // equal and sloped
      {0.3, 0.5, 0, 0.1, 0, 1, 0},       // first flat, second sloped
      {0.3, 0.5, 0.2, 0.00004, 0, 0, 1}, // a second value inside the tolerance is flat
      {0.3, 0.30004, 0, 0, 1, 1, 1},     // levels inside the tolerance agree
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.b);
    trOpInfo info{};
    WritePocketLevelFields(info, c.a, c.b, c.c, c.d);
    EXPECT_EQ(InfoAt<uint8_t>(info, 3563), c.same);
    EXPECT_EQ(InfoAt<int32_t>(info, 3555), c.first);
    EXPECT_EQ(InfoAt<int32_t>(info, 3559), c.second);
    if (c.first == 1) {
      EXPECT_EQ(InfoAt<double>(info, 3564), c.a);
      EXPECT_EQ(InfoAt<double>(info, 3572), 0.0);
    } else {
      EXPECT_EQ(InfoAt<double>(info, 3572), c.a);
      EXPECT_EQ(InfoAt<double>(info, 3580), c.c);
      EXPECT_EQ(InfoAt<double>(info, 3564), 0.0);
    }
    if (c.second == 1) {
      EXPECT_EQ(InfoAt<double>(info, 3636), c.b);
      EXPECT_EQ(InfoAt<double>(info, 3644), 0.0);
    } else {
      EXPECT_EQ(InfoAt<double>(info, 3644), c.b);
      EXPECT_EQ(InfoAt<double>(info, 3652), c.d);
      EXPECT_EQ(InfoAt<double>(info, 3636), 0.0);
    }
  }
}

// Every failure leaves the part as the plug-in found it (the process list is emptied only from
// the step that makes the pocket process on) and hands out no path.
TEST_F(ApiPocketPath, EveryFailureLeavesThePartAndTheSelectionsAsTheyWere) {
  CPathRgn region = BoxRegion({Box(20, 0, 23, 2)}, nullptr);
  struct Case {
    const char* what;
    int32_t result;
    bool withRegion;
    int32_t kind;
    double radius;
    bool noCalculation;
  } cases[] = {
      {"no region for kind 1", -1, false, 1, 0.125, false},
      {"a tool of no width", -3, true, 1, 0.0, false},
      {"a negative radius", -3, true, 1, -0.1, false},
      {"the calculation fails", -5, true, 1, 0.125, true},
  };
  const ApiProcessHooks saved = GetApiProcessHooks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(qv_CreatePocketProcess(5, kEndMill), 0);  // a process of the user's
    if (c.noCalculation) ASSERT_EQ(qv_ClearProcessList(), 0);
    const PartState before = StateOf(wg_);
    if (c.noCalculation) SetApiProcessHooks(ApiProcessHooks{});
    QV_PocketOptions o = PocketOptions();
    o.pocketKind = c.kind;
    o.toolRad = c.radius;
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(qv_CreatePocketPathEx(&o, c.withRegion ? &region : nullptr, &out, nullptr, nullptr), c.result);
    SetApiProcessHooks(saved);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(StateOf(wg_), before);
    EXPECT_EQ(qvi_GetSilent(), 0);
    EXPECT_FALSE(IsPocketFromApi());
  }
}

// The process list is emptied before process 1 is made, and the processes that leave it are
// announced (operation event 25). A plug-in that takes away, at that moment, the tools it does
// not know leaves the call without its tool, so the pocket process cannot be made: -4. The
// boundary the call made goes and the user's selections come back; the list stays emptied, as
// the call's first step left it.
int32_t gForeignTool = 0;
int32_t TakeForeignTool(int32_t, int64_t) {
  if (gForeignTool > 0 && GetPartToolStatus(gForeignTool) != 0) qv_DeleteTool(gForeignTool);
  return 0;
}

TEST_F(ApiPocketPath, APocketProcessThatCannotBeMadeTakesBackWhatTheCallMade) {
  ASSERT_EQ(qv_CreatePocketProcess(5, kEndMill), 0);  // a process of the user's
  PartState expected = StateOf(wg_);
  ASSERT_FALSE(expected.processes.empty());
  expected.processes.clear();
  gForeignTool = expected.freeTool;  // the number the call's tool takes
  ASSERT_TRUE(AddEventCallback(25, &TakeForeignTool));
  CPathRgn region = BoxRegion({Box(20, 0, 23, 2)}, nullptr);
  QV_PocketOptions o = PocketOptions();
  void* out = reinterpret_cast<void*>(1);
  const int32_t result = qv_CreatePocketPathEx(&o, &region, &out, nullptr, nullptr);
  RemoveEventCallback(25, &TakeForeignTool);
  gForeignTool = 0;
  EXPECT_EQ(result, -4);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(StateOf(wg_), expected);
  EXPECT_EQ(qvi_GetSilent(), 0);
  EXPECT_FALSE(IsPocketFromApi());
}

// With every tool number in use there is no temporary tool: -2 and nothing else changes.
TEST_F(ApiPocketPath, NoFreeToolNumberChangesNothing) {
  int32_t t = 0;
  while (qv_GetFreeTool(&t) == 0) ASSERT_EQ(qv_CreateMillTool(t, 0.1, 0, 1), 0) << t;
  const PartState before = StateOf(wg_);
  ASSERT_FALSE(before.processes.empty());
  CPathRgn region = BoxRegion({Box(20, 0, 23, 2)}, nullptr);
  QV_PocketOptions o = PocketOptions();
  void* out = nullptr;
  EXPECT_EQ(qv_CreatePocketPath(&o, &region, &out), -2);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(StateOf(wg_), before);
}

// Pocket kind 2 without a region pockets the user's selected geometry, which stays in the part
// and stays selected.
TEST_F(ApiPocketPath, WithoutARegionKindTwoPocketsTheSelectedGeometry) {
  // The user's own chain: a box drawn in the part and selected.
  const CBox3d outer = Box(20, 0, 23, 2);
  CPathRgn drawn = BoxRegion({outer}, nullptr);
  GetGeoSelectList().Clear(false);
  MakeGeoOptions g;
  g.select = 1;
  g.closeChain = 1;
  g.jointTol = 1e-4;
  CPathShapeReader reader(drawn, 0);
  reader.make_geometry(g);
  std::vector<GeoRef> chain;
  GetGeoSelectList().CollectAll(chain);
  ASSERT_GE(chain.size(), 4u);  // the four sides, with their end points
  ASSERT_EQ(qv_ClearProcessList(), 0);
  const PartState before = StateOf(wg_);

  QV_PocketOptions o = PocketOptions();
  o.pocketKind = 2;
  ApiProcessHooks api = GetApiProcessHooks();
  api.createOpsForCurrentGroup = MakeAndRecordGroupOps;
  SetApiProcessHooks(api);
  gSelectedInCalculation.clear();
  void* out = nullptr;
  ASSERT_EQ(qv_CreatePocketPath(&o, nullptr, &out), 0);
  ASSERT_NE(out, nullptr);
  // The calculation ran on the user's chain and nothing else.
  EXPECT_EQ(gSelectedInCalculation, chain);
  EXPECT_EQ(StateOf(wg_), before);
  for (const GeoRef& ref : chain) {
    EXPECT_TRUE(IsValidGeo(ref));
    EXPECT_TRUE(GetGeoSelectList().Contains(ref));
  }
  CPath* path = static_cast<CPath*>(out);
  path->close();
  delete path;
}


// End to end: the test plug-in "api_pocket.so" from the program folder's Plugins/ turns the demo
// pocket's outer chain into a region, gets a pocket path for it in one call, makes it an
// operation of the part's end mill and posts the part; its answers equal a golden file and the
// interpreter reads the program.
TEST_F(ApiPocketPath, APlugInsOneCallPocketIsPostedAndTheInterpreterReadsIt) {
  qvi_SetSilent(1);
  RememberFileLoc(kMillPostSlot, std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
  RememberFileLoc(kProgramFileSlot, dir_ + "POCKET.NC");
  const PartState before = StateOf(wg_);
  // The numbers the golden file holds, from the part itself.
  int32_t firstFree = 0;
  while (GetPartToolStatus(++firstFree) != 0) {}
  ASSERT_EQ(before.freeTool, firstFree);
  ASSERT_FALSE(before.processes.empty());

  const auto [got, golden] = RunPlugInEntry("api_pocket.so", "pocket_answers.txt", KV_API_POCKET_GOLDEN);
  EXPECT_EQ(got, golden);
  char line[120];
  std::snprintf(line, sizeof line, "before: free tool %d last process %d\n", firstFree, int(before.processes.back()));
  EXPECT_NE(golden.find(line), std::string::npos) << line;
  std::snprintf(line, sizeof line, "after: free tool %d last process 0\n", firstFree);
  EXPECT_NE(golden.find(line), std::string::npos) << line;

  // One operation more, on the end mill; the temporary tool is gone.
  const std::vector<int16_t> ops = EmulationOpIndexList();
  ASSERT_EQ(ops.size(), before.ops.size() + 1);
  EXPECT_EQ(GetOpTool(ops.back()), kEndMill);
  EXPECT_EQ(GetPartToolStatus(firstFree), 0);
  ASSERT_TRUE(fs::exists(dir_ + "POCKET.NC"));
  const std::string table = dir_ + "tools.tbl";
  std::ofstream(table) << toolTable_;
  const Interpreted run = RunRs274(dir_ + "POCKET.NC", table);
  if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  qvi_SetSilent(0);
}

}  // namespace
